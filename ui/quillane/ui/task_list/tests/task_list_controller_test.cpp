/*
 * Tests the task list controller against a recording model and a fake clock: what a row shows
 * while an edit is under way, when the edit reaches the model, and what is shown after a failure.
 * A test edits through the controller, lets time pass with clock.elapse(), then compares the
 * model's calls, the delegate's notices and the reported exceptions. Since the recording model
 * does not apply writes, a row that falls back to the model's copy shows the old value unless the
 * test changed the model by hand. Controllers made by one fixture share the placeholder slots and
 * one id counter.
 */
#include "ui/quillane/ui/task_list/task_list_controller.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/event_sourcing/held_event_outbox.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ui/task_list/tests/recording_task_list_model.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// All kinds of notice go into one list, so a test can check the order between them and not just
// their number.
struct RecordingDelegate : ControllerDelegate {
    QStringList notices;
    // Runs inside the controller's notification, which lets a test change the registrations while
    // one is going on.
    std::function<void()> onSections;
    void sectionsDidChange() override {
        notices << "sections";
        if (onSections) onSections();
    }
    void taskDidChange(const QString& id) override { notices << "task " + id; }
    void placeholderSelectionRequested() override { notices << "placeholder"; }
};

// The order of the members matters. The controller is made by a member initializer that uses the
// clock, the slots, the model and the counter, so these stand before it; the registration stands
// last, so it is destroyed while the delegate it points to still exists.
struct ControllerFixture : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::vector<std::exception_ptr> reported;
    // Collects the exceptions handed to the error hook, so a test can count failures that no
    // caller awaited.
    kit::ErrorHookScope hook{[this](std::exception_ptr e) { reported.push_back(e); }};
    std::shared_ptr<PlaceholderTaskSlots> placeholders = std::make_shared<PlaceholderTaskSlots>();
    std::shared_ptr<testing::RecordingTaskListModel> model = std::make_shared<testing::RecordingTaskListModel>();
    int ids = 0;
    std::shared_ptr<TaskListController> controller = makeController();
    RecordingDelegate delegate;
    TaskListController::Registration registration = controller->addDelegate(&delegate);

    // Member initializers run before this body, so the controller already has the model when the
    // tasks are added, and it is not told about them.
    ControllerFixture() {
        for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
            TaskItemModel t;
            t.id = id;
            t.title = "task " + id;
            model->tasks[id] = t;
            model->order.push_back(id);
        }
    }
    // May be called again for a second page over the same model and slots.
    std::shared_ptr<TaskListController> makeController() {
        // The counter is raised before use, so the first id made in a test is p1 and the next p2.
        // The lambda refers to the fixture, which has to outlive the controller.
        auto c = TaskListController::create({&clock, placeholders, [this] { return QStringLiteral("p%1").arg(++ids); }});
        c->setModel(model);
        return c;
    }
};

TEST_F(ControllerFixture, EditsShowAtOnceAndReachTheModelOnceABurstIsOver) {
    controller->setTitle("a", "one");
    controller->setTitle("a", "two");
    controller->setTitle("a", "three");
    controller->changeTaskDueDate("a", DueDate{TaskDue::date(zyn::LocalDate(2025, 3, 10)), std::nullopt});
    controller->addLabelToTask("b", "x");
    controller->addLabelToTask("b", "y");
    controller->addLabelToTask("b", "x");
    EXPECT_EQ(controller->getTask("a")->title, "three");
    EXPECT_EQ(controller->getTask("b")->labels, (QStringList{"x", "y"}));
    // One notice for each edit of a: three titles and one due date.
    EXPECT_EQ(delegate.notices.count("task a"), 4);
    EXPECT_TRUE(model->calls.isEmpty());
    clock.elapse(1s);
    // The three titles become one call with the last text. Labels are sent one by one: the second
    // x adds nothing to the shown row, yet its call still goes out.
    EXPECT_EQ(model->calls, (QStringList{"title a three", "due a DueDate(due: TaskDue.date(date: 2025-03-10), repetition: null)",
                                         "addLabel b x", "addLabel b y", "addLabel b x"}));
    EXPECT_FALSE(controller->hasOverride("a")) << "the model's copy holds again";
    EXPECT_FALSE(controller->hasOverride("b"));
    controller->setTitle("gone", "x");
    clock.elapse(1s);
    EXPECT_EQ(model->calls.size(), 5) << "a task the model no longer shows changes nothing";
}

