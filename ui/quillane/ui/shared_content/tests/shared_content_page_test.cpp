#include "ui/quillane/ui/shared_content/shared_content_page.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// The page in a window over a pending task of its own; frames come from the fake clock.
struct SharedPage : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    SharedContentPendingTask pending;
    kit::PublishSubject<std::vector<User>> users;
    std::vector<NewTask> created;
    QWidget window;
    SharedContentPage* page = nullptr;
    ActionBarOverlay* overlay = nullptr;

    explicit SharedPage(zyn::Brightness first = zyn::Brightness::light) {
        zyn::QuillaneTheme::provide(&window, theme(first));
        SharedContentPage::Services s;
        SharedContentViewModel::Services& m = s.viewModel;
        m.pending = &pending;
        m.sharedContent = [] { return SharedContentService{QStringLiteral("Buy milk"), SharedContentKind::text}; };
        m.accountId = [] { return QStringLiteral("alice"); };
        m.watchUsers = [this] { return users.stream(); };
        m.createTask = [this](NewTask task) -> QCoro::Task<QString> {
            created.push_back(task);
            co_return QStringLiteral("t1");
        };
        m.addToInbox = [](QString) -> QCoro::Task<> { co_return; };
        window.resize(800, 600);
        // Built on its own and then put into the window, in its action-bar overlay, as the
        // window's router does.
        page = new SharedContentPage(std::move(s));
        overlay = new ActionBarOverlay(page, &window);
        overlay->setGeometry(0, 0, 800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }
    static zyn::QuillaneThemeData theme(zyn::Brightness brightness) {
        return zyn::themeFor(brightness == zyn::Brightness::dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light, brightness);
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            clock.advance(16ms);
        }
    }
};

TEST_F(SharedPage, ANewThemeRecoloursThePageInPlaceItsBackgroundMovingOver200ms) {
    const QColor light = theme(zyn::Brightness::light).colorScheme().background;
    const QColor dark = theme(zyn::Brightness::dark).colorScheme().background;
    ASSERT_NE(light, dark);
    EXPECT_EQ(page->shownBackground(), light);
    QWidget* title = page->findChild<QWidget*>(QStringLiteral("sharedContentTitle"));
    ASSERT_NE(title, nullptr);

    zyn::QuillaneTheme::provide(&window, theme(zyn::Brightness::dark));
    QApplication::processEvents();
    clock.advance(100ms);
    const QColor midway = page->shownBackground();
    EXPECT_NE(midway, light);
    EXPECT_NE(midway, dark);
    EXPECT_GT(midway.lightnessF(), dark.lightnessF());
    EXPECT_LT(midway.lightnessF(), light.lightnessF());
    clock.advance(120ms);
    EXPECT_EQ(page->shownBackground(), dark);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("sharedContentTitle")), title) << "the page is kept, not built again";
    EXPECT_EQ(page->viewModel().pendingTask()->title, QStringLiteral("Buy milk"));

    // Drawn as it is shown.
    const QImage frame = page->grab().toImage();
    EXPECT_EQ(frame.pixelColor(2, frame.height() - 3), dark);
}

// While the title is edited the overlay holds the task's bar (the desktop draws none): "Due date",
// "Assignee" and "Label" for a bare task; it follows a due date and labels set elsewhere on the
// page; leaving the title takes it back.
TEST_F(SharedPage, TheTitleBeingEditedHandsTheOverlayTheTasksBar) {
    auto* title = page->findChild<TaskTitleField*>(QStringLiteral("sharedContentTitle"));
    ASSERT_NE(title, nullptr);
    title->focusTitle();
    settle();
    ASSERT_TRUE(title->hasTitleFocus());
    TaskActionBar* bar = page->actionBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(overlay->bar(), bar);
    EXPECT_EQ(overlay->tapRegionGroupId(), std::optional<QString>(QString::fromLatin1(SharedContentPage::kTitleTapGroup)));
    EXPECT_EQ(bar->dueText(), QStringLiteral("Due date"));
    EXPECT_EQ(bar->assigneeText(), QStringLiteral("Assignee"));
    EXPECT_EQ(bar->labelsText(), QStringLiteral("Label"));
    EXPECT_FALSE(bar->isVisible()) << "the desktop shows no floating bar";
    EXPECT_EQ(page->describe()["actionBar"]["due"], "Due date");

    // Set from the header, shown by the bar too.
    page->viewModel().changeDueDate(DueDate{TaskDue::date(zyn::LocalDate(2026, 12, 31)), std::nullopt});
    page->viewModel().addLabel(QStringLiteral("home"));
    page->viewModel().addLabel(QStringLiteral("errand"));
    settle();
    ASSERT_NE(page->actionBar(), nullptr);
    EXPECT_EQ(overlay->bar(), page->actionBar());
    EXPECT_NE(page->actionBar()->dueText(), QStringLiteral("Due date"));
    EXPECT_EQ(page->actionBar()->labelsText(), QStringLiteral("home, errand"));

    page->setFocus(Qt::OtherFocusReason);
    clock.advance(300ms);
    settle();
    EXPECT_EQ(overlay->bar(), nullptr) << "taken back when the title is left";
    EXPECT_TRUE(page->describe()["actionBar"].is_null());
}

// Built before it reaches a dark window, the page opens dark at once, not moving from light.
struct SharedPageOpenedDark : SharedPage {
    SharedPageOpenedDark() : SharedPage(zyn::Brightness::dark) {}
};

TEST_F(SharedPageOpenedDark, ThePageOpensInItsWindowsColourWithoutMovingToIt) {
    EXPECT_EQ(page->shownBackground(), theme(zyn::Brightness::dark).colorScheme().background);
}

}  // namespace
}  // namespace quillane
