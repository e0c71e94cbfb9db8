/*
 * Checks the date picker in two layers: the plain rules for week starts, the latest date, reports
 * and row heights, and then the widget with real clicks and keys on its inner table. The fixture
 * fixes today through a fake clock and records what the picker's callbacks report. Tests create
 * the picker with make(), which also shows the window, and then reach days through cellOf() and
 * click().
 */
#include "kit/async/fake_clock.h"
#include "ui/quillane/design_system/components/pickers/date_picker_rules.h"
#include "ui/quillane/design_system/components/pickers/quillane_date_picker.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using zyn::LocalDate;

TEST(DatePickerRules, WeekStartsMaximumAndReports) {
    EXPECT_EQ(date_picker::firstDayOfWeek(QLocale("en_US")), Qt::Sunday);
    EXPECT_EQ(date_picker::firstDayOfWeek(QLocale("en_GB")), Qt::Monday);
    EXPECT_EQ(date_picker::firstDayOfWeek(QLocale("de_DE")), Qt::Monday);
    // The limit is the last day of the year ten years on. Only the year counts, so 31 December
    // 2024 gives 2034 just as any other day of 2024 would.
    EXPECT_EQ(date_picker::maximumDate(LocalDate(2025, 6, 15)), QDate(2035, 12, 31));
    EXPECT_EQ(date_picker::maximumDate(LocalDate(2024, 12, 31)), QDate(2034, 12, 31));
    using R = date_picker::Report;
    const std::optional<LocalDate> none, a = LocalDate(2025, 3, 1), b = LocalDate(2025, 3, 2);
    // The picker's date is compared with the owner's. Equal dates, or none on both sides, report
    // nothing; a differing pick is reported as selected; no pick against an owner's date is
    // reported as cleared.
    struct Case {
        std::optional<LocalDate> picked, owners;
        R report;
    } cases[] = {{a, a, R::nothing}, {none, none, R::nothing}, {b, a, R::selected}, {a, none, R::selected}, {none, a, R::cleared}};
    for (const auto& c : cases) EXPECT_EQ(date_picker::reportFor(c.picked, c.owners), c.report);
    // Dates cross as calendar days, whatever the zone does at midnight.
    EXPECT_EQ(date_picker::fromQDate(date_picker::toQDate(LocalDate(2026, 3, 29))), LocalDate(2026, 3, 29));
}

class DatePickerTest : public ::testing::Test {
protected:
    // Counted in microseconds: 1,750,000,000 seconds after the epoch is 15 June 2025 in UTC. The
    // latest date of 2035 expected below depends on it.
    kit::FakeClock clock{1'750'000'000'000'000};  // June 2025
    kit::ClockScope scope{clock, clock};
    QWidget window;
    // Every report is appended, so a test can check how often the picker reported as well as what.
    std::vector<LocalDate> selected;
    int cleared = 0;

    // The picker opens on June 2025, the clock's month, and is owned by the window. A test that
    // needs several deletes one before making the next.
    QuillaneDatePicker* make(QLocale locale, std::optional<LocalDate> selection) {
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        auto* picker = new QuillaneDatePicker({.initialDate = LocalDate(2025, 6, 10),
                                               .selectedDate = selection,
                                               .onDateSelected = [this](LocalDate d) { selected.push_back(d); },
                                               .onDateCleared = [this] { ++cleared; },
                                               .locale = locale},
                                              &window);
        picker->resize(300, 260);
        window.resize(300, 260);
        window.show();
        QApplication::setActiveWindow(&window);
        return picker;
    }
    // The calendar's table is found by its type, and clicks and keys are sent to it directly.
    static QTableView* view(QuillaneDatePicker* picker) { return picker->findChild<QTableView*>(); }
    // The cell of a day of the month shown.
    static QPoint cellOf(QuillaneDatePicker* picker, int day) {
        auto* table = view(picker);
        auto* model = table->model();
        // Row 0 holds the weekday names, so days start at row 1.
        for (int row = 1; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                // A number can appear twice on a page, so a match is not enough. A 30 in row 1
                // belongs to the previous month and a 3 in row 6 to the next, and the test below
                // skips both.
                if (model->data(index).toInt() != day) continue;
                // Days of the neighbouring months are in the first and last rows only.
                if ((row == 1 && day > 7) || (row >= 5 && day < 20)) continue;
                return table->visualRect(index).center();
            }
        }
        // A day that is not on the page gives the point (0, 0), which lies in the weekday row and
        // not on a day.
        return {};
    }
    void click(QuillaneDatePicker* picker, int day) {
        // Sent to the viewport, because visualRect() gives positions in its coordinates.
        QTest::mouseClick(view(picker)->viewport(), Qt::LeftButton, {}, cellOf(picker, day));
    }
};

