/*
 * Tests the updates view model without widgets, along with the free functions that make the rows'
 * texts and work out keyboard selection and scrolling. The fixture gives the model services backed
 * by publish subjects and by recorders: tests push lists, tasks, documents and stars in, then
 * compare the model's answers, its notification count and the commands collected in sent. An entry
 * has to wait for the task, list or team it refers to, so most fixture tests first supply users
 * and teams, then a list, then those entities. Timeouts and timers run on the fake clock, which
 * the tests move to just before and exactly onto a deadline.
 */
#include "ui/quillane/ui/updates/updates_view_model.h"
#include "ui/quillane/ui/updates/updates_page_shortcuts.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// Unread and without siblings unless told otherwise. The timestamps are all equal, so the order
// the tests expect is the order in which the entries are given.
UpdateModel entry(const QString& id, UpdateType type, bool read = false, QStringList siblings = {}) {
    UpdateModel model{.id = id, .type = std::move(type), .read = read, .siblingIds = std::move(siblings),
                      .timestamp = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0)};
    return model;
}
UpdateType assignment(const QString& task) { return UpdateType(UpdateNewAssignment{task, QStringLiteral("bob")}); }
UpdateType message(const QString& task) { return UpdateType(UpdateNewMessage{task, QStringLiteral("bob"), QStringLiteral("hi"), std::nullopt}); }
UpdateType mention(const QString& task) { return UpdateType(UpdateNewMention{task, QStringLiteral("hey @alice"), QStringLiteral("bob"), std::nullopt}); }
UpdateType listInvite(const QString& list) { return UpdateType(UpdateNewListInvite{list, QStringLiteral("bob")}); }
UpdateType joined(const QString& list) { return UpdateType(UpdateJoinedList{list, QStringLiteral("bob")}); }
UpdateType teamInvite(const QString& team) { return UpdateType(UpdateInvitedToTeam{team, QStringLiteral("bob")}); }

TaskItemModel taskItem(const QString& id) {
    TaskItemModel t;
    t.id = id;
    t.title = QStringLiteral("Task ") + id;
    return t;
}
Document document(const QString& id) {
    Document d;
    d.id = id;
    d.title = QStringLiteral("List ") + id;
    return d;
}
TeamModel team(const QString& id) { return TeamModel{.id = id, .name = QStringLiteral("Team ") + id, .memberCount = 3}; }

struct UpdatesFixture : ::testing::Test {
    // The clock and its scope come before the model, so the model is built, and its timers are
    // started, with the fake clock in place.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::PublishSubject<std::vector<UpdateModel>> updates;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<std::vector<TeamModel>> teams;
    kit::PublishSubject<QSet<QString>> starred;
    // One subject per id, shared by every watch of that id, so a single add() reaches both a load
    // and a live watch of the same task.
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<TaskItemModel>>>> taskSubjects;
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<Document>>>> documentSubjects;
    // Counts how often the model asks for each task, which shows whether a load was shared,
    // repeated or skipped.
    std::map<QString, int> taskWatchCalls;
    QStringList sent;
    QStringList warnings;
    int notifications = 0;
    std::shared_ptr<UpdatesViewModel> model;

    // Makes the subject on first use: operator[] leaves a null pointer for a new id, which is
    // filled in here. The model and the test can therefore ask for an id in either order and get
    // the same subject.
    kit::PublishSubject<std::optional<TaskItemModel>>& taskSubject(const QString& id) {
        auto& s = taskSubjects[id];
        if (!s) s = std::make_shared<kit::PublishSubject<std::optional<TaskItemModel>>>();
        return *s;
    }
    kit::PublishSubject<std::optional<Document>>& documentSubject(const QString& id) {
        auto& s = documentSubjects[id];
        if (!s) s = std::make_shared<kit::PublishSubject<std::optional<Document>>>();
        return *s;
    }

