/*
 * Exercises SearchTaskListModel without widgets. The fixture gives it services that write each
 * call down as text, subjects that stand for the watched tasks, users and labels, and a controller
 * whose delegate records the changes reported. Tests that need data set a term first, because that
 * is what starts the watches, and then add lists to the subjects. Asynchronous operations are run
 * to their end with runPostedUntilDone before anything is checked.
 */
#include "ui/quillane/ui/search/search_task_list_model.h"

#include "kit/async/fake_clock.h"
#include "kit/async/operation_errors.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

struct RecordingSearchDelegate : ControllerDelegate {
    int sectionItems = 0;
    QStringList changedTasks;
    void sectionItemsDidChange(const SectionId& id) override {
        // Changes to other sections are left out, so the count speaks for the search results
        // alone.
        if (id.id == section_ids::search) ++sectionItems;
    }
    void taskDidChange(const QString& taskId) override { changedTasks << taskId; }
};

TaskItemModel makeTask(const QString& id, const QString& title, bool completed = false, bool notes = false) {
    TaskItemModel t;
    t.id = id;
    t.title = title;
    if (completed) t.completedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
    // A task with notes is the kind whose deletion has to be confirmed.
    t.hasDescription = notes;
    return t;
}

User user(const QString& id, const QString& first, const QString& last = {}) { return User{.id = id, .firstName = first, .lastName = last}; }

struct SearchModelFixture : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::PublishSubject<std::vector<TaskItemModel>> tasks;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<QStringList> labels;
    QStringList calls;
    // Read when the confirmation is asked for and not when it is set up, so a test can change the
    // answer between two deletions. It starts as a refusal.
    bool confirmAnswer = false;
    int confirmations = 0;
    std::shared_ptr<SearchTaskListModel> model;
    std::shared_ptr<TaskListController> controller = TaskListController::create({&clock, nullptr, [] { return QStringLiteral("new-id"); }});
    RecordingSearchDelegate delegate;
    // Declared last and therefore destroyed first: the registration ends while both the delegate
    // and the controller still exist.
    TaskListController::Registration registration = controller->addDelegate(&delegate);

    SearchModelFixture() {
        SearchTaskListModel::Services s;
        s.watchAllTasks = [this] { return tasks.stream(); };
        s.watchUsers = [this] { return users.stream(); };
        s.watchLabels = [this] { return labels.stream(); };
        s.accountId = [] { return QStringLiteral("me"); };
        s.setTitle = [this](QString id, QString title) -> QCoro::Task<> {
            calls << id + " title " + title;
            co_return;
        };
        // The new date is not recorded, so setting and clearing one both show as "due". The
        // reminder service below does tell the two apart.
        s.changeDueDate = [this](QString id, std::optional<DueDate>) -> QCoro::Task<> {
            calls << id + " due";
            co_return;
        };
        s.deleteTasks = [this](QStringList ids, QString origin) -> QCoro::Task<> {
            calls << ids.join(",") + " deleted by " + origin;
            co_return;
        };
        s.changeReminder = [this](QString id, std::optional<ReminderOffset> offset) -> QCoro::Task<> {
            calls << id + (offset ? " reminder" : " no reminder");
            co_return;
        };
        s.copyTaskLink = [this](const QString& id) { calls << id + " link copied"; };
        model = std::make_shared<SearchTaskListModel>(std::move(s));
        // The controller is given the model before the model is initialized with the controller
        // and the confirmation callback.
        controller->setModel(model);
        model->initialize(controller, [this]() -> QCoro::Task<bool> {
            ++confirmations;
            co_return confirmAnswer;
        });
    }
    // Disposed in the destructor's body, when the subjects, the call list and the delegate are all
    // still alive; members are destroyed only after it.
    ~SearchModelFixture() override { model->dispose(); }

    QStringList results() const {
        QStringList out;
        for (const QString& id : model->getTasksForSection(SectionId{section_ids::search})) out << id;
        return out;
    }
};

TEST_F(SearchModelFixture, WatchesStartWithTheFirstTermAndBlankTermsFindNothing) {
    EXPECT_FALSE(tasks.hasListener());
    EXPECT_FALSE(users.hasListener());
    model->setSearchTerm("milk");
    EXPECT_TRUE(tasks.hasListener());
    EXPECT_TRUE(users.hasListener());
    EXPECT_TRUE(labels.hasListener());
    // Before the first list of tasks a term finds nothing.
    EXPECT_EQ(results(), QStringList{});
    EXPECT_FALSE(model->hasLoaded());

    // Taken after the term was set, so that only a report caused by the arriving tasks can raise
    // the count.
    const int before = delegate.sectionItems;
    // Three of the four match "milk": "buy MILK and bread" through its case, "Mílk shake" through
    // its accent, and "Buy milk", which is sent first but ends up last because it is completed.
    tasks.add({makeTask("done", "Buy milk", true), makeTask("open", "buy MILK and bread"), makeTask("other", "Call Anna"), makeTask("accent", "Mílk shake")});
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_GT(delegate.sectionItems, before);
    // Open tasks before completed ones; case and accents folded.
    EXPECT_EQ(results(), (QStringList{"open", "accent", "done"}));
    EXPECT_TRUE(model->hasTasks());

    // A null string and one of spaces alone both count as no term, although matching tasks have
    // already been received.
    for (const QString& blank : {QString(), QString("   ")}) {
        model->setSearchTerm(blank);
        EXPECT_EQ(results(), QStringList{});
        EXPECT_FALSE(model->hasTasks());
    }
}

