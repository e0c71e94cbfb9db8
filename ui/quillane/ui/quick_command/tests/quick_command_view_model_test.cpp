/*
 * Drives a QuickCommandViewModel through fake services and checks what it offers in searches and
 * what it asks of the helper. The fixture hands the model lambdas, several of which note what they
 * were asked and some of which can be told to fail; users and labels reach it through two subjects
 * that the tests push lists into. Tests that create tasks or lists run the returned coroutine to
 * its end with runPostedUntilDone and then compare the notes. The fixture initializes the model on
 * the way in and disposes it on the way out, so a test that drops the model has to put another in
 * its place.
 */
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "ui/quillane/ui/quick_command/quick_command_controller.h"

#include "ui/quillane/ui/quick_command/tests/quick_command_samples.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// A function pointer under a short name, as the searches build many users.
const auto user = quickCommandPerson;

// Keeps the order of the users, so comparing ids also checks the order of the results.
QStringList idsOf(const std::vector<User>& users) {
    QStringList ids;
    for (const User& u : users) ids << u.id;
    return ids;
}

// The notes pile up for the length of a test, so one that looks at a later step alone clears calls
// first. That does not restart the task ids: they are counted from created, which no test clears.
struct QuickCommandViewModelFixture : ::testing::Test {
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<QStringList> labels;
    QStringList calls;
    std::vector<NewTask> created;
    QStringList logged;
    // Registering an app and finding its id fail independently, because the model goes on to the
    // lookup even after a failed registration.
    bool registerFails = false;
    bool lookupFails = false;
    // The helper goes away during that many of the next calls.
    int helperDiesAtCreations = 0;
    int helperDiesAtInbox = 0;
    std::shared_ptr<QuickCommandViewModel> model;

    QuickCommandViewModelFixture() {
        QuickCommandViewModel::Services s;
        s.watchUsers = [this] { return users.stream(); };
        s.watchLabels = [this] { return labels.stream(); };
        // The signed-in account. A task assigned to alice therefore counts as one's own and one
        // assigned to bob as someone else's.
        s.accountId = [] { return QStringLiteral("alice"); };
        // A QCoro task starts at once and none of these fakes awaits anything, so each runs to its
        // end, or to its exception, within the call itself.
        s.registerSourceApp = [this](QString id, QString name, QByteArray icon) -> QCoro::Task<> {
            calls << "register " + id + " " + name + " " + QString::fromUtf8(icon);
            if (registerFails) throw kit::Exception(QStringLiteral("offline"));
            co_return;
        };
        // Leaves no note in calls, which is why the expected lists name the registration but not
        // the lookup.
        s.sourceAppIdOf = [this](QString id) -> QCoro::Task<QString> {
            if (lookupFails) throw kit::Exception(QStringLiteral("No source app found for ") + id);
            co_return "source-of-" + id;
        };
        s.createTask = [this](NewTask task) -> QCoro::Task<QString> {
            // Noted before the failure below, so an attempt whose answer is lost still shows in
            // created and calls.
            created.push_back(task);
            calls << "create " + task.title;
            if (helperDiesAtCreations > 0) {
                --helperDiesAtCreations;
                throw UnexpectedDisconnectException(QStringLiteral("Server disconnected"));
            }
            // The number counts attempts, not successes: after two failed creations the third
            // returns t3.
            co_return QStringLiteral("t%1").arg(created.size());
        };
        s.addToInbox = [this](QString taskId) -> QCoro::Task<> {
            calls << "inbox " + taskId;
            // The failed attempt is noted too, so one death here gives the same inbox line twice.
            if (helperDiesAtInbox > 0) {
                --helperDiesAtInbox;
                throw UnexpectedDisconnectException(QStringLiteral("Server disconnected"));
            }
            co_return;
        };
        s.addToDocument = [this](QString taskId, QString documentId) -> QCoro::Task<> {
            calls << "list " + documentId + " " + taskId;
            co_return;
        };
        s.createDocument = [this](std::optional<QString> title, std::optional<QString> emoji) -> QCoro::Task<QString> {
            // The placeholder keeps a missing title or emoji apart from an empty one in the notes.
            calls << "new list " + title.value_or("<none>") + " " + emoji.value_or("<none>");
            co_return QStringLiteral("d1");
        };
        s.starDocument = [this](QString documentId) -> QCoro::Task<> {
            calls << "star " + documentId;
            co_return;
        };
        s.logFailure = [this](std::exception_ptr error, QString context) {
            // An exception_ptr cannot be read directly; rethrowing it is the way to its message.
            // An exception that is not a kit::Exception would leave this lambda.
            try {
                std::rethrow_exception(error);
            } catch (const kit::Exception& e) {
                logged << context + ": " + e.message();
            }
        };
        model = std::make_shared<QuickCommandViewModel>(std::move(s));
        // Subscribes to both streams, so this has to come before a test pushes its first list.
        model->initialize();
    }
    // Runs after each test, also one that disposed the model itself, so dispose has to bear a
    // second call. The pointer must not be null here.
    ~QuickCommandViewModelFixture() override { model->dispose(); }
};

