// The tasks repository of client engines: the same answers as the server engine's repository,
// its change events in every window, and the calls it refuses.
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/tests/tasks_repository_test_support.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "kit/codec/standard_codec.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace quillane::testing {
namespace {

// Sets a server-side repository over a temporary database beside client engines that reach it
// through an IPC handler, and checks that both ends agree. A test writes rows on the server,
// starts a window, and then compares the window's typed reads, its raw answers or its events with
// what the server gives. Calls and events travel through the event loop, so tests drive it with
// await or pump before they look at results. The tests of the encoded form need no window: they
// turn a page into bytes themselves and hand those to the decoder.
class TasksIpc : public IpcFixture {
protected:
    // The order of these members matters, because they are destroyed in reverse: the handler goes
    // first, then the repository and the database, and the directory that holds the database file
    // goes last.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<TaskRepositoryWithEvents> server =
        std::make_shared<TaskRepositoryWithEvents>(std::make_shared<ZynDatabaseTasksRepository>(&database));
    // The handler is given a function that hands out the repository, not the repository itself.
    // The function captures the fixture, so the handler must not be used after the fixture is
    // gone.
    IpcTasksRepositoryHandler handler{*server_, [this] { return std::static_pointer_cast<TasksRepository>(server); }};

    // Leaves parent p with two subtasks, c still open and done completed, and gives c two labels,
    // one access entry and one attachment. The tests count on exactly this: p has 2 subtasks of
    // which 1 is completed, and the access list of c holds just bob. No row is called x, which is
    // why the tests use that id for a task that does not exist.
    void seed() {
        auto done = taskRow("done");
        done.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 3));
        await(server->upsertTask(taskRow("p", "Parent")));
        await(server->upsertTask(done));
        await(server->upsertTask(taskRow("c")));
        await(server->addSubtask("p", "c", 1, zyn::UtcDateTime(2025, 3, 4)));
        await(server->addSubtask("p", "done", std::nullopt, zyn::UtcDateTime(2025, 3, 4)));
        await(server->addLabels({"work", "home"}, "c", {}, {}));
        await(server->updateAccess("c", "bob", TaskAccessorType::individual, 1));
        await(server->addAttachmentToTask("att", "c", zyn::UtcDateTime(2025, 3, 4)));
    }
};

// What both repositories answer, as comparable text.
template <class T>
std::string text(const T& value);
// The general template has no body, so a read whose type has no specialisation here fails at link
// time instead of comparing something meaningless.
template <>
std::string text(const BulkTaskData<Task>& v) { return kit::dumpJson(v.toJson([](const Task& t) { return t.toJson(); })); }
// An absent task becomes the word none and not an empty string, because the comparison below also
// demands that the text is not empty.
template <>
std::string text(const std::optional<Task>& v) { return v ? kit::dumpJson(v->toJson()) : "none"; }
template <>
std::string text(const TitleSet& v) { return v.titles().join(",").toStdString(); }
template <>
std::string text(const QStringList& v) { return v.join(",").toStdString(); }
// A parent p with subtasks c and done becomes "p:c,done;". The order of the subtasks is part of
// the text, and an empty map gives an empty string, which the reads test would reject.
template <>
std::string text(const SubtaskMap& v) {
    std::string out;
    for (const auto& [p, s] : v) out += p.toStdString() + ":" + s.join(",").toStdString() + ";";
    return out;
}
template <>
std::string text(const BulkTaskData<std::int64_t>& v) { return kit::dumpJson(v.toJson([](const std::int64_t& n) { return kit::Json(n); })); }
template <>
std::string text(const BulkTaskData<TitleSet>& v) {
    return kit::dumpJson(v.toJson([](const TitleSet& s) { return kit::Json(s.titles().join(",")); }));
}
// Each task id maps to a JSON array of its parents, built in list order, so a different order of
// parents counts as a different answer.
template <>
std::string text(const BulkTaskData<std::vector<TaskParentModel>>& v) {
    return kit::dumpJson(v.toJson([](const std::vector<TaskParentModel>& list) {
        kit::Json a = kit::Json::array();
        for (const auto& p : list) a.push_back(p.toJson());
        return a;
    }));
}
// Entries follow one another in list order without a separator, so the same entries in another
// order make the comparison fail.
template <>
std::string text(const std::vector<TaskAccess>& v) {
    std::string out;
    for (const auto& a : v) out += a.toString().toStdString();
    return out;
}
template <>
std::string text(const std::vector<EventReference>& v) {
    std::string out;
    for (const auto& r : v) out += kit::dumpJson(r.toJson());
    return out;
}
template <>
std::string text(const std::int64_t& v) { return std::to_string(v); }