    UpdatesFixture() {
        UpdatesViewModel::Services s;
        s.watchUpdates = [this] { return updates.stream(); };
        s.watchUsers = [this] { return users.stream(); };
        s.watchTeams = [this] { return teams.stream(); };
        s.watchStarredDocumentIds = [this] { return starred.stream(); };
        s.watchTask = [this](QString id) {
            ++taskWatchCalls[id];
            return taskSubject(id).stream();
        };
        s.watchDocument = [this](QString id) { return documentSubject(id).stream(); };
        // Builds a command that notes its name and the id, such as "read a". A QCoro task starts
        // running when called and this one never suspends, so the entry is in sent by the time the
        // call returns and no event loop is needed.
        const auto record = [this](const QString& name) {
            return [this, name](QString id) -> QCoro::Task<> {
                sent << name + QStringLiteral(" ") + id;
                co_return;
            };
        };
        s.markRead = record(QStringLiteral("read"));
        s.markUnread = record(QStringLiteral("unread"));
        s.markQuickActionDone = record(QStringLiteral("quickActionDone"));
        s.starDocument = record(QStringLiteral("star"));
        s.markAllRead = [this](QStringList ids) -> QCoro::Task<> {
            sent << QStringLiteral("readAll ") + ids.join(QLatin1Char(','));
            co_return;
        };
        s.deleteUpdates = [this](QStringList ids) -> QCoro::Task<> {
            sent << QStringLiteral("delete ") + ids.join(QLatin1Char(','));
            co_return;
        };
        s.sendMessage = [this](QString text, QString taskId) -> QCoro::Task<> {
            sent << QStringLiteral("message ") + taskId + QStringLiteral(" ") + text;
            co_return;
        };
        s.logWarning = [this](const QString& text, const QStringList& fingerprint) { warnings << text + QStringLiteral(" ") + fingerprint.join(QLatin1Char('/')); };
        model = std::make_shared<UpdatesViewModel>(std::move(s));
        // Listening starts before initialize(), so notifications raised during the start are
        // counted too. Tests therefore compare with a count taken just before the step they check,
        // not with zero.
        model->addListener([this] { ++notifications; });
        model->initialize();
    }
    ~UpdatesFixture() override {
        // A test may have disposed the model itself to check what it lets go of, so it is disposed
        // here only if that has not happened.
        if (!model->isDisposed()) model->dispose();
    }
    // Meets the part of the loading state that depends on users and teams, leaving only the
    // entries' own entities to wait for. The teams are empty by default, which keeps a team
    // invitation hidden.
    void usersAndTeams(std::vector<TeamModel> given = {}) {
        users.add({});
        teams.add(std::move(given));
    }
};

// Loading needs all three: the list, the users and the teams. Empty values count as arrived, so a
// user with no updates does not stay in the loading state.
TEST_F(UpdatesFixture, AnEmptyFirstListEndsTheEntityLoadingAndTheUsersAndTeamsTheRest) {
    EXPECT_TRUE(model->isLoading());
    updates.add({});
    EXPECT_TRUE(model->isLoading());
    users.add({});
    EXPECT_TRUE(model->isLoading());
    teams.add({});
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->updateIds().isEmpty());
}

