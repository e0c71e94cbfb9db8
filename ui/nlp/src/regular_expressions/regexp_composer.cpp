/*
 * Runs compiled patterns over texts and converts the native matches into the recognizer's own
 * types. The constructor builds the core form, used by NlpRegex's own searches, while prepare
 * builds the second form and its group layout on demand for getMatchesSimple. Group names make a
 * round trip: sanitizeGroups makes them unique before compiling, and restoreGroupName maps them
 * back so that groups sharing a name end up in one entry. The begin, end and exact tests look at
 * the first or last match alone and do not search for another that would fit better.
 */
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"
#include "ui/zyn_native_regex/native_regex.h"

#include <QStringList>

namespace nlp {

namespace {

// ASCII only, so sanitizeGroups leaves a group name with any other character as it is.
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

PlainMatch toPlain(const zyn::NativeMatch& match) {
    // Span 0 is the whole match, which every match has, so it is read without a check.
    const zyn::NativeSpan span = *match.spans()[0];
    return PlainMatch{span.start, span.end, match.text().mid(span.start, span.end - span.start)};
}

}  // namespace

// An unknown name and a group that captured nothing look alike to the caller: success() is false
// for both.
NlpMatchGroup NlpMatch::getGroup(const QString& name) const {
    for (const auto& [key, group] : groups) {
        if (key == name) {
            return group;
        }
    }
    return {};
}

// The value is filled in last, because a later arg call would take a "%1" inside it for a
// placeholder.
QString Capture::shortForm() const {
    return QStringLiteral("{index: %1, length: %2, value: %3}").arg(index).arg(length).arg(value);
}

QString NlpMatchGroup::shortForm() const {
    QStringList parts;
    for (const Capture& c : captures) {
        parts << c.shortForm();
    }
    // The two texts go in through one arg call, which replaces both places at once, so a "%4"
    // inside the value stays as it is.
    return QStringLiteral("{index: %1, length: %2, value: %3, captures: [%4]}")
        .arg(index)
        .arg(length)
        .arg(value, parts.join(u", "_qs));
}

QString NlpMatch::toString() const {
    QStringList parts;
    for (const auto& [name, group] : groups) {
        parts << u"group(\""_qs + name + u"\"): "_qs + group.shortForm();
    }
    return QStringLiteral("NlpMatch{index: %1, length: %2, \"%3\", %4}").arg(index).arg(length).arg(value, parts.join(u", "_qs));
}

// PCRE2 refuses a look-behind of unlimited length, hence the bounds: "(?<=a+)b+" becomes
// "(?<=a{1,10})b+". A look-behind therefore sees at most ten repetitions. A lazy mark is kept, so
// "+?" turns into "{1,10}?".
QString boundLookbehindsForCore(const QString& source) {
    QString out;
    out.reserve(source.size() + 16);
    std::vector<bool> groups;  // true for a look-behind
    // Counts the look-behinds still open, so that a "+" in a plain group inside one, as in
    // "(?<=(a+))", is bounded too.
    int lookbehinds = 0;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i];
        // Copying the escaped character along with its backslash keeps "\(" from opening a group
        // and "\+" from being bounded.
        if (c == u'\\') {
            out += c;
            if (i + 1 < n) {
                out += source[++i];
            }
            continue;
        }
        if (c == u'[') {
            // Copy the class verbatim: a leading "^" and "]" belong to it.
            qsizetype j = i + 1;
            if (j < n && source[j] == u'^') {
                ++j;
            }
            if (j < n && source[j] == u']') {
                ++j;
            }
            // An escape counts as two units so that "\]" does not close the class. If the class
            // never closes, j ends at n or n + 1, and the clamp below copies up to the end of the
            // source.
            while (j < n && source[j] != u']') {
                j += source[j] == u'\\' ? 2 : 1;
            }
            out += QStringView(source).mid(i, std::min(j, n - 1) - i + 1);
            i = std::min(j, n - 1);
            continue;
        }
        if (c == u'(') {
            // A named group also begins with "(?<", so the fourth character decides.
            const bool behind = i + 3 < n && source[i + 1] == u'?' && source[i + 2] == u'<' &&
                                (source[i + 3] == u'=' || source[i + 3] == u'!');
            groups.push_back(behind);
            lookbehinds += behind ? 1 : 0;
            out += c;
            continue;
        }
        if (c == u')') {
            if (!groups.empty()) {
                lookbehinds -= groups.back() ? 1 : 0;
                groups.pop_back();
            }
            out += c;
            continue;
        }
        if (lookbehinds > 0 && c == u'+') {
            out += u"{1,10}";
        } else if (lookbehinds > 0 && c == u'*') {
            out += u"{0,10}";
        } else {
            out += c;
        }
    }
    return out;
}