TEST_F(TasksIpc, EveryReadFromAWindowEqualsTheServerEnginesAnswer) {
    seed();
    auto client = std::make_shared<IpcTasksRepository>(startClient());
    // The last two arguments lie below one second. The time crosses the channel inside a write and
    // is then compared exactly on the server side, so a crossing that cut it to whole seconds
    // would show.
    const DateTime deletedAt = zyn::UtcDateTime(2025, 3, 8, 10, 11, 12, 345, 678);
    await(client->changeTaskDeletedAt({"done"}, deletedAt));
    EXPECT_EQ(await(server->getTaskById("done"))->deletedAt, deletedAt);
    // Each row: one read through both repositories.
    const QStringList ids0{"p", "x", "c"};
    const QStringList ids1{"c", "p"};
    // Tasks with subtasks or parents beside tasks without, and one that does not exist.
    const QStringList ids2{"p", "c", "x"};
    const QStringList ids3{"p", "c"};
    const QStringList ids4{"c", "p", "x"};
    // Each entry builds a coroutine for whichever repository it is given. A lambda's coroutine
    // reaches its captures through the lambda object, so the lambda has to live until the
    // coroutine ends; this vector keeps them all alive through the loop below.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<std::string>(TasksRepository&)>>> reads = {
        {"getTaskById", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getTaskById(QStringLiteral("c"))); }},
        {"getTaskById none", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getTaskById(QStringLiteral("x"))); }},
        {"getTasksByIds", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getTasksByIds(ids0)); }},
        {"getAllUsedLabels", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getAllUsedLabels()); }},
        {"getLabelsForTaskId", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getLabelsForTaskId(QStringLiteral("c"))); }},
        {"getLabelsForTaskIds",
         [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getLabelsForTaskIds(ids1)); }},
        {"getTaskIdsThatContainSubtask",
         [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getTaskIdsThatContainSubtask(QStringLiteral("c"))); }},
        {"getAllTasksReferences", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getAllTasksReferences()); }},
        {"getSubtaskIdsByDeletedAt", [=](TasksRepository& r) -> QCoro::Task<std::string> {
             co_return text(co_await r.getSubtaskIdsByDeletedAt(deletedAt));
         }},
        {"getSubtaskIdsThatHaveNotBeenDeleted",
         [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getSubtaskIdsThatHaveNotBeenDeleted()); }},
        {"getTaskSubtaskIds", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getTaskSubtaskIds(QStringLiteral("p"))); }},
        {"getTaskAttachmentIds", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getTaskAttachmentIds(QStringLiteral("c"))); }},
        {"getAccessList", [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.getAccessList(QStringLiteral("c"))); }},
        {"countCompletedTasksByUserId",
         [=](TasksRepository& r) -> QCoro::Task<std::string> { co_return text(co_await r.countCompletedTasksByUserId(QStringLiteral("alice"))); }},
        {"getTotalSubtaskCountsByParentTaskIds", [=](TasksRepository& r) -> QCoro::Task<std::string> {
             // p has two subtasks while c and x have none, so the answer mixes an id with
             // something to count and ids without.
             co_return text(co_await r.getTotalSubtaskCountsByParentTaskIds(ids2));
         }},
        {"getCompletedSubtaskCountsByParentTaskIds", [=](TasksRepository& r) -> QCoro::Task<std::string> {
             // One of the two subtasks of p is completed, so this count differs from the total and
             // a mix-up of the two methods would show.
             co_return text(co_await r.getCompletedSubtaskCountsByParentTaskIds(ids3));
         }},
        {"getParentTasksBySubtaskIds", [=](TasksRepository& r) -> QCoro::Task<std::string> {
             // Here c is the one with a parent, namely p; p itself is a top-level task and x does
             // not exist.
             co_return text(co_await r.getParentTasksBySubtaskIds(ids4));
         }},
    };
    for (const auto& [name, read] : reads) {
        // The name read is a structured binding, so it is captured through an initialiser, which
        // also works with compilers that do not capture such bindings directly.
        const auto answer = [&, &read = read](TasksRepository& repository) {
            try {
                return await(read(repository));
            } catch (const kit::Exception& e) {
                // A failure becomes text like an answer does. A read that fails on one side alone
                // then shows up as a mismatch, and one that fails on both has to give the same
                // message.
                return "failed: " + e.message().toStdString();
            }
        };
        const auto here = answer(*server);
        EXPECT_EQ(answer(*client), here) << name;
        // Two empty texts would be equal without proving anything, so the seeded data has to give
        // each read something to say.
        EXPECT_FALSE(here.empty()) << name;
    }
    // The answers for many tasks carry the entries that hold something, not the empty ones.
    for (const auto& [method, ids, kept] : {std::tuple{"getTotalSubtaskCountsByParentTaskIds", ids2, "p"},
                                            std::tuple{"getParentTasksBySubtaskIds", ids4, "c"}}) {
        kit::Json asked = kit::Json::array();
        for (const auto& id : ids) asked.push_back(id.toStdString());
        // Takes the answer as JSON before it is turned into the typed result. The typed form could
        // not show whether an entry without content was sent or left out.
        const kit::Json sent = await(client->callAsSent(QString::fromLatin1(method), asked));
        ASSERT_TRUE(sent.is_object()) << method;
        // Three ids are asked for and one entry comes back: p for the totals, since c and x have
        // no subtasks, and c for the parents, since p and x have none.
        EXPECT_EQ(sent.size(), 1u) << method << " " << kit::dumpJson(sent);
        EXPECT_TRUE(sent.contains(kept)) << method;
    }
    // Of the two subtasks of p, done alone was given this deletion time, so c must not be listed
    // beside it.
    EXPECT_EQ(await(client->getSubtaskIdsByDeletedAt(deletedAt)), (SubtaskMap{{"p", {"done"}}}));
    // Passing no time clears the deletion again, which shows that an absent value also survives
    // the way to the server.
    await(client->changeTaskDeletedAt({"done"}, std::nullopt));
    EXPECT_EQ(await(server->getTaskById("done"))->deletedAt, std::nullopt);
}