TEST_F(UpdatesFixture, EntriesShowOnceTheirTaskHasLoadedAndOneLoadServesEveryEntryOfATask) {
    usersAndTeams();
    updates.add({entry("u1", assignment("t1")), entry("u2", message("t1"))});
    // Two entries name t1, yet it is watched once: the load is made per task and not per entry.
    EXPECT_EQ(taskWatchCalls["t1"], 1);
    EXPECT_TRUE(model->isLoading());
    EXPECT_TRUE(model->updateIds().isEmpty());
    // An empty value (not stored yet) is passed over.
    taskSubject("t1").add(std::nullopt);
    EXPECT_TRUE(model->isLoading());
    const int before = notifications;
    taskSubject("t1").add(taskItem("t1"));
    EXPECT_FALSE(model->isLoading());
    EXPECT_GT(notifications, before);
    EXPECT_EQ(model->updateIds(), (QStringList{"u1", "u2"}));
    // A later list whose task is known loads nothing more and notifies once.
    const int calls = taskWatchCalls["t1"];
    const int notified = notifications;
    updates.add({entry("u2", message("t1"))});
    EXPECT_EQ(taskWatchCalls["t1"], calls);
    EXPECT_EQ(notifications, notified + 1);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(UpdatesFixture, ATaskOrListThatNeverArrivesIsLoggedAfterFiveSecondsAndItsEntriesStayHidden) {
    usersAndTeams();
    updates.add({entry("u1", assignment("gone")), entry("u2", listInvite("l-gone")), entry("u3", assignment("t2"))});
    taskSubject("t2").add(taskItem("t2"));
    EXPECT_TRUE(model->isLoading());
    // The limit is tested from both sides: at 4999 ms the model still loads and has logged
    // nothing, and the one millisecond more that makes 5000 ends the wait.
    clock.elapse(4999ms);
    EXPECT_TRUE(model->isLoading());
    EXPECT_TRUE(warnings.isEmpty());
    clock.elapse(1ms);
    EXPECT_FALSE(model->isLoading());
    // The order is part of the check: the document's warning comes before the task's, although the
    // task's entry stands first in the list.
    EXPECT_EQ(warnings, (QStringList{"Timeout while fetching document l-gone for update updates/timeout/document",
                                     "Timeout while fetching task gone for update updates/timeout/task"}));
    EXPECT_EQ(model->updateIds(), QStringList{"u3"});
    // Hidden entries still count as unread; a later list's load may still bring the task.
    EXPECT_EQ(model->getUnreadCount(), 3);
    // The new list makes the model ask for the missing task again. Its arrival brings u1 back in
    // its place before u3, so giving up once does not hide an entry for good.
    updates.add({entry("u1", assignment("gone")), entry("u3", assignment("t2"))});
    taskSubject("gone").add(taskItem("gone"));
    EXPECT_EQ(model->updateIds(), (QStringList{"u1", "u3"}));
}

// Everything marked read (Ctrl+U) comes back as a list whose missing task loads again: the page
// hears the new list, and its count, at once, not once that load has given up five seconds later.
TEST_F(UpdatesFixture, AListWhoseTaskIsStillLoadingShowsItsReadStateAtOnce) {
    usersAndTeams();
    updates.add({entry("u1", assignment("gone")), entry("u2", assignment("t2"))});
    taskSubject("t2").add(taskItem("t2"));
    // Lets the first load of the missing task give up, so that loading is over and the
    // notifications counted below come from the new list alone.
    clock.elapse(5s);
    ASSERT_FALSE(model->isLoading());
    ASSERT_EQ(model->getUnreadCount(), 2);
    model->markAllRead();
    // The command names u1 although its row is hidden, because unread entries count whether or not
    // they can be shown.
    ASSERT_EQ(sent, QStringList{"readAll u1,u2"});
    const int before = notifications;
    updates.add({entry("u1", assignment("gone"), true), entry("u2", assignment("t2"), true)});
    EXPECT_EQ(notifications, before + 1) << "heard before the task's load ends";
    EXPECT_EQ(model->getUnreadCount(), 0);
    EXPECT_EQ(model->updateIds(), QStringList{"u2"});
    clock.elapse(5s);
    EXPECT_EQ(notifications, before + 2) << "and once more when the load gives up";
}

TEST_F(UpdatesFixture, EachTabShowsItsKindsAndATeamInvitationWaitsForItsTeam) {
    usersAndTeams();
    // All six kinds in one list, with the team invitation first, so its later arrival at the front
    // shows that entries keep the list's order and are not appended as they become ready.
    updates.add({entry("team", teamInvite("T")), entry("assign", assignment("t1")), entry("msg", message("t1")), entry("mention", mention("t1")),
                 entry("invite", listInvite("l1")), entry("joined", joined("l1"))});
    taskSubject("t1").add(taskItem("t1"));
    documentSubject("l1").add(document("l1"));
    // The task and the document have come but the team has not, so five of the six entries show.
    EXPECT_EQ(model->updateIds(), (QStringList{"assign", "msg", "mention", "invite", "joined"}));
    teams.add({team("T")});
    const struct {
        UpdatesTabType tab;
        QStringList ids;
    } cases[] = {
        {UpdatesTabType::all, {"team", "assign", "msg", "mention", "invite", "joined"}},
        {UpdatesTabType::tasks, {"assign"}},
        {UpdatesTabType::messages, {"msg", "mention"}},
        {UpdatesTabType::lists, {"invite", "joined"}},
    };
    for (const auto& c : cases) {
        // Taken anew for each tab: every selection must notify exactly once, including the first,
        // which picks the tab that shows the same entries as before.
        const int before = notifications;
        model->setSelectedTab(c.tab);
        EXPECT_EQ(notifications, before + 1);
        EXPECT_EQ(model->updateIds(), c.ids) << static_cast<int>(c.tab);
    }
    // The same tab again notifies too; the same opened entry does not.
    int before = notifications;
    model->setSelectedTab(UpdatesTabType::lists);
    EXPECT_EQ(notifications, before + 1);
    model->setOpenedUpdateId(QStringLiteral("invite"));
    EXPECT_EQ(notifications, before + 2);
    model->setOpenedUpdateId(QStringLiteral("invite"));
    EXPECT_EQ(notifications, before + 2);
}

TEST_F(UpdatesFixture, ReadCommandsGoOutOnlyWhereTheyChangeSomethingAndDeletionTakesTheSiblings) {
    usersAndTeams();
    // Feed rows without a read flag reach this model as unread.
    updates.add({entry("a", assignment("t1"), false, {"a-old1", "a-old2"}), entry("b", assignment("hidden"), false),
                 entry("c", message("t1"), true)});
    taskSubject("t1").add(taskItem("t1"));
    EXPECT_EQ(model->getUnreadCount(), 2);
    // The steps share one model and run in order. No new list arrives between them, so the flags
    // stay as first given: after "read a" was sent, a is still unread to the model and "all read"
    // names it again, while c stays out despite "unread c".
    const struct {
        const char* step;
        std::function<void()> run;
        QStringList sent;
    } cases[] = {
        {"read of an unread entry", [&] { model->markUpdateRead("a"); }, {"read a"}},
        {"read of a read entry", [&] { model->markUpdateRead("c"); }, {}},
        {"read of an unknown entry", [&] { model->markUpdateRead("zz"); }, {}},
        {"unread of a read entry", [&] { model->markUpdateUnread("c"); }, {"unread c"}},
        {"unread of an unread entry", [&] { model->markUpdateUnread("a"); }, {}},
        {"all read, the hidden one too, no siblings", [&] { model->markAllRead(); }, {"readAll a,b"}},
        {"delete with its siblings, the entry first", [&] { model->deleteUpdate("a"); }, {"delete a,a-old1,a-old2"}},
        {"delete of an unknown entry", [&] { model->deleteUpdate("zz"); }, {"delete zz"}},
    };
    for (const auto& c : cases) {
        // Cleared before each step, so an expected empty list proves that the step itself sent
        // nothing.
        sent.clear();
        c.run();
        EXPECT_EQ(sent, c.sent) << c.step;
    }
    sent.clear();
    // With only a read entry left there is nothing to mark, and the command is not sent at all,
    // not even with an empty list of ids.
    updates.add({entry("c", message("t1"), true)});
    model->markAllRead();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(model->getUnreadCount(), 0);
}

TEST_F(UpdatesFixture, ACannedReplyIsSentOnceHoweverQuicklyItIsPressedAgain) {
    usersAndTeams();
    updates.add({entry("a", assignment("t1"))});
    taskSubject("t1").add(taskItem("t1"));
    EXPECT_FALSE(model->isQuickActionDone("a"));
    // The return value tells whether the message went out. The model remembers the press itself,
    // so the second call is refused although no list with the done flag has arrived.
    EXPECT_TRUE(model->sendCannedMessage("a", "t1", QStringLiteral("On it 🚀")));
    // The done flag has not come back yet.
    EXPECT_FALSE(model->sendCannedMessage("a", "t1", QStringLiteral("On it 🚀")));
    // One message and one done mark, in that order; the refused second press adds neither.
    EXPECT_EQ(sent, (QStringList{"message t1 On it 🚀", "quickActionDone a"}));
    EXPECT_TRUE(model->isQuickActionDone("a"));
    // An entry whose flag came done from the store sends nothing.
    UpdateModel done = entry("b", assignment("t1"));
    // Here the flag comes with the list and not from a press in this model, and it blocks the
    // reply in the same way.
    done.quickActionDone = true;
    updates.add({done});
    sent.clear();
    EXPECT_FALSE(model->sendCannedMessage("b", "t1", QStringLiteral("Good job! 🙌")));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(UpdatesFixture, ALookedUpTaskStaysCurrentThroughOneLiveWatchUntilDisposal) {
    usersAndTeams();
    updates.add({entry("a", assignment("t1"))});
    taskSubject("t1").add(taskItem("t1"));
    // The load that made the entry visible has already asked for t1, so the lookups are measured
    // from this count.
    const int loads = taskWatchCalls["t1"];
    ASSERT_TRUE(model->getTaskById("t1"));
    // A second lookup reuses the watch the first one opened, hence one call more than before and
    // not two.
    model->getTaskById("t1");
    EXPECT_EQ(taskWatchCalls["t1"], loads + 1);
    TaskItemModel renamed = taskItem("t1");
    renamed.title = QStringLiteral("Renamed");
    int before = notifications;
    taskSubject("t1").add(renamed);
    EXPECT_EQ(model->getTaskById("t1")->title, QStringLiteral("Renamed"));
    EXPECT_EQ(notifications, before + 1);
    // An equal value is not passed on.
    taskSubject("t1").add(renamed);
    EXPECT_EQ(notifications, before + 1);
    model->dispose();
    // Disposal has to end the lookup's watch on the task as well as the watch on the list, or
    // values would still be delivered to a disposed model.
    EXPECT_FALSE(taskSubject("t1").hasListener());
    EXPECT_FALSE(updates.hasListener());
}

TEST_F(UpdatesFixture, AddingAListToTheSidebarStarsItOnlyWhenItIsNotStarred) {
    // Only l1 is starred, so of the two requests below just the one for l2 leads to a command.
    starred.add({QStringLiteral("l1")});
    EXPECT_TRUE(model->isListStarred("l1"));
    model->addListToSidebar("l1");
    model->addListToSidebar("l2");
    EXPECT_EQ(sent, QStringList{"star l2"});
}

// A list invitation's add-to-favorites slot: offered while the list is not starred; a press
// stars it, "Added!" shows and, two seconds later, the slot goes; a list starred when the row
// first showed never shows it; one starred from elsewhere keeps "Added!", as no timer runs.
TEST_F(UpdatesFixture, TheAddToFavoritesSlotSaysAddedForTwoSecondsAfterAPress) {
    using Slot = UpdatesViewModel::AddToSidebarSlot;
    starred.add({QStringLiteral("l9")});
    // The first question for a row also fixes its starting state: u1 and u2 begin unstarred, u9
    // begins starred. That is why the same starred list later gives "Added!" for the first two and
    // nothing for u9.
    EXPECT_EQ(model->addToSidebarSlot("u1", "l1"), Slot::addAction);
    EXPECT_EQ(model->addToSidebarSlot("u9", "l9"), Slot::hidden) << "starred when first shown";
    EXPECT_EQ(model->addToSidebarSlot("u2", "l2"), Slot::addAction);

    model->addListToSidebarFromRow("u1", "l1");
    EXPECT_EQ(sent, QStringList{"star l1"});
    EXPECT_EQ(model->addToSidebarSlot("u1", "l1"), Slot::addAction) << "until the star comes back";
    // The whole set is sent each time, so l9 is repeated to stay starred. The two new ids differ
    // only in that l1 was pressed in its row and l2 was not.
    starred.add({QStringLiteral("l9"), QStringLiteral("l1"), QStringLiteral("l2")});
    EXPECT_EQ(model->addToSidebarSlot("u1", "l1"), Slot::added);
    EXPECT_EQ(model->addToSidebarSlot("u2", "l2"), Slot::added) << "starred elsewhere";
    // The slot must last the full two seconds: still there at 1999 ms, gone at 2000 ms.
    clock.elapse(1999ms);
    EXPECT_EQ(model->addToSidebarSlot("u1", "l1"), Slot::added);
    clock.elapse(1ms);
    EXPECT_EQ(model->addToSidebarSlot("u1", "l1"), Slot::hidden);
    clock.elapse(10s);
    EXPECT_EQ(model->addToSidebarSlot("u2", "l2"), Slot::added) << "no press, no timer";
    EXPECT_EQ(model->addToSidebarSlot("u9", "l9"), Slot::hidden);
    // Unstarred elsewhere: offered again.
    starred.add({});
    // The hidden state is not final: once the list is no longer starred, the row that never
    // offered the action does so.
    EXPECT_EQ(model->addToSidebarSlot("u9", "l9"), Slot::addAction);
}

TEST(UpdateTexts, AgesTextsAndCutsReadAsTheRowsShowThem) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    // The present is read from the fake clock, so the ages below are exact and do not shift while
    // the test runs.
    const zyn::UtcDateTime now = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros());
    // Timestamps are in microseconds, so an age of 59 s lies 59,000,000 before now. Hours and
    // minutes convert to seconds without loss: 3h + 59min becomes 14,340 s.
    const auto ago = [&](std::chrono::seconds age) { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - age.count() * 1'000'000); };
    EXPECT_EQ(updateTimeText(ago(59s)), QStringLiteral("Now"));
    EXPECT_EQ(updateTimeText(ago(61s)), QStringLiteral("1 min ago"));
    // Ages are cut down, not rounded: one minute short of four hours still reads as three.
    EXPECT_EQ(updateTimeText(ago(3h + 59min)), QStringLiteral("3h ago"));
    // Beyond a day the text is no longer an age. Only its form is checked: not empty, no "ago" and
    // no time of day joined with " at ".
    const QString day = updateTimeText(ago(25h));
    EXPECT_FALSE(day.contains(QStringLiteral("ago"))) << day.toStdString();
    EXPECT_FALSE(day.contains(QStringLiteral(" at "))) << day.toStdString();
    EXPECT_FALSE(day.isEmpty());

    const QString hundred(100, QLatin1Char('x'));
    const QString emoji = QStringLiteral("🚀");  // two UTF-16 units
    // The limit is 100 UTF-16 units, and exactly 100 stay uncut. With 99 x's the emoji takes units
    // 100 and 101, so a cut at 100 would halve it and it is dropped whole, leaving 99. With 98 x's
    // it ends exactly at 100 and is kept.
    const struct {
        QString text;
        QString shown;
    } cuts[] = {
        {hundred, hundred},
        {hundred + QStringLiteral("y"), hundred + QStringLiteral("...")},
        {QString(99, QLatin1Char('x')) + emoji + QStringLiteral("z"), QString(99, QLatin1Char('x')) + QStringLiteral("...")},
        {QString(98, QLatin1Char('x')) + emoji + QStringLiteral("z"), QString(98, QLatin1Char('x')) + emoji + QStringLiteral("...")},
    };
    for (const auto& c : cuts) EXPECT_EQ(shortUpdateText(c.text), c.shown) << c.text.size();

    EXPECT_EQ(unreadCountLabel(0), QStringLiteral("0"));
    EXPECT_EQ(unreadCountLabel(98), QStringLiteral("98"));
    // The plain number ends at 98; 99 itself already reads "99+", so the label never grows beyond
    // three characters.
    EXPECT_EQ(unreadCountLabel(99), QStringLiteral("99+"));
    EXPECT_EQ(unreadCountLabel(250), QStringLiteral("99+"));
}

