/*
 * Turns a requested location into a stack of pages, running one pass after another until a pass
 * yields pages instead of a redirect. Each pass splits the path into segments, puts the root pages
 * at the bottom, then covers the whole path with a chain of table entries whose builders supply
 * the pages above. If the root table has no such chain, the first wildcard entry may supply a
 * nested table to search instead. A path that neither table covers becomes a redirect, so it too
 * goes round the outer loop.
 */
#include "kit/router/resolution.h"

#include "kit/async/exception.h"

#include <algorithm>

namespace kit::router {

namespace {

using Entry = RouteMap::Entry;

bool isParameter(const QString& segment) { return segment.startsWith(QLatin1Char(':')); }
bool isWildcard(const Entry& entry) { return !entry.segments.empty() && entry.segments.back() == QLatin1String("*"); }

// 2 for a literal segment at `i`, 1 for a parameter, 0 past the pattern's end.
int rank(const Entry& entry, std::size_t i) {
    if (i >= entry.segments.size()) return 0;
    return isParameter(entry.segments[i]) ? 1 : 2;
}

// Whether `a` is the better choice than `b` at the same place: from the left, a literal beats
// a parameter, which beats an ended pattern.
bool better(const Entry& a, const Entry& b) {
    // At the first position where the ranks differ the order is settled: "tasks/new" beats
    // "tasks/:id" because 2 > 1 at index 1, and "tasks/:id" beats "tasks" because 1 > 0. Equal
    // shapes return false both ways, as the sort requires.
    const std::size_t n = std::max(a.segments.size(), b.segments.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ra = rank(a, i), rb = rank(b, i);
        if (ra != rb) return ra > rb;
    }
    return false;
}

struct Match {
    // Points into the table's entries, so the table must outlive the match.
    const Entry* entry;
    std::size_t end;
    std::map<QString, QString> parameters;
};

bool matchesAt(const Entry& entry, const std::vector<QString>& segments, std::size_t pos, Match& match) {
    // An empty pattern would match without consuming a segment, and the recursion in matchChain
    // would never advance.
    if (entry.segments.empty() || isWildcard(entry)) return false;
    if (pos + entry.segments.size() > segments.size()) return false;
    // Filled before the segments are compared, so after a false return the contents are
    // meaningless.
    match = Match{&entry, pos + entry.segments.size(), {}};
    for (std::size_t i = 0; i < entry.segments.size(); ++i) {
        const QString& pattern = entry.segments[i];
        if (isParameter(pattern)) {
            match.parameters[pattern.mid(1)] = segments[pos + i];
        } else if (pattern != segments[pos + i]) {
            return false;
        }
    }
    return true;
}

// The chain of matches that reads every segment from `pos`, best choices first.
std::optional<std::vector<Match>> matchChain(const RouteMap& map, const std::vector<QString>& segments, std::size_t pos) {
    if (pos == segments.size()) return std::vector<Match>{};
    std::vector<Match> candidates;
    for (const Entry& entry : map.entries()) {
        Match match;
        if (matchesAt(entry, segments, pos, match)) candidates.push_back(std::move(match));
    }
    // Stable, so entries of equal rank keep their table order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Match& a, const Match& b) { return better(*a.entry, *b.entry); });
    for (Match& candidate : candidates) {
        auto rest = matchChain(map, segments, candidate.end);
        // A better-ranked candidate is dropped when the remainder can't be matched. For "a/b/c"
        // with patterns "a/b", "a" and "b/c", "a/b" is tried first, leaves "c" unmatched, and the
        // chain becomes "a", "b/c".
        if (!rest) continue;
        rest->insert(rest->begin(), std::move(candidate));
        return rest;
    }
    return std::nullopt;
}

Redirect unknownOf(const RouteMap& map, const RouteData& data) {
    if (map.unknown()) {
        // Only a redirect from the handler counts; any other result falls through to "/".
        RouteResult result = map.unknown()(data);
        if (auto* redirect = std::get_if<Redirect>(&result)) return *redirect;
    }
    return Redirect{QStringLiteral("/"), {}};
}

Page named(Page page, const RouteData& data) {
    if (page.name.isEmpty()) page.name = data.path;
    if (page.data.path.isEmpty()) page.data = data;
    return page;
}

// One pass without following redirects: the pages, or the redirect that ends the pass.
std::variant<std::vector<Page>, Redirect> resolveOnce(const RouteMap& root, const RouteLocation& request) {
    const std::vector<QString> segments = pathSegments(request.path);
    std::vector<Page> pages;
    const Entry* wildcard = nullptr;
    for (const Entry& entry : root.entries()) {
        if (entry.segments.empty() && !entry.pattern.isEmpty()) {
            const RouteData data{QStringLiteral("/"), request, {}};
            RouteResult result = entry.builder(data);
            // Root pages are built for deeper paths too, but a root redirect ends the pass only
            // when the root itself was requested.
            if (auto* page = std::get_if<Page>(&result)) pages.push_back(named(std::move(*page), data));
            else if (auto* redirect = std::get_if<Redirect>(&result); redirect && segments.empty()) return *redirect;
        } else if (isWildcard(entry) && !wildcard) {
            wildcard = &entry;
        }
    }
    if (segments.empty()) {
        if (!pages.empty() && pages.back().defaultChild)
            return Redirect{QStringLiteral("/") + *pages.back().defaultChild, request.query};
        if (pages.empty()) return unknownOf(root, RouteData{request.path, request, {}});
        return pages;
    }

    // The chain of a table: absolute patterns of the root first, then the wildcard's table.
    const RouteMap* map = &root;
    std::optional<std::vector<Match>> chain = matchChain(root, segments, 0);
    // Keeps the nested table alive while the chain's entry pointers and `map` refer to it.
    std::shared_ptr<const RouteMap> nested;
    if (!chain && wildcard) {
        RouteResult result = wildcard->builder(RouteData{request.path, request, {}});
        if (auto* table = std::get_if<NestedMap>(&result); table && table->map) {
            nested = table->map;
            map = nested.get();
            chain = matchChain(*nested, segments, 0);
        }
    }
    if (!chain || chain->empty()) return unknownOf(*map, RouteData{request.path, request, {}});

    for (std::size_t i = 0; i < chain->size(); ++i) {
        const Match& match = (*chain)[i];
        // The path grows along the chain, but the parameters are those of this match alone.
        const RouteData data{joinSegments(segments, 0, match.end), request, match.parameters};
        RouteResult result = match.entry->builder(data);
        if (auto* page = std::get_if<Page>(&result)) {
            pages.push_back(named(std::move(*page), data));
        } else if (auto* redirect = std::get_if<Redirect>(&result)) {
            // Only the last entry may redirect; one from an earlier entry just adds no page.
            if (i + 1 == chain->size()) return *redirect;
        }
    }
    return pages;
}

}  // namespace

Resolution resolve(const RouteMap& root, const RouteLocation& request) {
    RouteLocation location = RouteLocation::parse(request.path);
    location.query = request.query;
    QString trail = location.toString();
    // Allows 17 passes, so 16 redirects can be followed and a seventeenth throws. This also ends
    // redirect cycles.
    for (int hops = 0; hops <= 16; ++hops) {
        auto once = resolveOnce(root, location);
        if (auto* pages = std::get_if<std::vector<Page>>(&once)) return Resolution{location, std::move(*pages)};
        const Redirect& redirect = std::get<Redirect>(once);
        RouteLocation next = RouteLocation::parse(redirect.path);
        next.query = redirect.query;
        location = std::move(next);
        trail += QStringLiteral(" -> ") + location.toString();
    }
    throw StateError(QStringLiteral("Too many redirects: ") + trail);
}

}  // namespace kit::router
