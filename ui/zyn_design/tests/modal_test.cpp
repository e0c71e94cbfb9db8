#include "kit/async/fake_clock.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

QCoro::Task<> awaitModal(QWidget* context, std::function<QWidget*()> builder, std::optional<std::optional<int>>& out) {
    out = co_await showZynModal<int>(context, std::move(builder));
}

class ModalTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        window.resize(800, 600);
        QuillaneTheme::provide(&window, QuillaneThemeData());
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ModalDialog* dialog(ModalDialogVariant variant, QStringList* calls) {
        ModalDialog::Props props;
        props.title = "Delete list?";
        props.description = "The list and its tasks are deleted for everyone.";
        props.variant = std::move(variant);
        props.primaryAction = {"delete_list_modal_primary_action", "Delete", [calls] { *calls << "delete"; }, true};
        props.secondaryAction = {"delete_list_modal_secondary_action", "Cancel", [calls] { *calls << "cancel"; }};
        return new ModalDialog(std::move(props));
    }
    kit::OverlayHost& host() { return kit::WindowContext::of(&window).overlay(); }
};

TEST_F(ModalTest, EscapeAndTheBarrierCloseWithNoValueTheContentWithOne) {
    QStringList calls;
    struct Case {
        const char* name;
        std::function<void(ModalDialog*)> close;
        std::optional<int> expected;
    } cases[] = {
        {"Escape", [](ModalDialog* d) { QTest::keyClick(d->primaryButton(), Qt::Key_Escape); }, std::nullopt},
        {"a click on the barrier", [this](ModalDialog*) { QTest::mouseClick(host().topRoute(), Qt::LeftButton, {}, {20, 20}); },
         std::nullopt},
        {"the content", [](ModalDialog* d) { closeModal(d, 3); }, 3},
    };
    for (const auto& c : cases) {
        ModalDialog* d = nullptr;
        std::optional<std::optional<int>> result;
        auto task = awaitModal(&window, [&] { return d = dialog(ModalDialogVariantGeneric{}, &calls); }, result);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(host().topRoute()->accessibleName(), "Dismiss") << c.name;
        // A click on the card is no barrier click.
        QTest::mouseClick(host().topRoute(), Qt::LeftButton, {}, d->geometry().center() - QPoint(0, 40));
        EXPECT_FALSE(result.has_value()) << c.name;
        c.close(d);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
    }
}

TEST_F(ModalTest, TheCardWithItsDestructivePill) {
    QStringList calls;
    ModalDialog* d = nullptr;
    std::optional<std::optional<int>> result;
    auto task = awaitModal(&window, [&] { return d = dialog(ModalDialogVariantGeneric{}, &calls); }, result);
    EXPECT_EQ(d->width(), 480);
    EXPECT_EQ(d->geometry().center().x(), 400 - 1);
    auto* primary = static_cast<ZynButton*>(d->primaryButton());
    auto* secondary = static_cast<ZynButton*>(d->secondaryButton());
    EXPECT_EQ(primary->objectName(), "delete_list_modal_primary_action");
    EXPECT_EQ(primary->shownBackground(), accentRed());
    EXPECT_EQ(primary->shownForeground(), onAccentRed());
    EXPECT_EQ(primary->height(), 32);
    // Secondary on the left, 8 before the primary, both at the end.
    EXPECT_EQ(secondary->geometry().right() + 1 + 8, primary->geometry().left());
    EXPECT_EQ(primary->geometry().right() + 1, 480 - 32);
    EXPECT_EQ(d->doNotShowAgain(), nullptr);
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"delete"});
    closeModal(d);
}

TEST_F(ModalTest, DoNotShowAgainNeedsBothPartsAndReportsEveryTap) {
    QStringList calls;
    std::vector<bool> changes;
    ModalDialogVariantGeneric half{[&](bool v) { changes.push_back(v); }, std::nullopt};
    std::unique_ptr<ModalDialog> without(dialog(half, &calls));
    EXPECT_EQ(without->doNotShowAgain(), nullptr);
    ModalDialogVariantGeneric both{[&](bool v) { changes.push_back(v); }, QString("Don't show this again")};
    ModalDialog* d = nullptr;
    std::optional<std::optional<int>> result;
    auto task = awaitModal(&window, [&] { return d = dialog(both, &calls); }, result);
    ASSERT_NE(d->doNotShowAgain(), nullptr);
    QTest::mouseClick(d->doNotShowAgain(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(d->doNotShowAgain(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    closeModal(d);
}

}  // namespace
}  // namespace zyn
