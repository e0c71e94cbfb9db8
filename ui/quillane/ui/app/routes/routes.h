#pragma once

// The route table of a main window: the root screen at "/" and every other path as a chain of
// the relative routes below it.

#include "kit/router/route.h"

#include <functional>

namespace zyn {
class Logger;
}

namespace quillane {

// The kinds of the table's pages; the screens map each kind to its view.
namespace page_kind {
inline const QString root = QStringLiteral("root");
inline const QString sidebar = QStringLiteral("sidebar");
inline const QString inbox = QStringLiteral("inbox");
inline const QString today = QStringLiteral("today");
inline const QString allLists = QStringLiteral("all-lists");
inline const QString list = QStringLiteral("list");
inline const QString task = QStringLiteral("task");
inline const QString transcript = QStringLiteral("transcript");
inline const QString licenses = QStringLiteral("licenses");
inline const QString sharedContent = QStringLiteral("shared-content");
inline const QString allTasks = QStringLiteral("all-tasks");
inline const QString debug = QStringLiteral("debug");
inline const QString settingsProfile = QStringLiteral("settings/profile");
inline const QString settingsFeatures = QStringLiteral("settings/features");
inline const QString settingsIntegrations = QStringLiteral("settings/integrations");
inline const QString search = QStringLiteral("search");
inline const QString updates = QStringLiteral("updates");
inline const QString integration = QStringLiteral("integration");
inline const QString team = QStringLiteral("team");
}  // namespace page_kind

struct RouteTableHooks {
    // Gets "creating page for <path>" at FINE for every page made; none: nothing is logged.
    zyn::Logger* routingLogger = nullptr;
    // "Invalid document UUID: <id> (route: <path>)" for a list id that is not a UUID.
    std::function<void(const QString& message)> reportInvalidDocumentId;
};

// The relative routes, in the table's order.
kit::router::RouteMap createRouteMap(RouteTableHooks hooks);
// "/" (the root page, a stack page whose default child is "inbox"), "/*" (the relative routes)
// and an unknown path redirected to "/".
kit::router::RouteMap routesBuilder(RouteTableHooks hooks);

// Whether a path segment is the first, fixed segment of one of the relative routes ("inbox",
// "lists", "quick-create"; a parameter such as an integration's id names none).
bool isRouteName(const QString& segment);

// The name of a `TaskDetailsAutofocus` value read from the query ("root" when absent or unknown).
QString taskDetailsAutofocus(const kit::router::RouteData& data);
// The team page's parameter from the first of "draft", "promoted", "accepted", "members" present
// ("isDraft", "isNewTeam", "isNewMember", "isShowMembers"), or none.
std::optional<QString> teamPageParameter(const kit::router::RouteData& data);

}  // namespace quillane