// A window that decodes large messages apart also reads thousands of tasks out of their answer
// on a worker thread: it gets the server engine's answer (an unknown id left out) and resumes on
// its own thread, as it does for a few tasks read where the answer arrives.
TEST_F(TasksIpc, ThousandsOfTasksReadApartEqualTheServerEnginesAnswerOnTheCallersThread) {
    QStringList many;
    // The divisors 3, 5 and 7 spread the optional fields unevenly: task 1 gets none of them, task
    // 3 just a completion, and task 105 all three. The page thus mixes many shapes of row.
    for (int i = 0; i < 1'100; ++i) {
        // Titles contain characters outside ASCII and end in 0 to 39 letters x, so the lengths of
        // the encoded entries differ from task to task.
        Task t = taskRow(QStringLiteral("t%1").arg(i), QStringLiteral("Task %1 \u00fcber \u2013 %2").arg(i).arg(QString(i % 40, QLatin1Char('x'))));
        if (i % 3 == 0) t.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 3, 0, i % 60));
        if (i % 5 == 0) t.dueDate = zyn::LocalDate(2025, 4, 1 + i % 28);
        if (i % 7 == 0) t.dueDateWithTime = zyn::LocalDateTime(2025, 4, 2, i % 24, i % 60).toUtcDateTime();
        await(server->upsertTask(t));
        many << t.id;
    }
    // The unknown id goes into the middle and not at the end, so tasks have to be read correctly
    // on both sides of the gap.
    many.insert(500, QStringLiteral("missing"));
    EngineContext& context = startClient();
    context.setDecodesLargeMessagesApart(true);
    auto client = std::make_shared<IpcTasksRepository>(context);
    for (const QStringList& ids : {many, QStringList{"t3", "missing", "t10"}}) {
        SCOPED_TRACE(ids.size());
        const std::string expected = text(await(server->getTasksByIds(ids)));
        // The lambda captures nothing and takes its arguments by value, so the coroutine's own
        // frame keeps the repository and the ids alive. The thread is noted after the co_await,
        // which makes it the thread on which the caller resumed.
        auto read = [](std::shared_ptr<IpcTasksRepository> r, QStringList asked) -> QCoro::Task<std::pair<BulkTaskData<Task>, QThread*>> {
            auto tasks = co_await r->getTasksByIds(std::move(asked));
            co_return std::pair{std::move(tasks), QThread::currentThread()};
        };
        // The read is started and then pumped by hand, which puts a limit of 20 seconds on it; an
        // answer that does not come ends in a failed assertion and not in a hang.
        auto reading = start(read(client, ids));
        QElapsedTimer clock;
        clock.start();
        while (!reading.done() && clock.elapsed() < 20'000) pump();
        ASSERT_TRUE(reading.value->has_value());
        const auto& [tasks, thread] = **reading.value;
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
        // One id in each list is unknown: 1,101 asked give 1,100 tasks, and 3 asked give 2.
        EXPECT_EQ(tasks.dataByTaskId.size(), std::size_t(ids.size() - 1));
        EXPECT_EQ(text(tasks), expected);
    }
}

