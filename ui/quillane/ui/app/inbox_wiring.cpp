/*
 * Fills the service structs through which the task pages reach the use cases, sounds, links and
 * router of one engine. The Inbox's function does the full wiring, Today's starts from its result
 * and replaces what differs, and the all-tasks page starts from Today's. Whatever a later function
 * does not assign is therefore inherited, and a service that must not carry over has to be cleared
 * by name. Use cases are fetched once while wiring, but ordering options are read each time a
 * watch starts. The router and the container are held as plain pointers and must outlive the calls
 * made through the services.
 */
#include "ui/quillane/ui/app/inbox_wiring.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/utils/held_call.h"

#include "kit/router/router.h"
#include "kit/engine/root_window.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/analytics/app_service_events.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/business_logic/app_services/link_generators.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/task_inbox_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_deletion_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_title_use_cases.h"
#include "ui/quillane/business_logic/task_lists/list_view_use_cases.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_new_label_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/clear_labels_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_label_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/quillane/ui/navigation/navigation_operations.h"
#include "ui/quillane/ui/popovers/due_date/due_date_selection_view_model.h"
#include "ui/quillane/ui/popovers/labels/label_selection_view_model.h"
#include "ui/quillane/ui/popovers/users/user_selection_view_model.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/ui/tasks/task_sound_effects.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace quillane {

namespace {

// A task's parent list opens over the page; the list a task was moved to, in the page's place.
void openLists(InboxModel::Services& m, kit::router::Router* router) {
    // Pushing keeps the current page beneath the list, so going back returns to it; replacing
    // below does not. An id of "42" opens /lists/42 either way, and without a router nothing
    // happens.
    m.openList = [router](const QString& id) {
        if (router) router->push(QStringLiteral("/lists/") + id);
    };
    m.replaceWithList = [router](const QString& id) {
        if (router) router->replace(QStringLiteral("/lists/") + id);
    };
}

// The page's row whose details are open above it, at `pagePath`; the router's changes.
void openedDetails(InboxModel::Services& m, kit::router::Router* router, const QString& pagePath) {
    // The path is captured by value, so a page that starts from another page's services has to
    // call this again with its own path. Without a router no details count as open, and listening
    // gives an empty subscription.
    m.isTaskDetailOpened = [router, pagePath](const QString& taskId) { return router && isTaskDetailOpened(*router, pagePath, taskId); };
    m.listenRoute = [router](std::function<void()> changed) {
        if (!router) return kit::Subscription();
        // A page's model may outlive the window (a touch menu's actions let go of it late).
        return router->listen(std::move(changed));
    };
}

}  // namespace

std::function<void(std::function<void()>)> afterTheNextFrame(kit::EngineInstance* engine) {
    QPointer<QWidget> window;
    // The window is looked up once, here, and held weakly. Whether it still exists is checked at
    // each call: with no engine, no window or one already destroyed, `start` runs at once inside
    // the call, so reads that wait for it are not left waiting.
    if (engine) window = qobject_cast<QWidget*>(kit::rootWindowOf(*engine).widget.data());
    return [window](std::function<void()> start) {
        if (!window) {
            start();
            return;
        }
        kit::WindowContext::of(window).scheduler().addPostFrameCallback(std::move(start));
    };
}

