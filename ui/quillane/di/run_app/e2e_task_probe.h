#pragma once

#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/di/run_app/e2e_probe_commands.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class ChangeTaskCompletedUseCase;
class CreateTaskAndUpdateInboxUseCase;
class CreateTaskUseCase;
class EngineContext;
class PrintTaskUseCase;
class TasksRepository;
class UserNotificationService;
class WatchTaskItemModelByIdUseCase;

inline constexpr const char* kE2eTaskProbeVariable = "QUILLANE_E2E_TASK_PROBE";
// "1": the addresses the window opens go to the desktop's handlers (a test that registered its
// own) instead of being printed.
inline constexpr const char* kE2eDesktopOpensVariable = "QUILLANE_E2E_DESKTOP_OPENS";
// "1" (with the probe on): every context menu opening or closing over the window is printed as
// "TASK-PROBE {"menu": "platform"|"drawn"|"touch", "open": bool}". Following the menus looks
// at the window every 10 ms, so it runs only for the tests that read these lines.
inline constexpr const char* kE2eMenuLinesVariable = "QUILLANE_E2E_MENU_LINES";

// A hook of the cross-process tests, off unless QUILLANE_E2E_TASK_PROBE is "1". A window engine
// then reads JSON-line commands on standard input and drives its task sync engine (the proxy on
// "TasksSyncEngine") with them:
//   {"id": 1, "method": "sendEvent" | "sendSynchronousEvent", "event": {<TaskEvent JSON>}, "ulid": "..."}
//   {"id": 2, "method": "join" | "leave" | "requestSyncEvents"}
// Each command ends with one line "TASK-PROBE {"id": <id>, "ok": true}" (with "events" for
// requestSyncEvents) or "TASK-PROBE {"id": <id>, "error": "<message>"}"; a line that is not a
// command gets an "error" line without an id. Every syncing status the engine reports is printed
// as "TASK-PROBE {"status": "<name>"}".
// The task use cases and watches of the window, as a user's clicks reach them:
//   {"id": 3, "method": "createTask", "title": "...", "taskId": "..." (optional),
//    "due": {<TaskDue JSON>}, "repetition": {<TaskRepetition JSON>}, "labels": ["..."],
//    "scope": "inbox" (made as the Inbox's top row makes it) (all optional)} -> "taskId"
//   {"id": 4, "method": "completeTask", "taskId": "...", "completed": true}
//   {"id": 5, "method": "watchTask", "taskId": "..."}
//   {"id": 6, "method": "handleSyncEvents", "events": [<TaskEvent JSON>...]}
//   {"id": 7, "method": "print", "taskId": "..."} -> "snackbars": [the messages shown]
// and the window's tasks repository (the proxy on "TasksRepository"):
//   {"id": 8, "method": "repository", "call": "<name>", "arguments": {...}} -> "result"
//     (the named operations of the tests' repository call table)
//   {"id": 9, "method": "repositoryAsSent", "call": "<IPC method>", "argument": <JSON>} -> "result"
//     (the argument crosses as given, unchecked by the window)
//   {"id": 10, "method": "engineAsSent", "call": "<IPC method>", "arguments": {...}} on "TasksSyncEngine"
// A watch prints every value as "TASK-PROBE {"watch": "<taskId>", "task": {"id", "title",
// "completedAt", "due"} | null}" (the instants as stored texts, null when absent). Every user
// notification is printed as "TASK-PROBE {"notification": "<its text form>"}", and every address
// handed to the desktop to open as "TASK-PROBE {"opened": "<url>"}" (which then opens nothing).
// The commands of other domains are the probe's extra commands, each described where it is made
// (e2e_sidebar_box_probe.h, e2e_attachment_probe.h, e2e_chat_probe.h, e2e_document_probe.h,
// e2e_session_probe.h).
bool e2eTaskProbeEnabled();
// The probe is on and prints the menus' lines (kE2eMenuLinesVariable).
bool e2eMenuLinesEnabled();
void startE2eTaskProbe(EngineContext& context);

// The probe without its standard input and output, for tests.
class TaskProbe {
public:
    using Print = std::function<void(const QString& line)>;
    // The window's use cases, made at their first command (some wait for the sign-in); a
    // command whose use case is absent fails.
    struct UseCases {
        std::function<std::shared_ptr<CreateTaskUseCase>()> create;
        // A task made as the Inbox's top row makes it ({"scope": "inbox"}).
        std::function<std::shared_ptr<CreateTaskAndUpdateInboxUseCase>()> createInInbox;
        std::function<std::shared_ptr<ChangeTaskCompletedUseCase>()> complete;
        std::function<std::shared_ptr<WatchTaskItemModelByIdUseCase>()> watch;
        std::function<std::shared_ptr<PrintTaskUseCase>()> print;
        std::function<std::shared_ptr<TasksRepository>()> tasks;
        // Printed from the probe's start.
        std::shared_ptr<UserNotificationService> notifications;
    };
    // `extra` answers the methods it names (a task method keeps its meaning).
    TaskProbe(std::shared_ptr<SyncEngine<TaskEvent>> engine, Print print, UseCases useCases = {}, ProbeCommands extra = {});
    ~TaskProbe();

    // Runs one command line; its answer line follows once the engine is done.
    void handleLine(const QByteArray& line);

private:
    QCoro::Task<> run(kit::Json command);
    void answer(const kit::Json& answer);

    std::shared_ptr<SyncEngine<TaskEvent>> engine_;
    Print print_;
    UseCases useCases_;
    ProbeCommands extra_;
    kit::Subscription status_;
    std::vector<kit::Subscription> watches_;
    std::function<void()> stopNotifications_;
};

}  // namespace quillane