// The helper builds a page of tasks' answer task by task and a window reads it entry by entry:
// over tasks with every field set, with odd characters in their texts and with every optional
// field left out, among enough others that the window reads them apart, the answer as sent is the
// JSON of the stored tasks, and a window reading it (apart or where it arrives) gets the stored
// tasks, field for field.
TEST_F(TasksIpc, APageOfTasksWithEveryFieldOddTextsAndFieldsLeftOutArrivesAsStored) {
    // Collects the rows in one list, from which the database, the ids and the raw request are all
    // filled: 1 full row, 5 odd ones, 1 bare one and 1,200 fillers, 1,207 in all.
    std::vector<Task> table;
    Task full = taskRow(QStringLiteral("every-field"), QStringLiteral("Every field"));
    full.sequenceId = 41;
    full.ownerType = OwnerType::team;
    full.ownerId = QStringLiteral("crew");
    full.completedAt = DateTime(zyn::UtcDateTime(2025, 5, 6, 7, 8));
    full.dueDate = zyn::LocalDate(2025, 5, 9);
    full.dueDateWithTime = zyn::LocalDateTime(2025, 5, 9, 17, 45).toUtcDateTime();
    full.reminderOffsetInMinutes = -15;
    full.repetition = TaskRepetition(DaysOfWeekRepetition{{1, 3, 5}});
    full.deletedAt = DateTime(zyn::UtcDateTime(2025, 6, 1));
    full.archivedAt = DateTime(zyn::UtcDateTime(2025, 6, 2));
    full.assigneeId = QStringLiteral("bob");
    full.externalSourceSourceAppId = QStringLiteral("mail");
    // The title holds quotes that JSON must escape, and the link holds an ampersand and an
    // accented letter.
    full.externalSource = ExternalSource{QStringLiteral("mail"), QStringLiteral("Re: \"that\""), QStringLiteral("https://example.com/?a=1&b=\u00e9"), QStringLiteral("u-1")};
    full.isSeen = true;
    full.subscribed = true;
    full.hasCompleteAccessInformation = true;
    table.push_back(full);
    // Covers the cases where text encodings part ways: quotes and control characters that JSON
    // escapes, emoji that take two UTF-16 units each, combining and direction marks, a long text
    // whose 5,000 characters take 15,000 bytes in UTF-8, and a null string.
    const QString odd[] = {
        QStringLiteral("\"quoted\" back\\slash\ttab\nnew line \u0001\u001f end"),
        QString::fromUtf8("emoji \xF0\x9F\x98\x80 family \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"),
        QStringLiteral("e\u0301 combining, \u202eright to left\u202c, \u00a0no-break"),
        QString(5000, QChar(0x4E2D)),
        QString(),
    };
    for (int i = 0; i < int(std::size(odd)); ++i) {
        // Both places marked %1 take the number, so the first id reads odd-0 ü"0. The id serves as
        // a key of the answer as well, which puts a quote and a non-ASCII letter through the key's
        // path too.
        Task t = taskRow(QStringLiteral("odd-%1 \u00fc\"%1").arg(i), odd[i]);
        t.assigneeId = odd[i];
        // The last two parts stay unset, so an external source that is only partly filled is
        // covered beside the complete one above.
        t.externalSource = ExternalSource{odd[i], odd[i], std::nullopt, std::nullopt};
        table.push_back(t);
    }
    // Nothing but what a row must hold.
    Task bare;
    bare.id = QStringLiteral("bare");
    table.push_back(bare);
    for (int i = 0; i < 1'200; ++i) table.push_back(taskRow(QStringLiteral("filler-%1").arg(i), QStringLiteral("Filler %1").arg(i)));
    QStringList ids;
    kit::Json asked = kit::Json::array();
    for (const Task& t : table) {
        await(server->upsertTask(t));
        ids << t.id;
        asked.push_back(t.id.toStdString());
    }
    // The server's answer is the yardstick for the rest of the test. Its size is checked first,
    // because a map keyed by id would silently merge two rows that shared one.
    const BulkTaskData<Task> stored = await(server->getTasksByIds(ids));
    ASSERT_EQ(stored.dataByTaskId.size(), table.size());
    EXPECT_EQ(stored.dataByTaskId.at(QStringLiteral("every-field")).externalSource, full.externalSource);

    EngineContext& context = startClient();
    auto client = std::make_shared<IpcTasksRepository>(context);
    // The raw answer is taken before the loop below switches how the window decodes, and checks
    // the sending side by itself.
    const kit::Json sent = await(client->callAsSent(QStringLiteral("getTasksByIds"), asked));
    EXPECT_EQ(kit::dumpJson(sent), text(stored)) << "the answer as sent is the JSON of the stored tasks, key for key";
    // One window and one client serve both rounds; just the decoding setting changes between them,
    // so a difference can come from nothing else.
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "read apart" : "read where it arrives");
        context.setDecodesLargeMessagesApart(apart);
        auto read = [](std::shared_ptr<IpcTasksRepository> r, QStringList asked) -> QCoro::Task<BulkTaskData<Task>> {
            co_return co_await r->getTasksByIds(std::move(asked));
        };
        auto reading = start(read(client, ids));
        QElapsedTimer clock;
        clock.start();
        while (!reading.done() && clock.elapsed() < 20'000) pump();
        ASSERT_TRUE(reading.value->has_value());
        // This refers into the finished read, which must therefore stay in scope until the
        // comparisons are done.
        const BulkTaskData<Task>& got = **reading.value;
        EXPECT_EQ(got.dataByTaskId.size(), stored.dataByTaskId.size());
        // Going through the stored tasks is enough to show that the two pages match, because their
        // sizes were compared just before: an extra task in the window's page would have changed
        // its size.
        for (const auto& [id, task] : stored.dataByTaskId) {
            const auto it = got.dataByTaskId.find(id);
            ASSERT_NE(it, got.dataByTaskId.end()) << id.toStdString();
            EXPECT_EQ(it->second, task) << id.toStdString() << ": " << kit::dumpJson(it->second.toJson()) << " against " << kit::dumpJson(task.toJson());
        }
    }
}