TEST(UpdatesKeyboard, TheArrowsSelectTheNextOrPreviousRowHeldAtTheEnds) {
    // A remembered row of -1 means none is selected, and either arrow then goes to row 0. Moves
    // are held within the list: 4 of 5 stays at 4 going down. A remembered row beyond a list that
    // has shrunk is pulled back in, so 2 of 1 gives 0, and an empty list gives -1.
    const struct {
        int remembered, count;
        bool down;
        int target;
    } cases[] = {
        {-1, 5, true, 0},  {-1, 5, false, 0}, {0, 5, true, 1}, {3, 5, true, 4}, {4, 5, true, 4},
        {4, 5, false, 3},  {0, 5, false, 0},  {2, 1, true, 0}, {-1, 0, true, -1}, {-1, 0, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updatesArrowTarget(c.remembered, c.count, c.down), c.target) << c.remembered << " of " << c.count << (c.down ? " down" : " up");
}

TEST(UpdatesKeyboard, TheSelectedRowIsBroughtIntoViewWithTheLeastJump) {
    using Kind = UpdatesReveal::Kind;
    // The first and last visible rows, both included. Either may be only partly in view, which is
    // why landing on one of them usually still asks for a jump.
    const auto range = [](int first, int last) { return std::optional<std::pair<int, int>>(std::pair{first, last}); };
    // An empty reveal means no scrolling. Alignment 0 puts the row at the top and 1 at the bottom:
    // with rows 2 to 8 visible, row 8 goes to the bottom and row 2 to the top. The ends of the
    // list are exceptions: the last row needs no jump when it is already the last visible one, and
    // row 0 reached upwards scrolls to the very top, so that what stands above the rows shows too.
    const struct {
        std::optional<std::pair<int, int>> visible;
        int index, count;
        bool down;
        UpdatesReveal reveal;
    } cases[] = {
        {std::nullopt, 3, 20, true, {}},                 // not laid out yet
        {range(2, 8), 5, 20, true, {}},                  // fully inside
        {range(2, 8), 5, 20, false, {}},
        {range(2, 8), 8, 20, true, {Kind::jumpToItem, 8, 1}},   // cut off at the bottom: to the bottom
        {range(2, 8), 9, 20, true, {Kind::jumpToItem, 9, 1}},
        {range(2, 8), 2, 20, true, {Kind::jumpToItem, 2, 0}},   // cut off at the top, moving down
        {range(14, 19), 19, 20, true, {}},               // the last row, already the last visible one
        {range(0, 6), 0, 20, true, {}},                  // the first row of a list at its top
        {range(0, 6), 0, 20, false, {Kind::scrollToTop, 0, 0}},  // back to the header and the tabs
        {range(3, 9), 3, 20, false, {Kind::jumpToItem, 3, 0}},   // cut off at the top: to the top
        {range(3, 9), 2, 20, false, {Kind::jumpToItem, 2, 0}},
        {range(3, 9), 9, 20, false, {Kind::jumpToItem, 9, 1}},   // below, moving up: to the bottom
        {range(0, 0), 0, 1, false, {Kind::scrollToTop, 0, 0}},
    };
    for (const auto& c : cases) {
        // The whole result is compared, so a right kind with a wrong row or alignment fails as
        // well; the message spells out each part.
        const UpdatesReveal got = updatesMakeVisible(c.visible, c.index, c.count, c.down);
        EXPECT_EQ(got, c.reveal) << "row " << c.index << (c.down ? " down" : " up") << " in "
                                 << (c.visible ? std::to_string(c.visible->first) + ".." + std::to_string(c.visible->second) : "none")
                                 << ": kind " << int(got.kind) << " index " << got.index << " alignment " << got.alignment;
    }
}


}  // namespace
}  // namespace quillane