// source_ must stay declared before core_, since members are initialised in declaration order and
// core_ is built from it. It keeps the unbounded text, which prepare needs.
NlpRegex::NlpRegex(QString source)
    : source_(std::move(source)), core_(zyn::compileRegexVerbatim(boundLookbehindsForCore(source_), zyn::RegexCaptures::namedOnly)) {}

// Each search first asks the pattern whether the text holds what every match needs; most of the
// recognizer's patterns are ruled out that way on most texts, without a search or a memo entry.
std::optional<PlainMatch> NlpRegex::firstMatch(const QString& text) const {
    if (!core_->mayMatch(text)) {
        return std::nullopt;
    }
    auto match = zyn::matchFirst(*core_, text);
    if (!match) {
        return std::nullopt;
    }
    return toPlain(*match);
}

std::vector<PlainMatch> NlpRegex::allMatches(const QString& text) const {
    std::vector<PlainMatch> result;
    if (!core_->mayMatch(text)) {
        return result;
    }
    zyn::NativeMatchList storage;
    for (const auto& match : zyn::matchAllInWholeText(*core_, text, storage)) {
        result.push_back(toPlain(*match));
    }
    return result;
}

void NlpRegex::prepare() const {
    // The acquire load pairs with the release store below: a thread that reads true also sees the
    // finished prepared_ and groupLayout_.
    if (preparedReady_.load(std::memory_order_acquire)) {
        return;
    }
    // If preparing throws, call_once does not count as done, so the next use tries again. The
    // members are assigned only at the end, so a failure leaves them untouched.
    std::call_once(preparedOnce_, [this] {
        auto prepared = zyn::prepareRegex(source_, zyn::RegexCaptures::namedOnly);
        GroupLayout layout;
        for (const QString& nativeName : prepared->groupNames()) {
            const QString name = RegExpComposer::restoreGroupName(nativeName);
            auto it = std::find(layout.names.begin(), layout.names.end(), name);
            // Taken before push_back, which may invalidate the iterator. For a new name it equals
            // the current size, the index that name is about to get: groups hour, minute, hour get
            // the slots 0, 1, 0.
            const auto slot = static_cast<size_t>(it - layout.names.begin());
            if (it == layout.names.end()) {
                layout.names.push_back(name);
            }
            layout.groups.push_back({slot, prepared->groupNumber(nativeName)});
        }
        groupLayout_ = std::move(layout);
        prepared_ = std::move(prepared);
        preparedReady_.store(true, std::memory_order_release);
    });
}

const zyn::PreparedRegex& NlpRegex::prepared() const {
    prepare();
    return *prepared_;
}

const NlpRegex::GroupLayout& NlpRegex::groupLayout() const {
    prepare();
    return groupLayout_;
}

namespace RegExpComposer {

// As an example, "(?<day_of>x)(?<day_of>y)" becomes "(?<dayiiofiii0>x)(?<dayiiofiii1>y)". The
// counter is what allows a pattern to use one name twice.
QString sanitizeGroups(const QString& source) {
    QString out;
    int counter = 0;
    qsizetype copied = 0;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (source[i] != u'?' || source[i + 1] != u'<') {
            continue;
        }
        qsizetype j = i + 2;
        while (j < n && isWordChar(source[j])) {
            ++j;
        }
        // Skips the look-behinds "(?<=" and "(?<!", where no name character follows "<".
        if (j == i + 2 || j >= n || source[j] != u'>') {
            continue;
        }
        QString name = source.mid(i + 2, j - i - 2);
        QString renamed = name;
        renamed.replace(QChar(u'_'), u"ii"_qs);
        renamed += u"iii"_qs + QString::number(counter++);
        // copied is the end of the source already written out. The text up to and including "<"
        // goes out here, and the closing ">" goes with the next piece.
        out += QStringView(source).mid(copied, i + 2 - copied);
        out += renamed;
        copied = j;
        i = j;
    }
    if (copied == 0) {
        return source;
    }
    out += QStringView(source).mid(copied);
    return out;
}

QString restoreGroupName(const QString& nativeName) {
    QString name = nativeName;
    // The last "iii" is the marker, even after a name ending in "_": "day_" was written
    // "dayiiiii0", and cutting at index 5 leaves "dayii", which reads "day_" again. Cutting at the
    // first one would lose the underscore.
    const qsizetype cutAt = name.lastIndexOf(u"iii");
    if (cutAt >= 0) {
        name.truncate(cutAt);
    }
    name.replace(u"ii"_qs, u"_"_qs);
    return name;
}

Regex sanitizeGroupsAndCompile(const QString& source) {
    return std::make_shared<const NlpRegex>(sanitizeGroups(source));
}

Regex compile(const QString& source) {
    return std::make_shared<const NlpRegex>(source);
}

