/*
 * Adapts what the container holds into the callables that the task details view model and page run
 * on. Each adapter captures its use case by value, so the use case lives as long as the callable
 * does. Required pieces come through get, while pieces an engine may lack come through maybeGet
 * and are tested before they are used. The page's services start from the Inbox's, from which the
 * task edits, pickers and link handling are taken, and the conversation's view model factories are
 * added once those edits are in place.
 */
#include "ui/quillane/ui/app/inbox_wiring.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_access_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/link_generators.h"
#include "ui/quillane/business_logic/tasks/use_cases/mark_subtasks_incomplete_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/print_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/subscribe_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/unsubscribe_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_parents_by_subtask_id_use_case.h"
#include "ui/quillane/business_logic/messages/use_cases/message_use_cases.h"
#include "ui/quillane/business_logic/source_apps/source_app_use_cases.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_view_model.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/ui/task_details/task_details_view_model.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/messages/audio_service.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/quillane/ui/message/audio_waveform_player_view_model.h"
#include "ui/quillane/ui/message/interactive_message_view_model.h"
#include "ui/quillane/ui/message/message_input_field_view_model.h"

#include <QDir>
#include <QStandardPaths>

namespace quillane {

// Gathers the streams and message actions in a local Services and moves it into the view model at
// the end. The message, source app and team entries stay unassigned when the container has nothing
// for them, so their absence is how the view model can tell that this engine lacks the feature.
std::shared_ptr<TaskDetailsViewModel> makeTaskDetailsViewModel(DIContainer& c) {
    TaskDetailsViewModel::Services s;
    auto task = c.get<WatchTaskItemModelByIdUseCase>();
    s.watchTask = [task](QString id) { return task->call(std::move(id)); };
    auto users = c.get<WatchAllUsersUseCase>();
    s.watchUsers = [users] { return users->call(); };
    auto tasks = c.get<TasksRepository>();
    // Access, labels and attachments have their use cases built here over the one tasks
    // repository, not looked up in the container.
    auto access = std::make_shared<WatchTaskAccessUseCase>(tasks);
    s.watchAccess = [access](QString id) { return access->call(std::move(id)); };
    std::shared_ptr<TeamsRepository> teamsRepository = c.maybeGet<TeamsRepository>();
    // The use case is built just when there is a repository to read from; otherwise teams is null
    // and watchTeamNames is left unassigned.
    auto teams = teamsRepository ? std::make_shared<WatchAllTeamsUseCase>(teamsRepository) : nullptr;
    if (teams)
        s.watchTeamNames = [teams] {
            // Each list of teams becomes a whole new id-to-name table, so a team that is gone from
            // the list is gone from the table too: t1 Home and t2 Work, then t2 Work alone, gives
            // a table with t2 only. Were an id to occur twice, the later name would win, as
            // QHash::insert replaces.
            return kit::map(teams->call(), [](const std::vector<TeamModel>& all) {
                QHash<QString, QString> names;
                for (const TeamModel& team : all) names.insert(team.id, team.name);
                return names;
            });
        };
    auto labels = std::make_shared<WatchAvailableTaskLabelsUseCase>(tasks);
    s.watchLabels = [labels] { return kit::map(labels->call(), [](const TitleSet& set) { return set.titles(); }); };
    auto parents = c.get<WatchTaskParentsBySubtaskIdUseCase>();
    s.watchParents = [parents](QString id) { return parents->call(std::move(id)); };
    auto attachments = std::make_shared<WatchAttachmentsByTaskIdUseCase>(tasks);
    s.watchAttachments = [attachments](QString id) { return attachments->call(std::move(id)); };
    // The conversation and the source apps, where this engine has them.
    if (auto messages = c.maybeGet<WatchMessagesForTaskIdUseCase>())
        s.watchMessages = [messages](QString id) { return messages->call(std::move(id)); };
    if (auto read = c.maybeGet<MarkAllMessagesForTaskAsReadUseCase>())
        s.markAllMessagesRead = [read](QString id) { return read->call(std::move(id)); };
    if (auto send = c.maybeGet<SendMessageUseCase>())
        s.sendMessage = [send](QString id, QString message, std::optional<QStringList> mentioned) {
            // The mentions go on as an optional, so no list at all and an empty list remain two
            // different values for the use case.
            return send->call(std::move(id), std::move(message), std::move(mentioned));
        };
    if (auto remove = c.maybeGet<DeleteMessageUseCase>())
        s.deleteMessage = [remove](QString id, QString messageId) { return remove->call(std::move(id), std::move(messageId)); };
    if (auto sourceApp = c.maybeGet<GetSourceAppUseCase>())
        s.getSourceApp = [sourceApp](QString id) { return sourceApp->call(std::move(id)); };
    auto accountId = c.get<GetAccountIdUseCase>();
    s.accountId = [accountId] { return accountId->call(); };
    return std::make_shared<TaskDetailsViewModel>(std::move(s));
}

namespace {

// The conversation's own view models: the message box's people, each suggestion card, each audio
// message's player (with its own audio service).
void addConversation(DIContainer& c, TaskDetailsPage::Services& s) {
    // This may be null. The warn callable below owns a copy and tests it at each call, so the view
    // models can report without knowing whether the engine has error reporting.
    std::shared_ptr<ErrorReportingService> errors = c.maybeGet<ErrorReportingService>();
    const auto warn = [errors](const QString& message, const QStringList& fingerprint) {
        // Logging is asynchronous and warn returns nothing to wait on, so the task runs detached
        // from whoever reports.
        if (errors) kit::startDetached(errors->logWarning(message, fingerprint));
    };
    if (auto people = c.maybeGet<GetAvailableAssigneesUseCase>())
        s.makeInputViewModel = [people] {
            MessageInputFieldViewModel::Services services;
            services.availableUsers = [people] { return people->call(); };
            return std::make_shared<MessageInputFieldViewModel>(std::move(services));
        };
    auto message = c.maybeGet<WatchMessageByIdUseCase>();
    auto dismiss = c.maybeGet<DismissInteractiveMessageUseCase>();
    auto task = c.maybeGet<GetTaskByIdUseCase>();
    // A suggestion card needs to read its message, read the task and dismiss itself. With one of
    // the three absent no factory is set, rather than one whose cards would call through null.
    if (message && dismiss && task) {
        // Copied when this function runs, so the caller must have filled s.changeDueDate before; a
        // later assignment to it would not reach the cards. Capturing s itself would leave a
        // dangling reference, since s is the caller's local.
        const auto changeDueDate = s.changeDueDate;
        s.messages.makeInteractiveViewModel = [message, dismiss, task, changeDueDate, warn] {
            InteractiveMessageViewModel::Services services;
            services.watchMessage = [message](QString id) { return message->call(std::move(id)); };
            services.getTask = [task](QString id) { return task->call(std::move(id)); };
            services.changeDueDate = changeDueDate;
            services.dismissMessage = [dismiss](QString taskId, QString messageId, QString reason) {
                return dismiss->call(std::move(taskId), std::move(messageId), std::move(reason));
            };
            services.reportWarning = warn;
            return std::make_shared<InteractiveMessageViewModel>(std::move(services));
        };
    }
    s.messages.makeAudioPlayerViewModel = [warn](bool own) {
        // filePath just joins the names and creates no directory: a cache location of /cache/app
        // gives /cache/app/assets. The path is worked out anew for each player.
        const QString assets = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("assets"));
        return std::make_shared<AudioWaveformPlayerViewModel>(AudioServiceFactory::create(assets), warn, own);
    };
}

}  // namespace