InboxPage::Services inboxPageServices(DIContainer& c, EngineContext& engine, kit::router::Router* router) {
    InboxPage::Services s;
    // Must be set before afterTheNextFrame() below, which finds its window through it; the Today
    // and all-tasks functions read it from here too.
    s.engine = EngineStartState::of(engine).engine;
    InboxModel::Services& m = s.model;
    auto watchInbox = c.get<WatchTasksInBoxUseCase>();
    auto watchOrdering = c.get<WatchInboxOrderingOptionUseCase>();
    // Shown in the box's own order, the page's first rows are the box's first tasks: theirs come
    // first, and the reads of all of them wait for the frame that draws those rows.
    auto afterNextFrame = afterTheNextFrame(s.engine);
    m.watchInboxTasks = [watchInbox, watchOrdering, afterNextFrame] {
        // The option is read when the watch starts, not when the page is wired. It is passed as a
        // plain bool, so a later change of ordering does not alter the flag of a watch already
        // running. With any option but `none` the flag is false.
        return watchInbox->call(BoxIdentifier::inbox, watchOrdering->current() == OrderingOption::none, afterNextFrame);
    };
    // Change by change: a task added to a box of thousands is the list's only news.
    m.watchInboxTaskChanges = [watchInbox, watchOrdering, afterNextFrame] {
        // The same two arguments as the whole-list watch above, so that both treat the first rows
        // alike; change them together.
        return watchInbox->callChanges(BoxIdentifier::inbox, watchOrdering->current() == OrderingOption::none, afterNextFrame);
    };
    auto watchUsers = c.get<WatchAllUsersUseCase>();
    m.watchUsers = [watchUsers] { return watchUsers->call(); };
    m.watchOrderingOption = [watchOrdering] { return watchOrdering->call(); };
    auto persistOrdering = c.get<PersistInboxOrderingOptionUseCase>();
    m.persistOrderingOption = [persistOrdering](OrderingOption option) { return persistOrdering->call(option); };
    auto accountId = c.get<GetAccountIdUseCase>();
    m.accountId = [accountId] { return accountId->call(); };
    auto create = c.get<CreateTaskAndUpdateInboxUseCase>();
    m.createTask = [create](NewTask task) { return create->call(std::move(task)); };
    auto title = c.get<ChangeTaskTitleUseCase>();
    m.setTitle = [title](QString id, QString text) { return title->call(std::move(id), std::move(text)); };
    // Made by the registration helper rather than fetched from the container, and kept alive by
    // the lambda that uses it.
    auto completed = registrations::buildChangeTaskCompletedUseCase(c);
    m.setCompleted = [completed](QString id, bool done) { return completed->call(std::move(id), done); };
    // One sync engine serves the due date, label and seen edits below, so these changes to a task
    // go through the same place.
    auto engineOfTasks = c.get<SyncEngine<TaskEvent>>();
    auto reminder = c.get<ChangeTaskReminderUseCase>();
    // The due date use case is given the very reminder use case that changeReminder calls, so a
    // reminder is changed through one object from either side.
    auto due = std::make_shared<ChangeTaskDueDateUseCase>(c.get<TasksRepository>(), engineOfTasks, c.get<TrackEventUseCase>(), reminder);
    m.changeDueDate = [due](QString id, std::optional<DueDate> value) { return due->call(std::move(id), std::move(value)); };
    m.changeReminder = [reminder](QString id, std::optional<ReminderOffset> offset) { return reminder->call(std::move(id), offset); };
    auto assignee = c.get<ChangeTaskAssigneeUseCase>();
    // The caller decides on `evenExplicit` here. The other task pages lose that choice:
    // takeTaskEdits() in the header binds it to false.
    m.changeAssignee = [assignee](QString id, std::optional<User> user, bool evenExplicit) {
        return assignee->call(std::move(id), std::move(user), evenExplicit);
    };
    auto addLabel = std::make_shared<AddNewLabelToTaskUseCase>(engineOfTasks);
    m.addLabel = [addLabel](QString id, QString label) { return addLabel->call(std::move(id), std::move(label)); };
    auto removeLabel = std::make_shared<RemoveLabelFromTaskUseCase>(engineOfTasks);
    m.removeLabel = [removeLabel](QString id, QString label) { return removeLabel->call(std::move(id), std::move(label)); };
    auto clearLabels = std::make_shared<ClearLabelsFromTaskUseCase>(engineOfTasks);
    m.clearLabels = [clearLabels](QString id) { return clearLabels->call(std::move(id)); };
    auto deleteTasks = c.get<DeleteTasksUseCase>();
    m.deleteTasks = [deleteTasks](QStringList ids, QString origin) { return deleteTasks->call(std::move(ids), std::move(origin)); };
    auto removeFromBox = c.get<RemoveTaskFromBoxUseCase>();
    m.removeFromInbox = [removeFromBox](QString id) { return removeFromBox->call(std::move(id), BoxIdentifier::inbox); };
    auto rearrange = c.get<RearrangeTaskInBoxUseCase>();
    m.rearrange = [rearrange](QString id, std::optional<QString> after) {
        return rearrange->call(std::move(id), BoxIdentifier::inbox, std::move(after));
    };
    auto addToBox = c.get<AddTaskToBoxUseCase>();
    m.addToInbox = [addToBox](QString id, std::optional<QString> after) {
        return addToBox->call(std::move(id), BoxIdentifier::inbox, ReasonInBox::explicitUserAction, std::move(after));
    };
    auto seen = std::make_shared<ChangeTaskSeenUseCase>(engineOfTasks);
    // Works in one direction only: the value is fixed to true, so a page cannot mark a task unseen
    // through this service.
    m.markSeen = [seen](QString id) { return seen->call(std::move(id), true); };
    // The details' path has to start with the page path given to openedDetails() just below, or
    // the row of an open task would not be recognised. For id "7" these are /inbox/tasks/7 and
    // /inbox.
    m.openTaskDetails = [router](const QString& id) {
        if (router) router->push(QStringLiteral("/inbox/tasks/") + id);
    };
    openedDetails(m, router, QStringLiteral("/inbox"));
    openLists(m, router);
    auto sounds = c.get<TaskSoundEffects>();
    s.onCheckboxSound = [sounds](bool completed) {
        if (completed) sounds->playTaskCompletedSound();
        else sounds->playTaskUncompletedSound();
    };
    s.onTaskCreatedSound = [sounds] { sounds->playTaskCreatedSound(); };
    auto links = c.maybeGet<UrlGenerator>();
    // Always set, even when the container has no link generator; copying then leaves the clipboard
    // as it was.
    m.copyTaskLink = [links](const QString& id) {
        if (links) QGuiApplication::clipboard()->setText(links->getTaskUrl(id));
    };
    auto track = c.get<TrackEventUseCase>();
    // The event is started and not awaited, so neither the page nor the user's action waits for
    // analytics.
    s.track = [track](AnalyticsEvent event) { startHeld(track, std::move(event)); };
    m.trackShortcutUsed = [track](const QString& action) {
        const AnalyticsEvent event = ShortcutUsedAnalyticsEvent::create(action);
        startHeld(track, event);
    };
    // The view models below are asked for when a popover needs one, not while wiring. The lambdas
    // keep only this pointer, so the container must outlive the page's services.
    DIContainer* container = &c;
    s.makeDueDateViewModel = [container] { return container->get<DueDateSelectionViewModel>(); };
    s.makeLabelsViewModel = [container] { return container->get<LabelSelectionViewModel>(); };
    s.makeUsersViewModel = [container] { return container->get<UserSelectionViewModel>(); };
    s.makeDocumentsViewModel = [container] { return container->get<DocumentSelectionViewModel>(); };
    auto findUsers = c.get<SearchUsersUseCase>();
    s.tokenSearch.searchUsers = [findUsers](QString query) -> QCoro::Task<std::vector<User>> {
        // The captured use case is touched only before the first co_await. A lambda coroutine's
        // captures live in the lambda and not in the coroutine's frame, so using them after a
        // suspension would need the lambda to be still alive. The label search below follows the
        // same order.
        auto found = findUsers->call(std::move(query));
        co_return co_await std::move(found);
    };
    auto findLabels = c.get<SearchTaskLabelsUseCase>();
    s.tokenSearch.searchLabels = [findLabels](QString query) -> QCoro::Task<std::vector<QString>> {
        auto found = findLabels->call(std::move(query));
        const TitleSet titles = co_await std::move(found);
        // The set is copied into a vector in its own iteration order; no further sorting or limit
        // is applied here.
        co_return std::vector<QString>(titles.begin(), titles.end());
    };
    auto move = c.get<MoveTaskFromBoxToDocumentUseCase>();
    m.moveToList = [move](QString taskId, QString documentId) {
        // The source is the inbox box. Pages that show a smart list instead replace this in
        // smartListServices(), where the source is the list's type.
        return move->call(BoxIdentifier::inbox, DocumentIdentifier::document(std::move(documentId)), std::move(taskId));
    };
    s.linkPatterns = c.get<AutoStyleTextPatterns>();
    auto favicons = c.maybeGet<GetFaviconFromUrlUseCase>();
    // Unlike copyTaskLink, this and openUrl stay empty when the container lacks their use case, so
    // a caller must check them before calling.
    if (favicons) s.getFavicon = [favicons](QString link) { return favicons->call(std::move(link)); };
    auto urls = c.maybeGet<UrlHandler>();
    if (urls) s.openUrl = [urls](const QString& url) { urls->openUrl(url, UrlHandlerLaunchMode::externalApplication); };
    s.confirmations = ConfirmationDialog::fromContainer(c);
    // The page's banner, dismissed in the account; its article on the help centre.
    if (auto banners = c.maybeGet<EducationalBannerControllerFactory>()) {
        // The banner's controller and its link come from one factory and are set together or not
        // at all.
        m.makeBannerController = [banners](const QString& bannerId) { return banners->create(bannerId); };
        s.bannerLink = [banners](const QString& articlePath) { return banners->linkFor(articlePath); };
    }
    s.placeholders = c.get<PlaceholderTaskSlots>();
    s.heldRows = c.get<HeldTaskRows>();
    s.recognizers = DateTimeRecognizers::of(engine);
    s.hourCycle = HourCycle::of();
    return s;
}