std::vector<NlpMatch> getMatchesSimple(const NlpRegex& pattern, const QString& text) {
    // The text is the user's: FINE, not INFO.
    logFine("RegExpComposer", [&] {
        const QString& source = pattern.source();
        const QString cutSource = source.size() > 42 ? source.left(42) + QChar(0x2026) : source;
        return QStringLiteral("getMatchesSimple(%1, \"%2\")").arg(cutSource, text);
    });
    std::vector<NlpMatch> result;
    const zyn::PreparedRegex& prepared = pattern.prepared();
    if (!prepared.mayMatch(text)) {
        return result;
    }
    zyn::NativeMatchList storage;
    const zyn::NativeMatchList& natives = zyn::matchAll(prepared, text, storage);
    const NlpRegex::GroupLayout& layout = pattern.groupLayout();
    result.reserve(natives.size());
    for (const auto& native : natives) {
        NlpMatch match;
        match.groups.reserve(layout.names.size());
        // Every match lists all names in layout order, even those that captured nothing, so that a
        // slot can index the list directly.
        for (const QString& name : layout.names) {
            match.groups.emplace_back(name, NlpMatchGroup{});
        }
        const auto& spans = native->spans();
        for (const NlpRegex::GroupLayout::Group& g : layout.groups) {
            // Passes over groups without a usable number and groups that took no part in this
            // match.
            if (g.number < 0 || static_cast<size_t>(g.number) >= spans.size() || !spans[g.number]) {
                continue;
            }
            const zyn::NativeSpan span = *spans[g.number];
            if (span.start == span.end) {
                continue;
            }
            Capture capture{text.mid(span.start, span.end - span.start), span.start, span.end - span.start};
            NlpMatchGroup& group = match.groups[g.slot].second;
            // A later group of the same name overwrites these fields, while captures keeps both:
            // with "5" and then "7", value is "7". The capture is moved only after its fields have
            // been copied.
            group.value = capture.value;
            group.index = capture.index;
            group.length = capture.length;
            group.captures.push_back(std::move(capture));
        }
        const zyn::NativeSpan whole = *native->spans()[0];
        match.index = whole.start;
        match.value = text.mid(whole.start, whole.end - whole.start);
        match.length = match.value.size();
        result.push_back(std::move(match));
    }
    return result;
}

// Runs the full search and keeps only its first match.
std::optional<NlpMatch> firstMatch(const NlpRegex& pattern, const QString& text) {
    auto matches = getMatchesSimple(pattern, text);
    if (matches.empty()) {
        return std::nullopt;
    }
    return std::move(matches.front());
}

std::optional<NlpMatch> matchBegin(const NlpRegex& pattern, const QString& text) {
    // Testing the first match is enough, because later ones start further right and have the same
    // text before them.
    auto match = firstMatch(pattern, text);
    if (match && isBlank(QStringView(text).left(match->index))) {
        return match;
    }
    return std::nullopt;
}

std::optional<NlpMatch> matchEnd(const NlpRegex& pattern, const QString& text) {
    auto matches = getMatchesSimple(pattern, text);
    if (!matches.empty() && isBlank(QStringView(text).mid(matches.back().end()))) {
        return std::move(matches.back());
    }
    return std::nullopt;
}

// The first match is not extended to fit: "a|ab" on "ab" finds "a", and the remaining "b" makes
// the result empty.
std::optional<NlpMatch> matchExact(const NlpRegex& pattern, const QString& text) {
    auto match = firstMatch(pattern, text);
    if (match && isBlank(QStringView(text).left(match->index)) && isBlank(QStringView(text).mid(match->end()))) {
        return match;
    }
    return std::nullopt;
}

}  // namespace RegExpComposer

namespace NlpRegExp {

std::optional<PlainMatch> matchBegin(const NlpRegex& pattern, const QString& text) {
    auto match = pattern.firstMatch(text);
    if (match && isBlank(QStringView(text).left(match->start))) {
        return match;
    }
    return std::nullopt;
}

std::optional<PlainMatch> matchEnd(const NlpRegex& pattern, const QString& text) {
    auto matches = pattern.allMatches(text);
    if (!matches.empty() && isBlank(QStringView(text).mid(matches.back().end))) {
        return matches.back();
    }
    return std::nullopt;
}

// Without trim, the match must cover the whole text: for a digits pattern, " 5 " passes only with
// trim set.
std::optional<PlainMatch> matchExact(const NlpRegex& pattern, const QString& text, bool trim) {
    auto match = pattern.firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    const QStringView before = QStringView(text).left(match->start);
    const QStringView after = QStringView(text).mid(match->end);
    const bool ok = trim ? isBlank(before) && isBlank(after) : before.isEmpty() && after.isEmpty();
    return ok ? match : std::nullopt;
}

}  // namespace NlpRegExp

}  // namespace nlp