TaskDetailsPage::Services taskDetailsPageServices(DIContainer& c, EngineContext& engine, kit::router::Router* router, const QString& taskId) {
    // The task is edited exactly like an Inbox row; the page's view model watches the rest.
    InboxPage::Services inbox = inboxPageServices(c, engine, router);
    // A reference into inbox, not a copy, so inbox has to stay in scope while rows is in use.
    InboxModel::Services& rows = inbox.model;
    TaskDetailsPage::Services s;
    s.taskId = taskId;
    s.viewModel = c.get<TaskDetailsViewModel>();
    s.titleSaver = c.get<TaskTitleSaver>();
    // Must come before addConversation, which copies the due date action out of s for the
    // suggestion cards.
    takeTaskEdits(rows, s);
    s.onCheckboxSound = std::move(inbox.onCheckboxSound);
    s.links.linkPatterns = inbox.linkPatterns;
    s.links.getFavicon = inbox.getFavicon;
    s.links.openUrl = inbox.openUrl;
    // The conversation's texts: their links open through the desktop, their mentions name people.
    DIContainer* container = &c;
    // The lookup happens each time a text asks for its view model. The callable keeps a plain
    // pointer, so the container has to outlive the page's services.
    s.messages.makeTextViewModel = [container] { return container->get<AutoStyleTextViewModel>(); };
    s.messages.urlHandler = c.maybeGet<UrlHandler>();
    s.messages.engine = EngineStartState::of(engine).engine;
    addConversation(c, s);
    // The factories are moved out of inbox, which is discarded on return; do not read them from
    // inbox below this point.
    s.makeDueDateViewModel = std::move(inbox.makeDueDateViewModel);
    s.makeUsersViewModel = std::move(inbox.makeUsersViewModel);
    s.makeLabelsViewModel = std::move(inbox.makeLabelsViewModel);
    s.hourCycle = inbox.hourCycle;
    s.recognizers = inbox.recognizers;
    s.confirmations = std::move(inbox.confirmations);
    // Subscribing and unsubscribing are built over the same task sync engine.
    auto engineOfTasks = c.get<SyncEngine<TaskEvent>>();
    auto subscribe = std::make_shared<SubscribeToTaskUseCase>(engineOfTasks);
    s.subscribe = [subscribe](QString id) { return subscribe->call(std::move(id)); };
    auto unsubscribe = std::make_shared<UnsubscribeFromTaskUseCase>(engineOfTasks);
    s.unsubscribe = [unsubscribe](QString id) { return unsubscribe->call(std::move(id)); };
    auto print = c.get<PrintTaskUseCase>();
    s.print = [print](QString id, std::function<void(const QString&)> showError) { return print->call(std::move(id), std::move(showError)); };
    auto links = c.maybeGet<UrlGenerator>();
    // The callable is set even without a generator and then answers an empty string, so a caller
    // checks the result for emptiness, not the callable.
    s.taskLink = [links](QString id) { return links ? links->getTaskUrl(id) : QString(); };
    auto mark = c.get<MarkSubtasksIncompleteUseCase>();
    auto track = c.get<TrackEventUseCase>();
    s.markSubtasksIncomplete = [mark, track](QString id) -> QCoro::Task<> {
        // The event follows the edit: it is sent once the marking has finished, and not at all if
        // the marking throws. The id is moved away here, so nothing after this line can use it.
        co_await mark->call(std::move(id));
        const AnalyticsEvent event{QStringLiteral("Mark all subtasks incomplete"), std::nullopt};
        co_await track->call(event);
    };
    return s;
}

}  // namespace quillane
