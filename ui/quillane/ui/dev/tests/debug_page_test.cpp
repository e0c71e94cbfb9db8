// The debug page over its model: the rows newest first in one painted list that draws only the
// rows in view and takes a new entry without measuring the others again, "Open logs directory"
// only once the folder is known, "Copy" of each tab, and a chevron opening a payload.
#include "ui/quillane/ui/dev/debug_page.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"
#include "kit/async/replay_subject.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Puts a real page into a window over a model fed from `log` and `jobs`. A test calls open() once;
// entries added before that still arrive, because the log is a replay subject. Copied texts and
// opened folders are collected in lists instead of leaving the test.
class DebugPageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Declared after `clock` and before the window and the model, so the fake clock is in place
    // while these are built and is still there when they are destroyed.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::ReplaySubject<DebugLogEntry> log;
    kit::BehaviorSubject<std::vector<PendingJob>> jobs;
    QStringList copied, opened;
    std::shared_ptr<DebugViewModel> model;
    // Owned by `window` as its child; null until open().
    DebugPage* page = nullptr;

    // `folder` is the model's answer for the log directory; nullopt stands for a folder that is
    // not known.
    void open(std::optional<QString> folder) {
        window.resize(800, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
        DebugViewModel::Services s;
        s.watchEntries = [this] { return log.stream(); };
        s.watchPendingJobs = [this] { return jobs.stream(); };
        s.logDirectory = [folder]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(folder); };
        model = std::make_shared<DebugViewModel>(std::move(s));
        model->initialize();
        page = new DebugPage({model, [this](const QString& text) { copied << text; }, [this](const QString& f) { opened << f; }}, &window);
        window.layout()->addWidget(page);
        window.show();
        // Runs the pending show and layout events, so that sizes and click positions can be read
        // afterwards.
        QApplication::processEvents();
    }
    // A row's opening or closing runs to its end.
    void settle() {
        // 40 steps of 10 ms make 400 ms, more than the 300 ms of the payload's fade. Events are
        // processed after each step so that the rows can follow the clock.
        for (int i = 0; i < 40; ++i) {
            clock.advance(10ms);
            QApplication::processEvents();
        }
    }
    static DebugLogEntry entry(int n) {
        DebugLogEntry e;
        e.title = QStringLiteral("entry %1").arg(n);
        e.category = DebugLogEntryCategory::sync();
        // Gives each row something to open; the number in the title tells the rows apart.
        e.payload = kit::Json{{"n", n}};
        return e;
    }
};

TEST_F(DebugPageTest, ManyEntriesDrawOnlyTheRowsInViewAndCopyAndTheFolderButtonFollowTheModel) {
    for (int n = 0; n < 2000; ++n) log.add(entry(n));
    open(std::nullopt);
    EXPECT_EQ(page->rows()->rowCount(), 2000);
    // repaint() paints before it returns, so the count read next belongs to this drawing.
    page->rows()->repaint();
    EXPECT_GT(page->rows()->paintedRows(), 0);
    EXPECT_LT(page->rows()->paintedRows(), 30) << "only the rows in view are drawn";
    EXPECT_FALSE(page->findChild<QWidget*>("debugOpenLogsDirectory")->isVisible()) << "no folder yet";
    auto* copy = page->findChild<QWidget*>("debugCopy");
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    ASSERT_EQ(copied.size(), 1);
    // Entry 1999 was added last and has to head the text, followed by a blank line.
    EXPECT_TRUE(copied[0].startsWith(entry(1999).toString() + "\n\n")) << "newest first";
    // The "Pending Jobs" tab, by a click on it.
    auto* bar = page->findChild<zyn::ZynTabBar*>("debugTabBar");
    ASSERT_EQ(bar->tiles().size(), 2u);
    QWidget* jobsTab = bar->tiles()[1];
    QTest::mouseClick(jobsTab, Qt::LeftButton, {}, jobsTab->rect().center());
    EXPECT_EQ(model->tab(), DebugTab::pendingJobs);
    // Nothing was ever added to `jobs`, so this tab has no rows.
    EXPECT_EQ(page->rows()->rowCount(), 0);
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    // The second click must reach the callback even without rows; otherwise the last text would
    // still be the log copied before.
    EXPECT_EQ(copied.last(), "") << "no pending jobs: an empty text";
}