TEST_F(SearchModelFixture, FoundTasksKeepTheirPlaceThroughLaterEmissions) {
    model->setSearchTerm("task");
    tasks.add({makeTask("a", "task a"), makeTask("b", "task b"), makeTask("c", "task c")});
    ASSERT_EQ(results(), (QStringList{"a", "b", "c"}));

    // "a" completed elsewhere: the new order would put it last, but it stays where it is.
    tasks.add({makeTask("a", "task a", true), makeTask("b", "task b"), makeTask("c", "task c")});
    EXPECT_EQ(results(), (QStringList{"a", "b", "c"}));
    // Only the place is kept; the task behind it is the new one, with its completion time.
    EXPECT_TRUE(model->getTask("a")->completedAt.has_value());

    // A task made elsewhere joins at its place; a deleted one leaves.
    tasks.add({makeTask("b", "task b"), makeTask("n", "task new"), makeTask("c", "task c"), makeTask("a", "task a", true)});
    // With open tasks first the new order is b, n, c, a. "a" still holds the front, and "n" goes
    // in after "b", its neighbour in that order.
    EXPECT_EQ(results(), (QStringList{"a", "b", "n", "c"}));
    tasks.add({makeTask("b", "task b"), makeTask("n", "task new"), makeTask("a", "task a", true)});
    EXPECT_EQ(results(), (QStringList{"a", "b", "n"}));
}

TEST_F(SearchModelFixture, RefusalsNameWhatSearchResultsCannotDo) {
    // Turns a refusal into its message. A call that returns normally yields "no refusal", which
    // matches no expected text, and an exception of another type is not caught and fails the test.
    const auto messageOf = [](const std::function<void()>& call) -> QString {
        try {
            call();
        } catch (const kit::UnsupportedError& e) {
            return e.message();
        }
        return QStringLiteral("no refusal");
    };
    struct Case {
        std::function<void()> call;
        QString message;
    };
    // persistTask and moveTaskToList are asynchronous, so they are run to their end inside the
    // call for their error to reach the catch above. The first case asks for a section other than
    // the model's single one.
    const std::vector<Case> cases{
        {[&] { model->getTasksForSection(SectionId{section_ids::inbox}); }, "SearchTaskListModel does not support section SectionId{id: _inbox}"},
        {[&] { model->createPlaceholderTask("x"); }, "SearchTaskListModel does not support adding tasks"},
        {[&] { kit::runPostedUntilDone(model->persistTask(makeTask("x", "x"))); }, "SearchTaskListModel does not support adding tasks"},
        {[&] { model->removeTaskFromList("x"); }, "SearchTaskListModel does not support removing tasks"},
        {[&] { kit::runPostedUntilDone(model->moveTaskToList("x", "list")); }, "SearchTaskListModel does not support moving tasks"},
        {[&] { model->taskDidDrop(std::nullopt, SectionId{section_ids::inbox}, TaskLocation::task("y"), "x"); }, "SearchTaskListModel does not support dropping tasks"},
    };
    for (const Case& c : cases) EXPECT_EQ(messageOf(c.call), c.message);
    EXPECT_FALSE(model->supportsPlaceholder());
    EXPECT_FALSE(model->supportsTaskRemoval());
    EXPECT_EQ(model->sectionDropMode(), TaskSectionDropMode::disabled);
    EXPECT_EQ(model->getSections(), (std::vector<Section>{{SectionId{"_search"}, "Search Results"}}));
}

