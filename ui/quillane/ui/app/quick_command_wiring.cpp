/*
 * Connects the quick command's hot key, its window and the use cases that store what was typed in
 * it. registerQuickCommandRows puts the controller and the view model into an engine's container,
 * and makeQuickCommandWindow later takes both from there, once the engine has launched, so the
 * registration has to come first. The server engine gets a controller that does nothing;
 * holdQuickCommandKey works for that engine, asking a registered client to show the window at each
 * press.
 */
#include "ui/quillane/ui/app/quick_command_wiring.h"
#include "ui/quillane/utils/held_call.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/app_services/foreground_app_service.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/source_apps/source_app_use_cases.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/quillane/ui/quick_command/ipc_quick_command_controller.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/quillane/ui/quick_command/quick_command_window.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/zyn_utils/whole_milliseconds.h"
#include "ui/quillane/business_logic/analytics/app_service_events.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "kit/async/detached.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"
#include "ui/zyn_hot_key/hot_key.h"

#include <QtGlobal>

namespace quillane {

namespace {

// The row of a task the quick command made, as the lists show it.
TaskItemModel rowOfNewTask(const NewTask& task, const QString& taskId, const QString& accountId) {
    // Filled from the values at hand, without reading the stored task, so a new field of NewTask
    // has to be copied here as well before the row can show it. The account is both the owner and
    // the author.
    TaskItemModel row;
    row.id = taskId;
    row.owner = Owner{accountId, OwnerType::account};
    row.title = task.title;
    row.authorId = accountId;
    // A task that brings its own inception time keeps it; otherwise the row is dated with the
    // current time in whole milliseconds.
    row.createdAt = task.inceptionAt.value_or(DateTime(zyn::nowInWholeMilliseconds()));
    if (task.dueDate) {
        row.due = task.dueDate->due;
        row.repetition = task.dueDate->repetition;
    }
    row.reminderOffset = task.reminderOffset;
    row.assigneeId = task.assigneeId;
    // Absent labels and an empty set of labels come out the same, as an empty list.
    row.labels = task.labels.value_or(QStringList());
    row.isSeen = true;
    return row;
}

// Resolved anew for each view model. The lambdas share ownership of the use cases, so the view
// model can run without the container. All the services are required except HeldTaskRows.
QuickCommandViewModel::Services viewModelServices(DIContainer& c) {
    QuickCommandViewModel::Services s;
    auto users = c.get<WatchAllUsersUseCase>();
    auto labels = c.get<WatchAvailableTaskLabelsUseCase>();
    auto account = c.get<GetAccountIdUseCase>();
    auto registerApp = c.get<CreateSourceAppWhenNotRegisteredUseCase>();
    auto sourceAppId = c.get<GetSourceAppIdFromApplicationIdUseCase>();
    auto createTask = c.get<CreateTaskUseCase>();
    auto addToBox = c.get<AddTaskToBoxUseCase>();
    auto addToDocument = c.get<AddTaskToDocumentUseCase>();
    auto createDocument = c.get<CreateNewDocumentUseCase>();
    auto star = c.get<StarDocumentUseCase>();
    auto errors = c.get<ErrorReportingService>();
    s.watchUsers = [users] { return users->call(); };
    // The use case emits TitleSet values; each is reduced to its plain titles before the view
    // model sees it.
    s.watchLabels = [labels] { return kit::map(labels->call(), [](const TitleSet& set) { return set.titles(); }); };
    s.accountId = [account] { return account->call(); };
    s.registerSourceApp = [registerApp](QString id, QString name, QByteArray icon) {
        return registerApp->call(std::move(id), std::move(name), std::move(icon));
    };
    s.sourceAppIdOf = [sourceAppId](QString id) { return sourceAppId->call(std::move(id)); };
    s.createTask = [createTask](NewTask task) { return createTask->call(std::move(task)); };
    // The reason given is a system rule, where the list editor's addTaskToBox gives an explicit
    // user action.
    s.addToInbox = [addToBox](QString taskId) {
        return addToBox->call(std::move(taskId), BoxIdentifier::inbox, ReasonInBox::implicitSystemRule);
    };
    s.addToDocument = [addToDocument](QString taskId, QString documentId) {
        return addToDocument->call(DocumentIdentifier::document(std::move(documentId)), std::move(taskId));
    };
    s.createDocument = [createDocument](std::optional<QString> title, std::optional<QString> emoji) {
        return createDocument->call(std::nullopt, std::nullopt, std::move(title), std::move(emoji));
    };
    s.starDocument = [star](QString documentId) { return star->call(std::move(documentId)); };
    s.logFailure = [errors](std::exception_ptr error, QString context) { errors->report(std::move(error), {std::move(context)}); };
    // Without HeldTaskRows the callback stays unset, which the view model has to allow for. The
    // row is built only when the callback is called.
    if (auto held = c.maybeGet<HeldTaskRows>()) {
        s.putInTheInbox = [held](const NewTask& task, const QString& taskId, const QString& accountId) {
            held->keepInTheInboxIfHeld(rowOfNewTask(task, taskId, accountId));
        };
    }
    return s;
}

}  // namespace

void registerQuickCommandRows(EngineContext& context, DIContainer& container) {
    const bool server = context.isolateInfo().isServer;
    // Runs at the first request for the controller, not at registration. The context is captured
    // by reference and must outlive the container, while server is a copied bool.
    container.registerLazySingleton<QuickCommandController>([&context, server](DIContainer& c) -> std::shared_ptr<QuickCommandController> {
        if (server) return std::make_shared<NoOpQuickCommandController>();
        IpcQuickCommandController::Services s;
        auto account = c.get<GetAccountIdOrNullUseCase>();
        auto foreground = c.get<ForegroundAppService>();
        s.accountIdOrNull = [account] { return account->call(); };
        s.foregroundApp = [foreground] { return foreground->foregroundApp(); };
        return std::make_shared<IpcQuickCommandController>(context, std::move(s));
    });
    // A factory, so each request makes a new view model with services of its own, and nothing
    // typed in one carries over to the next.
    container.registerFactory<QuickCommandViewModel>([](DIContainer& c) { return std::make_shared<QuickCommandViewModel>(viewModelServices(c)); });
}

std::unique_ptr<panecraft::client::WindowState> makeQuickCommandWindow(EngineContext& context) {
    EngineContext* engine = &context;
    kit::EngineInstance* instance = EngineStartState::of(context).engine;
    // A context without an engine instance gets no window; callers must expect null.
    if (!instance) return nullptr;
    // Only handed to the window state here, not run. When the window asks for its parts, they are
    // gathered after the launch, because they come from the engine's container; context has to
    // stay alive until then.
    auto whenReady = [engine](std::function<void(QuickCommandWindowState::Parts)> give) {
        EngineStartState::of(*engine).whenLaunched([engine, give] {
            DIContainer& c = DIContainer::of(*engine);
            QuickCommandWindowState::Parts parts;
            // Parts are given only if the registered controller is the IPC one. With another, such
            // as the server's, the function returns without calling give, and the window stays
            // without parts.
            parts.controller = std::dynamic_pointer_cast<IpcQuickCommandController>(c.get<QuickCommandController>());
            if (!parts.controller) return;
            parts.viewModel = c.get<QuickCommandViewModel>();
            parts.recognizers = DateTimeRecognizers::of(*engine);
            auto track = c.get<TrackEventUseCase>();
            // Uses the same event name as the press handler in holdQuickCommandKey, so openings
            // are counted together whichever engine held the key.
            parts.trackShortcutUsed = [track] {
                startHeld(track, ShortcutUsedAnalyticsEvent::create(QStringLiteral("Quick Command Opened")));
            };
            auto errors = c.get<ErrorReportingService>();
            parts.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
            // The one part that may be null; the others are requested as required services.
            parts.theme = c.maybeGet<InterfaceThemeViewModel>();
            give(std::move(parts));
        });
    };
    return std::make_unique<QuickCommandWindowState>(*instance, context.messenger(), std::move(whenReady));
}

// The context and the engine are references, of which the coroutine frame keeps only the
// reference, so both must outlive its suspensions. makeWindowNow is taken by value and is held by
// the frame.
QCoro::Task<> holdQuickCommandKey(EngineContext& context, kit::EngineInstance& engine, std::function<void()> makeWindowNow) {
    auto asking = zyn::HotKey::support(engine);
    // Any answer other than "grab" ends here, with no key held and no warning logged.
    if (co_await std::move(asking) != QStringLiteral("grab")) co_return;
    EngineContext* server = &context;
    // Pressed from the first moment of the engine's start: tracked once its container is up.
    std::function<void()> pressed = [server, makeWindowNow] {
        // Showing comes first and does not wait for the launch, so a press during start-up is
        // answered at once, while its tracking waits for the container.
        IpcQuickCommandHandler::showOnRegisteredClient(*server, true);
        EngineStartState::of(*server).whenLaunched([server] {
            if (auto track = DIContainer::of(*server).maybeGet<TrackEventUseCase>())
                startHeld(track, ShortcutUsedAnalyticsEvent::create(QStringLiteral("Quick Command Opened")));
        });
        // Called at each press and not just the first, so it must cope with a window that has
        // already been made.
        if (makeWindowNow) makeWindowNow();
    };
    auto creating = zyn::HotKey::create(engine, kQuickCommandHotKey, std::move(pressed), QStringLiteral("Open the quick command"));
    // Kept for the engine's life: once the window's engine holds the key too, its presses go there.
    const std::shared_ptr<zyn::HotKey> held = co_await std::move(creating);
    // A key that could not be had is not fatal: it is logged, and the coroutine ends normally.
    if (!held) qWarning("The quick command's hot key (Alt+Shift+Space) could not be held until its window is made");
}

}  // namespace quillane
