/*
 * Assembles the search page's callbacks from three sources. The callbacks that edit a task row are
 * moved out of a freshly built Inbox bundle, the watched tasks and labels come from use cases in
 * the container, and navigation goes through the router. The use cases are captured by shared
 * pointer, so they live as long as the callbacks that call them.
 */
#include "ui/quillane/ui/app/inbox_wiring.h"
#include "ui/quillane/utils/held_call.h"

#include "kit/async/stream_operators.h"
#include "kit/async/detached.h"
#include "kit/router/router.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/task_lists/list_view_use_cases.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"
#include "ui/quillane/ui/search/document_search_view_model.h"

namespace quillane {

SearchPage::Services searchPageServices(DIContainer& c, EngineContext& engine, kit::router::Router* router) {
    // A found task is edited exactly like an Inbox row; only what is watched differs.
    InboxPage::Services inbox = inboxPageServices(c, engine, router);
    // A reference into the local `inbox`, so the moves below empty that bundle. It must not be
    // handed to another page afterwards.
    InboxModel::Services& rows = inbox.model;
    SearchPage::Services s;
    SearchTaskListModel::Services& m = s.model;
    auto allTasks = c.get<WatchAllTasksUseCase>();
    m.watchAllTasks = [allTasks] { return kit::map(allTasks->call(), copiesOfTaskItemModels); };
    auto labels = std::make_shared<WatchAvailableTaskLabelsUseCase>(c.get<TasksRepository>());
    m.watchLabels = [labels] { return kit::map(labels->call(), [](const TitleSet& set) { return set.titles(); }); };
    m.watchUsers = std::move(rows.watchUsers);
    m.accountId = std::move(rows.accountId);
    m.setTitle = std::move(rows.setTitle);
    takeTaskEdits(rows, m);
    m.markSeen = std::move(rows.markSeen);
    m.copyTaskLink = std::move(rows.copyTaskLink);
    // The router may be null, and a click on a task then does nothing.
    m.openTaskDetails = [router](const QString& id) {
        if (router) router->push(QStringLiteral("/search/tasks/") + id);
    };
    // The container is captured by reference and asked again on each call, so it must outlive the
    // page that holds this callback.
    s.makeDocumentSearch = [&c] { return c.get<DocumentSearchViewModel>(); };
    s.openList = [router](const QString& listId) {
        if (router) router->push(QStringLiteral("/") + Paths::list(listId));
    };
    s.emojiCatalogue = EmojiCatalogue::processWide();
    s.recentEmoji = c.get<RecentEmoji>();
    auto track = c.get<TrackEventUseCase>();
    s.track = [track](AnalyticsEvent event) { startHeld(track, std::move(event)); };
    s.recognizers = std::move(inbox.recognizers);
    s.hourCycle = inbox.hourCycle;
    return s;
}

}  // namespace quillane
