/*
 * Lets a test drive a window engine's tasks with JSON lines on standard input, answered by JSON
 * lines with a fixed prefix. StdinTaskProbe cuts the input into lines, handleLine() checks one,
 * and run() sends it by its method to the sync engine, a use case or an entry of the extra
 * commands. Commands run detached, so answers may come out of order and are matched by the
 * command's "id". Sync status, notifications, watched tasks and opened addresses are printed
 * between them without being asked for. startE2eTaskProbe() connects all this to the container.
 */
#include "ui/quillane/di/run_app/e2e_task_probe.h"

#include "ui/quillane/di/run_app/e2e_probe_commands.h"
#include "kit/async/detached.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/review_use_cases.h"
#include "ui/quillane/business_logic/app_services/user_notification_service.h"
#include "ui/quillane/business_logic/boxes/task_inbox_use_cases.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/testing/tasks_repository_calls.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/print_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/run_app/e2e_attachment_probe.h"
#include "ui/quillane/di/run_app/e2e_chat_probe.h"
#include "ui/quillane/di/run_app/e2e_document_probe.h"
#include "ui/quillane/di/run_app/e2e_session_probe.h"
#include "ui/quillane/di/run_app/e2e_sidebar_box_probe.h"
#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QDesktopServices>
#include <QSocketNotifier>
#include <QUrl>

#include <unistd.h>

namespace quillane {

namespace {

// Reads standard input line by line for the probe of a window engine.
class StdinTaskProbe {
public:
    // The prefix given to printProbeLine is empty because TaskProbe::answer() has already put its
    // own before the line.
    StdinTaskProbe(std::shared_ptr<SyncEngine<TaskEvent>> engine, TaskProbe::UseCases useCases, ProbeCommands extra)
        : probe_(std::move(engine), [](const QString& line) { printProbeLine("", line); }, std::move(useCases), std::move(extra)), notifier_(STDIN_FILENO, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { readAvailable(); });
    }

private:
    // Does one read per activation, which returns what is there without waiting for a full chunk.
    // Input beyond 4096 bytes stays in the descriptor, and the notifier fires again for it.
    void readAvailable() {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero is the end of the input and a negative value an error. The notifier has to be
        // switched off, as a closed input keeps counting as readable and would activate it
        // endlessly. Commands already started still finish.
        if (n <= 0) {
            notifier_.setEnabled(false);
            return;
        }
        // A line may be split over reads: after {"method":"jo nothing is handled, and the next
        // chunk in"} with its newline completes the command.
        pending_.append(chunk, qsizetype(n));
        // One chunk may hold several lines, so the loop runs until no newline is left; an
        // unfinished rest waits for the next read.
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QByteArray line = pending_.left(end).trimmed();
            // Takes the newline away too: for a line of 5 bytes, end is 5 and 6 bytes go. This
            // comes before handleLine(), so the buffer already starts at the next line.
            pending_.remove(0, end + 1);
            if (!line.isEmpty()) probe_.handleLine(line);
        }
    }