TEST_F(DatePickerTest, TheFirstColumnFollowsTheLocale) {
    struct Case {
        const char* locale;
        Qt::DayOfWeek first;
    } cases[] = {{"en_US", Qt::Sunday}, {"en_GB", Qt::Monday}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        auto* picker = make(QLocale(c.locale), std::nullopt);
        EXPECT_EQ(picker->firstDayOfWeek(), c.first);
        const QString header = view(picker)->model()->headerData(0, Qt::Horizontal).toString();
        // The weekday names are ordinary cells in row 0 of the model, so this is the name shown
        // above the first column.
        const QString expected = view(picker)->model()->data(view(picker)->model()->index(0, 0)).toString();
        EXPECT_EQ(expected, QLocale(c.locale).dayName(c.first, QLocale::ShortFormat));
        EXPECT_FALSE(header.isNull());
        EXPECT_EQ(picker->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        delete picker;
    }
}

TEST(DatePickerRules, TheWeekdayRowIsThirtyHighAndTheWeeksShareTheRest) {
    // At 242 the names take 30 and leave 212 for six weeks: 35 each, with the 2 px left over going
    // to the first two. At 20 the names take everything and the weeks get 0, and a negative total
    // counts as 0.
    struct Case {
        int total;
        std::vector<int> heights;
    } cases[] = {
        {210, {30, 30, 30, 30, 30, 30, 30}},
        {242, {30, 36, 36, 35, 35, 35, 35}},
        {20, {20, 0, 0, 0, 0, 0, 0}},
        {-5, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(date_picker::rowHeights(c.total, 6), c.heights);
    }
}

TEST_F(DatePickerTest, TheWeekdayRowIsThirtyHigh) {
    auto* picker = make(QLocale("en_GB"), std::nullopt);
    picker->resize(300, 300);
    picker->show();
    // Lets the pending resize and layout run before the rows are measured.
    QCoreApplication::processEvents();
    auto* table = view(picker);
    auto* model = table->model();
    EXPECT_EQ(table->visualRect(model->index(0, 0)).height(), 30);
    const int week = table->visualRect(model->index(1, 0)).height();
    EXPECT_GT(week, 30);
    int sum = 0;
    for (int row = 0; row < model->rowCount(); ++row) sum += table->rowHeight(row);
    // The rows fill the viewport exactly, with no strip left over and nothing to scroll.
    EXPECT_EQ(sum, table->viewport()->height());
    picker->resize(300, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->visualRect(model->index(0, 0)).height(), 30);
    // The extra 100 px go to the weeks, while the row of names stays at 30.
    EXPECT_GT(table->visualRect(model->index(1, 0)).height(), week);
    delete picker;
}

TEST_F(DatePickerTest, APickIsReportedOnceAndTheSameDayAgainReportsNothing) {
    auto* picker = make(QLocale("en_US"), LocalDate(2025, 6, 12));
    EXPECT_EQ(picker->monthShown(), 6);
    click(picker, 12);  // the day already selected
    EXPECT_TRUE(selected.empty());
    click(picker, 20);
    EXPECT_EQ(selected, (std::vector<LocalDate>{LocalDate(2025, 6, 20)}));
    // The owner's date is still the 12th, as the test has not handed the 20th back through
    // setProps(). The repeated click must be silent all the same.
    click(picker, 20);
    EXPECT_EQ(selected.size(), 1u);
    // Enter picks the keyboard cursor's day.
    view(picker)->setFocus();
    // The cursor stands on the day last clicked, so one step right from the 20th is the 21st,
    // which Return then reports.
    QTest::keyClick(view(picker), Qt::Key_Right);
    QTest::keyClick(view(picker), Qt::Key_Return);
    EXPECT_EQ(selected.back(), LocalDate(2025, 6, 21));
    EXPECT_EQ(cleared, 0);
}

TEST_F(DatePickerTest, DeleteClearsOnceAndTheOwnersNoneIsSilent) {
    auto* picker = make(QLocale("en_GB"), LocalDate(2025, 6, 12));
    // The keys below go to the table, so it gets the focus first.
    view(picker)->setFocus();
    QTest::keyClick(view(picker), Qt::Key_Delete);
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(picker->picked().has_value());
    QTest::keyClick(view(picker), Qt::Key_Backspace);
    EXPECT_EQ(cleared, 1);  // nothing left to clear
    EXPECT_TRUE(selected.empty());
    // The owner's values: taken without a report; a new date moves to its month.
    auto props = picker->props();
    props.selectedDate = LocalDate(2026, 3, 10);
    picker->setProps(props);
    EXPECT_EQ(picker->monthShown(), 3);
    EXPECT_EQ(picker->yearShown(), 2026);
    EXPECT_EQ(picker->picked(), LocalDate(2026, 3, 10));
    // An owner's empty date also empties the pick, but without calling onDateCleared: the count
    // stays at the 1 from the Delete key.
    props.selectedDate.reset();
    picker->setProps(props);
    EXPECT_FALSE(picker->picked().has_value());
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(selected.empty());
}

TEST_F(DatePickerTest, NothingAfterTheLastDayOfTheTenthYear) {
    auto* picker = make(QLocale("en_US"), std::nullopt);
    EXPECT_EQ(picker->maximumDate(), QDate(2035, 12, 31));
    // A page past the latest date, where a click on a day must change neither the reports nor the
    // pick.
    picker->setCurrentPage(2036, 1);
    click(picker, 15);
    EXPECT_TRUE(selected.empty());
    EXPECT_FALSE(picker->picked().has_value());
    picker->setCurrentPage(2035, 12);
    // The limit itself can still be picked.
    click(picker, 31);
    EXPECT_EQ(selected, (std::vector<LocalDate>{LocalDate(2035, 12, 31)}));
}

}  // namespace
}  // namespace quillane
