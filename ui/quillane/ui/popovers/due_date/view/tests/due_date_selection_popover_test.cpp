/*
 * Drives the due-date popover with mouse and key events in a shown test window and compares what
 * it reports to its opener with expected values. A test opens the popover through the fixture,
 * which starts the opening coroutine and wires both callbacks to vectors, then finds widgets by
 * object name, clicks or types, and reads the vectors and the rows' props. Timers and fades run on
 * the fake clock, so nothing moves on until a test or a helper advances it. An empty vector means
 * that the callback never ran, whereas an empty optional inside it means that the popover reported
 * a removal.
 */
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/popover_focus_fence.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace due_date_selection_popover_tests {
namespace {

using zyn::LocalDate;
using zyn::LocalDateTime;

// Reads the numbers as local wall time, so call it while the fixture's zone is in force. In Berlin
// on 20 March, 14:30 is still winter time and becomes 13:30 UTC.
TaskDue timed(int y, int m, int d, int h, int min) { return TaskDue::dateWithTime(LocalDateTime(y, m, d, h, min).toUtcDateTime()); }

// Berlin, Thursday 14 March 2024 at 15:20 on a fake clock; a window with an opener button.
class DueDatePopoverTest : public ::testing::Test {
protected:
    // The order of the members matters. The zone comes first because the clock's start value is
    // converted from local time, and the scope needs a finished clock. Destruction runs the other
    // way round, so the window goes while clock and zone are still in place.
    zyn::testing::TimeZoneScope zone{"Europe/Berlin"};
    kit::FakeClock clock{LocalDateTime(2024, 3, 14, 15, 20).microsecondsSinceEpoch()};
    kit::ClockScope scope{clock, clock};
    testing::PopoverTestWindow w{QSize(700, 900)};
    std::vector<std::optional<DueDate>> dues;
    std::vector<std::optional<ReminderOffset>> reminders;
    std::shared_ptr<DueDateSelectionViewModel> model;
    // Empty until open() fills it, as a task starts running when it is created. It is held and not
    // awaited, because the test has to go on while the popover is open.
    std::optional<QCoro::Task<>> task;

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)); }
    // Starts the popover, lets its opening run on the fake clock and returns it, or null if none
    // is visible. The callbacks capture the fixture and append, so the vectors keep the order and
    // the number of reports.
    DueDateSelectionPopover* open(std::optional<DueDate> due, std::optional<ReminderOffset> reminder = std::nullopt,
                                  HourCycle cycle = HourCycle::twentyFour) {
        DueDateSelectionPopover::Props props;
        props.dueDate = std::move(due);
        props.reminderOffset = reminder;
        props.onDueDateChanged = [this](const std::optional<DueDate>& v) { dues.push_back(v); };
        props.onReminderChanged = [this](const std::optional<ReminderOffset>& v) { reminders.push_back(v); };
        // The assignment also keeps a share in the fixture, so a test can still question the view
        // model after the popover has let go of its own.
        props.makeViewModel = [this] { return model = std::make_shared<DueDateSelectionViewModel>(); };
        props.hourCycle = cycle;
        task.emplace(openDueDateSelectionPopover(w.opener, std::move(props)));
        clock.advance(300ms);
        return popover();
    }
    // Looks the popover up anew on every call, so after closing the helpers get null and not a
    // stale pointer.
    DueDateSelectionPopover* popover() const {
        return w.visible<DueDateSelectionPopover>();
    }
    template <class W = QWidget>
    W* find(const QString& name) const {
        DueDateSelectionPopover* p = popover();
        if (!p) return nullptr;
        // Several widgets may carry a name, so the first visible one wins. A hidden widget gives
        // null just as a missing one does.
        for (W* w : p->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // A failed assertion in here leaves this helper but not the calling test, which runs on with
    // the failure recorded.
    void click(const QString& name) {
        QWidget* w = find(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        // The deepest widget under the middle takes the click, as the pointer's would.
        QWidget* target = w->childAt(w->rect().center());
        if (!target) target = w;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w, w->rect().center()));
        // Objects given to deleteLater() wait for an event loop, and the test runs none here. They
        // are deleted by asking for this event type explicitly, as the plain call that follows
        // would leave them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        // Longer than the 150 ms fade between views, so the next step meets a view that is fully
        // faded in.
        clock.advance(200ms);
    }
    QString viewName() const { return popover() && popover()->currentView() ? popover()->currentView()->objectName() : QString(); }
    zyn::PopoverTile* row(const QString& name) const { return find<zyn::PopoverTile>(name); }
    // The object name belongs to the wrapping input field, while keys and selection need the line
    // edit inside it. Null if no such field is visible.
    QLineEdit* field(const QString& name) const {
        auto* f = find<zyn::LegacyInputField>(name);
        return f ? f->lineEdit() : nullptr;
    }
    // Backspace empties the selected text as a key press of its own, so the field passes through
    // an empty state before the new text arrives: "3" becomes "", then "0".
    void retype(const QString& name, const QString& text) {
        QLineEdit* edit = field(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void grab(const QString& name) { w.grab(name, QRect(0, 0, 340, 760)); }
};

TEST_F(DueDatePopoverTest, WithoutADueTheReminderRowIsOffAndThereIsNoFooter) {
    ASSERT_NE(open(std::nullopt), nullptr);
    EXPECT_EQ(viewName(), QStringLiteral("dueDate.dateView"));
    ASSERT_NE(row("dueDate.reminder"), nullptr);
    EXPECT_FALSE(row("dueDate.reminder")->props().enabled);
    EXPECT_EQ(row("dueDate.reminder")->props().title, QStringLiteral("Remind me"));
    EXPECT_FALSE(row("dueDate.today")->props().isActive);
    for (const char* name : {"dueDate.time.clear", "dueDate.reminder.clear", "dueDate.repeat.clear", "dueDate.footer"})
        EXPECT_EQ(find(QString::fromUtf8(name)), nullptr) << name;
    grab(QStringLiteral("due-date-empty"));
}

// The clock stands on 14 March, so a due on the 15th makes the tomorrow row active, and clicking
// an active row takes the due away instead of setting it.
TEST_F(DueDatePopoverTest, TomorrowOnATaskDueTomorrowRemovesTheDueAndItsReminderAndCloses) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 15)), std::nullopt}, ReminderOffset{ReminderOffsetType::day, -1});
    EXPECT_TRUE(row("dueDate.tomorrow")->props().isActive);
    EXPECT_EQ(row("dueDate.reminder")->props().title, QStringLiteral("1 Day before"));
    EXPECT_EQ(row("dueDate.reminder")->props().subtitle, QStringLiteral("09:00"));
    grab(QStringLiteral("due-date-tomorrow"));
    click(QStringLiteral("dueDate.tomorrow"));
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_FALSE(dues[0]);
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_FALSE(reminders[0]);
    EXPECT_FALSE(zyn::isPopoverOpen(&w.window));
    // The opening coroutine has finished too: the 200 ms that click() advances are enough for the
    // close.
    ASSERT_TRUE(task->isReady());
}

