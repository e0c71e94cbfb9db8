/*
 * Checks the back button rule, the snackbar messages and the assembled error pages. The first two
 * are plain tables of cases that need no window. The page test builds real pages in a themed
 * window and uses navigation callbacks that count pops, so a click can be followed from the button
 * to the route. The expected texts are the English ones.
 */
#include "ui/quillane/ui/common/error_views/error_views.h"

#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// Two slashes are not enough and three are; "/inbox" has just one and shows the button because the
// navigator can pop.
TEST(ErrorPageTest, TheBackButtonShowsWhenItCanGoBack) {
    struct Case {
        bool canPop;
        const char* path;
        bool shows;
    } cases[] = {
        {false, "/lists/abc", false},
        {false, "/lists/abc/tasks", true},
        {true, "/inbox", true},
        {false, "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorPage::showsBackButton(c.canPop, c.path), c.shows) << c.path;
}

TEST(ShowAttachmentUploadFailedSnackbarTest, AnErrorWithTheFailuresMessageAndNoAction) {
    struct Case {
        AttachmentUploadFailure failure;
        const char* message;
    } cases[] = {
        {AttachmentUploadFailure::fileTooLarge, "The file you’re trying to upload exceeds the 25 MB limit"},
        {AttachmentUploadFailure::permissionDenied, "Allow access to the photo library from settings"},
        {AttachmentUploadFailure::failed, "The file upload failed"},
        {AttachmentUploadFailure::cannotReachServer, "We couldn't reach our servers. Please check your internet connection and try again."},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<zyn::SnackbarType, QString>> shown;
        // Starts at a value no case expects, so the final 0 shows that the callback ran and
        // received an empty list.
        std::size_t actions = 99;
        ShowAttachmentUploadFailedSnackbar{}([&](zyn::SnackbarType type, const QString& message, std::vector<zyn::ZynSnackbarAction> a) {
            shown.emplace_back(type, message);
            actions = a.size();
        }, c.failure);
        // Stops the test here on a missing call, before shown[0] is read.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, zyn::SnackbarType::error);
        // The first message holds a typographic apostrophe, so the literal is decoded explicitly
        // as UTF-8.
        EXPECT_EQ(shown[0].second, QString::fromUtf8(c.message));
        EXPECT_EQ(actions, 0u);
    }
}

class ErrorPageViewTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        window.resize(800, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
    }
};

TEST_F(ErrorPageViewTest, ResourceNotFoundPagesAndTheirBackButton) {
    int pops = 0;
    // canPop is false here, so the button appears through the path alone, with its four slashes.
    // The callback captures the counter by reference, which must outlive the page's use of it.
    ErrorPage::Navigation deep{[] { return false; }, [] { return QString("/lists/a/tasks/b"); }, [&] { ++pops; }};
    auto* task = makeResourceNotFoundPage(ResourceKind::task, deep, &window);
    // The page gets its size and is shown before the click, so that its layout has placed the
    // button.
    task->setGeometry(window.rect());
    task->show();
    EXPECT_EQ(task->indicator()->title(), "Task not found");
    EXPECT_EQ(task->indicator()->description(), "The Task you're trying to access cannot be reached");
    EXPECT_EQ(task->card()->title(), "Quillane | Task not found");
    ASSERT_NE(task->backButton(), nullptr);
    QTest::mouseClick(task->backButton(), Qt::LeftButton, {}, task->backButton()->rect().center());
    EXPECT_EQ(pops, 1);
    ErrorPage::Navigation shallow{[] { return false; }, [] { return QString("/lists/a"); }, [&] { ++pops; }};
    auto* list = makeResourceNotFoundPage(ResourceKind::list, shallow, &window);
    EXPECT_EQ(list->indicator()->title(), "List not found");
    // Two slashes and nothing to pop: the button is not created at all, rather than hidden.
    EXPECT_EQ(list->backButton(), nullptr);
    // More than the icon and its gap, so the texts must add height. The width bound leaves a
    // little over the description's limit of 320.
    EXPECT_GT(list->indicator()->sizeHint().height(), 24 + 16);
    EXPECT_LE(list->indicator()->sizeHint().width(), 330);
}

}  // namespace
}  // namespace quillane