// A page of tasks read from its encoded answer entry by entry holds what its value holds; bytes
// that are not such a map read as none (so the call falls back to the value), and a task whose
// JSON does not read throws.
TEST(TasksFromEncoded, AMapOfTasksReadsAsItsValueAndAnythingElseAsNone) {
    // The title ends in a character beyond the basic plane, so this task checks text that takes
    // four bytes in UTF-8 and two units in a QString.
    Task due = taskRow(QStringLiteral("b"), QStringLiteral("Due \u00fc\U0001F600"));
    due.dueDate = zyn::LocalDate(2025, 4, 1);
    due.completedAt = DateTime(zyn::UtcDateTime(2025, 3, 3));
    BulkTaskData<Task> page;
    page.dataByTaskId.emplace(QStringLiteral("a"), taskRow(QStringLiteral("a"), QStringLiteral("First")));
    page.dataByTaskId.emplace(QStringLiteral("b"), due);
    // Builds the bytes through the same steps an answer needs: the page as JSON, the JSON as a
    // channel value, the value as a standard message.
    const IpcBytes encoded = panecraft::StandardMethodCodec::encode_message(jsonToIpcValue(page.toJson([](const Task& t) { return t.toJson(); })));
    const auto read = tasksFromEncoded(encoded);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dataByTaskId, page.dataByTaskId);
    // A map without entries is a valid page with no tasks. It has to stay distinct from none,
    // which tells the caller that the bytes could not be read this way.
    const auto empty = tasksFromEncoded(panecraft::StandardMethodCodec::encode_message(IpcValue(panecraft::ValueMap())));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->dataByTaskId.empty());

    const auto encode = [](const IpcValue& value) { return panecraft::StandardMethodCodec::encode_message(value); };
    IpcBytes truncated = encoded;
    truncated.pop_back();
    IpcBytes trailing = encoded;
    trailing.push_back(0);
    // A map that claims more entries than its bytes could hold.
    IpcBytes overlong = encode(IpcValue(panecraft::ValueMap()));
    // In an encoded empty map the last byte is the number of entries. Changing it from 0 to 200
    // promises 200 entries that do not follow.
    overlong.back() = 200;
    panecraft::ValueMap numberKey;
    // The value under the number 7 is a proper task, so the key is the one thing that can make
    // this map unreadable.
    numberKey.insert(IpcValue(std::int64_t(7)), jsonToIpcValue(taskRow(QStringLiteral("n")).toJson()));
    const std::vector<std::pair<const char*, IpcBytes>> none = {
        {"a list of tasks", encode(jsonToIpcValue(kit::Json::array({taskRow(QStringLiteral("a")).toJson()})))},
        {"a text", encode(IpcValue(std::string("tasks")))},
        {"no bytes", IpcBytes()},
        {"cut short", truncated},
        {"a byte after the map", trailing},
        {"more entries than bytes", overlong},
        {"an id that is not text", encode(IpcValue(std::move(numberKey)))},
    };
    for (const auto& [what, bytes] : none) EXPECT_FALSE(tasksFromEncoded(bytes)) << what;

    panecraft::ValueMap notATask;
    notATask.insert(IpcValue(std::string("a")), IpcValue(std::string("not a task")));
    // The map is well formed and its key is text, so the reader gets as far as the task itself.
    // What kind of exception it throws is left open.
    EXPECT_ANY_THROW(tasksFromEncoded(encode(IpcValue(std::move(notATask)))));
}