TEST_F(DueDatePopoverTest, ATypedTimeAndEnterSetItAndGoBackToTheDates) {
    open(DueDate{timed(2024, 3, 20, 14, 30), std::nullopt}, ReminderOffset{ReminderOffsetType::minute, 0}, HourCycle::twelve);
    EXPECT_EQ(row("dueDate.time")->props().title, QStringLiteral("2:30 PM"));
    click(QStringLiteral("dueDate.time"));
    EXPECT_EQ(viewName(), QStringLiteral("dueDate.timeView"));
    QLineEdit* edit = field(QStringLiteral("dueTime.field"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("2:30 PM"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The list shows the due's time in its middle.
    QWidget* list = find(QStringLiteral("dueTime.list"));
    zyn::PopoverTile* half = row(QStringLiteral("dueTime:14:30"));
    ASSERT_TRUE(list && half);
    const QPoint middle = half->mapTo(list, half->rect().center());
    // One row's height of tolerance, so the list need not centre the row to the pixel.
    EXPECT_NEAR(middle.y(), list->height() / 2, half->height());
    grab(QStringLiteral("due-date-time"));
    // The whole text is selected, so the first key replaces "2:30 PM" and the field ends up
    // holding "7p". The 19:00 row becomes active while typing, before Enter applies the time.
    QTest::keyClicks(edit, QStringLiteral("7p"));
    EXPECT_TRUE(row(QStringLiteral("dueTime:19:00"))->props().isActive);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(*dues[0], (DueDate{timed(2024, 3, 20, 19, 0), std::nullopt}));
    // The due already had a time, so its reminder stays as it was and is not reported again.
    EXPECT_TRUE(reminders.empty());
    EXPECT_EQ(viewName(), QStringLiteral("dueDate.dateView"));
    EXPECT_EQ(row("dueDate.time")->props().title, QStringLiteral("7 PM"));
}

// A date-only due starts the field at 09:00. Up goes to the earlier half hour, 08:30, and two
// Downs lead over 09:00 to 09:30. The steps report nothing by themselves: one due arrives, after
// Done.
TEST_F(DueDatePopoverTest, ArrowKeysWalkTheHalfHoursAndReplaceTheText) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt});
    click(QStringLiteral("dueDate.time"));
    QLineEdit* edit = field(QStringLiteral("dueTime.field"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("09:00"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("08:30"));
    EXPECT_TRUE(row(QStringLiteral("dueTime:08:30"))->props().isActive);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("09:30"));
    click(QStringLiteral("dueDate.done"));
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(*dues[0], (DueDate{timed(2024, 3, 20, 9, 30), std::nullopt}));
    // A date-only task that gets a time is reminded at it.
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(*reminders[0], (ReminderOffset{ReminderOffsetType::minute, 0}));
    EXPECT_FALSE(zyn::isPopoverOpen(&w.window));
}

TEST_F(DueDatePopoverTest, AChosenRuleTakesTheDuesWeekdayAndReturns) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 14)), std::nullopt});
    click(QStringLiteral("dueDate.repeat"));
    EXPECT_EQ(viewName(), QStringLiteral("dueDate.repetitionView"));
    EXPECT_EQ(row("dueRepeat:1")->props().title, QStringLiteral("Weekly"));
    EXPECT_EQ(row("dueRepeat:1")->props().subtitle, QStringLiteral("on Thursday"));
    grab(QStringLiteral("due-date-repeat"));
    click(QStringLiteral("dueRepeat:1"));
    ASSERT_EQ(dues.size(), 1u);
    // The rule holds the interval, 1, and the weekday taken from the due, 4 for Thursday. The due
    // keeps its date.
    EXPECT_EQ(*dues[0], (DueDate{TaskDue::date(LocalDate(2024, 3, 14)), WeeklyRepetition{1, 4}}));
    EXPECT_EQ(viewName(), QStringLiteral("dueDate.dateView"));
    EXPECT_EQ(row("dueDate.repeat")->props().title, QStringLiteral("Weekly"));
    ASSERT_NE(find("dueDate.repeat.clear"), nullptr);
}

