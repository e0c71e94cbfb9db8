/*
 * Drives a whole SearchPage inside a shown window: keys go into its field, lists of tasks are
 * pushed through a subject, and the checks read the placeholder, the rows, the focus and the
 * tracked events. The clock is fake, so pauses and animations advance only when a test elapses it,
 * and processEvents() then delivers what was posted. The model starts its watches with the first
 * term, so the tests type before they add tasks.
 */
#include "ui/quillane/ui/search/search_page.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace search_page_tests {
namespace {

TaskItemModel makeTask(const QString& id, const QString& title, bool completed = false) {
    TaskItemModel t;
    t.id = id;
    t.title = title;
    // Only the presence of a completion time matters to these tests, so one fixed instant serves
    // for every completed task.
    if (completed) t.completedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
    return t;
}

class SearchPageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Built from the clock, so it has to be declared after it; members are destroyed in reverse
    // order, which ends the scope while the clock still exists.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::PublishSubject<std::vector<TaskItemModel>> tasks;
    // Ids handed to openTaskDetails, in the order they came. A test that checks one click clears
    // it first.
    QStringList opened;
    QStringList tracked;
    SearchPage* page = nullptr;

    void SetUp() override {
        window.resize(600, 500);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        SearchPage::Services s;
        s.model.watchAllTasks = [this] { return tasks.stream(); };
        s.model.setCompleted = [](QString, bool) -> QCoro::Task<> { co_return; };
        s.model.openTaskDetails = [this](const QString& id) { opened << id; };
        s.recognizers = testing::sharedRecognizers();
        s.track = [this](AnalyticsEvent event) { tracked << event.toString(); };
        page = new SearchPage(std::move(s), &window);
        // No layout manages the page, so it is given the window's 600 by 500 by hand; resizing the
        // window would not resize it.
        page->setGeometry(0, 0, 600, 500);
        window.show();
        QApplication::processEvents();
    }
    // The page is a child of the window, but it must go before the members do: tasks, opened and
    // tracked are declared after the window and so are destroyed first, and the page's services
    // still refer to them.
    void TearDown() override { delete page; }

    // Titles in row order, read from the tasks the rows hold and not from what is painted.
    QStringList shownTitles() const {
        QStringList titles;
        for (TaskRow* row : page->list()->rows()) titles << row->task().title;
        return titles;
    }
};

TEST_F(SearchPageTest, TypedTermsShowTheFoundTasksOrTheRightPlaceholder) {
    EXPECT_TRUE(page->placeholder()->isVisible());
    EXPECT_EQ(page->placeholder()->text(), "Type to search lists and tasks");
    EXPECT_EQ(page->placeholder()->picture(), ":/zyn_design/assets/images/search_empty_doodle.svg");
    // A resource path can be well formed and still lead nowhere, so the file itself is looked up
    // too.
    EXPECT_TRUE(QFile::exists(page->placeholder()->picture()));
    EXPECT_FALSE(page->list()->isVisible());
    // The field has the focus as soon as the page shows.
    EXPECT_TRUE(page->field()->field().hasFocus());

    QTest::keyClicks(&page->field()->field(), QStringLiteral("milk"));
    EXPECT_EQ(page->model().searchTerm(), "milk");
    // "Buy milk" is sent first but is completed, so it is expected after the open "Oat milk";
    // "Call Anna" does not contain the term.
    tasks.add({makeTask("d", "Buy milk", true), makeTask("o", "Oat milk"), makeTask("x", "Call Anna")});
    QApplication::processEvents();
    EXPECT_FALSE(page->placeholder()->isVisible());
    EXPECT_TRUE(page->list()->isVisible());
    EXPECT_EQ(shownTitles(), (QStringList{"Oat milk", "Buy milk"}));
    // The completed task shows checked.
    EXPECT_TRUE(page->list()->rowFor("d")->isChecked());

    // The keys are appended, so the term is now "milkshake", which none of the three titles
    // contains.
    QTest::keyClicks(&page->field()->field(), QStringLiteral("shake"));
    QApplication::processEvents();
    EXPECT_TRUE(page->placeholder()->isVisible());
    EXPECT_EQ(page->placeholder()->text(), "Oops, seems like we ran out of results...");
    EXPECT_EQ(page->placeholder()->picture(), ":/zyn_design/assets/images/search_no_results_doodle.svg");
    EXPECT_TRUE(QFile::exists(page->placeholder()->picture()));

    // Five backspaces take off "shake" and leave "milk". No new list is sent, so the rows must
    // come from the one already received.
    for (int i = 0; i < 5; ++i) QTest::keyClick(&page->field()->field(), Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(shownTitles(), (QStringList{"Oat milk", "Buy milk"}));

    // The last match retitled elsewhere so that it no longer matches: the placeholder comes back.
    tasks.add({makeTask("d", "Buy bread", true), makeTask("o", "Oats"), makeTask("x", "Call Anna")});
    QApplication::processEvents();
    EXPECT_EQ(page->placeholder()->text(), "Oops, seems like we ran out of results...");
    EXPECT_TRUE(page->placeholder()->isVisible());
}

// Rows the page hid while a term found nothing come back drawn when a later term finds their
// tasks again, whether they were still fading out or gone, and take a click.
TEST_F(SearchPageTest, RowsFoundAgainAfterATermThatFoundNothingAreDrawnAndTakeClicks) {
    QTest::keyClicks(&page->field()->field(), QStringLiteral("milk"));
    tasks.add({makeTask("o", "Oat milk"), makeTask("x", "Call Anna")});
    // A second of the window's frames, each followed by what it posted.
    const auto settle = [&] {
        // 60 steps of 17 ms make 1020 ms. Events are processed after each step so that work posted
        // by one frame runs before the clock moves on; a single jump of a second would not give
        // the frames in between.
        for (int frame = 0; frame < 60; ++frame) {
            clock.elapse(std::chrono::milliseconds(17));
            QApplication::processEvents();
        }
    };
    settle();
    // Counts the dark pixels (gray below 128) of what the window really paints. A row can report
    // isVisible() and yet be drawn transparent, which only the pixels show.
    const auto inkIn = [&](const QRect& rect) {
        const QImage shot = window.grab(rect).toImage();
        int ink = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) ++ink;
        return ink;
    };
    // The pause is rounded up to whole frames: 0 waits for none, 60 takes four steps (68 ms) and
    // 1000 takes 59 (1003 ms). That covers a term corrected at once, during the fade and long
    // after it.
    for (const int pauseMs : {0, 60, 1000}) {
        SCOPED_TRACE(pauseMs);
        QTest::keyClicks(&page->field()->field(), QStringLiteral("z"));
        QApplication::processEvents();
        ASSERT_TRUE(page->placeholder()->isVisible());
        for (int waited = 0; waited < pauseMs; waited += 17) {
            clock.elapse(std::chrono::milliseconds(17));
            QApplication::processEvents();
        }
        QTest::keyClick(&page->field()->field(), Qt::Key_Backspace);
        settle();
        TaskRow* row = page->list()->rowFor("o");
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->isVisible());
        // Both the grab and the click below work in window coordinates, so the row's rectangle is
        // mapped to the window.
        const QRect at(row->mapTo(&window, QPoint(0, 0)), row->size());
        EXPECT_GT(inkIn(at), 20) << "the row's checkbox and title are drawn";
        // A click beside the title, through the window as the pointer's would come, opens it.
        opened.clear();
        // Sent to the window's handle and not to the row, so Qt itself picks the widget under the
        // point. Anything left lying over the row would take the click and fail the test.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at.topLeft() + QPoint(300, 20));
        QApplication::processEvents();
        EXPECT_EQ(opened, QStringList{"o"});
        // The next round starts with the focus back in the field and the effects of the click run
        // out.
        page->field()->field().setFocus();
        settle();
    }
}