// The texts a page repeats are held once: each entry's key shares its task's id, and the tasks'
// owners, authors, assignees and source apps share one copy of each text, from the encoded answer
// and from its value alike; the tasks read stay equal to those sent.
TEST(TasksFromEncoded, APagesIdsOwnersAuthorsAssigneesAndSourceAppsAreHeldOnce) {
    BulkTaskData<Task> page;
    const QStringList people{QStringLiteral("alice-0000-0000-0000-000000000000"), QStringLiteral("bob-00000-0000-0000-000000000000")};
    // The remainders pair people in all four ways: task 0 has alice as owner and author, task 1
    // bob and alice, task 2 alice and bob, task 3 bob twice. Sharing therefore has to work across
    // fields and not just within one.
    for (int i = 0; i < 300; ++i) {
        // The number is padded to four digits, so task 7 becomes task-0007 and all the ids have
        // the same length.
        Task task = taskRow(QStringLiteral("task-%1-0000-0000-0000-000000000000").arg(i, 4, 10, QLatin1Char('0')));
        task.ownerId = people[i % 2];
        task.authorId = people[(i / 2) % 2];
        if (i % 3 == 0) task.assigneeId = people[(i / 3) % 2];
        if (i % 5 == 0) task.externalSourceSourceAppId = QStringLiteral("mail-app");
        page.dataByTaskId.emplace(task.id, task);
    }
    const IpcValue value = jsonToIpcValue(page.toJson([](const Task& t) { return t.toJson(); }));
    const auto encoded = tasksFromEncoded(panecraft::StandardMethodCodec::encode_message(value));
    ASSERT_TRUE(encoded);
    // The encoded page is copied into this list, but QString copies share their storage, so the
    // addresses compared below are still those the reader produced.
    const std::vector<std::pair<const char*, BulkTaskData<Task>>> reads{{"encoded", *encoded}, {"value", tasksOfAnswer(value)}};
    for (const auto& [how, read] : reads) {
        SCOPED_TRACE(how);
        ASSERT_EQ(read.dataByTaskId, page.dataByTaskId);
        // Each text's storage, by the text.
        std::map<QString, std::set<const QChar*>> storage;
        for (const auto& [id, task] : read.dataByTaskId) {
            // Compares addresses, not contents: key and id must point at the same characters.
            EXPECT_EQ(id.constData(), task.id.constData()) << id.toStdString();
            storage[task.ownerId].insert(task.ownerId.constData());
            storage[task.authorId].insert(task.authorId.constData());
            if (task.assigneeId) storage[*task.assigneeId].insert(task.assigneeId->constData());
            if (task.externalSourceSourceAppId) storage[*task.externalSourceSourceAppId].insert(task.externalSourceSourceAppId->constData());
        }
        // The three texts are the two people and the source app. Owners, authors and assignees go
        // into the same map, so one person's id may have one address over all three fields.
        ASSERT_EQ(storage.size(), 3u);
        for (const auto& [text, blocks] : storage) EXPECT_EQ(blocks.size(), 1u) << text.toStdString();
        // Guards the check itself: two different texts must not turn out to have the same address.
        EXPECT_NE(storage.at(people[0]), storage.at(people[1]));
    }
}