// The count goes from 1 to 3 and then to 0. Neither the empty field nor the 0 replaces the last
// valid count, so Done reports every 3 weeks, and reports it once.
TEST_F(DueDatePopoverTest, ACustomCountBelowOneKeepsTheRuleBeforeIt) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 14)), std::nullopt});
    click(QStringLiteral("dueDate.repeat"));
    click(QStringLiteral("dueRepeat.custom"));
    ASSERT_NE(field(QStringLiteral("dueRepeat.editor.count")), nullptr);
    EXPECT_EQ(field(QStringLiteral("dueRepeat.editor.count"))->text(), QStringLiteral("1"));
    retype(QStringLiteral("dueRepeat.editor.count"), QStringLiteral("3"));
    retype(QStringLiteral("dueRepeat.editor.count"), QStringLiteral("0"));
    grab(QStringLiteral("due-date-repeat-custom"));
    click(QStringLiteral("dueDate.done"));
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(*dues[0], (DueDate{TaskDue::date(LocalDate(2024, 3, 14)), WeeklyRepetition{3, 4}}));
}

TEST_F(DueDatePopoverTest, ACustomReminderCountsDaysBeforeADateOnlyDue) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt});
    click(QStringLiteral("dueDate.reminder"));
    EXPECT_EQ(viewName(), QStringLiteral("dueDate.reminderView"));
    EXPECT_EQ(row("dueReminder:0")->props().title, QStringLiteral("09:00"));
    EXPECT_EQ(row("dueReminder:0")->props().subtitle, QStringLiteral("on due date"));
    click(QStringLiteral("dueReminder.custom"));
    retype(QStringLiteral("dueReminder.editor.count"), QStringLiteral("2"));
    grab(QStringLiteral("due-date-reminder"));
    click(QStringLiteral("dueDate.done"));
    ASSERT_EQ(reminders.size(), 1u);
    // The editor takes a positive count, while the offset is negative before the due: 2 becomes -2
    // days.
    EXPECT_EQ(*reminders[0], (ReminderOffset{ReminderOffsetType::day, -2}));
}