namespace {

// A smart list's stored ordering and its moves into a list.
template <class Watch, class Persist>
void smartListServices(DIContainer& c, InboxModel::Services& m, QuillaneType type) {
    // Run after the Inbox's services are filled in, since its three assignments replace the
    // Inbox's. `Watch` and `Persist` must belong to the same list: otherwise the page would store
    // its choice in one place and follow another.
    auto watchOrdering = c.get<Watch>();
    m.watchOrderingOption = [watchOrdering] { return watchOrdering->call(); };
    auto persistOrdering = c.get<Persist>();
    m.persistOrderingOption = [persistOrdering](OrderingOption option) { return persistOrdering->call(option); };
    auto move = c.get<MoveTaskFromQuillaneToDocumentUseCase>();
    m.moveToList = [move, type](QString taskId, QString documentId) {
        return move->call(std::move(taskId), type, DocumentIdentifier::document(std::move(documentId)));
    };
}

}  // namespace

InboxPage::Services todayPageServices(DIContainer& c, EngineContext& engine, kit::router::Router* router) {
    // Brings the Inbox's edits, sounds, searches and popover view models along unchanged; the
    // assignments below overwrite only what depends on the page.
    InboxPage::Services s = inboxPageServices(c, engine, router);
    InboxModel::Services& m = s.model;
    m.page = InboxModel::Page::today();
    auto watchToday = c.get<WatchTasksInTodayUseCase>();
    auto watchTodayOrdering = c.get<WatchTodayOrderingOptionUseCase>();
    // Shown in due order, alone or grouped by due date (its groups follow that order), the page's
    // first rows are the first tasks by due time: theirs come first, and the reads of all of them
    // wait for the frame that draws those rows.
    m.watchInboxTasks = [watchToday, watchTodayOrdering, afterNextFrame = afterTheNextFrame(s.engine)] {
        // Read once per start of the watch. `none` and `groupByDueDate` both give true, as the
        // rows are in due order in both cases; every other option gives false.
        const OrderingOption option = watchTodayOrdering->current();
        return watchToday->call(option == OrderingOption::none || option == OrderingOption::groupByDueDate, afterNextFrame);
    };
    // Not the Inbox's box: its tasks come whole.
    m.watchInboxTaskChanges = nullptr;
    smartListServices<WatchTodayOrderingOptionUseCase, PersistTodayOrderingOptionUseCase>(c, m, QuillaneType::today);
    // Today has no order of its own: the rows are not rearranged, and its menu adds to the inbox
    // only a task not there yet.
    m.rearrange = nullptr;
    auto maybeAdd = c.get<MaybeAddTaskToBoxUseCase>();
    // The place asked for is ignored, hence the unnamed parameter: rows of this page say nothing
    // about positions in the inbox.
    m.addToInbox = [maybeAdd](QString id, std::optional<QString>) {
        return maybeAdd->call(std::move(id), BoxIdentifier::inbox, ReasonInBox::explicitUserAction);
    };
    auto fromBox = c.get<MoveTaskFromBoxToQuillaneUseCase>();
    auto toToday = c.get<AddTaskToQuillaneUseCase>();
    m.makeDueToday = [fromBox, toToday](QString id, TaskLocation source) -> QCoro::Task<> {
        // A task that sits in a box is moved out of that box into Today; from any other location
        // it is just added. `box` points into `source`, which as a by-value parameter lives in the
        // coroutine's frame. Both captured use cases are used before their branch first suspends.
        if (const TaskLocation::Box* box = source.as<TaskLocation::Box>()) {
            auto moving = fromBox->call(box->boxId, QuillaneType::today, std::move(id));
            co_await std::move(moving);
        } else {
            auto adding = toToday->call(QuillaneType::today, std::move(id));
            co_await std::move(adding);
        }
    };
    m.openTaskDetails = [router](const QString& id) {
        if (router) router->push(QStringLiteral("/today/tasks/") + id);
    };
    // Needed although the Inbox's function made the same call: its version compares with /inbox
    // and would miss details opened under /today.
    openedDetails(m, router, QStringLiteral("/today"));
    openLists(m, router);
    return s;
}

