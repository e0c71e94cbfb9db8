/*
 * Exercises InboxModel together with a TaskListController, as the Inbox, Today and Tasks pages by
 * the page value in the model's services. Tests push tasks, users and options into publish
 * subjects, the model arranges them into sections, and the outcome is read through the controller,
 * the delegate's notices or the lines that the service stubs write to calls. InboxFixture wires
 * this up, and the menu, Today and Tasks fixtures derive from it, each adding a model that listens
 * to the same inbox subject. Time comes from a fake clock, so held edits and the search need
 * clock.elapse() before their effects are checked.
 */
#include "ui/quillane/ui/inbox/inbox_model.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/stream_operators.h"
#include "kit/async/wait.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// Tells the two kinds of notice apart: new sections raise the count, a task changed in place is
// listed by its id. The count is never reset, so a test with several steps compares it with its
// value before the step.
struct CountingDelegate : ControllerDelegate {
    int sections = 0;
    QStringList tasks;
    void sectionsDidChange() override { ++sections; }
    void taskDidChange(const QString& taskId) override { tasks << taskId; }
};

// The order of the members matters, since they are destroyed in reverse: the registration goes
// before the delegate and the controller, and the model goes before the subjects it listens to.
// routeChanged has to outlive the model as well, because the end of the route subscription writes
// to it.
struct InboxFixture : ::testing::Test {
    kit::FakeClock clock;
    // Stands right after the clock and ahead of the controller and the model, so both are built
    // under the fake time and are gone before it is lifted.
    kit::ClockScope scope{clock, clock};
    kit::PublishSubject<std::vector<TaskItemModel>> inbox;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<OrderingOption> option;
    std::vector<OrderingOption> stored;
    int optionChanges = 0;
    std::vector<NewTask> created;
    QStringList calls;
    // The task whose details the route shows, and the route's listener.
    QString routeTask;
    std::function<void()> routeChanged;
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<TaskListController> controller = TaskListController::create({&clock, nullptr, [] { return QStringLiteral("new-id"); }});
    CountingDelegate delegate;
    TaskListController::Registration registration = controller->addDelegate(&delegate);

    InboxFixture() {
        InboxModel::Services s;
        // The subject carries plain models, which are easy to write in a test, and the stream
        // turns them into the shared ones the service delivers.
        s.watchInboxTasks = [this] { return kit::map(inbox.stream(), sharedTaskItemModels); };
        s.watchUsers = [this] { return users.stream(); };
        s.watchOrderingOption = [this] { return option.stream(); };
        // A choice is only recorded here and not echoed. A test plays the stored value coming back
        // by calling option.add() itself.
        s.persistOrderingOption = [this](OrderingOption o) -> QCoro::Task<> {
            stored.push_back(o);
            co_return;
        };
        s.accountId = [] { return QStringLiteral("alice"); };
        s.createTask = [this](NewTask task) -> QCoro::Task<QString> {
            created.push_back(task);
            // The id must be present, as it is dereferenced. It is moved out only after created
            // has taken its own copy of the task, so the recorded id stays whole.
            co_return std::move(*task.id);
        };
        s.setCompleted = [this](QString id, bool done) -> QCoro::Task<> {
            calls << id + (done ? " done" : " open");
            co_return;
        };
        // The text differs by evenExplicit, which makes the flag visible in calls: the Inbox's
        // hand-over is expected to pass true, Today's false.
        s.changeAssignee = [this](QString id, std::optional<User>, bool evenExplicit) -> QCoro::Task<> {
            calls << id + (evenExplicit ? " assignee, out of the inbox" : " assignee");
            co_return;
        };
        // No value in after means the top of the box, so "b" without one is written as "b moved
        // below the top".
        s.rearrange = [this](QString id, std::optional<QString> after) -> QCoro::Task<> {
            calls << id + " moved below " + after.value_or("the top");
            co_return;
        };
        s.addToInbox = [this](QString id, std::optional<QString> after) -> QCoro::Task<> {
            calls << id + " added below " + after.value_or("the top");
            co_return;
        };
        s.openTaskDetails = [this](const QString& id) { calls << "details of " + id; };
        s.openList = [this](const QString& id) { calls << "list " + id; };
        s.isTaskDetailOpened = [this](const QString& id) { return id == routeTask; };
        // Holds a single listener, which the route test calls by hand after it has set routeTask.
        // Ending the subscription empties it again.
        s.listenRoute = [this](std::function<void()> changed) {
            routeChanged = std::move(changed);
            return kit::Subscription([this] { routeChanged = nullptr; });
        };
        model = std::make_shared<InboxModel>(std::move(s));
        // The two are tied in both directions: the controller reads its sections and tasks from
        // the model, and the model gets the controller to pass its notices through. The callback
        // counts the changes of the ordering option.
        controller->setModel(model);
        model->initialize(controller, [this] { ++optionChanges; });
    }
    // The author defaults to the fixture's account, alice, so a test names one only when it needs
    // somebody else's task.
    static TaskItemModel task(QString id, QStringList labels = {}, QString author = QStringLiteral("alice")) {
        TaskItemModel t;
        t.id = id;
        t.title = "task " + id;
        t.labels = labels;
        t.authorId = author;
        return t;
    }
    static User user(QString id, QString first) {
        User u;
        u.id = id;
        u.firstName = first;
        return u;
    }
    // "id|name: a b" per section, as the list reads them.
    QStringList shape() const {
        QStringList out;
        // Goes through the controller and not the model, so a check covers the way the list itself
        // gets its data. The order of sections and of the tasks within them is part of the result.
        for (const Section& s : controller->getSections()) {
            QStringList ids;
            for (const QString& id : controller->getTasksForSection(s.id)) ids << id;
            out << s.id.id + u'|' + s.name + QStringLiteral(": ") + ids.join(u' ');
        }
        return out;
    }
};

