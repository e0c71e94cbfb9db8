#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"

#include "kit/async/fake_clock.h"
#include "kit/widgets/window_context.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace quillane {
namespace {

constexpr DialogRouteSettings kQuickCreate{"QuickCreateDialog"};
constexpr DialogRouteSettings kTalk{"AnchoredTalkDialog"};

class DialogNavigatorObserverTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    DialogNavigatorObserver observer;

    kit::OverlayHost& host() { return kit::WindowContext::of(window.get()).overlay(); }
    QWidget* push(const void* settings) {
        auto* content = new QLabel("dialog");
        kit::OverlayHost::RouteOptions options;
        options.settings = settings;
        host().pushRoute(content, options, [](std::any) {});
        return content;
    }
};

TEST_F(DialogNavigatorObserverTest, FollowsEveryWayARouteLeaves) {
    window->resize(400, 300);
    observer.attach(host());
    observer.attach(host());  // once per host
    EXPECT_FALSE(observer.isDialogOpen(&kQuickCreate));

    QWidget* quick = push(&kQuickCreate);
    EXPECT_TRUE(observer.isDialogOpen(&kQuickCreate));
    // Identity, not content: an equal value built apart is another dialog.
    const DialogRouteSettings copy{"QuickCreateDialog"};
    EXPECT_FALSE(observer.isDialogOpen(&copy));
    EXPECT_FALSE(observer.isDialogOpen(nullptr));

    // Popped.
    host().pop();
    EXPECT_FALSE(observer.isDialogOpen(&kQuickCreate));
    (void)quick;

    // Closed alone below another route (the talk dialog's route removed on a flip): it leaves the
    // list, the one above stays.
    QWidget* talk = push(&kTalk);
    push(nullptr);
    EXPECT_EQ(observer.openRouteCount(), 2);
    host().removeRoute(talk);
    EXPECT_FALSE(observer.isDialogOpen(&kTalk));
    EXPECT_EQ(observer.openRouteCount(), 1);
    // Replaced: removed, then another pushed; the list keeps its length.
    QWidget* plain = host().topRoute();
    host().removeRoute(plain);
    push(&kQuickCreate);
    EXPECT_EQ(observer.openRouteCount(), 1);

    // Popped with the route below it.
    QWidget* below = push(&kTalk);
    push(nullptr);
    push(nullptr);
    host().popRoute(below);
    EXPECT_FALSE(observer.isDialogOpen(&kTalk));
    EXPECT_TRUE(observer.isDialogOpen(&kQuickCreate));

    // With the host: nothing of its stays listed, and the observer outlives it.
    window.reset();
    EXPECT_FALSE(observer.isDialogOpen(&kQuickCreate));
    EXPECT_EQ(observer.openRouteCount(), 0);
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST(DialogNameTest, ARouteIsNamedByItsSettingsElseByTheDialogItsBarrierHolds) {
    static constexpr DialogRouteSettings kQuickCommand{"QuickCommandDialog"};
    QWidget popover;
    EXPECT_EQ(DialogNavigatorObserver::dialogNameOf(&popover, &kQuickCommand), QStringLiteral("QuickCommandDialog"));
    EXPECT_EQ(DialogNavigatorObserver::dialogNameOf(&popover, nullptr), QString()) << "a popover is no dialog";
    QWidget barrier;
    barrier.setObjectName(QStringLiteral("ModalBarrier"));
    EXPECT_EQ(DialogNavigatorObserver::dialogNameOf(&barrier, nullptr), QString()) << "an empty barrier names nothing";
    auto* unnamed = new QWidget(&barrier);
    auto* dialog = new QWidget(&barrier);
    dialog->setObjectName(QStringLiteral("confirmationDialog"));
    (void)unnamed;
    EXPECT_EQ(DialogNavigatorObserver::dialogNameOf(&barrier, nullptr), QStringLiteral("confirmationDialog"));
}

}  // namespace
}  // namespace quillane