InboxPage::Services allTasksPageServices(DIContainer& c, EngineContext& engine, kit::router::Router* router) {
    // Starting from Today rather than the Inbox carries over its cleared `rearrange` and
    // change-by-change watch, and its adding to the inbox only when the task is not there yet. A
    // change to Today's services therefore reaches this page as well.
    InboxPage::Services s = todayPageServices(c, engine, router);
    InboxModel::Services& m = s.model;
    m.page = InboxModel::Page::allTasks();
    auto watchAll = c.get<WatchAllTasksUseCase>();
    auto watchAllOrdering = c.get<WatchAllTasksOrderingOptionUseCase>();
    // Newest first, the page's first rows come first, and the reads of all of them wait for the
    // frame that draws those rows.
    m.watchInboxTasks = [watchAll, watchAllOrdering, afterNextFrame = afterTheNextFrame(s.engine)] {
        // Only `none` shows the newest tasks first here. Grouping by due date gives false, unlike
        // on Today, because the first rows are then not the newest tasks.
        return watchAll->call(watchAllOrdering->current() == OrderingOption::none, afterNextFrame);
    };
    // Replaces the ordering and the move that Today had set; without it, this page would read and
    // store Today's ordering option and move tasks as if from Today.
    smartListServices<WatchAllTasksOrderingOptionUseCase, PersistAllTasksOrderingOptionUseCase>(c, m, QuillaneType::allTasks);
    // Inherited from Today and cleared by hand, so a caller has to check it before calling.
    m.makeDueToday = nullptr;
    m.openTaskDetails = [router](const QString& id) {
        if (router) router->push(QStringLiteral("/all-tasks/tasks/") + id);
    };
    // Replaces the /today path captured by the inherited services, to match the /all-tasks/tasks/
    // path pushed above.
    openedDetails(m, router, QStringLiteral("/all-tasks"));
    openLists(m, router);
    return s;
}

}  // namespace quillane