// The tasks arrive as b and then a, so a sort by id or title would show up at once. The first
// event turns hasLoaded() true and raises one sections notice, and a section the page does not
// have answers with no tasks instead of failing.
TEST_F(InboxFixture, ShowsTheInboxTasksInBoxOrderAsOneHeaderlessSection) {
    EXPECT_FALSE(model->hasLoaded());
    inbox.add({task("b"), task("a")});
    EXPECT_TRUE(model->hasLoaded());
    EXPECT_EQ(delegate.sections, 1);
    ASSERT_EQ(controller->getSections().size(), 1u);
    EXPECT_EQ(controller->getSections()[0].id.id, "_inbox");
    EXPECT_FALSE(controller->sectionHeadersEnabled());
    EXPECT_EQ(controller->getTasksForSection(SectionId{"_inbox"}), (std::vector<QString>{"b", "a"}));
    EXPECT_TRUE(controller->getTasksForSection(SectionId{"elsewhere"}).empty());
    EXPECT_EQ(controller->getTask("a")->title, "task a");
    EXPECT_EQ(model->sectionDropMode(), TaskSectionDropMode::item);
    EXPECT_TRUE(model->supportsTaskRemoval());
}

// A row's parents button: a parent list opens as a list, a parent task as that task's details.
TEST_F(InboxFixture, AParentOpensAsAListOrAsTheTasksDetails) {
    model->openParent(TaskParentModel{DocumentIdentifier::document("l1"), "Holidays", std::nullopt});
    model->openParent(TaskParentModel{DocumentIdentifier::task("t9"), "Summer", std::nullopt});
    EXPECT_EQ(calls, (QStringList{"list l1", "details of t9"}));
}

TEST_F(InboxFixture, APlaceholderTaskIsTheUsersOwnAndIsMadeOnTheInbox) {
    const QString id = controller->getPlaceholder()->taskId;
    // Copied before any edit, to see what the model gives a blank task. It has no due here, while
    // the same placeholder on the Today page starts with today's date.
    const TaskItemModel blank = *controller->getTask(id);
    EXPECT_EQ(blank.authorId, "alice");
    EXPECT_TRUE(blank.isSeen);
    EXPECT_TRUE(blank.title.isEmpty());
    EXPECT_FALSE(blank.due.has_value());

    controller->setTitle(id, "buy milk");
    // One hour after the fake now, as 3,600,000,000 microseconds are 3,600 seconds. The test sets
    // no reminder anywhere, yet the created task is expected to have one of 0 minutes, which comes
    // from the due having a time.
    const DueDate due{TaskDue::dateWithTime(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros() + 3'600'000'000)), std::nullopt};
    controller->changeTaskDueDate(id, due);
    // Runs the posted work until the submission has finished; created could still be empty
    // otherwise.
    kit::runPostedUntilDone(controller->submitTask(id, SectionId{section_ids::placeholder}));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].id, id);
    EXPECT_EQ(created[0].title, "buy milk");
    EXPECT_EQ(created[0].dueDate, due);
    EXPECT_EQ(created[0].reminderOffset, (ReminderOffset{ReminderOffsetType::minute, 0})) << "a timed due reminds at its time";
    EXPECT_EQ(created[0].scope, TaskCreationScope::inbox);
}

