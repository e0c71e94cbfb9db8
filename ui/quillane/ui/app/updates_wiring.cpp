/*
 * Fills the updates page's table of services with closures over an engine's use cases and router,
 * so the page calls plain functions and needs no container. Most use cases are fetched once, while
 * the table is built, and each closure shares ownership of the one it calls. The text view model
 * is the exception: it is asked of the container at every call. The router closures accept a null
 * router and then do nothing or return something empty.
 */
#include "ui/quillane/ui/app/updates_wiring.h"

#include "kit/router/router.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/messages/use_cases/message_use_cases.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_view_model.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/di/registration_rows.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"

namespace quillane {

UpdatesPage::Services updatesPageServices(DIContainer& c, kit::router::Router* router, const QString& pagePath,
                                          kit::EngineInstance* engine) {
    UpdatesPage::Services s;
    s.engine = engine;
    // Kept as a plain pointer by the closure below, so the container must outlive the page's
    // services.
    DIContainer* container = &c;
    s.makeTextViewModel = [container] { return container->get<AutoStyleTextViewModel>(); };
    // Optional, unlike the services taken with get: the page may receive a null handler.
    s.urlHandler = c.maybeGet<UrlHandler>();
    UpdatesViewModel::Services& m = s.viewModel;
    auto watchUpdates = c.get<WatchUpdatesUseCase>();
    m.watchUpdates = [watchUpdates] { return watchUpdates->call(); };
    auto watchUsers = c.get<WatchAllUsersUseCase>();
    m.watchUsers = [watchUsers] { return watchUsers->call(true); };
    auto watchTeams = c.get<WatchAllTeamsUseCase>();
    m.watchTeams = [watchTeams] { return watchTeams->call(); };
    auto starred = c.get<WatchStarredDocumentIdsUseCase>();
    m.watchStarredDocumentIds = [starred] { return starred->call(); };
    auto watchTask = c.get<WatchTaskByIdUseCase>();
    m.watchTask = [watchTask](QString id) {
        // A missing task stays an empty optional, so the view model can tell it from a task with
        // blank fields. The other parts are passed as zeros and empty sets: the item holds what
        // the task itself gives and nothing gathered from elsewhere.
        return kit::map(watchTask->call(std::move(id)), [](const std::optional<Task>& task) -> std::optional<TaskItemModel> {
            if (!task) return std::nullopt;
            return taskItemModelFromParts(*task, 0, 0, TitleSet{}, {});
        });
    };
    auto watchDocument = c.get<WatchDocumentByIdUseCase>();
    m.watchDocument = [watchDocument](QString id) { return watchDocument->call(std::move(id)); };
    auto markRead = c.get<MarkUpdateReadUseCase>();
    m.markRead = [markRead](QString id) { return markRead->call(std::move(id)); };
    auto markUnread = c.get<MarkUpdateUnreadUseCase>();
    m.markUnread = [markUnread](QString id) { return markUnread->call(std::move(id)); };
    auto markAll = c.get<MarkUpdatesReadUseCase>();
    m.markAllRead = [markAll](QStringList ids) { return markAll->call(std::move(ids)); };
    auto deletion = c.get<DeleteUpdatesUseCase>();
    m.deleteUpdates = [deletion](QStringList ids) { return deletion->call(std::move(ids)); };
    auto quickAction = c.get<MarkUpdateQuickActionDoneUseCase>();
    m.markQuickActionDone = [quickAction](QString id) { return quickAction->call(std::move(id)); };
    auto accept = c.get<AcceptTeamInviteUseCase>();
    m.acceptTeamInvite = [accept](QString id) { return accept->call(std::move(id)); };
    // Built by the registrations' helper from this container, not fetched from it like its
    // neighbours.
    auto completion = registrations::buildChangeTaskCompletedUseCase(c);
    // The flag is fixed at true: this command completes a task and cannot reopen one.
    m.completeTask = [completion](QString id) { return completion->call(std::move(id), true); };
    auto send = c.get<SendMessageUseCase>();
    // The order of the arguments turns round here: the page gives the text first, the use case
    // takes the task id first. Both are QStrings, so the compiler would not notice a swap.
    m.sendMessage = [send](QString text, QString taskId) { return send->call(std::move(taskId), std::move(text)); };
    auto star = c.get<StarDocumentUseCase>();
    m.starDocument = [star](QString id) { return star->call(std::move(id)); };
    auto errors = c.get<ErrorReportingService>();
    // Started detached: the caller neither waits for the report nor hears how it ended.
    m.logWarning = [errors](const QString& text, const QStringList& fingerprint) { kit::startDetached(errors->logWarning(text, fingerprint)); };
    s.pagePath = pagePath;
    // The path is relative to the page and comes without a leading slash: with the page at
    // "/updates", "abc" becomes "/updates/abc". The query's entries are added in the map's key
    // order.
    s.push = [router, pagePath](const QString& path, const std::map<QString, QString>& query) {
        if (!router) return;
        kit::router::QueryParameters parameters;
        for (const auto& [key, value] : query) parameters.emplace_back(key, value);
        router->push(pagePath + QLatin1Char('/') + path, std::move(parameters));
    };
    s.currentPath = [router] { return router ? router->location().path : QString(); };
    // Returns the function that stops the listening. Without a router that function is empty, and
    // calling an empty std::function throws, so the caller has to test it first. The router must
    // still exist when it is called.
    s.listenToRoute = [router](std::function<void()> listener) -> std::function<void()> {
        if (!router) return {};
        const auto id = router->addListener(std::move(listener));
        return [router, id] { router->removeListener(id); };
    };
    s.pop = [router] {
        if (router) router->pop();
    };
    return s;
}

}  // namespace quillane