TEST_F(SearchPageTest, TheTermIsReportedOnceTypingPausesForTwoSeconds) {
    QTest::keyClicks(&page->field()->field(), QStringLiteral("mi"));
    // Typing "lk" after 1500 ms starts the wait again. Counted from "mi", the report would come
    // 500 ms after "lk"; instead nothing may come for 1999 ms, and the next millisecond completes
    // the two seconds.
    clock.elapse(std::chrono::milliseconds(1500));
    QTest::keyClicks(&page->field()->field(), QStringLiteral("lk"));
    clock.elapse(std::chrono::milliseconds(1999));
    EXPECT_TRUE(tracked.isEmpty());
    clock.elapse(std::chrono::milliseconds(1));
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked[0], AnalyticsEvent(SearchTermChangedAnalyticsEvent::forPage("search")).toString());
    // The line above builds its expected text with the same toString(), so this one checks
    // separately that the page's name is in it.
    EXPECT_NE(tracked[0].indexOf("search"), -1);
    // A selection move changes no term and reports nothing.
    QTest::keyClick(&page->field()->field(), Qt::Key_Left);
    // Three seconds outlast the two-second pause, so a wait wrongly started by the key would have
    // ended by now.
    clock.elapse(std::chrono::seconds(3));
    EXPECT_EQ(tracked.size(), 1);
}

TEST_F(SearchPageTest, ArrowDownAtTheEndOfTheTermMovesTheKeyboardToTheFirstResult) {
    QTest::keyClicks(&page->field()->field(), QStringLiteral("milk"));
    tasks.add({makeTask("o", "Oat milk"), makeTask("s", "Soy milk")});
    QApplication::processEvents();
    ASSERT_EQ(shownTitles(), (QStringList{"Oat milk", "Soy milk"}));
    // With the caret inside the text the key stays in the field.
    QTest::keyClick(&page->field()->field(), Qt::Key_Left);
    // Left put the caret before the final "k", so Down must not leave the field yet; End then
    // brings the caret back to where Down does.
    QTest::keyClick(&page->field()->field(), Qt::Key_Down);
    EXPECT_TRUE(page->field()->field().hasFocus());
    QTest::keyClick(&page->field()->field(), Qt::Key_End);
    QTest::keyClick(&page->field()->field(), Qt::Key_Down);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_FALSE(page->field()->field().hasFocus());
    TaskRow* first = page->list()->rowFor("o");
    ASSERT_NE(first, nullptr);
    // The focus may rest on the row or on a widget inside it, and either counts. The class name is
    // printed to show where it went instead.
    EXPECT_TRUE(focused == first || first->isAncestorOf(focused)) << focused->metaObject()->className();
}

}  // namespace
}  // namespace search_page_tests
}  // namespace quillane