TEST_F(DueDatePopoverTest, AReminderNoEntryMatchesOpensTheCustomEditor) {
    open(DueDate{timed(2024, 3, 20, 14, 0), std::nullopt}, ReminderOffset{ReminderOffsetType::hour, -3});
    click(QStringLiteral("dueDate.reminder"));
    // The number in the name is the entry's position, not its offset: entry 3 stands for 5 hours
    // before.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(row(QStringLiteral("dueReminder:%1").arg(i))->props().isActive) << i;
    ASSERT_NE(field(QStringLiteral("dueReminder.editor.count")), nullptr);
    EXPECT_EQ(field(QStringLiteral("dueReminder.editor.count"))->text(), QStringLiteral("3"));
    // A predefined entry applies and goes back.
    click(QStringLiteral("dueReminder:3"));
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(*reminders[0], (ReminderOffset{ReminderOffsetType::hour, -5}));
    EXPECT_EQ(viewName(), QStringLiteral("dueDate.dateView"));
}

TEST_F(DueDatePopoverTest, ASwitchFadesTheNextViewInOverAHundredAndFiftyMilliseconds) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt});
    EXPECT_EQ(popover()->currentView()->graphicsEffect(), nullptr) << "the first view shows at once";
    QWidget* time = find(QStringLiteral("dueDate.time"));
    // Sent directly and not through click(), which would advance 200 ms and so skip the fade that
    // is measured here.
    QTest::mouseClick(time, Qt::LeftButton, {}, time->rect().center());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(popover()->currentView()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(effect->opacity(), 0.05);
    clock.advance(75ms);
    EXPECT_GT(effect->opacity(), 0.05);
    EXPECT_LT(effect->opacity(), 1.0);
    // Now 175 ms after the click, past the end of the fade. Taking the effect off a widget deletes
    // it, so the pointer from above must not be read from here on.
    clock.advance(100ms);
    EXPECT_EQ(popover()->currentView()->graphicsEffect(), nullptr) << "faded in, it draws without an effect";
}

TEST_F(DueDatePopoverTest, ClosingDisposesTheViewModelAfterItsViews) {
    open(DueDate{TaskDue::date(LocalDate(2024, 3, 20)), std::nullopt});
    click(QStringLiteral("dueDate.repeat"));
    ASSERT_TRUE(model);
    // Shows that listeners exist while the popover is open, which gives the check for none after
    // closing its meaning.
    EXPECT_TRUE(model->hasListeners());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : popover(), Qt::Key_Escape);
    clock.advance(300ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popover(), nullptr);
    EXPECT_TRUE(model->isDisposed());
    EXPECT_FALSE(model->hasListeners());
    // Escape applies nothing.
    EXPECT_TRUE(dues.empty());
}

}  // namespace
}  // namespace due_date_selection_popover_tests
}  // namespace quillane