TEST_F(TasksIpc, WindowsWriteThroughTheServerAndSeeItsEvents) {
    seed();
    pump();  // the seed's events go out before the window listens
    auto client = std::make_shared<IpcTasksRepository>(startClient());
    std::vector<TaskRepositoryEvent> seen;
    auto watch = client->watchEvents().listen([&](const TaskRepositoryEvent& e) { seen.push_back(e); });
    std::vector<QStringList> ids;
    auto allIds = client->watchIdsOfAllTasks().listen([&](const QStringList& list) { ids.push_back(list); });
    // Both subscriptions have to reach the server before the first write, or its event would be
    // missed.
    pump();
    // A write from the server engine reaches the window too.
    await(server->upsertTask(taskRow("n")));
    await(client->removeSubtask("p", "c", 4, zyn::UtcDateTime(2025, 3, 9), true));
    await(client->addLabels({"urgent"}, "c", 6, DateTime(zyn::UtcDateTime(2025, 3, 9))));
    await(client->setAccessList({{"c", "crew", TaskAccessorType::team, 2}}, "c"));
    pump();
    // Four writes make five events, because removing a subtask sends the removal and then the
    // parent's new count. The assertion stops the test before the list is indexed.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(std::get<TaskRepositoryEventUpsertTask>(seen[0]).task, taskRow("n"));
    EXPECT_TRUE(std::holds_alternative<TaskRepositoryEventRemoveSubtask>(seen[1]));
    // The seed gave p two subtasks; with c removed, done is the one left.
    EXPECT_EQ(std::get<TaskRepositoryEventUpdateSubtaskCount>(seen[2]).subtaskCount, 1);
    EXPECT_EQ(std::get<TaskRepositoryEventAddLabels>(seen[3]).labels, QStringList{"urgent"});
    // Setting the access list has no event of its own here: it arrives as an upsert of the task
    // with this flag set.
    EXPECT_EQ(std::get<TaskRepositoryEventUpsertTask>(seen[4]).task.hasCompleteAccessInformation, true);
    // The 6 came with the labels, which belong to c. The 4 of the removed subtask went with p and
    // must not appear here.
    EXPECT_EQ(await(server->getTaskById("c"))->sequenceId, 6);
    ASSERT_FALSE(ids.empty());
    EXPECT_TRUE(ids.back().contains("n"));

    // Cancelling the window's watch ends the server's stream behind it.
    watch.cancel();
    pump();
    await(server->upsertTask(taskRow("m")));
    pump();
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(TasksIpc, RefusedCallsAndBadArgumentsFailWithTheirTexts) {
    seed();
    auto& window = startClient();
    IpcTasksRepository client(window);
    try {
        // The client itself refuses this call with its own exception type, so reaching the next
        // line means that the refusal is gone.
        await(client.updateTask("c", TaskRowUpdate{.title = QStringLiteral("x")}));
        ADD_FAILURE();
    } catch (const kit::UnsupportedError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("updateTask() is not supported over IPC"));
    }
    // A bare channel can send what the typed client would not, which is how the server's own
    // checks are reached.
    ClientMethodChannel channel(startClient(), kTasksRepositoryChannel);
    // Returns the message of the remote failure, or the words no failure when the call goes
    // through, so each expectation below is a plain comparison of texts.
    const auto failure = [&](const char* method, const kit::Json& argument) {
        try {
            await(channel.invokeMethod(QLatin1String(method), jsonToIpcValue(argument)));
        } catch (const RemoteException& e) {
            return e.message();
        }
        return QStringLiteral("no failure");
    };
    EXPECT_EQ(failure("updateTask", kit::Json("c")), QStringLiteral("Cannot handle method call!"));
    // The accessor type robot is unknown. The test asks just that the call fails and leaves the
    // wording open.
    EXPECT_NE(failure("updateAccess", {{"taskId", "c"}, {"accessorId", "r"}, {"accessorType", "robot"}, {"refCount", 1}}),
              QStringLiteral("no failure"));
    EXPECT_EQ(failure("setAccessList", {{"taskId", "c"}, {"accessList", kit::Json::array({TaskAccess{"p", "e", TaskAccessorType::team, 1}.toJson()})}}),
              QStringLiteral("Access list contains element with mismatched task id: expected c, got p"));
    // Checks that neither failed call left anything behind: c still has the one entry from the
    // seed, with its count of 1.
    EXPECT_EQ(await(server->getAccessList("c")), (std::vector<TaskAccess>{{"c", "bob", TaskAccessorType::individual, 1}}));

    std::vector<QString> errors;
    bool done = false;
    // Subscribing to an unknown stream must bring one error and then the end, without a value in
    // between; a value would fail the test at once.
    auto refused = channel.receiveBroadcastStream(QStringLiteral("watchEverything"))
                       .listen([](const IpcValue&) { ADD_FAILURE(); }, [&](std::exception_ptr e) { errors.push_back(messageOf<RemoteException>(e)); },
                               [&] { done = true; });
    pump();
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Cannot register event sink handler!")});
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace quillane::testing
