// The feed as the screens get it: entries grouped by what they point at, reminder entries once
#include "ui/quillane/business_logic/updates/tests/updates_test_support.h"
// their time has come (on the fake clock, a month ahead too), and the marks sent through the
// feed's engine.
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/updates/ipc_updates_sync_engine.h"

#include "kit/async/behavior_subject.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

#include <string_view>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;


// Builds a feed row from the JSON of its kind. The sequence id is 1 in every row, so no expected
// order may lean on it; the id, kind, time and read mark are what the tests vary.
Update row(QString id, std::string_view kind, zyn::UtcDateTime time, bool read = false) {
    return Update{.id = std::move(id), .sequenceId = 1, .type = updateTypeOf(kind), .read = read, .timestamp = DateTime(time), .quickActionDone = false};
}

// The moment `FeedTest` sets its fake clock to; the tests give most other times as whole hours
// from it.
const zyn::UtcDateTime kTen(2026, 12, 17, 10, 0);
// An hour is 3,600,000,000 microseconds, and the long long literal keeps the product in 64 bits.
// So -1 gives 09:00 the same day and 30 * 24 gives ten o'clock on 16 January 2027.
zyn::UtcDateTime hoursAfterTen(int hours) { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kTen.microsecondsSinceEpoch() + hours * 3'600'000'000LL); }

// This kind and the next three all point at task "T": the message, the mention and the completion
// must fall into one entry, while the reminder of the same task must get another.
constexpr std::string_view kFeedMessage = R"({"runtimeType":"UpdateNewMessage","taskId":"T","actorId":"a","text":"hi","messageId":"m"})";
constexpr std::string_view kFeedMention = R"({"runtimeType":"UpdateNewMention","taskId":"T","text":"@b","actorId":"a","messageId":"n"})";
constexpr std::string_view kFeedCompleted = R"({"runtimeType":"UpdateTaskCompleted","taskId":"T","actorId":"a"})";
constexpr std::string_view kFeedReminder = R"({"runtimeType":"UpdateTaskReminderChanged","taskId":"T","reminderOffset":{"type":"minute","value":0}})";
constexpr std::string_view kFeedList = R"({"runtimeType":"UpdateJoinedList","listId":"L","actorId":"a"})";
constexpr std::string_view kFeedTeam = R"({"runtimeType":"UpdateInvitedToTeam","teamId":"G","actorId":"a"})";

// Seven rows make four entries: B, A and C share a task, L1 and L2 share a list, R and G stand
// alone. The expected positions follow the order of the groups, since sorting by time is left to
// `combine`.
TEST(FeedGroupingTest, TheNewestRowOfEachThingStandsForTheOthers) {
    // Rows come newest first: B (mention, 11:00), A (message, 10:00), C (completion, 09:00).
    const auto entries = WatchUpdatesUseCase::lastEntries({row("B", kFeedMention, hoursAfterTen(1), true), row("A", kFeedMessage, kTen),
                                                           row("R", kFeedReminder, kTen), row("C", kFeedCompleted, hoursAfterTen(-1)),
                                                           row("L1", kFeedList, kTen), row("L2", kFeedList, kTen), row("G", kFeedTeam, kTen)});
    // Asserted, not just expected, because the lines below index up to 3.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].id, "B");
    // B alone was stored as read. The entry takes the mark of its newest row, and the unread A and
    // C behind it do not turn it back to unread.
    EXPECT_TRUE(entries[0].read);
    EXPECT_EQ(entries[0].type, updateTypeOf(kFeedMention));
    // The siblings keep the newest-first order of the rows, and the entry's own id is not among
    // them.
    EXPECT_EQ(entries[0].siblingIds, (QStringList{"A", "C"}));
    // Of two rows at one time the one visited last wins, carrying the other.
    EXPECT_EQ(entries[1].id, "L2");
    EXPECT_EQ(entries[1].siblingIds, QStringList{"L1"});
    // A reminder of the same task is an entry of its own.
    EXPECT_EQ(entries[2].id, "R");
    EXPECT_TRUE(entries[2].siblingIds.isEmpty());
    EXPECT_EQ(entries[3].id, "G");
}

// Entries of one moment stand in one order whatever order their rows came in: the stored rows'
// order among equal times changes as a row is written again, and the feed's rows must not swap.
TEST(FeedGroupingTest, EntriesOfOneMomentKeepOneOrderWhateverOrderTheRowsCameIn) {
    // List "K" against the "L" of `kFeedList`, so the two list rows stay separate entries at the
    // same moment.
    constexpr std::string_view otherList = R"({"runtimeType":"UpdateJoinedList","listId":"K","actorId":"a"})";
    const std::vector<Update> rows{row("M", kFeedMessage, hoursAfterTen(1)), row("L1", kFeedList, kTen), row("K1", otherList, kTen),
                                   row("G", kFeedTeam, kTen)};
    // Turned round, the rows break the newest-first order `lastEntries` is meant to get. That does
    // not matter here because each row is about a different thing, so no group has to choose
    // between two. M now comes last, and only the sort can bring it to the front.
    const std::vector<Update> reversed(rows.rbegin(), rows.rend());
    const auto ids = [](const std::vector<UpdateModel>& shown) {
        QStringList out;
        for (const UpdateModel& entry : shown) out << entry.id;
        return out;
    };
    const QStringList first = ids(WatchUpdatesUseCase::combine(WatchUpdatesUseCase::lastEntries(rows), {}));
    EXPECT_EQ(first.size(), 4);
    // Time settles M's place alone. The order of the other three is not spelled out; it only has
    // to come out the same from both inputs.
    EXPECT_EQ(first.front(), "M");
    EXPECT_EQ(ids(WatchUpdatesUseCase::combine(WatchUpdatesUseCase::lastEntries(reversed), {})), first);
}

// Puts a database file in a temporary directory, with both repositories and one watcher over it,
// on the fixture's fake clock. Members are built in the order declared, so `dir` must stay above
// `database`, and `database` above the repositories that take it.
class FeedTest : public IpcFixture {
protected:
    FeedTest() {
        // The watcher is already built by now, but it reads the time only when a list of tasks
        // arrives after `initialize`, so setting the clock here is early enough.
        clock_.setNowMicros(kTen.microsecondsSinceEpoch());
        database->sql();
    }
    // Runs before the members and the base are destroyed, so the watcher gives up its timers and
    // its watch on the tasks while the clock and the database still exist. After a test that
    // disposed it already, there are no timers and no subject left to end.
    ~FeedTest() override { watcher->dispose(); }

    // Writes by upsert, so a second call with the same id replaces the task; the tests move a due
    // or complete a task that way. `completed` stamps ten o'clock whatever the clock says, as only
    // its being set matters.
    void storeTask(const QString& id, zyn::UtcDateTime due, std::int64_t reminderMinutes, bool completed = false) {
        Task task;
        task.id = id;
        task.ownerId = "me";
        task.authorId = "me";
        task.title = "Task " + id;
        task.dueDateWithTime = due;
        task.reminderOffsetInMinutes = reminderMinutes;
        if (completed) task.completedAt = DateTime(kTen);
        database->insertRow(queries::upsertTask, task.toColumns());
    }
    // Moves virtual time at once (timers due on the way fire in order), then runs posted work.
    void pass(std::chrono::microseconds by) {
        clock_.elapse(by);
        pump();
    }
    // The map is ordered by id, so the ids come out alphabetically and not by reminder time:
    // "month2" stands before "now" and "past" although its time comes last.
    QStringList remindedIds() {
        QStringList ids;
        for (const auto& [id, task] : reminded) ids << id;
        return ids;
    }

    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseTasksRepository> tasks = std::make_shared<ZynDatabaseTasksRepository>(database.get());
    std::shared_ptr<ZynDatabaseUpdatesRepository> updates = std::make_shared<ZynDatabaseUpdatesRepository>(*database);
    std::shared_ptr<TaskReminderUpdateWatcher> watcher = std::make_shared<TaskReminderUpdateWatcher>(tasks);
    TaskReminderUpdateWatcher::Reminded reminded;
};

// The four tasks are one hour past, exactly now, ten minutes ahead and thirty days ahead. The
// first two must enter with the first list, while the others depend on a timer.
TEST_F(FeedTest, ATaskEntersTheReminderMapWhenItsTimeComesAndLeavesItWhenDone) {
    storeTask("past", hoursAfterTen(-1), 0);
    storeTask("now", kTen, 0);
    storeTask("soon", kTen, 10);                 // 10 minutes after its due at ten
    storeTask("month", hoursAfterTen(30 * 24), 0);  // beyond one timer's 24.8 days
    int maps = 0;
    auto sub = watcher->watch().listen([&](const TaskReminderUpdateWatcher::Reminded& map) {
        reminded = map;
        ++maps;
    });
    pump();
    // Still empty although "past" and "now" are already due: a listener alone gets the subject's
    // starting map, and the tasks are watched only from `initialize` on.
    EXPECT_TRUE(reminded.empty());
    watcher->initialize();
    pump();
    EXPECT_EQ(remindedIds(), (QStringList{"now", "past"}));
    EXPECT_EQ(reminded.at("past").notifyAt, hoursAfterTen(-1));

    // Stops at 10:09, one minute short of "soon"; the next step lands exactly on 10:10, when its
    // timer is due.
    pass(9min);
    EXPECT_EQ(remindedIds(), (QStringList{"now", "past"}));
    pass(1min);
    EXPECT_EQ(remindedIds(), (QStringList{"now", "past", "soon"}));

    // A late listener gets the current map first.
    TaskReminderUpdateWatcher::Reminded late;
    auto lateSub = watcher->watch().listen([&](const TaskReminderUpdateWatcher::Reminded& map) { late = map; });
    pump();
    EXPECT_EQ(late, reminded);

    // Completing a task takes it out at the next list, and its timer never fires.
    const int before = maps;
    // The two completions cover both places a task can be in: "month" still waits on its timer,
    // while "soon" has fired and sits in the map.
    storeTask("month", hoursAfterTen(30 * 24), 0, true);
    storeTask("soon", kTen, 10, true);
    pump();
    EXPECT_EQ(remindedIds(), (QStringList{"now", "past"}));
    EXPECT_GT(maps, before);
    storeTask("month2", hoursAfterTen(30 * 24), 0);
    pump();
    // The clock stands at 10:10, so this leads to 09:10 on the last day, 50 minutes before
    // "month2", and the hour after it to 10:10. The completed "month" had the same reminder time,
    // so its absence from the final map shows that its timer was dropped.
    pass(std::chrono::hours(30 * 24 - 1));
    EXPECT_EQ(remindedIds(), (QStringList{"now", "past"}));
    pass(1h);
    EXPECT_EQ(remindedIds(), (QStringList{"month2", "now", "past"}));

    bool ended = false;
    // The third argument is called when the stream ends, which `dispose` brings about by closing
    // the subject.
    auto ending = watcher->watch().listen([](const auto&) {}, nullptr, [&] { ended = true; });
    watcher->dispose();
    pump();
    EXPECT_TRUE(ended);
    EXPECT_EQ(clock_.pendingTimers(), 0u);
}

// R's row is stamped 05:00, but its task is due at 12:00 with an offset of zero. It must therefore
// be missing at ten and stand first at twelve.
TEST_F(FeedTest, TheFeedShowsAReminderEntryAtItsTimeAndNewestFirst) {
    storeTask("T", hoursAfterTen(2), 0);
    await(updates->createUpdate(row("R", kFeedReminder, hoursAfterTen(-5))));
    await(updates->createUpdate(row("M", kFeedMessage, hoursAfterTen(1))));
    await(updates->createUpdate(row("G", kFeedTeam, kTen)));
    watcher->initialize();
    WatchUpdatesUseCase feed(updates, watcher);
    std::vector<std::vector<UpdateModel>> lists;
    auto sub = feed.call().listen([&](const std::vector<UpdateModel>& list) { lists.push_back(list); });
    pump();
    ASSERT_FALSE(lists.empty());
    // Only R is held back. M is stamped 11:00, an hour ahead of the clock, and shows all the same,
    // because reminders alone wait for their time.
    ASSERT_EQ(lists.back().size(), 2u);
    EXPECT_EQ(lists.back()[0].id, "M");
    EXPECT_EQ(lists.back()[1].id, "G");

    const std::size_t shown = lists.size();
    pass(2h);
    ASSERT_GT(lists.size(), shown);
    ASSERT_EQ(lists.back().size(), 3u);
    // The reminder sorts by the reminder's time, not its row's.
    EXPECT_EQ(lists.back()[0].id, "R");
    // With its row's own 05:00 the reminder would have sorted last, behind M at 11:00 and G at
    // 10:00.
    EXPECT_EQ(lists.back()[0].timestamp, hoursAfterTen(2));
    EXPECT_EQ(lists.back()[1].id, "M");

    // An unchanged list is not passed on again.
    const std::size_t now = lists.size();
    // No row has this id, so the entries come out as before and no further list may follow.
    await(updates->markQuickActionDone("nothing"));
    pump();
    EXPECT_EQ(lists.size(), now);
    await(updates->markUpdatesReadByIds({"M"}));
    pump();
    // Exactly one more list, for the one mark that changed; M stands second in it, behind the
    // reminder.
    ASSERT_EQ(lists.size(), now + 1);
    EXPECT_TRUE(lists.back()[1].read);
}

// A reminder reached shows in the feed whatever the order in which the feed listened, the watch
// started and the reminder was stored, also when the due moved after its timer was set, and once
// more from a watch started anew (the home page shown again).
TEST_F(FeedTest, AReminderReachedShowsWhateverOrderTheFeedTheWatchAndTheReminderCameIn) {
    // The cases share one database and one running clock. Each therefore has ids of its own,
    // counts its times from its own start and ends with its task completed.
    enum class Step { feedListens, watchStarts, reminderStored };
    const struct {
        const char* name;
        std::vector<Step> order;
    } cases[] = {
        {"feed, watch, reminder", {Step::feedListens, Step::watchStarts, Step::reminderStored}},
        {"feed, reminder, watch", {Step::feedListens, Step::reminderStored, Step::watchStarts}},
        {"watch, reminder, feed", {Step::watchStarts, Step::reminderStored, Step::feedListens}},
        {"reminder, watch, feed", {Step::reminderStored, Step::watchStarts, Step::feedListens}},
        {"reminder, feed, watch", {Step::reminderStored, Step::feedListens, Step::watchStarts}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString task = QStringLiteral("T%1").arg(++index);
        const QString entry = QStringLiteral("R%1").arg(index);
        // Read anew in each case, since a case moves the clock on by 5 + 5 + 9 + 1 = 20 minutes:
        // the second starts at 10:20.
        const zyn::UtcDateTime start = zyn::UtcDateTime::now();
        const auto minutesAfterStart = [&](int minutes) {
            return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(start.microsecondsSinceEpoch() + minutes * 60'000'000LL);
        };
        // Names the same task id as the task stored below, since the reminder map is keyed by task
        // id. The string must outlive the call to `row`, which takes only a view of it.
        const std::string reminderKind =
            R"({"runtimeType":"UpdateTaskReminderChanged","taskId":")" + task.toStdString() + R"(","reminderOffset":{"type":"minute","value":0}})";
        // A watcher of its own for each case, so that no map, timer or subject carries over from
        // the case before.
        auto reminders = std::make_shared<TaskReminderUpdateWatcher>(tasks);
        WatchUpdatesUseCase feed(updates, reminders);
        // Optional, to tell "no list yet" from "a list without the entry". `entryShown` is false
        // for both, so the test first asserts that a list has arrived.
        std::optional<std::vector<UpdateModel>> shown;
        kit::Subscription listening;
        const auto entryShown = [&] {
            if (!shown) return false;
            for (const UpdateModel& model : *shown)
                if (model.id == entry) return true;
            return false;
        };
        for (const Step step : c.order) {
            switch (step) {
            case Step::feedListens:
                listening = feed.call().listen([&](const std::vector<UpdateModel>& list) { shown = list; });
                break;
            case Step::watchStarts:
                reminders->initialize();
                break;
            case Step::reminderStored:
                storeTask(task, minutesAfterStart(10), 0);
                await(updates->createUpdate(row(entry, reminderKind, start)));
                break;
            }
            // Lets each step take full effect before the next; with a single pump at the end the
            // orders would not be told apart.
            pump();
        }
        ASSERT_TRUE(shown.has_value());
        EXPECT_FALSE(entryShown()) << "shown before its time";

        // The due moves 10 minutes later while the first time's timer runs.
        pass(5min);
        // At minute 5 the due moves from minute 10 to minute 20. The new list makes the watcher
        // cancel the running timer and start one of 15 minutes.
        storeTask(task, minutesAfterStart(20), 0);
        pump();
        // Reaches minute 10, the old due; the next two steps reach minute 19 and then minute 20,
        // the new one.
        pass(5min);
        EXPECT_FALSE(entryShown()) << "shown at the due it had before it moved";
        pass(9min);
        EXPECT_FALSE(entryShown());
        pass(1min);
        EXPECT_TRUE(entryShown()) << "not shown once its time came";

        // The home page again: a watch started anew shows the reached reminder at once.
        listening.cancel();
        // This closes the subject the feed was listening to, so the feed has to be listened to
        // again. Emptying `shown` makes sure that the answer below comes from the new watch, where
        // the due task enters with the first list and needs no timer.
        reminders->dispose();
        shown.reset();
        listening = feed.call().listen([&](const std::vector<UpdateModel>& list) { shown = list; });
        reminders->initialize();
        pump();
        EXPECT_TRUE(entryShown()) << "a reached reminder missing from a watch started anew";

        // Done with, the task leaves the feed before the next case.
        storeTask(task, minutesAfterStart(20), 0, true);
        pump();
        EXPECT_FALSE(entryShown());
        listening.cancel();
        reminders->dispose();
    }
}

// The feed's engine for the marks: keeps what it is sent.
class RecordingUpdatesEngine final : public SyncEngine<UpdateEvent> {
public:
    // In order of arrival from both send methods, so a test cannot tell which of the two was used.
    std::vector<UpdateEvent> sent;
    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    // The second argument is dropped; the tests compare the events alone.
    QCoro::Task<> sendEvent(UpdateEvent event, std::optional<QString>) override {
        sent.push_back(std::move(event));
        co_return;
    }
    QCoro::Task<> sendSynchronousEvent(UpdateEvent event, std::optional<QString>) override {
        sent.push_back(std::move(event));
        co_return;
    }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<UpdateEvent>> requestSyncEvents() override { co_return std::vector<UpdateEvent>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<UpdateEvent>) override { co_return; }
    void resetSyncingStatus() override {}
};

TEST_F(FeedTest, MarksAndDeletionsAreSentInOrderWithTheIdAlone) {
    auto engine = std::make_shared<RecordingUpdatesEngine>();
    auto markRead = std::make_shared<MarkUpdateReadUseCase>(engine);
    await(updates->createUpdate(row("A", kFeedMessage, kTen)));
    await(updates->createUpdate(row("B", kFeedTeam, kTen)));

    MarkUpdatesReadUseCase markAll(updates, markRead);
    // No ids means no events, and the next call must start from an empty record.
    await(markAll.call({}));
    EXPECT_TRUE(engine->sent.empty());
    await(markAll.call({"A", "B"}));
    // The recording engine applies nothing to the database, so both marks must come from the
    // repository's own statement, made apart from the sending.
    EXPECT_EQ(database->sql().select(QStringLiteral("SELECT COUNT(*) AS n FROM updates WHERE read = 1")).at(0).integer("n"), 2);
    await(MarkUpdateUnreadUseCase(engine).call("A"));
    // B before A, against the order of storing, shows that the caller's order is kept. With this
    // engine the rows stay in the table, which is why the last check can still read A.
    await(DeleteUpdatesUseCase(engine).call({"B", "A"}));
    // Adds nothing to the expected events; its effect shows only in the column read at the end.
    await(MarkUpdateQuickActionDoneUseCase(updates).call("A"));
    const std::vector<UpdateEvent> expected = {
        UpdateEvent(UpdateEvent::Read{}, "A"), UpdateEvent(UpdateEvent::Read{}, "B"), UpdateEvent(UpdateEvent::Unread{}, "A"),
        UpdateEvent(UpdateEvent::DeletedPermanently{}, "B"), UpdateEvent(UpdateEvent::DeletedPermanently{}, "A")};
    EXPECT_EQ(engine->sent, expected);
    EXPECT_EQ(database->sql().select(QStringLiteral("SELECT quick_action_done FROM updates WHERE id = 'A'")).at(0).integer("quick_action_done"), 1);
}

// A window's marks reach the helper's engine over "SyncEngine<UpdateEvent>"; an event naming no
// case is refused before anything is sent.
TEST_F(FeedTest, AWindowsMarksCrossTheIpcAndAnEventOfNoCaseIsRefused) {
    auto engine = std::make_shared<RecordingUpdatesEngine>();
    IpcUpdatesSyncEngineHandler handler(*server_, [engine] { return engine; });
    auto client = std::make_shared<IpcUpdatesSyncEngine>(startClient());
    await(MarkUpdateReadUseCase(client).call("A"));
    await(DeleteUpdatesUseCase(client).call({"B"}));
    const std::vector<UpdateEvent> expected = {UpdateEvent(UpdateEvent::Read{}, "A"), UpdateEvent(UpdateEvent::DeletedPermanently{}, "B")};
    EXPECT_EQ(engine->sent, expected);
    // Thrown by the window's own engine, without a call to the server.
    EXPECT_THROW(client->resetSyncingStatus(), kit::UnsupportedError);

    // A valid event with nothing but its tag changed, so the refusal can only be about the tag. It
    // has to go through a bare channel, as the typed engine takes an `UpdateEvent` and that has no
    // such case.
    kit::Json unknown = expected[0].toJson();
    unknown["runtimeType"] = "archived";
    ClientMethodChannel raw(startClient(), kUpdatesSyncEngineChannel);
    try {
        await(raw.invokeMethod("sendEvent", jsonToIpcValue(kit::Json{{"event", unknown}, {"ulid", nullptr}})));
        ADD_FAILURE() << "an event of no case was sent";
    } catch (const RemoteException& e) {
        EXPECT_TRUE(e.message().contains("Invalid union type \"archived\"!")) << e.message().toStdString();
    }
    // Still the two marks from above: the refused event never reached the engine.
    EXPECT_EQ(engine->sent.size(), 2u);
}

}  // namespace
}  // namespace quillane::testing