// A change the helper holds in memory only (the disk is full) stays shown once its call is done,
// also by a page built again (after the helper came back), until it lands; then the rows follow
// the model. A task put in the inbox while its creation is held shows at the inbox's top
// meanwhile. A change the helper stored is the model's at once.
TEST_F(ControllerFixture, ARowWhoseChangeTheHelperHoldsInMemoryStaysShownByEveryPageUntilItLands) {
    // Shared by the pages made below, as the placeholder slots are, so a page built later finds
    // the rows kept by an earlier one.
    auto held = std::make_shared<HeldTaskRows>();
    const auto page = [&] {
        auto c = TaskListController::create({&clock, placeholders, [this] { return QStringLiteral("p%1").arg(++ids); }, held});
        c->setModel(model);
        return c;
    };
    auto first = page();
    RecordingDelegate told;
    auto registered = first->addDelegate(&told);
    // Reached through a static accessor and not through the fixture, so the holds on a and n are
    // both released before the test ends.
    HeldLocalChanges& changes = HeldLocalChanges::shared();
    // The hold is in place before the title is sent, and b gets none, so that the two rows part
    // once their calls are done.
    changes.hold("a");
    first->setTitle("a", "renamed");
    first->setTitle("b", "stored");
    clock.elapse(1s);
    ASSERT_EQ(model->calls, (QStringList{"title a renamed", "title b stored"}));
    // The override is gone although the new title still shows: from here on the row comes from the
    // held rows.
    EXPECT_FALSE(first->hasOverride("a"));
    EXPECT_EQ(first->getTask("a")->title, "renamed");
    EXPECT_EQ(first->getTask("b")->title, "task b") << "a stored change is the model's";

    TaskItemModel made;
    made.id = "n";
    made.title = "buy milk";
    // The same call is made twice, before and after the hold on n. The first keeps nothing, and
    // the second is the one that brings the single "sections" notice counted below.
    held->keepInTheInboxIfHeld(made);
    EXPECT_EQ(first->getTasksForSection(SectionId{section_ids::inbox}), (std::vector<QString>{"a", "b"})) << "a creation not held";
    changes.hold("n");
    held->keepInTheInboxIfHeld(made);
    EXPECT_EQ(told.notices.count("sections"), 1);
    // Built after the changes were made and without any edit of its own, so what it shows can only
    // come from the shared rows and the model.
    auto again = page();
    EXPECT_EQ(again->getTask("a")->title, "renamed");
    EXPECT_EQ(again->getTasksForSection(SectionId{section_ids::inbox}), (std::vector<QString>{"n", "a", "b"}));
    EXPECT_EQ(again->getTask("n")->title, "buy milk");
    EXPECT_TRUE(again->hasTask("n"));

    // They land: the model has them.
    model->tasks["a"].title = "renamed";
    model->tasks["n"] = made;
    // The model gets the changes before the holds are released, so the rows fall back to a copy
    // that already has them.
    model->order.insert(model->order.begin(), "n");
    told.notices.clear();
    changes.release("a");
    changes.release("n");
    EXPECT_TRUE(told.notices.contains("task a")) << told.notices.join(", ").toStdString();
    // The model now lists n itself, and the row must not appear a second time from the held rows.
    EXPECT_EQ(again->getTasksForSection(SectionId{section_ids::inbox}), (std::vector<QString>{"n", "a", "b"}));
    // The held title and the model's were equal until now. Making them differ shows which of the
    // two the row reads.
    model->tasks["a"].title = "theirs";
    EXPECT_EQ(again->getTask("a")->title, "theirs") << "the row follows the model again";
    EXPECT_FALSE(changes.holds("a"));
}

