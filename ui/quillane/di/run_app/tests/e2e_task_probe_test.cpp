// The task probe's commands through a window's task sync engine proxy to the server engine.
#include "ui/quillane/di/run_app/e2e_task_probe.h"

#include "kit/async/behavior_subject.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

// The server engine's side: records the events that reach it.
class RecordingEngine final : public SyncEngine<TaskEvent> {
public:
    std::vector<TaskEvent> sent;
    int joins = 0;
    // A behavior subject hands its current value to a new listener, which is why a probe prints
    // "initial" before any command is given.
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};

    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(TaskEvent event, std::optional<QString>) override {
        sent.push_back(event);
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(TaskEvent, std::optional<QString>) override {
        throw ServerRejectedEventException(422);
        // Never reached, but it makes this function a coroutine. The exception is then kept in the
        // task and comes out where the task is awaited, as a real rejection would, instead of
        // being thrown at the call.
        co_return;
    }
    QCoro::Task<> join() override {
        ++joins;
        co_return;
    }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<TaskEvent>> requestSyncEvents() override {
        // Sequence 4 is used only for this answer. The events handed in by handleSyncEvents carry
        // 5, so the two directions can't be mistaken for each other.
        std::vector<TaskEvent> events{TaskEvent::seen({.id = "t", .sequenceId = 4})};
        co_return events;
    }
    std::vector<TaskEvent> handled;
    QCoro::Task<> handleSyncEvents(std::vector<TaskEvent> events) override {
        // Batches are appended, so the final comparison also shows that a refused batch left
        // nothing behind.
        handled.insert(handled.end(), events.begin(), events.end());
        co_return;
    }
    void resetSyncingStatus() override {}
};

// Joins both ends of the connection: the handler on the server passes calls to the recording
// engine, and each test puts a probe on a client proxy. A command therefore crosses the connection
// and its answer comes back before it is printed.
class TaskProbeTest : public IpcFixture {
protected:
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    // The engine is looked up through a callback, so the handler holds no engine pointer of its
    // own.
    IpcTasksSyncEngineHandler handler{*server_, [this] { return engine; }};
    QStringList printed;

    // The lines printed after the command ran, each without its "TASK-PROBE " mark.
    std::vector<kit::Json> run(TaskProbe& probe, const QByteArray& line) {
        // Lines from before the command, such as the first status, are dropped so that only this
        // command's output is returned.
        printed.clear();
        probe.handleLine(line);
        // Gives the request and its answer several rounds to cross the connection. A line printed
        // after the tenth round would be missing from the result.
        for (int i = 0; i < 10; ++i) pump();
        std::vector<kit::Json> out;
        for (const auto& p : printed) {
            EXPECT_TRUE(p.startsWith("TASK-PROBE ")) << p.toStdString();
            // "TASK-PROBE " is 11 characters long, so the JSON starts at index 11.
            out.push_back(kit::parseJson(p.mid(11).toStdString()));
        }
        return out;
    }
};

