#include "ui/quillane/ui/app/routes/routes.h"

#include "ui/zyn_logger/logger.h"

#include <QUuid>

#include <memory>
#include <set>

namespace quillane {

using kit::router::NestedMap;
using kit::router::Page;
using kit::router::Redirect;
using kit::router::RouteData;
using kit::router::RouteMap;
using kit::router::RouteResult;

namespace {

std::shared_ptr<RouteTableHooks> shared(RouteTableHooks hooks) { return std::make_shared<RouteTableHooks>(std::move(hooks)); }

// Every page of the relative table: named by its path without query, logged when made.
RouteResult adaptivePage(const RouteTableHooks& hooks, const RouteData& data, const QString& kind) {
    if (hooks.routingLogger) hooks.routingLogger->fine(QStringLiteral("creating page for ") + data.path);
    return Page{kind, data.path, data, std::nullopt};
}

// At most 64 characters of an outside text, "..." and its length after a longer one.
QString shortenedForReport(const QString& text) {
    constexpr int kShown = 64;
    if (text.size() <= kShown) return text;
    // A text of exactly 64 characters stays whole; one of 70 becomes its first 64 followed by "...
    // (70 characters)".
    return text.left(kShown) + QStringLiteral("... (%1 characters)").arg(text.size());
}

}  // namespace

QString taskDetailsAutofocus(const RouteData& data) {
    static const char* const names[] = {"none", "root", "message"};
    const std::optional<QString> asked = data.queryValue(QStringLiteral("autofocus"));
    // The match is exact, case included: "message" is returned as asked, while "Message" falls
    // through to "root".
    if (asked)
        for (const char* name : names)
            if (*asked == QLatin1String(name)) return *asked;
    return QStringLiteral("root");
}

std::optional<QString> teamPageParameter(const RouteData& data) {
    // This order decides, not the order in the query: "?members&draft" gives "isDraft". Only the
    // key's presence counts, so "?draft=false" gives "isDraft" too.
    const std::pair<const char*, const char*> keys[] = {
        {"draft", "isDraft"}, {"promoted", "isNewTeam"}, {"accepted", "isNewMember"}, {"members", "isShowMembers"}};
    for (const auto& [key, parameter] : keys)
        if (data.hasQueryKey(QString::fromLatin1(key))) return QString::fromLatin1(parameter);
    return std::nullopt;
}

RouteMap createRouteMap(RouteTableHooks given) {
    // The logger inside is a plain pointer, so it must outlive every map and page function made
    // from these hooks.
    const std::shared_ptr<RouteTableHooks> hooks = shared(std::move(given));
    RouteMap map;
    const auto page = [hooks](const QString& kind) {
        return [hooks, kind](const RouteData& data) { return adaptivePage(*hooks, data, kind); };
    };
    map.add(QStringLiteral("sidebar"), page(page_kind::sidebar))
        .add(QStringLiteral("inbox"), page(page_kind::inbox))
        .add(QStringLiteral("today"), page(page_kind::today))
        .add(QStringLiteral("all-lists"), page(page_kind::allLists))
        .add(QStringLiteral("lists/:listId"),
             [hooks](const RouteData& data) {
                 const QString id = data.pathParameter(QStringLiteral("listId"));
                 // QUuid also parses the form in braces, which is 38 characters long; the length
                 // test lets only the plain 36-character form pass unreported. The nil UUID counts
                 // as null and is reported as well.
                 const QUuid uuid = QUuid::fromString(id);
                 // The report names at most the id's first 64 characters: an id from a link can be
                 // of any length, and every later report would carry it.
                 if ((uuid.isNull() || id.size() != 36) && hooks->reportInvalidDocumentId)
                     hooks->reportInvalidDocumentId(
                         QStringLiteral("Invalid document UUID: %1 (route: %2)").arg(shortenedForReport(id), shortenedForReport(data.path)));
                 // A bad id is only reported: the list page is made for it all the same.
                 return adaptivePage(*hooks, data, page_kind::list);
             })
        .add(QStringLiteral("tasks/:taskId"), page(page_kind::task))
        .add(QStringLiteral("transcripts/:meetingId"), page(page_kind::transcript))
        .add(QStringLiteral("licenses"), page(page_kind::licenses))
        .add(QStringLiteral("shared-content"), page(page_kind::sharedContent))
        .add(QStringLiteral("all-tasks"), page(page_kind::allTasks))
        .add(QStringLiteral("settings"),
             [](const RouteData& data) -> RouteResult { return Redirect{QStringLiteral("settings/profile"), data.request.query}; })
        .add(QStringLiteral("debug"), page(page_kind::debug))
        .add(QStringLiteral("settings/profile"), page(page_kind::settingsProfile))
        .add(QStringLiteral("settings/features"), page(page_kind::settingsFeatures))
        .add(QStringLiteral("settings/integrations"), page(page_kind::settingsIntegrations))
        .add(QStringLiteral("search"), page(page_kind::search))
        .add(QStringLiteral("updates"), page(page_kind::updates))
        .add(QStringLiteral(":integrationId"), page(page_kind::integration))
        .add(QStringLiteral("team/:teamId"), page(page_kind::team))
        .add(QStringLiteral("quick-create"), [](const RouteData& data) -> RouteResult {
            // "quick-create?mode=x" leads to "/" with quickCreateMode=x; other query entries are
            // dropped, whereas "settings" passes its whole query on.
            if (const std::optional<QString> mode = data.queryValue(QStringLiteral("mode")))
                return Redirect{QStringLiteral("/"), {{QStringLiteral("quickCreateMode"), *mode}}};
            return Redirect{QStringLiteral("/"), {}};
        });
    return map;
}

bool isRouteName(const QString& segment) {
    static const std::set<QString> names = [] {
        std::set<QString> first;
        // Empty hooks do here, because the entries are only read and no page function runs.
        const RouteMap table = createRouteMap({});
        // "tasks/:taskId" adds "tasks", the settings routes add "settings" once between them, and
        // ":integrationId" adds nothing, since a parameter first would fit any name.
        for (const RouteMap::Entry& entry : table.entries())
            if (!entry.segments.empty() && !entry.segments.front().startsWith(QLatin1Char(':')) &&
                entry.segments.front() != QLatin1String("*"))
                first.insert(entry.segments.front());
        return first;
    }();
    return names.count(segment) > 0;
}

RouteMap routesBuilder(RouteTableHooks hooks) {
    auto relative = std::make_shared<const RouteMap>(createRouteMap(std::move(hooks)));
    RouteMap root;
    root.add(QStringLiteral("/"), [](const RouteData& data) -> RouteResult {
            return Page{page_kind::root, QStringLiteral("/"), data, QStringLiteral("inbox")};
        })
        .add(QStringLiteral("/*"), [relative](const RouteData&) -> RouteResult { return NestedMap{relative}; })
        .onUnknown([](const RouteData&) -> RouteResult { return Redirect{QStringLiteral("/"), {}}; });
    return root;
}

}  // namespace quillane