// Each case sets the task's reminder in the model, changes the due date and reads the row at once.
// A due with a time gives a task without a reminder one at the due moment (offset 0). A reminder
// already there stays, also when the due is cleared, and a due without a time sets none.
TEST_F(ControllerFixture, ADueDateSetsTheReminderOnlyWhenTheTaskHadNone) {
    struct Case {
        std::optional<ReminderOffset> before;
        std::optional<DueDate> due;
        std::optional<ReminderOffset> after;
    };
    const auto timed = DueDate{TaskDue::dateWithTime(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'800'000'000'000'000)), std::nullopt};
    const auto dateOnly = DueDate{TaskDue::date(zyn::LocalDate(2025, 3, 10)), DailyRepetition{1}};
    const ReminderOffset dayBefore{ReminderOffsetType::day, -1};
    const ReminderOffset atDue{ReminderOffsetType::minute, 0};
    const std::vector<Case> cases = {
        {std::nullopt, timed, atDue},
        {dayBefore, timed, dayBefore},
        {std::nullopt, dateOnly, std::nullopt},
        {dayBefore, std::nullopt, dayBefore},
    };
    for (const Case& c : cases) {
        model->tasks["a"].reminderOffset = c.before;
        controller->changeTaskDueDate("a", c.due);
        // A copy taken before the clock moves: after the edit is sent the row would show the
        // model's task again, whose due was not changed.
        const TaskItemModel shown = *controller->getTask("a");
        EXPECT_EQ(shown.reminderOffset, c.after);
        EXPECT_EQ(shown.due, c.due ? std::optional<TaskDue>(c.due->due) : std::nullopt);
        EXPECT_EQ(shown.repetition, c.due ? c.due->repetition : std::nullopt);
        // Sends this case's edit, so the next case starts from the model's copy and not from what
        // is left of this one.
        clock.elapse(1s);
    }
}

TEST_F(ControllerFixture, SubmittingThePlaceholderCreatesATaskOnlyForATitle) {
    controller->requestEditing();
    const QString first = controller->getPlaceholder()->taskId;
    EXPECT_EQ(first, "p1");
    EXPECT_TRUE(controller->isDraft(first));
    controller->setTitle(first, "   ");
    controller->setCompleted(first, true);
    // Drives the submit to its end through posted events; the fake clock does not move, so nothing
    // here comes from the quiet time running out.
    kit::runPostedUntilDone(controller->submitTask(first, SectionId{section_ids::placeholder}));
    EXPECT_TRUE(model->calls.isEmpty()) << "blanks create nothing and the placeholder is never sent piecemeal";
    EXPECT_FALSE(controller->isEditing());
    // The unused id is kept for the next try, but the blank title typed into it is gone.
    EXPECT_EQ(controller->getPlaceholder()->taskId, first);
    EXPECT_EQ(controller->getTask(first)->title, "");

    controller->requestEditing();
    controller->setTitle(first, "buy milk");
    // Cleared after the typing, so the count below covers the submit alone.
    delegate.notices.clear();
    kit::runPostedUntilDone(controller->submitTask(first, SectionId{section_ids::placeholder}));
    EXPECT_EQ(model->calls, QStringList{"persist p1 buy milk"}) << "at once, without the quiet time";
    EXPECT_TRUE(controller->isEditing());
    // A created task takes its id with it. The row stays open on a new placeholder, ready for the
    // next title.
    EXPECT_EQ(controller->getPlaceholder()->taskId, "p2");
    EXPECT_EQ(delegate.notices.count("sections"), 2);
}

TEST_F(ControllerFixture, SubmittingAnExistingTaskAlsoCreatesTheTypedPlaceholderTask) {
    const QString placeholder = controller->getPlaceholder()->taskId;
    controller->setTitle(placeholder, "draft");
    controller->setTitle("a", "renamed");
    controller->requestEditing();
    kit::runPostedUntilDone(controller->submitTask("a", SectionId{section_ids::inbox}));
    // The clock has not moved: submitTask() sends the waiting title itself, and the typed draft
    // follows as a new task.
    EXPECT_EQ(model->calls, (QStringList{"title a renamed", "persist p1 draft"}));
    EXPECT_FALSE(controller->isEditing()) << "the page answers stopEditing";
}

TEST_F(ControllerFixture, AHalfTypedPlaceholderOutlivesItsPageUnlessReset) {
    const QString placeholder = controller->getPlaceholder()->taskId;
    controller->setTitle(placeholder, "half typed");
    // Without an argument the draft survives; with true, further down, its title is emptied.
    controller->dismissEditing();
    controller->dispose();

    // Only the slots and the model are shared with the disposed controller, so the draft must have
    // been kept outside it.
    auto reopened = makeController();
    EXPECT_EQ(reopened->getPlaceholder()->taskId, placeholder);
    EXPECT_EQ(reopened->getTask(placeholder)->title, "half typed");
    reopened->dismissEditing(true);
    EXPECT_EQ(reopened->getTask(placeholder)->title, "");

    // After the reset a further page gets an id of its own, not the one that was typed into
    // before.
    auto again = makeController();
    EXPECT_NE(again->getPlaceholder()->taskId, placeholder);
}

TEST_F(ControllerFixture, AFailedEditShowsTheModelsCopyAgainWhileTheOthersGoOut) {
    // The key is matched as the start of the call's text, so it hits a's title and leaves b's
    // title and the creation alone.
    model->failures["title a"].push_back(std::make_exception_ptr(kit::StateError("refused")));
    controller->setTitle("a", "refused");
    controller->setTitle("b", "kept");
    const QString placeholder = controller->getPlaceholder()->taskId;
    controller->setTitle(placeholder, "new");
    delegate.notices.clear();
    // The submit throws a's failure, but not before the other two calls went out, as the list
    // below shows.
    EXPECT_THROW(kit::runPostedUntilDone(controller->submitTask(placeholder, SectionId{section_ids::placeholder})), kit::StateError);
    EXPECT_EQ(model->calls, (QStringList{"title a refused", "title b kept", "persist p1 new"}));
    EXPECT_EQ(controller->getTask("a")->title, "task a");
    EXPECT_TRUE(delegate.notices.contains("task a"));
    EXPECT_FALSE(controller->hasOverride("b"));
}

// What a helper that went away did not answer goes to the next one, each time one goes, for
// every change that is the same applied twice: titles and a plain task's completion, but never a
// repeating task's (it would move its due twice). The row keeps its tick meanwhile.
TEST_F(ControllerFixture, WhatALostHelperLeftGoesToTheNextOneUnlessItWouldDouble) {
    auto lost = [] { return std::make_exception_ptr(UnexpectedDisconnectException(QStringLiteral("gone"))); };
    // operator[] makes the entry on the spot, without an id or title and not in `order`; that is
    // enough for getTask("c") and its repetition.
    model->tasks["c"].repetition = DailyRepetition{1};
    // Two failures each for a and b, so the third sending succeeds. The tick on b sends a's title
    // along and both fail; the tick on c sends both again, and they fail a second time; the
    // elapsed second sends them once more. c fails once and is not sent again.
    model->failures["title a"] = {lost(), lost()};
    model->failures["completed b"] = {lost(), lost()};
    model->failures["completed c"].push_back(lost());
    controller->setTitle("a", "again");
    controller->setCompleted("b", true);
    controller->setCompleted("c", true);
    // Runs the events already posted, while the fake clock stands still.
    QCoreApplication::processEvents();
    // A tick goes at once, with the title waiting beside it; the next tick sends again what the
    // lost helper left.
    EXPECT_EQ(model->calls, (QStringList{"title a again", "completed b true", "title a again", "completed b true", "completed c true"}));
    EXPECT_TRUE(controller->hasOverride("a"));
    EXPECT_TRUE(controller->hasOverride("b")) << "the row stays ticked while the next helper comes";
    EXPECT_FALSE(controller->hasOverride("c")) << "a repeating task's completion is not sent twice: the row shows the model's copy";
    clock.elapse(1s);
    EXPECT_EQ(model->calls, (QStringList{"title a again", "completed b true", "title a again", "completed b true", "completed c true",
                                         "title a again", "completed b true"}));
    EXPECT_FALSE(controller->hasOverride("a"));
    EXPECT_FALSE(controller->hasOverride("b"));
    ASSERT_EQ(reported.size(), 1u) << "the repeating task's failure is reported";
}

TEST_F(ControllerFixture, CompletingARepeatingTaskRefreshesItsRowOnceSent) {
    model->tasks["a"].repetition = DailyRepetition{1};
    controller->setCompleted("a", true);
    EXPECT_EQ(model->calls, QStringList{"completed a true"});
    // The second notice comes because completing a repeating task is not the end of it: the
    // model's copy is shown again once the call is done.
    EXPECT_EQ(delegate.notices, (QStringList{"task a", "task a"})) << "shown ticked, then the model's copy once sent";
    controller->setCompleted("b", true);
    // The third notice is the tick on b, with no refresh after it.
    EXPECT_EQ(delegate.notices.size(), 3) << "a plain task's row keeps its tick";
    delegate.notices.clear();
    clock.elapse(1s);
    EXPECT_EQ(delegate.notices, (QStringList{"task b", "sections"})) << "its quiet second over";
}

// A tick reaches the model at once, so that a window that dies a moment later has lost nothing;
// the row stays where it stood, ticked, for a quiet second after the model stopped listing the
// task, and a second tick there reopens the task; then the row follows the model.
TEST_F(ControllerFixture, ATickGoesAtOnceAndItsRowStaysInItsPlaceForAQuietSecond) {
    TaskItemModel c;
    c.id = "c";
    c.title = "task c";
    model->tasks["c"] = c;
    model->order.push_back("c");
    // Reads through the controller each time, so it gives the shown rows and not the model's
    // order.
    const auto rows = [&] { return controller->getTasksForSection(SectionId{section_ids::inbox}); };
    // The model lists an open task no more once it has its completion.
    const auto modelDrops = [&](const QString& id) {
        model->tasks.erase(id);
        std::erase(model->order, id);
        // Told after both the task and its place are gone, so the controller finds the model in
        // its new state when it reads it.
        controller->sectionsDidChange();
    };
    controller->setCompleted("b", true);
    EXPECT_EQ(model->calls, QStringList{"completed b true"}) << "no quiet second before it is sent";
    modelDrops("b");
    EXPECT_EQ(rows(), (std::vector<QString>{"a", "b", "c"}));
    ASSERT_TRUE(controller->getTask("b"));
    EXPECT_TRUE(controller->getTask("b")->completedAt.has_value()) << "shown ticked";
    EXPECT_TRUE(controller->hasOverride("b")) << "the row shows what the user did, not the model, for its second";
    // Half of the quiet second: the row must still be there, and the next tick falls within it.
    clock.elapse(500ms);
    EXPECT_EQ(rows(), (std::vector<QString>{"a", "b", "c"}));
    // The second tick within the second reopens it there.
    controller->setCompleted("b", false);
    // Reopening is sent at once as well and does not cancel the completion, which has already
    // gone.
    EXPECT_EQ(model->calls, (QStringList{"completed b true", "completed b false"}));
    EXPECT_FALSE(controller->getTask("b")->completedAt.has_value());
    EXPECT_EQ(rows(), (std::vector<QString>{"a", "b", "c"}));
    clock.elapse(2s);
    EXPECT_EQ(rows(), (std::vector<QString>{"a", "c"})) << "the model has not listed it again: the row follows the model";

    // The last row of a section stays in it too.
    model->order = {"a"};
    // With c gone too, a is the only row, so the section would be empty if the ticked row did not
    // stay.
    model->tasks.erase("c");
    controller->setCompleted("a", true);
    modelDrops("a");
    EXPECT_EQ(controller->getSections().size(), 1u);
    EXPECT_EQ(rows(), std::vector<QString>{"a"});
    delegate.notices.clear();
    clock.elapse(1s);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(controller->getTask("a")) << "the row follows the model";
    EXPECT_EQ(delegate.notices, (QStringList{"task a", "sections"}));
}

TEST_F(ControllerFixture, DisposingSendsPendingEditsWithoutNotifyingAnyone) {
    controller->setTitle("a", "last words");
    // Watches the controller without keeping it alive, to see whether a timer or an unfinished
    // call still holds it after reset().
    std::weak_ptr<TaskListController> weak = controller;
    // The edit itself gave a notice; cleared, so that anything found later comes from disposing.
    delegate.notices.clear();
    controller->dispose();
    // The fixture's registration is still there and is destroyed later, when its controller no
    // longer exists.
    controller.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(model->calls, QStringList{"title a last words"});
    EXPECT_TRUE(delegate.notices.isEmpty());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(ControllerFixture, AFanOutSkipsADelegateThatLeftDuringIt) {
    RecordingDelegate second;
    // In a unique_ptr so that the registration can be ended from within a callback, before the end
    // of the scope.
    auto secondRegistration = std::make_unique<TaskListController::Registration>(controller->addDelegate(&second));
    delegate.onSections = [&] { secondRegistration.reset(); };
    // The fixture's delegate was registered first and removes the second one while the notice is
    // going round, so the second must not be called any more.
    controller->sectionsDidChange();
    EXPECT_EQ(delegate.notices, QStringList{"sections"});
    EXPECT_TRUE(second.notices.isEmpty());
    // The delegate that stayed is still reached by later notices.
    controller->selectPlaceholderItem();
    EXPECT_EQ(delegate.notices.last(), "placeholder");
}

}  // namespace
}  // namespace quillane