TEST_F(DebugPageTest, AnEntryArrivingGoesOnTopMeasuredAloneAndOpenRowsStayOpen) {
    for (int n = 0; n < 2000; ++n) log.add(entry(n));
    open(std::nullopt);
    DebugRows* rows = page->rows();
    // With all rows closed and equally high, the total divided by their number is the height of
    // one.
    const int row = rows->height() / 2000;
    // 34 from the right edge and 18 down lies on the top row's chevron.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(rows->width() - 34, 18));
    ASSERT_TRUE(rows->isExpanded(0));
    settle();
    // Read after the opening has settled, or the animation's growth would blur the comparison
    // below.
    const int height = rows->height();
    // A running total, so only its difference over the three additions counts.
    const long long measured = rows->measuredRows();
    // Adds entries 2000 to 2002, which push the open row from index 0 to index 3.
    for (int n = 2000; n < 2003; ++n) log.add(entry(n));
    EXPECT_EQ(rows->measuredRows() - measured, 3) << "only the new rows are measured";
    ASSERT_EQ(rows->rowCount(), 2003);
    EXPECT_EQ(rows->row(0).title, "entry 2002");
    EXPECT_EQ(rows->row(2002).title, "entry 0");
    // The open row keeps its extra height, and just three closed rows are added to it.
    EXPECT_EQ(rows->height(), height + 3 * row);
    EXPECT_TRUE(rows->isExpanded(3)) << "the open row is still open under the new ones";
    EXPECT_FALSE(rows->isExpanded(0));
    // Clicks find the rows where they are drawn now: the open one, three rows down, closes.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(rows->width() - 34, 3 * row + 18));
    EXPECT_FALSE(rows->isExpanded(3));
    settle();
    // No height of the closed payload may remain: 2003 rows, each as high as at the start.
    EXPECT_EQ(rows->height(), 2003 * row);
}

TEST_F(DebugPageTest, TheChevronOpensThePayloadAndTheFolderOpensOnceKnown) {
    log.add(entry(1));
    open(QStringLiteral("/tmp/quillane-logs"));
    QWidget* folder = page->findChild<QWidget*>("debugOpenLogsDirectory");
    ASSERT_TRUE(folder->isVisible());
    QTest::mouseClick(folder, Qt::LeftButton, {}, folder->rect().center());
    EXPECT_EQ(opened, QStringList{"/tmp/quillane-logs"});
    DebugRows* rows = page->rows();
    const int closed = rows->height();
    EXPECT_FALSE(rows->isExpanded(0));
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(rows->width() - 34, 18));
    EXPECT_TRUE(rows->isExpanded(0));
    // The chevron turns in 60 ms; the payload fades in over 300 ms, the row growing with it.
    for (int i = 0; i < 10; ++i) {
        clock.advance(10ms);
        QApplication::processEvents();
    }
    // 100 ms have passed: the 60 ms turn is complete, while the fade is about a third through its
    // 300 ms, hence the bounds of 0.2 and 0.5.
    EXPECT_DOUBLE_EQ(rows->chevronTurn(0).value_or(-1), 1.0);
    ASSERT_TRUE(rows->payloadShown(0).has_value());
    EXPECT_GT(*rows->payloadShown(0), 0.2);
    EXPECT_LT(*rows->payloadShown(0), 0.5);
    // A height from the middle of the animation, to be compared with both the closed and the
    // settled row.
    const int growing = rows->height();
    EXPECT_GT(growing, closed);
    settle();
    EXPECT_GT(rows->height(), growing);
    EXPECT_EQ(rows->payloadShown(0), std::nullopt) << "at rest";
    const int open = rows->height();
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(rows->width() - 34, 18));
    EXPECT_FALSE(rows->isExpanded(0));
    // 150 ms cover only part of the closing, so the height has to lie strictly between open and
    // closed.
    for (int i = 0; i < 15; ++i) {
        clock.advance(10ms);
        QApplication::processEvents();
    }
    EXPECT_LT(rows->height(), open);
    EXPECT_GT(rows->height(), closed) << "still closing";
    settle();
    // After the rest of the closing the row is exactly as high as before it was opened.
    EXPECT_EQ(rows->height(), closed);
}

}  // namespace
}  // namespace quillane