// A found task's menu: assignee, due date and labels (their removals where the task has them),
// "Copy link" and "Delete" from the search results; no inbox entries, no "Move to list...".
TEST_F(SearchModelFixture, AFoundTasksMenuOffersItsMetadataTheLinkAndDeleteButNoMoves) {
    TaskItemModel full = makeTask("b", "milk run");
    // The due date turns "Add due date" into "Edit due date" and brings in the "Remove due date"
    // entry; task "a" has none and shows the shorter menu.
    full.due = TaskDue::date(zyn::LocalDate(2030, 1, 2));
    full.reminderOffset = ReminderOffset{ReminderOffsetType::day, -1};
    model->setSearchTerm("milk");
    tasks.add({makeTask("a", "buy milk"), full});
    // Flattens a menu to text: a dash for a separator, otherwise the title followed by the
    // shortcut if there is one.
    const auto titles = [](const std::vector<TaskMenuEntry>& menu) {
        QStringList out;
        for (const TaskMenuEntry& e : menu) out << (e.separator ? QStringLiteral("—") : (e.title + (e.shortcut.isEmpty() ? QString() : " " + e.shortcut)));
        return out;
    };
    EXPECT_EQ(titles(model->getMenuItems("a")),
              (QStringList{"Add assignee Alt+A", "Add due date Alt+D", "Add labels Alt+L", "—", "Copy link", "—", "Delete"}));
    const std::vector<TaskMenuEntry> menu = model->getMenuItems("b");
    EXPECT_EQ(titles(menu), (QStringList{"Add assignee Alt+A", "Edit due date Alt+D", "Remove due date Alt+Shift+D", "Add labels Alt+L", "—",
                                         "Copy link", "—", "Delete"}));
    EXPECT_EQ(menu[0].intent, std::optional<TaskRowIntent>(TaskRowIntent::assignee));
    EXPECT_EQ(menu[1].icon, TaskMenuIcon::calendar);
    EXPECT_TRUE(menu.back().destructive);
    for (const TaskMenuEntry& e : menu) {
        // Separators have nothing to run, and entries with an intent are told apart by that
        // intent; the remaining ones run their action in menu order.
        if (e.separator || e.intent) continue;
        e.action();
    }
    // Removing the due date makes two calls, since the reminder is cleared with it. "Delete" goes
    // through although confirmAnswer is false, because "b" has no notes. Nothing is pumped before
    // this check, so the actions have to reach the services while they are being called.
    EXPECT_EQ(calls, (QStringList{"b due", "b no reminder", "b link copied", "b deleted by SearchTaskListModel/menu item"}));
}

TEST_F(SearchModelFixture, DeletingATaskWithNotesAsksFirst) {
    model->setSearchTerm("t");
    tasks.add({makeTask("plain", "t plain"), makeTask("notes", "t notes", false, true)});

    // The answer is still false here: the question is asked once and no deletion reaches the
    // service.
    kit::runPostedUntilDone(model->deleteTask("notes", "origin"));
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(calls.isEmpty());

    confirmAnswer = true;
    kit::runPostedUntilDone(model->deleteTask("notes", "origin"));
    kit::runPostedUntilDone(model->deleteTask("plain", "origin"));
    kit::runPostedUntilDone(model->deleteTask("missing", "origin"));
    // Only the two attempts on "notes" asked. "plain" was deleted without a question, and the
    // unknown id neither asked nor reached the service.
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(calls, (QStringList{"notes deleted by origin", "plain deleted by origin"}));
}

TEST_F(SearchModelFixture, EditsReportAChangeOnlyForWatchedRows) {
    model->setSearchTerm("t");
    tasks.add({makeTask("a", "t a"), makeTask("b", "t b")});
    // watchTask returns the function that ends the watch; until it is called, edits to "a" are
    // reported to the delegate.
    const auto unwatch = model->watchTask("a");
    kit::runPostedUntilDone(model->setTitle("a", "t a2"));
    kit::runPostedUntilDone(model->changeTaskDueDate("b", std::nullopt));
    EXPECT_EQ(calls, (QStringList{"a title t a2", "b due"}));
    // Both edits reached the services, but "b" has no watcher and so goes unreported.
    EXPECT_EQ(delegate.changedTasks, QStringList{"a"});
    unwatch();
    kit::runPostedUntilDone(model->setTitle("a", "t a3"));
    // Still the one entry from before: after unwatch() the same kind of edit reports nothing.
    EXPECT_EQ(delegate.changedTasks, QStringList{"a"});
}

TEST_F(SearchModelFixture, PeopleAndLabelsForRowTokensContainTheQuery) {
    model->setSearchTerm("x");
    // "me" is the fixture's account id, which is why Zack is expected ahead of Andrew and Zoe when
    // the query is empty; the other two follow by name.
    users.add({user("z", "Zoe"), user("me", "Zack"), user("a", "Andrew", "Rosé")});
    labels.add({"work", "home", "homework", "work"});
    auto ids = [](const std::vector<User>& list) {
        QStringList out;
        for (const User& u : list) out << u.id;
        return out;
    };
    EXPECT_EQ(ids(model->searchUsers("")), (QStringList{"me", "a", "z"}));
    // Found through the last name "Rosé", with case and accent both folded.
    EXPECT_EQ(ids(model->searchUsers("ROSE")), QStringList{"a"});
    EXPECT_EQ(model->searchLabels(""), (QStringList{"home", "homework", "work"}));
    // The query may stand anywhere in a label, so "homework" is found too. "work" was sent twice
    // and is listed once.
    EXPECT_EQ(model->searchLabels("work"), (QStringList{"homework", "work"}));
    EXPECT_EQ(model->getUserById("a")->firstName, "Andrew");
}

}  // namespace
}  // namespace quillane