TEST_F(TaskProbeTest, CommandsReachTheServerEngineAndEachEndsWithItsLine) {
    auto proxy = std::make_shared<IpcTasksSyncEngine>(startClient());
    TaskProbe probe(proxy, [this](const QString& line) { printed << line; });
    for (int i = 0; i < 10; ++i) pump();  // the engine's first status line
    struct Case {
        const char* line;
        // The expected "ok" and "id" must match exactly, while "error" need only be part of the
        // text received. An empty string is found in every text, so {"error", ""} asks for a
        // failure without fixing its wording.
        kit::Json answer;
    };
    const Case cases[] = {
        {R"({"id": 1, "method": "join"})", {{"id", 1}, {"ok", true}}},
        {R"({"id": 2, "method": "sendEvent", "event": {"id": "t", "runtimeType": "completed"}, "ulid": "01ARZ3NDEKTSV4RRFFQ69G5FAV"})",
         {{"id", 2}, {"ok", true}}},
        {R"({"id": 3, "method": "sendSynchronousEvent", "event": {"id": "t", "runtimeType": "seen"}})",
         {{"id", 3}, {"error", "ServerRejectedEventException(errorCode: 422)"}}},
        {R"({"id": 4, "method": "sendEvent", "event": {"id": "t", "runtimeType": "robot"}})", {{"id", 4}, {"error", ""}}},
        {R"({"id": 5, "method": "fly"})", {{"id", 5}, {"error", ""}}},
        {R"(not json)", {{"error", ""}}},
        {R"({"id": 8, "method": "handleSyncEvents", "events": [{"id": "t", "sequenceId": 5, "runtimeType": "seen"}]})", {{"id", 8}, {"ok", true}}},
        {R"({"id": 9, "method": "handleSyncEvents", "events": [{"id": "t", "runtimeType": "robot"}]})", {{"id", 9}, {"error", "robot"}}},
        // The window's repository and printing are not given to this probe.
        {R"({"id": 10, "method": "repository", "call": "getTaskById", "arguments": {"taskId": "t"}})",
         {{"id", 10}, {"error", "repository has no use case in this probe"}}},
        {R"({"id": 11, "method": "print", "taskId": "t"})", {{"id", 11}, {"error", "print has no use case in this probe"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto lines = run(probe, c.line);
        // One line for each command, whether it succeeds or fails. A second answer or a stray
        // status line would fail here.
        ASSERT_EQ(lines.size(), 1u);
        const auto& got = lines[0];
        // A missing id reads as null on both sides, so the line that is not JSON must be answered
        // without an id.
        EXPECT_EQ(got.value("id", kit::Json()), c.answer.value("id", kit::Json()));
        if (c.answer.contains("ok")) {
            EXPECT_EQ(got.value("ok", false), true) << got.dump();
        }
        if (c.answer.contains("error")) {
            ASSERT_TRUE(got.contains("error")) << got.dump();
            EXPECT_NE(got["error"].get<std::string>().find(c.answer["error"].get<std::string>()), std::string::npos) << got.dump();
        }
    }
    // Only command 1 joins, so the count shows that it reached the engine once and that no other
    // command did so.
    EXPECT_EQ(engine->joins, 1);
    // Only the readable event reached the server; the unknown case failed in the window.
    ASSERT_EQ(engine->sent.size(), 1u);
    EXPECT_EQ(engine->sent[0], TaskEvent::completed({.id = "t"}));
    // Command 8's event arrived. Command 9 held an unknown event type and must add nothing to the
    // list.
    EXPECT_EQ(engine->handled, (std::vector<TaskEvent>{TaskEvent::seen({.id = "t", .sequenceId = 5})}));
    // The table accepts any error for this kind of event, so it is sent again here to check that
    // the message names the unknown type.
    const auto robot = run(probe, R"({"id": 6, "method": "sendEvent", "event": {"id": "t", "runtimeType": "robot"}})");
    ASSERT_EQ(robot.size(), 1u);
    EXPECT_NE(robot[0]["error"].get<std::string>().find(R"(Invalid union type "robot"!)"), std::string::npos) << robot[0].dump();

    const auto synced = run(probe, R"({"id": 7, "method": "requestSyncEvents"})");
    ASSERT_EQ(synced.size(), 1u);
    // The events come back in the answer itself, in the same JSON form that toJson() gives.
    EXPECT_EQ(synced[0]["events"], kit::Json::array({TaskEvent::seen({.id = "t", .sequenceId = 4}).toJson()}));
}

TEST_F(TaskProbeTest, EverySyncingStatusIsPrinted) {
    auto proxy = std::make_shared<IpcTasksSyncEngine>(startClient());
    TaskProbe probe(proxy, [this](const QString& line) { printed << line; });
    // The first status has to be printed before the next one is added, so that both appear and in
    // this order. The printed list is not cleared, as run() would do.
    for (int i = 0; i < 10; ++i) pump();
    engine->status.add(SyncingStatus::syncing);
    for (int i = 0; i < 10; ++i) pump();
    EXPECT_EQ(printed, (QStringList{R"(TASK-PROBE {"status":"initial"})", R"(TASK-PROBE {"status":"syncing"})"}));
}

// A domain's extra commands: the fields a command gives join its answer, a line it prints keeps
// the probe's mark, its failure is the answer's error, and a task method keeps its meaning.
TEST_F(TaskProbeTest, ExtraCommandsAnswerWithTheirFieldsOrTheirFailure) {
    auto proxy = std::make_shared<IpcTasksSyncEngine>(startClient());
    ProbeCommands extra;
    extra["echo"] = [](kit::Json command, ProbePrint print) -> QCoro::Task<kit::Json> {
        // Printed while the command is still running, so this line comes before the answer. If
        // "text" is not a text, probeText fails before print is called and only the error line
        // appears.
        print(kit::Json::object({{"heard", probeText(command, "text").toStdString()}}));
        co_return kit::Json::object({{"echo", probeText(command, "text").toStdString()}, {"optional", probeOptionalText(command, "none").has_value()}});
    };
    // Uses the name of a task method on purpose. If it ran, the command would answer with an
    // error, so the "ok" and the engine's join count below show that the task method won.
    extra["join"] = [](kit::Json, ProbePrint) -> QCoro::Task<kit::Json> { throw kit::StateError(QStringLiteral("not the task join")); };
    TaskProbe probe(proxy, [this](const QString& line) { printed << line; }, {}, std::move(extra));
    for (int i = 0; i < 10; ++i) pump();

    // Two lines: the one the command printed, then its answer with the returned "echo" and
    // "optional" fields joined to the id and "ok". "optional" is false because the command has no
    // "none" field.
    EXPECT_EQ(run(probe, R"({"id": 1, "method": "echo", "text": "hi"})"),
              (std::vector<kit::Json>{{{"heard", "hi"}}, {{"id", 1}, {"echo", "hi"}, {"optional", false}, {"ok", true}}}));
    // The number 3 is not converted to a text. The failure still carries the command's id and has
    // no "ok".
    const auto failed = run(probe, R"({"id": 2, "method": "echo", "text": 3})");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].value("id", kit::Json()), 2);
    EXPECT_NE(failed[0].value("error", std::string()).find("A text is required"), std::string::npos) << failed[0].dump();
    EXPECT_FALSE(failed[0].contains("ok"));
    EXPECT_EQ(run(probe, R"({"id": 3, "method": "join"})"), (std::vector<kit::Json>{{{"id", 3}, {"ok", true}}}));
    EXPECT_EQ(engine->joins, 1);
}

}  // namespace
}  // namespace quillane::testing