    // Declared before the notifier, so it is built before it and destroyed after it; no activation
    // can then find the probe missing.
    TaskProbe probe_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

// Takes the desktop's place for every scheme a server could name, so that what the window hands
// on to open is printed instead of launched.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    static constexpr const char* schemes[] = {"http", "https", "file", "ftp", "javascript", "mailto", "smb", "ssh"};
    OpenedAddresses() {
        // Qt calls the handler by the name "open", so the slot has to keep this name, stay a slot
        // and take a QUrl. A mismatch would show only at run time.
        for (const char* scheme : schemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedAddresses() override {
        // The handlers are registered for the whole process with a pointer to this object, so they
        // have to be removed before it goes.
        for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
public slots:
    void open(const QUrl& url) {
        printProbeLine("", QStringLiteral("TASK-PROBE ") + QString::fromStdString(kit::Json::object({{"opened", url.toString().toStdString()}}).dump()));
    }
};

// An absent instant becomes JSON null, so the key stays in the answer; a present one has the text
// form used for the database.
kit::Json instantText(const std::optional<DateTime>& at) {
    if (!at) return nullptr;
    return converters::dateTimeToSql(*at).toStdString();
}

// Gives null when there is no such task, which a watching test can tell from a task whose
// "completedAt" or "due" is null.
kit::Json taskJson(const std::optional<TaskItemModel>& task) {
    if (!task) return nullptr;
    kit::Json json = kit::Json::object();
    json["id"] = task->id.toStdString();
    json["title"] = task->title.toStdString();
    json["completedAt"] = instantText(task->completedAt);
    json["due"] = task->due ? task->due->toJson() : kit::Json();
    return json;
}

QString textOf(const kit::Json& command, const char* key) {
    return probeText(command, key);
}

// Gets a use case from its factory at the time of the command. An unset factory and one that
// returns null both end in a StateError naming the method, which run() turns into an error answer,
// so a probe may be built with only some of the use cases.
template <class UseCase>
std::shared_ptr<UseCase> required(const std::function<std::shared_ptr<UseCase>()>& make, const char* method) {
    std::shared_ptr<UseCase> useCase = make ? make() : nullptr;
    if (!useCase) throw kit::StateError(QStringLiteral("%1 has no use case in this probe").arg(QString::fromLatin1(method)));
    return useCase;
}

}  // namespace

// Uses the member engine_ in the body, as the parameter has been moved from. The listeners capture
// this, so the probe has to stay at its address while they are registered.
TaskProbe::TaskProbe(std::shared_ptr<SyncEngine<TaskEvent>> engine, Print print, UseCases useCases, ProbeCommands extra)
    : engine_(std::move(engine)), print_(std::move(print)), useCases_(std::move(useCases)), extra_(std::move(extra)) {
    status_ = engine_->syncingStatus().listen(
        [this](SyncingStatus status) { answer(kit::Json::object({{"status", syncingStatusName(status).toStdString()}})); });
    // The service is optional; without it stopNotifications_ stays empty, which the destructor
    // checks for.
    if (useCases_.notifications) {
        stopNotifications_ = useCases_.notifications->addListener([this](const std::shared_ptr<const UserNotification>& notification) {
            answer(kit::Json::object({{"notification", notification->toString().toStdString()}}));
        });
    }
}

TaskProbe::~TaskProbe() {
    // The listener points at this probe, so it has to be removed before the probe is gone.
    if (stopNotifications_) stopNotifications_();
}

void TaskProbe::answer(const kit::Json& answer) { print_(QStringLiteral("TASK-PROBE ") + QString::fromStdString(answer.dump())); }

// Refuses what run() could not dispatch: unreadable JSON, a value that is not an object, or a
// "method" that is missing or not text. These answers carry no "id", even for {"id": 7}, which
// gets the second error.
void TaskProbe::handleLine(const QByteArray& line) {
    kit::Json command;
    try {
        command = kit::parseJson(line.toStdString());
    } catch (const std::exception& e) {
        answer(kit::Json::object({{"error", std::string("Unreadable command: ") + e.what()}}));
        return;
    }
    if (!command.is_object() || !command.contains("method") || !command["method"].is_string()) {
        answer(kit::Json::object({{"error", "A command is an object with a text \"method\""}}));
        return;
    }
    // Returns as soon as the command first suspends, so the next line may start before this one
    // has answered. A test that needs an order has to wait for the answer before it sends more.
    kit::startDetached(run(std::move(command)));
}

// Runs one command and prints one closing answer for it, with "ok" or "error". For example, {"id":
// 3, "method": "join"} gives an answer with "id" 3 and "ok" true. The command is a parameter by
// value, so it lives in the coroutine's frame across suspensions.
QCoro::Task<> TaskProbe::run(kit::Json command) {
    kit::Json result = kit::Json::object();
    // Set before anything can fail, so that an error answer carries it too; a command without an
    // "id" gets null.
    result["id"] = command.value("id", kit::Json());
    try {
        const auto method = command["method"].get<std::string>();
        std::optional<QString> ulid;
        // Only a text counts; otherwise the optional stays empty and is passed to the engine like
        // that. Only the two send methods use it.
        if (command.contains("ulid") && command["ulid"].is_string()) ulid = QString::fromStdString(command["ulid"].get<std::string>());
        if (method == "sendEvent" || method == "sendSynchronousEvent") {
            const TaskEvent event = TaskEvent::fromJson(command.value("event", kit::Json()));
            if (method == "sendEvent") {
                co_await engine_->sendEvent(event, ulid);
            } else {
                co_await engine_->sendSynchronousEvent(event, ulid);
            }
        } else if (method == "join") {
            co_await engine_->join();
        } else if (method == "leave") {
            co_await engine_->leave();
        } else if (method == "createTask") {
            NewTask task;
            task.title = textOf(command, "title");
            if (command.contains("taskId")) task.id = textOf(command, "taskId");
            // The scope unless the command asks for "inbox", which replaces it below.
            task.scope = TaskCreationScope::quickCommandButton;
            if (command.contains("due")) {
                std::optional<TaskRepetition> repetition;
                // Read only inside a "due": a "repetition" without one has no effect.
                if (command.contains("repetition")) repetition = readTaskRepetitionJson(command["repetition"]);
                task.dueDate = DueDate{TaskDue::fromJson(command["due"]), repetition};
            }
            if (command.contains("labels")) {
                QStringList labels;
                // A label that is not text throws here, before a use case is called, so the
                // command fails without creating a task.
                for (const auto& label : command["labels"]) labels << QString::fromStdString(label.get<std::string>());
                task.labels = labels;
            }
            QString id;
            // The inbox changes both the scope and the use case, so that the task is also entered
            // in the inbox; the two have to change together.
            if (command.value("scope", std::string()) == "inbox") {
                task.scope = TaskCreationScope::inbox;
                const auto create = required(useCases_.createInInbox, "createTask");
                id = co_await create->call(std::move(task));
            } else {
                const auto create = required(useCases_.create, "createTask");
                id = co_await create->call(std::move(task));
            }
            result["taskId"] = id.toStdString();
        } else if (method == "completeTask") {
            const QString id = textOf(command, "taskId");
            // Leaving "completed" out means true; an explicit false asks for the task to be made
            // open again.
            const bool completed = command.value("completed", true);
            const auto complete = required(useCases_.complete, "completeTask");
            co_await complete->call(id, completed);
        } else if (method == "watchTask") {
            const QString id = textOf(command, "taskId");
            auto stream = required(useCases_.watch, "watchTask")->call(id);
            // The subscription is kept in the probe, as it has to outlast this command. The "ok"
            // answer thus says only that the watch was set up; values and errors follow in lines
            // of their own, told apart by the task's id. The id is captured by value because this
            // frame ends first.
            watches_.push_back(stream.listen(
                [this, id](const std::optional<TaskItemModel>& task) {
                    answer(kit::Json::object({{"watch", id.toStdString()}, {"task", taskJson(task)}}));
                },
                [this, id](std::exception_ptr error) {
                    answer(kit::Json::object({{"watch", id.toStdString()}, {"error", errorMessage(error).toStdString()}}));
                }));
        } else if (method == "handleSyncEvents") {
            std::vector<TaskEvent> events;
            // The whole list is converted before the engine is called, so an event that fails to
            // convert keeps the batch from being handed over.
            for (const auto& e : command.value("events", kit::Json::array())) events.push_back(TaskEvent::fromJson(e));
            co_await engine_->handleSyncEvents(std::move(events));
        } else if (method == "print") {
            const QString id = textOf(command, "taskId");
            // The callback holds its own share of the list, so the list stays valid for as long as
            // the callback does. It is copied into the answer once the call has finished.
            auto shown = std::make_shared<kit::Json>(kit::Json::array());
            const auto print = required(useCases_.print, "print");
            const PrintTaskUseCase::ShowErrorSnackbar show = [shown](const QString& message) { shown->push_back(message.toStdString()); };
            co_await print->call(id, show);
            result["snackbars"] = *shown;
        } else if (method == "repository") {
            const auto tasks = required(useCases_.tasks, "repository");
            const std::string call = command.value("call", std::string());
            const kit::Json arguments = command.value("arguments", kit::Json::object());
            // Within this branch the local variable hides the member function answer(); the result
            // is printed after the try block, where the name means the function again.
            kit::Json answer = co_await testing::callTasksRepository(tasks, call, arguments);
            result["result"] = std::move(answer);
        } else if (method == "repositoryAsSent") {
            // callAsSent() is reached through the IPC repository's own type, so another
            // implementation behind the interface gives null here and ends in the error below.
            const auto proxy = std::dynamic_pointer_cast<IpcTasksRepository>(required(useCases_.tasks, "repositoryAsSent"));
            if (!proxy) throw kit::StateError(QStringLiteral("repositoryAsSent needs the window's repository over the IPC"));
            const QString call = QString::fromStdString(command.value("call", std::string()));
            const kit::Json argument = command.value("argument", kit::Json());
            kit::Json answer = co_await proxy->callAsSent(call, argument);
            result["result"] = std::move(answer);
        } else if (method == "engineAsSent") {
            // As in repositoryAsSent, the IPC type itself is needed. This call yields no value, so
            // success shows only as "ok".
            const auto proxy = std::dynamic_pointer_cast<IpcTasksSyncEngine>(engine_);
            if (!proxy) throw kit::StateError(QStringLiteral("engineAsSent needs the window's sync engine over the IPC"));
            const QString call = QString::fromStdString(command.value("call", std::string()));
            const kit::Json arguments = command.value("arguments", kit::Json::object());
            co_await proxy->callAsSent(call, arguments);
        } else if (method == "requestSyncEvents") {
            const auto events = co_await engine_->requestSyncEvents();
            kit::Json list = kit::Json::array();
            for (const auto& e : events) list.push_back(e.toJson());
            result["events"] = std::move(list);
        } else if (const auto found = extra_.find(method); found != extra_.end()) {
            // A lambda's captures live in the closure and not in its coroutine's frame, so this
            // copy keeps them alive while the command is suspended. The methods tested above take
            // precedence over an entry of the same name.
            const ProbeCommand run = found->second;
            // The printer lets a command write lines of its own besides its answer. It captures
            // this, so it may be called only while the probe lives.
            const kit::Json fields = co_await run(command, [this](const kit::Json& line) { answer(line); });
            if (fields.is_object()) {
                // A field named "id" would replace the echoed one, while "ok" is set afterwards.
                // With "id" 5, the fields {"taskId": "a"} give "id" 5, "taskId" "a" and "ok" true.
                for (auto it = fields.begin(); it != fields.end(); ++it) result[it.key()] = it.value();
            }
        } else {
            throw kit::ArgumentError(QString::fromStdString(method), QStringLiteral("method"), QStringLiteral("Unknown probe method"));
        }
        // Reached only when nothing above threw, so a failed command has no "ok" added here.
        result["ok"] = true;
    } catch (...) {
        result["error"] = errorMessage(std::current_exception()).toStdString();
    }
    answer(result);
}

bool e2eTaskProbeEnabled() { return qEnvironmentVariable(kE2eTaskProbeVariable) == QLatin1String("1"); }

// The menu lines need both variables at "1"; their own has no effect while the task probe is off.
bool e2eMenuLinesEnabled() { return e2eTaskProbeEnabled() && qEnvironmentVariable(kE2eMenuLinesVariable) == QLatin1String("1"); }

void startE2eTaskProbe(EngineContext& context) {
    // A server engine leaves before anything is registered, so it neither reads standard input nor
    // takes over the opening of addresses.
    if (context.isolateInfo().isServer) return;
    DIContainer& c = DIContainer::of(context);
    auto engine = c.get<SyncEngine<TaskEvent>>();
    DIContainer* container = &c;
    TaskProbe::UseCases useCases;
    // The factories look up their use case when a command needs it, not at the start. They hold
    // the container by pointer, so it has to outlive the probe.
    useCases.create = [container] { return container->get<CreateTaskUseCase>(); };
    useCases.createInInbox = [container] { return container->get<CreateTaskAndUpdateInboxUseCase>(); };
    useCases.complete = [container, engine] {
        // Built anew for each command, on the same sync engine that the probe listens to and sends
        // its events through.
        return std::make_shared<ChangeTaskCompletedUseCase>(engine, container->get<TasksRepository>(), container->get<UserNotificationService>(),
                                                            container->get<TrackEventUseCase>(), container->get<CanRequestReviewUseCase>(),
                                                            container->get<RequestReviewUseCase>());
    };
    useCases.watch = [container] { return container->get<WatchTaskItemModelByIdUseCase>(); };
    useCases.print = [container] { return container->get<PrintTaskUseCase>(); };
    useCases.tasks = [container] { return container->get<TasksRepository>(); };
    // Resolved at once, unlike the factories above, because the probe's constructor registers its
    // listener with it.
    useCases.notifications = container->get<UserNotificationService>();
    // Unless the variable is "1", opened addresses are printed instead of reaching the desktop.
    if (qEnvironmentVariable(kE2eDesktopOpensVariable) != QLatin1String("1"))
        context.object<OpenedAddresses>([] { return std::make_shared<OpenedAddresses>(); });
    ProbeCommands extra = sidebarAndBoxProbeCommands(c);
    // Merging leaves a name that is already present as it is, so on a duplicate the earlier table
    // wins. The hooks' commands come last and can add names but not replace any.
    extra.merge(attachmentProbeCommands(c));
    extra.merge(chatProbeCommands(c));
    extra.merge(documentProbeCommands(c));
    extra.merge(sessionProbeCommands(c));
    if (const RunAppHooks& hooks = EngineStartState::of(context).hooks; hooks.probeCommands) extra.merge(hooks.probeCommands(context));
    // The factory refers to this function's locals and moves out of them, so it relies on running
    // once and before this function returns.
    context.object<StdinTaskProbe>([&] { return std::make_shared<StdinTaskProbe>(engine, std::move(useCases), std::move(extra)); });
}

}  // namespace quillane

#include "e2e_task_probe.moc"