TEST_F(InboxFixture, CompletionAndAssigneeGoThroughTheUseCases) {
    inbox.add({task("a")});
    controller->setCompleted("a", true);
    controller->changeTaskAssignee("a", std::nullopt);
    // The controller holds edits for a moment before it hands them to the model's services, so the
    // calls are looked at only after a second has passed. They are expected in the order in which
    // the edits were made.
    clock.elapse(1s);
    EXPECT_EQ(calls, (QStringList{"a done", "a assignee, out of the inbox"}));
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// Adds a model of its own with just the services behind the menu. It is started without a
// controller, so the tests ask it for menus directly, and one inbox.add() reaches it as well as
// the base fixture's model.
struct InboxMenuFixture : InboxFixture {
    InboxMenuFixture() {
        InboxModel::Services s;
        s.watchInboxTasks = [this] { return kit::map(inbox.stream(), sharedTaskItemModels); };
        // Shared by the services that need to do no more than leave a line. The text is a
        // parameter by value, so the coroutine keeps its own copy when the string built by the
        // caller is gone.
        auto note = [this](QString text) -> QCoro::Task<> {
            calls << text;
            co_return;
        };
        s.changeDueDate = [note](QString id, std::optional<DueDate> due) { return note(id + (due ? " due" : " no due")); };
        s.changeReminder = [note](QString id, std::optional<ReminderOffset> r) { return note(id + (r ? " reminder" : " no reminder")); };
        s.clearLabels = [note](QString id) { return note(id + " no labels"); };
        s.removeFromInbox = [note](QString id) { return note(id + " out of the inbox"); };
        s.deleteTasks = [note](QStringList ids, QString origin) { return note(ids.join(",") + " deleted by " + origin); };
        s.copyTaskLink = [this](const QString& id) { calls << id + " link copied"; };
        menuModel = std::make_shared<InboxModel>(std::move(s));
        menuModel->initialize({});
    }
    std::shared_ptr<InboxModel> menuModel;
    // Writes a menu as one string per entry, a dash for a separator and otherwise the title with
    // its shortcut, if it has one: "Add labels Alt+L", but just "Copy link". Order and grouping
    // can then be compared in one go.
    QStringList titles(const std::vector<TaskMenuEntry>& entries) {
        QStringList out;
        for (const TaskMenuEntry& e : entries) out << (e.separator ? QStringLiteral("—") : e.title + (e.shortcut.isEmpty() ? "" : " " + e.shortcut));
        return out;
    }
    // Runs the first entry with this title and leaves. A title that is not in the menu fails the
    // test, so a renamed entry cannot slip by as an action that did nothing.
    void choose(const std::vector<TaskMenuEntry>& entries, const QString& title) {
        for (const TaskMenuEntry& e : entries)
            if (!e.separator && e.title == title) return e.action();
        ADD_FAILURE() << "no entry " << title.toStdString();
    }
};

TEST_F(InboxMenuFixture, OffersTheRemovalsTheTaskAllowsAndActsOnTheModel) {
    TaskItemModel bare = task("a");
    TaskItemModel full = task("b");
    full.assigneeId = QStringLiteral("bob");
    full.due = TaskDue::date(zyn::LocalDate(2030, 1, 2));
    full.reminderOffset = ReminderOffset{ReminderOffsetType::day, -1};
    full.labels = QStringList{"home"};
    inbox.add({bare, full});

    // Task a has no assignee, due or labels, so the menu has only the adding entries for them.
    // Task b below has all three, and each adding entry becomes an editing one followed by its
    // removal.
    const auto bareMenu = menuModel->getMenuItems("a");
    EXPECT_EQ(titles(bareMenu), (QStringList{"Add assignee Alt+A", "Add due date Alt+D", "Add labels Alt+L", "—",
                                             "Remove from Inbox Ctrl+Shift+R", "—", "Copy link", "—", "Delete"}));
    // The add-or-edit entries are the row's popover keys, carried out by the list at the row.
    EXPECT_EQ(bareMenu[0].intent, std::optional<TaskRowIntent>(TaskRowIntent::assignee));
    EXPECT_EQ(bareMenu[1].intent, std::optional<TaskRowIntent>(TaskRowIntent::dueDate));
    EXPECT_EQ(bareMenu[2].intent, std::optional<TaskRowIntent>(TaskRowIntent::labels));
    const auto menu = menuModel->getMenuItems("b");
    EXPECT_EQ(titles(menu), (QStringList{"Edit assignee Alt+A", "Remove assignee Alt+Shift+A", "Edit due date Alt+D",
                                         "Remove due date Alt+Shift+D", "Edit labels Alt+L", "Remove labels Alt+Shift+L", "—",
                                         "Remove from Inbox Ctrl+Shift+R", "—", "Copy link", "—", "Delete"}));
    EXPECT_TRUE(menu.back().destructive);
    // Each entry's image, as the menu shows it beside the title.
    std::vector<TaskMenuIcon> icons;
    // Separators are skipped, so the twelve entries of this menu leave nine icons. The four
    // removals share the minus.
    for (const TaskMenuEntry& entry : menu)
        if (!entry.separator) icons.push_back(entry.icon);
    using I = TaskMenuIcon;
    EXPECT_EQ(icons, (std::vector<TaskMenuIcon>{I::user, I::minus, I::calendar, I::minus, I::label, I::minus, I::minus, I::link, I::trash}));
    choose(menu, "Remove due date");
    choose(menu, "Remove labels");
    choose(menu, "Remove from Inbox");
    choose(menu, "Copy link");
    choose(menu, "Delete");
    // Five choices leave six lines, because removing the due date clears the reminder too, after
    // the due. No time has to pass here, since the entries act on the model without the
    // controller's delay.
    EXPECT_EQ(calls, (QStringList{"b no due", "b no reminder", "b no labels", "b out of the inbox", "b link copied",
                                  "b deleted by InboxModel/menu item"}));
}

TEST_F(InboxFixture, MovingIntoAListIsOfferedAsTheRowsIntentAndMovesOutOfTheInbox) {
    InboxModel::Services s;
    s.watchInboxTasks = [this] { return kit::map(inbox.stream(), sharedTaskItemModels); };
    // The menu fixture sets no moveToList, and its menus have no "Move to list..." entry; this
    // model has the service and offers it.
    s.moveToList = [this](QString id, QString list) -> QCoro::Task<> {
        calls << id + " into " + list;
        co_return;
    };
    auto moving = std::make_shared<InboxModel>(std::move(s));
    moving->initialize({});
    inbox.add({task("a")});
    EXPECT_TRUE(moving->supportsMovingToList());
    const std::vector<TaskMenuEntry> menu = moving->getMenuItems("a");
    const auto move = std::find_if(menu.begin(), menu.end(), [](const TaskMenuEntry& e) { return e.title == "Move to list..."; });
    ASSERT_NE(move, menu.end());
    EXPECT_EQ(move->shortcut, "Ctrl+Shift+M");
    EXPECT_EQ(move->intent, std::optional<TaskRowIntent>(TaskRowIntent::moveToList)) << "the list opens the picker at the row";
    // The entry stands directly after the removal, inside the same group. std::prev needs an entry
    // before it, so this check would also be wrong to reach with move at the start of the menu.
    EXPECT_EQ(std::prev(move)->title, "Remove from Inbox");
    // Started without waiting for it, and the next line expects the stub to have been called
    // already.
    kit::startDetached(moving->moveTaskToList("a", "groceries"));
    EXPECT_EQ(calls, QStringList{"a into groceries"});
    const std::vector<TaskMenuEntry> unknown = moving->getMenuItems("gone");
    EXPECT_TRUE(std::none_of(unknown.begin(), unknown.end(), [](const TaskMenuEntry& e) { return e.intent == TaskRowIntent::moveToList; }))
        << "only for a task the model knows";
}


// A task let go between the rows: one of the Inbox's (or dragged from the inbox box) moves there,
// another joins the inbox there; a drop outside its one section, or just after itself, does
// nothing.
TEST_F(InboxFixture, ADropBetweenTheRowsRearrangesAnInboxTaskAndAddsAnyOther) {
    inbox.add({task("a"), task("b"), task("c")});
    const TaskLocation inboxBox = TaskLocation::box(BoxIdentifier::inbox);
    const TaskLocation aList = TaskLocation::document(QStringLiteral("list-1"));
    struct Case {
        std::optional<QString> after;
        QString section;
        TaskLocation source;
        QString task;
        QString expected;  // empty: nothing happens
    };
    const std::vector<Case> cases = {
        {QStringLiteral("a"), "_inbox", inboxBox, "c", "c moved below a"},
        {std::nullopt, "_inbox", inboxBox, "b", "b moved below the top"},
        // Shown in the Inbox though it comes from elsewhere: still a move.
        {QStringLiteral("b"), "_inbox", aList, "a", "a moved below b"},
        {QStringLiteral("b"), "_inbox", aList, "x", "x added below b"},
        {std::nullopt, "_inbox", aList, "y", "y added below the top"},
        {QStringLiteral("a"), "elsewhere", inboxBox, "c", ""},
        {QStringLiteral("c"), "_inbox", inboxBox, "c", ""},
    };
    for (const Case& k : cases) {
        // Cleared for each case, so that an empty expectation really means that no service was
        // called.
        calls.clear();
        // The stubs only record and no new tasks event follows, so each drop is judged against the
        // order a, b, c and not against the result of the drop before it.
        controller->taskDidDrop(k.after, SectionId{k.section}, k.source, k.task);
        EXPECT_EQ(calls, k.expected.isEmpty() ? QStringList() : QStringList{k.expected}) << k.task.toStdString() << " in " << k.section.toStdString();
    }
    // A row dragged away from this page gives the inbox box as its source, the same value the
    // cases use for the Inbox's own tasks.
    EXPECT_EQ(controller->dragSource(), inboxBox);
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The Inbox's stored ordering: watched, stored on a choice, regrouping the list when it comes
// back; drops by option.
TEST_F(InboxFixture, AStoredOptionRegroupsTheListAndAChoiceIsStoredOnlyWhenItDiffers) {
    inbox.add({task("a", {"work"}), task("b"), task("c", {"home", "work"})});
    EXPECT_EQ(shape(), (QStringList{"_inbox|Inbox: a b c"}));
    EXPECT_FALSE(controller->sectionHeadersEnabled());

    model->onOrderingOptionSelected(OrderingOption::none);
    EXPECT_TRUE(stored.empty()) << "the current option stores nothing";
    model->onOrderingOptionSelected(OrderingOption::groupByLabel);
    EXPECT_EQ(stored, std::vector<OrderingOption>{OrderingOption::groupByLabel});
    EXPECT_EQ(model->orderingOption(), OrderingOption::none) << "nothing changes until the stored value comes back";

    // The first tasks event has raised the count already, so the regrouping is measured from here.
    const int before = delegate.sections;
    option.add(OrderingOption::groupByLabel);
    EXPECT_EQ(optionChanges, 1);
    EXPECT_EQ(delegate.sections, before + 1);
    EXPECT_EQ(model->orderingOption(), OrderingOption::groupByLabel);
    EXPECT_TRUE(controller->sectionHeadersEnabled());
    // A task stands under each of its labels, so c appears in both home and work. b has no label
    // and goes to the section for tasks without a match, which comes after the labelled ones.
    EXPECT_EQ(shape(), (QStringList{"home|home: c", "work|work: a c", "no-match-group|No label: b"}));

    // A tasks event regroups under the option.
    inbox.add({task("b", {"home"})});
    // A tasks event is the full list, not an addition: a and c are no longer in it, and the work
    // section goes with them because no task is left to fill it.
    EXPECT_EQ(shape(), (QStringList{"home|home: b"}));
    // Another window's choice arrives the same way.
    option.add(OrderingOption::sortByAlphabetical);
    EXPECT_EQ(shape(), (QStringList{"_inbox|Inbox: b"}));
    EXPECT_FALSE(controller->sectionHeadersEnabled());
}

// A tasks event that leaves every section as it was reaches the list as the changes of the tasks
// that changed, so the list does not take every section anew; one that moves, adds or removes a
// task, or reorders the tasks, gives new sections.
// A route change tells the rows of the task whose details closed and of the one that opened;
// one that leaves the open task as it was tells none.
TEST_F(InboxFixture, ARouteChangeTellsTheRowsWhoseDetailsOpenedOrClosed) {
    inbox.add({task("a"), task("b"), task("c")});
    // Filled only if the model began to listen to the route in initialize(). The test stops here
    // otherwise, as calling an empty std::function throws.
    ASSERT_TRUE(routeChanged);
    // The cases form a sequence, each starting from the route the one before has left. "b instead"
    // tells a, which was open, as well as b; going on to z tells only b, since z has no row here;
    // closing z then tells nobody.
    const struct {
        const char* name;
        QString opened;
        QStringList told;
    } cases[] = {
        {"a opens", "a", {"a"}},
        {"the same route again", "a", {}},
        {"b instead", "b", {"a", "b"}},
        {"a task the page does not hold", "z", {"b"}},
        {"details closed", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.tasks.clear();
        routeTask = c.opened;
        routeChanged();
        EXPECT_EQ(delegate.tasks, c.told);
        // The controller is asked about each row as well, because a row that is told of a change
        // reads its new state from here.
        for (const QString id : {"a", "b", "c"}) EXPECT_EQ(controller->isTaskDetailOpened(id), id == c.opened) << id.toStdString();
    }
}

TEST_F(InboxFixture, ATasksEventThatKeepsTheSectionsTellsOnlyTheTasksThatChanged) {
    // The option arrives before any task, so the first tasks event is already arranged by label.
    option.add(OrderingOption::groupByLabel);
    inbox.add({task("a", {"work"}), task("b"), task("c", {"home", "work"})});
    TaskItemModel renamed = task("a", {"work"});
    renamed.title = QStringLiteral("renamed");
    // Completing c changes the task but not its labels, so under this grouping it stays in the
    // same sections.
    TaskItemModel done = task("c", {"home", "work"});
    done.completedAt = DateTime(zyn::UtcDateTime(2026, 12, 29, 9, 0));
    struct Case {
        const char* name;
        std::vector<TaskItemModel> tasks;
        QStringList changedTasks;
        bool newSections;
        QStringList shape;
    };
    const QStringList grouped{"home|home: c", "work|work: a c", "no-match-group|No label: b"};
    // Each case is the whole list that follows the one before. In the third, a gets its old title
    // back while c becomes completed, so both are told. In the last three the sections themselves
    // change, and the single tasks are then not told in addition.
    const std::vector<Case> cases{
        {"one task retitled", {renamed, task("b"), task("c", {"home", "work"})}, {"a"}, false, grouped},
        {"the same tasks again", {renamed, task("b"), task("c", {"home", "work"})}, {}, false, grouped},
        {"two tasks changed", {task("a", {"work"}), task("b"), done}, {"a", "c"}, false, grouped},
        {"a label added", {task("a", {"work"}), task("b", {"home"}), done}, {}, true, {"home|home: b c", "work|work: a c"}},
        {"the tasks reordered", {done, task("a", {"work"}), task("b", {"home"})}, {}, true, {"home|home: c b", "work|work: c a"}},
        {"a task gone", {done, task("a", {"work"})}, {}, true, {"home|home: c", "work|work: c a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sectionsBefore = delegate.sections;
        delegate.tasks.clear();
        inbox.add(c.tasks);
        EXPECT_EQ(delegate.tasks, c.changedTasks);
        EXPECT_EQ(delegate.sections - sectionsBefore, c.newSections ? 1 : 0);
        EXPECT_EQ(shape(), c.shape);
        // Compares whole models, so a task has to be up to date even where the event was told as
        // new sections only.
        for (const TaskItemModel& t : c.tasks) EXPECT_EQ(controller->getTask(t.id), t) << t.id.toStdString();
    }
}

// The Inbox told its tasks change by change over a box of 3,000: a stretch that changed reaches
// the list as that stretch of the section (its sections numbered on), a task changed elsewhere as
// that task alone, and a grouping or a whole list as sections not told change by change; the
// section's tasks are the box's after each.
TEST(InboxChangesTest, AStretchThatChangedIsToldAsThatStretchOfTheSection) {
    kit::PublishSubject<TaskModelsChange> changes;
    kit::PublishSubject<OrderingOption> option;
    InboxModel::Services s;
    // This model is fed by changes instead of full lists. A change is either a whole list or a
    // stretch: at position at, removed tasks go out and models come in.
    s.watchInboxTaskChanges = [&] { return changes.stream(); };
    s.watchOrderingOption = [&] { return option.stream(); };
    const auto model = std::make_shared<InboxModel>(std::move(s));
    const auto controller = TaskListController::create({nullptr, nullptr, [] { return QStringLiteral("new-id"); }});
    CountingDelegate delegate;
    const TaskListController::Registration registration = controller->addDelegate(&delegate);
    controller->setModel(model);
    model->initialize(controller);
    const auto shared = [](const QString& id, const QString& title = {}) {
        TaskItemModel t;
        t.id = id;
        t.title = title.isEmpty() ? "task " + id : title;
        return std::make_shared<const TaskItemModel>(t);
    };
    // The test's own copy of the order, edited alongside the model and compared with it as a whole
    // after each step.
    std::vector<QString> box;
    // The whole flag is left as it is constructed, which makes this the full list; the steps below
    // clear it to describe a stretch.
    TaskModelsChange whole;
    for (int i = 0; i < 3000; ++i) {
        box.push_back(QStringLiteral("t%1").arg(i));
        whole.models.push_back(shared(box.back()));
    }
    changes.add(whole);
    const SectionId inbox{section_ids::inbox};
    ASSERT_EQ(model->getTasksForSection(inbox), box);
    struct Step {
        const char* name;
        qsizetype at;
        qsizetype removed;
        std::vector<QString> put;
    };
    // Positions count in the box as the step before has left it. With n1 on top of t0 to t2999,
    // position 1500 holds t1499, the task looked for at the end. Positions 10 to 12 then hold t9
    // to t11, which give way to n2 and n3, so the box goes from 3,000 to 3,001, 3,000 and 2,999
    // tasks.
    const Step steps[] = {
        {"added at the top", 0, 0, {"n1"}},
        {"removed in the middle", 1500, 1, {}},
        {"two put in place of three", 10, 3, {"n2", "n3"}},
    };
    for (const Step& step : steps) {
        // Has to be read before the change, as it is the point from which the model is asked to
        // tell what happened.
        const std::uint64_t before = model->sectionsRevision();
        const int notices = delegate.sections;
        TaskModelsChange change;
        change.whole = false;
        change.at = step.at;
        change.removed = step.removed;
        for (const QString& id : step.put) change.models.push_back(shared(id));
        changes.add(change);
        const auto from = box.begin() + step.at;
        // erase returns the place behind what it removed, which is where the new ids belong. For
        // an empty stretch, as in the first step, it removes nothing and returns the position
        // itself.
        box.insert(box.erase(from, from + step.removed), step.put.begin(), step.put.end());
        EXPECT_EQ(delegate.sections - notices, 1) << step.name;
        EXPECT_GT(model->sectionsRevision(), before) << step.name;
        const auto told = model->sectionTasksChangesSince(before, inbox);
        // Without an ordering the one section is the box itself, so the position, the number
        // removed and the ids put in come back unchanged.
        ASSERT_TRUE(told.has_value()) << step.name;
        ASSERT_EQ(told->size(), 1u) << step.name;
        EXPECT_EQ(told->front().at, std::size_t(step.at)) << step.name;
        EXPECT_EQ(told->front().removed, std::size_t(step.removed)) << step.name;
        EXPECT_EQ(told->front().put, step.put) << step.name;
        EXPECT_EQ(model->getTasksForSection(inbox), box) << step.name;
        for (const QString& id : step.put) EXPECT_TRUE(model->hasTask(id)) << step.name;
    }
    EXPECT_FALSE(model->hasTask(QStringLiteral("t1499"))) << "the task removed is no longer held";

    // A task retitled elsewhere: that task alone, the sections as they were.
    const std::uint64_t revision = model->sectionsRevision();
    const int notices = delegate.sections;
    TaskModelsChange retitled;
    retitled.whole = false;
    // No models are put in at this position; the task to replace travels in updated, without a
    // position of its own.
    retitled.at = 0;
    retitled.updated.push_back(shared(QStringLiteral("t2500"), QStringLiteral("renamed")));
    changes.add(retitled);
    // The list was not cleared after the earlier steps, so this also shows that none of them told
    // a single task.
    EXPECT_EQ(delegate.tasks, QStringList{"t2500"});
    EXPECT_EQ(delegate.sections, notices);
    EXPECT_EQ(model->sectionsRevision(), revision);
    EXPECT_EQ(model->getTask(QStringLiteral("t2500"))->title, QStringLiteral("renamed"));
    // An empty answer and no answer differ: empty means nothing has changed in the section since
    // that revision, while none means that the difference cannot be told as changes. The grouping
    // below brings about the second.
    ASSERT_TRUE(model->sectionTasksChangesSince(revision, inbox).has_value());
    EXPECT_TRUE(model->sectionTasksChangesSince(revision, inbox)->empty());

    // Grouped: the sections are arranged anew and told as a whole.
    option.add(OrderingOption::groupByLabel);
    EXPECT_FALSE(model->sectionTasksChangesSince(revision, inbox).has_value());
    EXPECT_TRUE(model->sectionHeadersEnabled());
}

// Each page's model makes its page's banner controller when it starts and lets it go with
// itself: the controller follows the account's dismissed state while the model lives, and
// stops listening when the model is gone.
TEST(TaskPageBannerTest, EachPageMakesItsOwnBannerAndEndsItWithTheModel) {
    // The three pages run through the same steps with the same kind of model, and differ only in
    // the page value and the banner id it asks for.
    struct Case {
        InboxModel::Page page;
        const char* bannerId;
    };
    for (const Case& c : {Case{InboxModel::Page::inbox(), "inbox-introduction"}, Case{InboxModel::Page::today(), "today-introduction"},
                          Case{InboxModel::Page::allTasks(), "alltasks-introduction"}}) {
        SCOPED_TRACE(c.bannerId);
        kit::FakeClock clock;
        kit::ClockScope scope{clock, clock};
        kit::PublishSubject<bool> dismissed;
        QStringList asked;
        InboxModel::Services s;
        s.page = c.page;
        // Captures the loop's locals by reference. That holds because the model, which keeps this
        // function, is released before the end of the round, ahead of asked and dismissed.
        s.makeBannerController = [&](const QString& bannerId) {
            asked << bannerId;
            return std::make_unique<EducationalBannerController>(
                dismissed.stream(), []() -> QCoro::Task<> { co_return; }, [](QString) -> QCoro::Task<> { co_return; });
        };
        auto model = std::make_shared<InboxModel>(std::move(s));
        EXPECT_EQ(model->bannerController(), nullptr) << "made when the model starts";
        auto controller = TaskListController::create({&clock, nullptr, {}});
        controller->setModel(model);
        model->initialize(controller);
        // One request per model, with the id of its own page; a second request for the controller
        // would show as a second entry.
        EXPECT_EQ(asked, QStringList{c.bannerId});
        EXPECT_EQ(model->bannerId(), c.bannerId);
        ASSERT_NE(model->bannerController(), nullptr);
        EXPECT_TRUE(model->bannerController()->bannerIsDismissed()) << "hidden until the account answers";
        dismissed.add(false);
        EXPECT_FALSE(model->bannerController()->bannerIsDismissed());
        EXPECT_TRUE(dismissed.hasListener());
        // The controller was given the model and goes first, so that model.reset() lets go of the
        // last reference. The check for a listener below depends on that.
        controller->dispose();
        controller.reset();
        model.reset();
        EXPECT_FALSE(dismissed.hasListener()) << "the controller went with the model";
    }
}

TEST_F(InboxFixture, UsersRetitleCreatorSectionsOnlyWhileOneWaitsForItsUser) {
    option.add(OrderingOption::groupByAuthor);
    inbox.add({task("a"), task("b", {}, "bob")});
    EXPECT_EQ(shape(), (QStringList{"alice|: a", "bob|: b"})) << "no users yet";
    // Both sections were waiting for their user, with "" as title, so this event arranges them
    // anew without any change to the tasks.
    users.add({user("alice", "Alice"), user("bob", "Bob")});
    EXPECT_EQ(shape(), (QStringList{"alice|Alice: a", "bob|Bob: b"}));
    // Every title known: a users event keeps the titles until the next tasks or option event.
    users.add({user("alice", "Alicia"), user("bob", "Bob")});
    EXPECT_EQ(shape(), (QStringList{"alice|Alice: a", "bob|Bob: b"}));
    // The same tasks once more, and still the title changes: the model kept Alicia from the users
    // event, though it did not apply the name then.
    inbox.add({task("a"), task("b", {}, "bob")});
    EXPECT_EQ(shape(), (QStringList{"alice|Alicia: a", "bob|Bob: b"}));
}

// Sorted or grouped, the rows have no order of the user's: an inbox task dropped stays, a task of
// elsewhere goes to the top.
TEST_F(InboxFixture, DropsFollowTheOption) {
    inbox.add({task("a", {"work"}), task("b")});
    const TaskLocation inboxBox = TaskLocation::box(BoxIdentifier::inbox);
    const TaskLocation aList = TaskLocation::document(QStringLiteral("list-1"));
    struct Case {
        OrderingOption option;
        QString section;
        TaskLocation source;
        QString task;
        QString expected;  // empty: nothing happens
    };
    // Each drop is made below a. Unordered, b and x land there. Sorted or grouped, b causes no
    // call, and x is added at the top although the drop named a as the row above it. The label
    // sections exist because a has the label work and b has none.
    const std::vector<Case> cases = {
        {OrderingOption::none, "_inbox", inboxBox, "b", "b moved below a"},
        {OrderingOption::none, "_inbox", aList, "x", "x added below a"},
        {OrderingOption::sortByAlphabetical, "_inbox", inboxBox, "b", ""},
        {OrderingOption::sortByAlphabetical, "_inbox", aList, "x", "x added below the top"},
        {OrderingOption::groupByLabel, "work", inboxBox, "b", ""},
        {OrderingOption::groupByLabel, "no-match-group", aList, "x", "x added below the top"},
    };
    for (const Case& k : cases) {
        // Every case sends its own option first, so none depends on the option the previous case
        // left behind.
        option.add(k.option);
        calls.clear();
        controller->taskDidDrop(QStringLiteral("a"), SectionId{k.section}, k.source, k.task);
        EXPECT_EQ(calls, k.expected.isEmpty() ? QStringList() : QStringList{k.expected})
            << orderingOptionName(k.option).toStdString() << ": " << k.task.toStdString();
    }
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The same model as Today's page.
struct TodayFixture : InboxFixture {
    // Stands beside the fixture's Inbox model, and both listen to the inbox subject, which here
    // delivers the tasks of Today. Their stubs write to the same calls, so a test can compare the
    // two pages.
    std::shared_ptr<InboxModel> today;
    std::shared_ptr<TaskListController> todayController = TaskListController::create({&clock, nullptr, [] { return QStringLiteral("draft"); }});
    QStringList snackbars;
    TodayFixture() {
        InboxModel::Services s;
        s.page = InboxModel::Page::today();
        s.watchInboxTasks = [this] { return kit::map(inbox.stream(), sharedTaskItemModels); };
        s.watchOrderingOption = [this] { return option.stream(); };
        s.createTask = [this](NewTask task) -> QCoro::Task<QString> {
            created.push_back(task);
            co_return std::move(*task.id);
        };
        // The source decides the text: a task from a box is noted as leaving that box, and one
        // from anywhere else as only becoming due today.
        s.makeDueToday = [this](QString id, TaskLocation source) -> QCoro::Task<> {
            calls << id + (source.as<TaskLocation::Box>() ? " due today, out of its box" : " due today");
            co_return;
        };
        s.addToInbox = [this](QString id, std::optional<QString>) -> QCoro::Task<> {
            calls << id + " into the inbox";
            co_return;
        };
        s.changeAssignee = [this](QString id, std::optional<User>, bool evenExplicit) -> QCoro::Task<> {
            calls << id + (evenExplicit ? " assignee, out of the inbox" : " assignee");
            co_return;
        };
        s.showSnackbar = [this](const QString& text) { snackbars << text; };
        today = std::make_shared<InboxModel>(std::move(s));
        todayController->setModel(today);
        today->initialize(todayController);
    }
};

TEST_F(TodayFixture, ShowsItsTasksAsTodayAndGroupsByTheStoredOption) {
    option.add(OrderingOption::groupByDueDate);
    TaskItemModel late = task("late");
    // The dates are counted from today because the due-date grouping works from the day on which
    // it is called; fixed dates would fall into other sections as time goes by.
    late.due = TaskDue::date(zyn::LocalDate::today().addDays(-1));
    TaskItemModel now = task("now");
    now.due = TaskDue::date(zyn::LocalDate::today());
    inbox.add({now, late});
    QStringList shown;
    for (const Section& section : todayController->getSections()) shown << section.id.id + "|" + section.name;
    // The overdue section comes first although its task was delivered second, so the sections
    // follow the due windows and not the order of the tasks.
    EXPECT_EQ(shown, (QStringList{"overdue|Overdue", "today|Today"}));
    option.add(OrderingOption::none);
    EXPECT_EQ(todayController->getSections(), (std::vector<Section>{Section{SectionId{"_today"}, "Today"}}));
    EXPECT_FALSE(today->supportsTaskRemoval());
    EXPECT_FALSE(today->isInbox());
    EXPECT_EQ(today->placeholderSlot(), PlaceholderSlot::today);
    EXPECT_EQ(today->dragSource(), TaskLocation::quillane(QuillaneType::today));
    // The exception comes from the call itself, with nothing awaited, and agrees with
    // supportsTaskRemoval() being false on this page.
    EXPECT_THROW(today->removeTaskFromList("now"), kit::UnsupportedError);
}

// A new task is due today; one made for later, or without a due, is created and the snackbar
// says where it is.
TEST_F(TodayFixture, ANewTaskIsDueTodayAndOneForLaterIsCreatedWithTheSnackbar) {
    const QString id = todayController->getPlaceholder()->taskId;
    EXPECT_EQ(todayController->getTask(id)->due, std::optional<TaskDue>(TaskDue::date(zyn::LocalDate::today())));
    struct Case {
        std::optional<TaskDue> due;
        bool snackbar;
    };
    // Today's date and one two days past both belong on the page, so nothing is said. Tomorrow's
    // date and a missing due would leave the new task out of sight, and these two bring the
    // snackbar.
    const std::vector<Case> cases = {{TaskDue::date(zyn::LocalDate::today()), false},
                                     {TaskDue::date(zyn::LocalDate::today().addDays(-2)), false},
                                     {TaskDue::date(zyn::LocalDate::today().addDays(1)), true},
                                     {std::nullopt, true}};
    for (const Case& k : cases) {
        snackbars.clear();
        TaskItemModel t = task("t");
        t.due = k.due;
        // Handed to the model directly, past the controller's placeholder, so each case can bring
        // its own due.
        kit::runPostedUntilDone(today->persistTask(t));
        // Stops the test when nothing was created, since back() on an empty vector is undefined.
        ASSERT_FALSE(created.empty());
        EXPECT_EQ(created.back().scope, TaskCreationScope::today);
        EXPECT_EQ(snackbars, k.snackbar ? QStringList{"This task isn’t due today. You can find it in Tasks."} : QStringList());
    }
}

// Drops: a Today task or one from Today itself stays; from a box it becomes due today and leaves
// the box, from elsewhere it only becomes due today. The menu adds to the inbox; a hand-over
// keeps an explicit inbox task.
TEST_F(TodayFixture, DropsMakeTasksDueTodayAndTheMenuAddsToTheInbox) {
    inbox.add({task("a")});
    struct Case {
        TaskLocation source;
        QString task;
        QString expected;
    };
    const std::vector<Case> cases = {
        {TaskLocation::document("list"), "a", ""},
        {TaskLocation::quillane(QuillaneType::today), "x", ""},
        {TaskLocation::box(BoxIdentifier::inbox), "x", "x due today, out of its box"},
        {TaskLocation::document("list"), "y", "y due today"},
        {TaskLocation::quillane(QuillaneType::allTasks), "z", "z due today"},
    };
    for (const Case& k : cases) {
        calls.clear();
        // The drop names a as the row above, but this has no part in the outcome: makeDueToday
        // takes the task and its source and no position.
        todayController->taskDidDrop(QStringLiteral("a"), SectionId{"_today"}, k.source, k.task);
        EXPECT_EQ(calls, k.expected.isEmpty() ? QStringList() : QStringList{k.expected}) << k.task.toStdString();
    }
    calls.clear();
    const std::vector<TaskMenuEntry> menu = today->getMenuItems("a");
    const auto add = std::find_if(menu.begin(), menu.end(), [](const TaskMenuEntry& e) { return e.title == "Add to Inbox"; });
    ASSERT_NE(add, menu.end());
    EXPECT_EQ(add->icon, TaskMenuIcon::plus);
    // The list carries it out as the row's key (which says "Added to Inbox"); only off the Inbox.
    EXPECT_EQ(add->intent, std::optional<TaskRowIntent>(TaskRowIntent::addToInbox));
    EXPECT_TRUE(today->supportsAddingToInbox());
    // model is the base fixture's Inbox page, so the same question gets opposite answers from the
    // two pages.
    EXPECT_FALSE(model->supportsAddingToInbox());
    EXPECT_TRUE(std::none_of(menu.begin(), menu.end(), [](const TaskMenuEntry& e) { return e.title == "Remove from Inbox"; }));
    add->action();
    todayController->changeTaskAssignee("a", std::nullopt);
    clock.elapse(1s);
    // The menu's action comes through at once, the assignee only after the controller's delay. Its
    // text lacks "out of the inbox", because Today hands a task over with evenExplicit false.
    EXPECT_EQ(calls, (QStringList{"a into the inbox", "a assignee"}));
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The same model as the Tasks page's: tabs and search.
struct AllTasksFixture : InboxFixture {
    // The Tasks page's model is not given watchOrderingOption, so its tasks stay in one section,
    // "_allTasks", which shown() reads.
    std::shared_ptr<InboxModel> all;
    std::shared_ptr<TaskListController> allController = TaskListController::create({&clock, nullptr, [] { return QStringLiteral("draft"); }});
    AllTasksFixture() {
        InboxModel::Services s;
        s.page = InboxModel::Page::allTasks();
        s.watchInboxTasks = [this] { return kit::map(inbox.stream(), sharedTaskItemModels); };
        s.accountId = [] { return QStringLiteral("alice"); };
        all = std::make_shared<InboxModel>(std::move(s));
        allController->setModel(all);
        all->initialize(allController);
        TaskItemModel mine = task("mine");
        TaskItemModel done = task("done");
        // A moment just after the epoch: a task completed long ago is still expected on the done
        // tab.
        done.completedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
        TaskItemModel given = task("given");
        given.assigneeId = QStringLiteral("bob");
        // Made by bob and assigned to alice, the account, which is the reverse of given. Together
        // they show whether a tab goes by author or by assignee.
        TaskItemModel forMe = task("forMe", {}, "bob");
        forMe.assigneeId = QStringLiteral("alice");
        forMe.due = TaskDue::date(zyn::LocalDate::today().addDays(2));
        TaskItemModel late = task("late");
        late.due = TaskDue::date(zyn::LocalDate::today().addDays(-1));
        TaskItemModel theirs = task("theirs", {}, "bob");
        // The search test finds this title with "creme", which differs from it in case and in the
        // accent.
        mine.title = "Buy Crème";
        // The expected lists below keep this order, since a tab leaves tasks out but does not sort
        // them.
        inbox.add({mine, done, given, forMe, late, theirs});
    }
    QStringList shown() const {
        QStringList ids;
        for (const QString& id : allController->getTasksForSection(SectionId{"_allTasks"})) ids << id;
        return ids;
    }
};

TEST_F(AllTasksFixture, EachTabLetsItsTasksThrough) {
    EXPECT_EQ(all->selectedTab(), InboxModel::Tab::me);
    EXPECT_FALSE(all->supportsPlaceholder());
    EXPECT_FALSE(all->supportsTaskRemoval());
    struct Case {
        InboxModel::Tab tab;
        QStringList expected;
    };
    // mine and late were made by alice and have no assignee, and forMe is assigned to her, so all
    // three are on me. given went to bob and is on others. Only forMe has a due date ahead. The
    // completed task is left out of these tabs, and theirs, made by bob and assigned to nobody,
    // shows on search alone.
    const std::vector<Case> cases = {
        {InboxModel::Tab::me, {"mine", "forMe", "late"}},
        {InboxModel::Tab::others, {"given"}},
        {InboxModel::Tab::upcoming, {"forMe"}},
        {InboxModel::Tab::done, {"done"}},
        {InboxModel::Tab::search, {"mine", "done", "given", "forMe", "late", "theirs"}},
    };
    for (const Case& k : cases) {
        all->selectTab(k.tab);
        EXPECT_EQ(shown(), k.expected) << int(k.tab);
    }
    // Drops from a box change nothing: the task is here already.
    all->taskDidDrop(std::nullopt, SectionId{"_allTasks"}, TaskLocation::box(BoxIdentifier::inbox), "elsewhere");
    EXPECT_THROW(all->removeTaskFromList("mine"), kit::UnsupportedError);
}

// The search filters 100 ms after the last change, folding case and accents; a term typed and
// deleted within the quiet time leaves the list unfiltered (the pending term is replaced).
TEST_F(AllTasksFixture, TheSearchFiltersAfterAQuietTimeAndAnEmptiedFieldShowsAll) {
    all->searchTasks("creme");
    // The three tasks are those of the me tab, which is selected at first. The term given here is
    // not kept for later either: after the switch to the search tab all six tasks show.
    EXPECT_EQ(shown().size(), 3u) << "ignored outside the search tab";
    all->selectTab(InboxModel::Tab::search);
    // The spaces around the term are dropped, as the term read back below is "creme".
    all->searchTasks("  creme ");
    clock.elapse(50ms);
    EXPECT_EQ(shown().size(), 6u) << "not yet";
    // With the 50 ms before, 110 ms have now passed since the last change, which is beyond the 100
    // ms of quiet.
    clock.elapse(60ms);
    EXPECT_EQ(shown(), QStringList{"mine"});
    EXPECT_EQ(all->searchTerm(), "creme");

    all->searchTasks("");
    clock.elapse(200ms);
    EXPECT_EQ(shown().size(), 6u);
    all->searchTasks("a");
    // Still within the quiet time, so "a" is waiting when the empty term replaces it. Were it
    // applied, it would hide "Buy Crème", the one title without that letter, and leave five tasks
    // under an empty field.
    clock.elapse(40ms);
    all->searchTasks("");
    clock.elapse(200ms);
    EXPECT_EQ(all->searchTerm(), "");
    EXPECT_EQ(shown().size(), 6u) << "the field is empty, so is the filter";
}

}  // namespace
}  // namespace quillane