TEST_F(QuickCommandViewModelFixture, UserSearchesFoldAccentsOnBothSidesKeepTheWatchedOrderAndStopAtTwenty) {
    EXPECT_TRUE(model->onSearchUsers("").empty()) << "nothing before the first list";
    // The spaces around Zoë and Moreau are deliberate: "zoe moreau" has to match although the
    // stored names carry them. Joan Perez has no accent, so "PÉR" shows that the search term is
    // folded as well as the names.
    std::vector<User> people{user("jose", "José", "Pérez"), user("joan", "Joan", "Perez"), user("zoe", "  Zoë", "Moreau ")};
    for (int i = 0; i < 25; ++i) people.push_back(user(QStringLiteral("a%1").arg(i), "Ann", QStringLiteral("Smith%1").arg(i)));
    users.add(people);

    const struct {
        QString term;
        QStringList ids;
    } cases[] = {
        {"jose", {"jose"}},
        {"PÉR", {"jose", "joan"}},
        {"perez", {"jose", "joan"}},
        {"zoe moreau", {"zoe"}},
        {"josé pérez", {"jose"}},
        {"nobody", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(idsOf(model->onSearchUsers(c.term)), c.ids) << c.term.toStdString();

    // An empty term matches everybody: of the 28 people the first 20 are jose, joan, zoe and then
    // a0 to a16.
    const auto first = model->onSearchUsers("");
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first[0].id, "jose");
    EXPECT_EQ(first[19].id, "a16");
    const auto anns = model->onSearchUsers("ann");
    ASSERT_EQ(anns.size(), 20u) << "25 match, 20 are offered";
    EXPECT_EQ(anns[0].id, "a0");
    EXPECT_EQ(anns[19].id, "a19");
}

TEST_F(QuickCommandViewModelFixture, LabelSearchesNeverOfferAChosenLabel) {
    // Makes 33 labels, two of which differ in accent and case but share "errand", so folding and
    // the limit can both be seen.
    QStringList many{"Errands", "érrand-old", "Work"};
    for (int i = 0; i < 30; ++i) many << QStringLiteral("tag%1").arg(i);
    labels.add(many);

    const struct {
        QString term;
        QStringList selected;
        QStringList expected;
    } cases[] = {
        {"errand", {}, {"Errands", "érrand-old"}},
        {"ERRAND", {"Errands"}, {"érrand-old"}},
        {"work", {"Work"}, {}},
        {"work", {"work"}, {"Work"}},  // chosen labels compare exactly
        {"tag2", {}, {"tag2", "tag20", "tag21", "tag22", "tag23", "tag24", "tag25", "tag26", "tag27", "tag28", "tag29"}},
    };
    for (const auto& c : cases) EXPECT_EQ(model->onSearchLabels(c.term, c.selected), c.expected) << c.term.toStdString();

    // With two labels chosen 31 are left, and 20 are offered. Chosen ones go before the cut;
    // otherwise only 18 would come back.
    const QStringList empty = model->onSearchLabels("", {"Errands", "Work"});
    ASSERT_EQ(empty.size(), 20);
    EXPECT_EQ(empty[0], "érrand-old");
    EXPECT_EQ(empty[1], "tag0");
    EXPECT_EQ(model->onSearchLabels("tag", {}).size(), 20);
}

TEST_F(QuickCommandViewModelFixture, HasLabelsNotifiesOnlyWhenItChangesAndRestartingReplacesTheSubscriptions) {
    int notified = 0;
    // Counts the notifications: the first label makes one, a second label makes none since
    // hasLabels stays true, and the empty list makes the second.
    model->addListener([&] { ++notified; });
    EXPECT_FALSE(model->hasLabels());
    labels.add({"a"});
    labels.add({"a", "b"});
    EXPECT_TRUE(model->hasLabels());
    EXPECT_EQ(model->labels(), (QStringList{"a", "b"}));
    EXPECT_EQ(notified, 1);
    labels.add({});
    EXPECT_FALSE(model->hasLabels());
    EXPECT_EQ(notified, 2);

    // A second initialize on a live model. Both subjects must still have a listener afterwards,
    // and the users pushed next must arrive.
    model->initialize();
    EXPECT_TRUE(labels.hasListener()) << "the replaced subscription is cancelled";
    EXPECT_TRUE(users.hasListener());
    users.add({user("u", "Una", "Lee")});
    EXPECT_EQ(model->users().size(), 1u);

    // After disposal a late list must reach nobody. The count of 2 at the end also shows that
    // neither the restart nor the new user list notified the listener.
    model->dispose();
    EXPECT_FALSE(labels.hasListener());
    EXPECT_FALSE(users.hasListener());
    labels.add({"late"});
    EXPECT_EQ(notified, 2);
}

// A document id wins over everything else, even for another person's task. Without one, a task
// with no assignee or assigned to the own account goes to the inbox, and bob's goes nowhere, which
// the empty destination stands for.
TEST_F(QuickCommandViewModelFixture, ATaskGoesToItsListElseToTheInboxUnlessItIsSomeoneElses) {
    const struct {
        std::optional<QString> assignee;
        std::optional<QString> documentId;
        bool shortcut;
        QString destination;
        TaskCreationScope scope;
    } cases[] = {
        {std::nullopt, std::nullopt, true, "inbox t1", TaskCreationScope::quickCommandShortcut},
        {"alice", std::nullopt, false, "inbox t2", TaskCreationScope::quickCommandButton},
        {"bob", std::nullopt, true, "", TaskCreationScope::quickCommandShortcut},
        {"bob", "d9", false, "list d9 t4", TaskCreationScope::quickCommandButton},
        {std::nullopt, "d9", true, "list d9 t5", TaskCreationScope::quickCommandShortcut},
    };
    int n = 0;
    for (const auto& c : cases) {
        calls.clear();
        // The leading spaces in the title are expected back unchanged, hence the three spaces in
        // "create   call mom".
        const QString id = kit::runPostedUntilDone(model->createTask("  call mom", c.assignee, {"Home"}, std::nullopt, c.shortcut, c.documentId));
        ++n;
        EXPECT_EQ(id, QStringLiteral("t%1").arg(n));
        QStringList expected{"create   call mom"};
        if (!c.destination.isEmpty()) expected << c.destination;
        EXPECT_EQ(calls, expected) << "case " << n;
        EXPECT_EQ(created.back().scope, c.scope);
        EXPECT_EQ(created.back().assigneeId, c.assignee);
        EXPECT_EQ(created.back().labels, QStringList{"Home"});
        EXPECT_FALSE(created.back().externalSource.has_value());
    }
}

TEST_F(QuickCommandViewModelFixture, ALinkedAppBecomesTheSourceAndOneThatCannotBeFoundIsLoggedWithTheTaskKept) {
    // The fake answers with "source-of-" and the app's id, so the source on the task shows that
    // the looked-up id was used and not the app's own.
    const ForegroundApp app{"Gedit", "org.gnome.gedit", QByteArray("png")};
    const auto due = DueDate{TaskDue::date(zyn::LocalDate(2027, 1, 4)), std::nullopt};
    kit::runPostedUntilDone(model->createTask("notes", std::nullopt, {}, due, true, std::nullopt, app));
    EXPECT_EQ(calls, (QStringList{"register org.gnome.gedit Gedit png", "create notes", "inbox t1"}));
    ASSERT_TRUE(created.back().externalSource.has_value());
    EXPECT_EQ(created.back().externalSource->sourceAppId, "source-of-org.gnome.gedit");
    EXPECT_EQ(created.back().dueDate, due);

    // Registering fails, but the app is known already.
    registerFails = true;
    kit::runPostedUntilDone(model->createTask("again", std::nullopt, {}, std::nullopt, true, std::nullopt, app));
    EXPECT_EQ(created.back().externalSource->sourceAppId, "source-of-org.gnome.gedit");
    EXPECT_EQ(logged, QStringList{"registering the linked app org.gnome.gedit: offline"});

    // Now both steps fail. Each is logged with its own context, and the task is still created and
    // put in the inbox, only without a source.
    lookupFails = true;
    calls.clear();
    logged.clear();
    kit::runPostedUntilDone(model->createTask("kept", std::nullopt, {}, std::nullopt, false, std::nullopt, app));
    EXPECT_EQ(calls, (QStringList{"register org.gnome.gedit Gedit png", "create kept", "inbox t3"}));
    EXPECT_FALSE(created.back().externalSource.has_value());
    EXPECT_EQ(logged, (QStringList{"registering the linked app org.gnome.gedit: offline",
                                   "finding the linked app org.gnome.gedit: No source app found for org.gnome.gedit"}));
}

// The quick command hides at Enter; a helper that dies meanwhile (before or after storing the
// task, its answer lost) leaves the task to the one that comes next, under the same id, so that
// it is neither lost nor made twice.
TEST_F(QuickCommandViewModelFixture, ATaskWhoseHelperDiedGoesToTheNextHelperUnderItsOwnId) {
    // Traced through the fakes: creations one and two throw, the third returns t3; the first inbox
    // call throws and the second succeeds. Only the failed step is repeated, so the retry at the
    // inbox makes no fourth creation.
    helperDiesAtCreations = 2;
    helperDiesAtInbox = 1;
    auto task = model->createTask("buy milk", std::nullopt, {}, std::nullopt, true);
    // The model goes before the task is awaited, so the rest of the work, retries included, must
    // hold what it needs without it. The fakes point at the fixture, which is still there.
    model->dispose();
    model.reset();
    EXPECT_EQ(kit::runPostedUntilDone(std::move(task)), "t3");
    EXPECT_EQ(calls, (QStringList{"create buy milk", "create buy milk", "create buy milk", "inbox t3", "inbox t3"}));
    ASSERT_EQ(created.size(), 3u);
    // The id sent along with the task is what has to stay the same across attempts; the t3 above
    // is the fake's answer.
    ASSERT_TRUE(created[0].id.has_value());
    EXPECT_EQ(created[1].id, created[0].id);
    EXPECT_EQ(created[2].id, created[0].id);
    // Gives the destructor something to dispose. This model has no services and was never
    // initialized, so dispose must manage without either.
    model = std::make_shared<QuickCommandViewModel>(QuickCommandViewModel::Services{});
}

// The same departure with a helper that stays alive: the inbox step must follow too, not just the
// creation.
TEST_F(QuickCommandViewModelFixture, ACreationStartedBeforeDisposalFinishes) {
    auto task = model->createTask("late", std::nullopt, {}, std::nullopt, true);
    model->dispose();
    model.reset();
    EXPECT_EQ(kit::runPostedUntilDone(std::move(task)), "t1");
    EXPECT_EQ(calls, (QStringList{"create late", "inbox t1"}));
    model = std::make_shared<QuickCommandViewModel>(QuickCommandViewModel::Services{});
}

// The star needs the id that the creation returns, so the order of the two calls is fixed.
TEST_F(QuickCommandViewModelFixture, ANewListIsStarredSoTheSidebarShowsIt) {
    EXPECT_EQ(kit::runPostedUntilDone(model->createDocument("Groceries", QStringLiteral("🥕"))), "d1");
    EXPECT_EQ(calls, (QStringList{"new list Groceries 🥕", "star d1"}));
}

// Both tasks must be ready as they are returned, since nothing here runs an event loop, and the
// dialog is asked for without a parent.
TEST(NoOpQuickCommandController, OpensNothingAndOffersNothing) {
    NoOpQuickCommandController controller;
    EXPECT_FALSE(controller.dialogEnabled());
    EXPECT_FALSE(controller.windowEnabled());
    auto dialog = controller.showDialog(nullptr, true);
    auto window = controller.showWindow(false);
    EXPECT_TRUE(dialog.isReady());
    EXPECT_TRUE(window.isReady());
}

}  // namespace
}  // namespace quillane
