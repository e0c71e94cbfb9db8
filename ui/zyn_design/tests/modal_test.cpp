/*
 * Opens modal dialogs over a themed window and checks how they close, what they return, how they
 * animate and how the card is laid out on desktop and phone windows. A coroutine awaits the modal
 * and stores its result, while the builder passed to it hands the created dialog back to the test.
 * The overlay host of the window gives access to the route that carries the barrier. Openings and
 * closings run on a fake clock, so a test advances it before checking settled geometry or deleted
 * widgets.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

// `out` has three states: empty while the modal is open, set but holding nullopt when it closed
// without a value, and holding an int when the content returned one. It is taken by reference and
// written after the wait, so it must outlive the modal. The coroutine runs up to the wait
// immediately, which is why callers can use the built dialog right after the call.
QCoro::Task<> awaitModal(QWidget* context, std::function<QWidget*()> builder, std::optional<std::optional<int>>& out) {
    out = co_await showZynModal<int>(context, std::move(builder));
}

class ModalTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    // The layout tests count on this 800 x 600 size unless they resize the window themselves.
    void SetUp() override {
        window.resize(800, 600);
        QuillaneTheme::provide(&window, QuillaneThemeData());
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Builds the dialog the tests share, with a destructive primary action. The actions just
    // append to `calls` and do not close anything, so a test has to close the modal itself, and
    // the list must outlive the dialog. The caller receives an unparented widget and passes it to
    // the modal or owns it.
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
        // The assignment inside the builder is how the test gets hold of the dialog that the modal
        // shows.
        auto task = awaitModal(&window, [&] { return d = dialog(ModalDialogVariantGeneric{}, &calls); }, result);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(host().topRoute()->accessibleName(), "Dismiss") << c.name;
        // A click on the card is no barrier click.
        QTest::mouseClick(host().topRoute(), Qt::LeftButton, {}, d->geometry().center() - QPoint(0, 40));
        // Checks the outer optional: the wait has not ended, whatever the value would be.
        EXPECT_FALSE(result.has_value()) << c.name;
        // Escape is sent to a button inside the card, so the key has to get from there to whatever
        // closes the modal.
        c.close(d);
        ASSERT_TRUE(result.has_value()) << c.name;
        // Unwraps the outer optional alone, so nullopt here means closed without a value. The
        // clock was not moved, so the result does not wait for the closing fade.
        EXPECT_EQ(*result, c.expected) << c.name;
    }
}

TEST_F(ModalTest, TheCardWithItsDestructivePill) {
    QStringList calls;
    ModalDialog* d = nullptr;
    std::optional<std::optional<int>> result;
    auto task = awaitModal(&window, [&] { return d = dialog(ModalDialogVariantGeneric{}, &calls); }, result);
    EXPECT_EQ(d->width(), 480);
    // QRect's centre is rounded down: a 480 wide card in 800 spans 160 to 639, and (160 + 639) / 2
    // is 399.
    EXPECT_EQ(d->geometry().center().x(), 400 - 1);
    auto* primary = static_cast<ZynButton*>(d->primaryButton());
    auto* secondary = static_cast<ZynButton*>(d->secondaryButton());
    EXPECT_EQ(primary->objectName(), "delete_list_modal_primary_action");
    EXPECT_EQ(primary->shownBackground(), accentRed());
    EXPECT_EQ(primary->shownForeground(), onAccentRed());
    EXPECT_EQ(primary->height(), 32);
    // Secondary on the left, 8 before the primary, both at the end.
    EXPECT_EQ(secondary->geometry().right() + 1 + 8, primary->geometry().left());
    // The primary's right edge ends at the card's padding of 32, in the card's own coordinates.
    EXPECT_EQ(primary->mapTo(d, QPoint(primary->width(), 0)).x(), 480 - 32);
    EXPECT_EQ(d->doNotShowAgain(), nullptr);
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"delete"});
    closeModal(d);
}

// The checkbox needs both the callback and the label. With the callback alone there is none; with
// both, two taps report true and then false.
TEST_F(ModalTest, DoNotShowAgainNeedsBothPartsAndReportsEveryTap) {
    QStringList calls;
    std::vector<bool> changes;
    ModalDialogVariantGeneric half{[&](bool v) { changes.push_back(v); }, std::nullopt};
    // This dialog is never shown, so no modal takes it over and the test has to own it.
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

// Walks through one full life of a modal per theme: first frame, mid-opening, settled, closing and
// deleted. Each round ends with the window looking as it did before, so the next theme starts from
// the same state.
TEST_F(ModalTest, TheModalFadesAndScalesInThenFadesOutAfterItCloses) {
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        const QString themeName = brightness == Brightness::dark ? "dark" : "light";
        QuillaneTheme::provide(&window, themeFor(std::nullopt, brightness));
        SCOPED_TRACE(themeName.toStdString());
        QStringList calls;
        ModalDialog* d = nullptr;
        std::optional<std::optional<int>> result;
        // Samples a corner outside the card, where just the window and the scrim are seen. A
        // higher number means a stronger scrim.
        auto darkness = [this] {
            const QColor c = window.grab().toImage().pixelColor(4, 4);
            return 255 - c.lightness();
        };
        const int before = darkness();
        const QColor under = window.grab().toImage().pixelColor(4, 4);
        auto task = awaitModal(&window, [&] { return d = dialog(ModalDialogVariantGeneric{}, &calls); }, result);
        // A guarded pointer turns null when the widget is deleted, which the end of the test
        // relies on.
        QPointer<QWidget> barrier(host().topRoute());
        // Built unparented, the texts still take the colours of the theme they are shown under.
        QLabel* title = nullptr;
        for (QLabel* label : d->findChildren<QLabel*>())
            if (label->text() == "Delete list?") title = label;
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), QuillaneTheme::of(&window).colorScheme().textPrimary);
        auto* effect = qobject_cast<kit::TransformEffect*>(d->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        // Before the clock moves, the card is fully transparent at 80 % size and the scrim adds
        // nothing yet.
        EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
        EXPECT_DOUBLE_EQ(effect->scale(), 0.8);
        EXPECT_EQ(darkness(), before);
        clock.advance(std::chrono::milliseconds(48));  // three frames: past 30 % of the opening
        EXPECT_NEAR(effect->opacity(), 1.0, 1e-6);
        EXPECT_GT(effect->scale(), 0.8);
        EXPECT_LT(effect->scale(), 1.0);
        window.grab().save(QString("/tmp/modal-opening-%1.png").arg(themeName));
        const int partly = darkness();
        EXPECT_GT(partly, before);
        clock.advance(std::chrono::milliseconds(112));
        // At 48 + 112 = 160 ms the opening is over and the effect has been taken off the card.
        EXPECT_EQ(d->graphicsEffect(), nullptr);
        const int full = darkness();
        EXPECT_GT(full, partly);
        // Black at 54 % over the window's background.
        const QColor bg = window.grab().toImage().pixelColor(4, 4);
        // 0x8A is 138, and 138 / 255 is about 0.54. A red of 255 underneath would become 255 - 138
        // = 117.
        EXPECT_NEAR(bg.red(), under.red() * (1 - 0x8A / 255.0), 2);
        // Closing: the value at once, then a 75 ms fade of card and scrim, no scaling.
        QPointer<ModalDialog> card(d);
        closeModal(d, 5);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, std::optional<int>(5));
        // The route leaves the host at once although its card is still on screen, fading.
        EXPECT_EQ(host().routeCount(), 0);
        // Carries out pending deferred deletions. If closing had merely scheduled the card for
        // deletion, it would be gone now; that it survives shows that the fade keeps it alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(card);
        clock.advance(std::chrono::milliseconds(32));
        // Fetched again, because the opening's effect was removed and closing installs its own.
        // After 32 of 75 ms the opacity is about 0.57.
        effect = qobject_cast<kit::TransformEffect*>(card->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_NEAR(effect->opacity(), 1.0 - 32.0 / 75.0, 0.05);
        EXPECT_DOUBLE_EQ(effect->scale(), 1.0);
        window.grab().save(QString("/tmp/modal-closing-%1.png").arg(themeName));
        const int fading = darkness();
        EXPECT_LT(fading, full);
        EXPECT_GT(fading, before);
        // 32 + 50 = 82 ms is past the 75 ms fade; the deletions are then flushed so that the
        // guarded pointers can be checked.
        clock.advance(std::chrono::milliseconds(50));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(card);
        EXPECT_FALSE(barrier);
        EXPECT_EQ(darkness(), before);

    }
}

// With a text taller than the window, the card is capped at the window height minus 16 and its
// content scrolls, buttons included.
TEST_F(ModalTest, ALongDescriptionScrollsInsideACardThatFitsTheWindow) {
    window.resize(800, 300);
    QStringList calls;
    ModalDialog* d = nullptr;
    std::optional<std::optional<int>> result;
    auto task = awaitModal(&window, [&] {
        ModalDialog::Props props;
        props.title = "Licences";
        props.description = QString("Every line of this text is a sentence about a licence. ").repeated(60);
        props.primaryAction = {"ok", "OK", [&] { calls << "ok"; }};
        props.secondaryAction = {"cancel", "Cancel", {}};
        return d = new ModalDialog(std::move(props));
    }, result);
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_NE(d, nullptr);
    EXPECT_GT(d->heightForWidth(480), 300);
    EXPECT_EQ(d->height(), 300 - 16);  // the window minus the padding of 8
    kit::ScrollPosition& position = d->scrollView()->position();
    EXPECT_EQ(position.pixels(), 0);
    EXPECT_GT(position.maxExtent(), 0);
    // The primary button starts below the card's visible area; the wheel brings it in.
    auto* primary = d->primaryButton();
    EXPECT_GT(primary->mapTo(d, QPoint(0, 0)).y(), d->height());
    // An angle delta of -120 is one wheel notch down. A hundred of them go well past the end, so
    // the position must stop at its maximum extent.
    for (int i = 0; i < 100; ++i) {
        QWheelEvent wheel(QPointF(240, 100), d->mapToGlobal(QPointF(240, 100)), {}, {0, -120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(d->scrollView(), &wheel);
    }
    EXPECT_EQ(position.pixels(), position.maxExtent());
    const int bottom = primary->mapTo(d, QPoint(0, primary->height())).y();
    // The card is 284 high, so the button's bottom must lie above 212 and at most at 252: inside
    // the padding of 32, and no more than 40 short of it.
    EXPECT_LE(bottom, d->height() - 32);
    EXPECT_GT(bottom, d->height() - 32 - 40);
    d->grab().save("/tmp/modal-scrolled-light.png");
    closeModal(d);
}

// One window size and theme with the card width expected there.
struct PhoneCase {
    QSize window;
    int cardWidth;
    bool dark;
};

// Upright, the card takes the window's width minus 16; the wide window keeps it at 480. Both
// shapes run in both themes.
TEST_F(ModalTest, OnAPhoneTheCardFillsAnUprightWindowAndTheButtonsShareTheRow) {
    // Put in place before any dialog is built, and it lasts for the whole test.
    HostPlatformScope phone({.isIOS = true});
    for (const PhoneCase c : {PhoneCase{{390, 800}, 390 - 16, false}, PhoneCase{{390, 800}, 390 - 16, true},
                              PhoneCase{{900, 420}, 480, false}, PhoneCase{{900, 420}, 480, true}}) {
        window.resize(c.window);
        QuillaneTheme::provide(&window, themeFor(std::nullopt, c.dark ? Brightness::dark : Brightness::light));
        QStringList calls;
        std::vector<bool> changes;
        ModalDialog* d = nullptr;
        std::optional<std::optional<int>> result;
        ModalDialogVariantGeneric variant{[&](bool v) { changes.push_back(v); }, QString("Don't show this again")};
        auto task = awaitModal(&window, [&] { return d = dialog(variant, &calls); }, result);
        clock.advance(std::chrono::milliseconds(200));
        ASSERT_NE(d, nullptr);
        const QString where = QString("%1x%2").arg(c.window.width()).arg(c.window.height());
        EXPECT_EQ(d->width(), c.cardWidth) << where.toStdString();
        EXPECT_EQ(d->geometry().center().x(), c.window.width() / 2 - 1) << where.toStdString();
        QWidget* primary = d->primaryButton();
        QWidget* secondary = d->secondaryButton();
        // Mapped into the card's coordinates, so the checks hold however deeply the buttons are
        // nested.
        const QRect p(primary->mapTo(d, QPoint(0, 0)), primary->size());
        const QRect s(secondary->mapTo(d, QPoint(0, 0)), secondary->size());
        // Inside the padding of 24, 8 apart, equally wide whatever their labels, 36 high.
        EXPECT_EQ(s.left(), 24);
        EXPECT_EQ(p.right() + 1, c.cardWidth - 24);
        EXPECT_EQ(s.right() + 1 + 8, p.left());
        // The buttons split what is left: (374 - 48 - 8) / 2 = 159 each, or 212 in the 480 card.
        // One pixel of difference is allowed for an odd remainder.
        EXPECT_LE(std::abs(p.width() - s.width()), 1);
        EXPECT_EQ(p.height(), 36);
        // The pills fill their halves: the primary's red reaches both ends of its box.
        const QImage card = d->grab().toImage();
        // Sampling at mid-height, two pixels in from the ends, keeps clear of the rounded corners
        // and would reveal a pill narrower than its box.
        for (int x : {p.left() + 2, p.center().x(), p.right() - 2})
            EXPECT_EQ(card.pixelColor(x, p.center().y()), accentRed()) << x;
        // The checkbox below the buttons, 16 under them, and it still reports its taps.
        FormInputCheckbox* box = d->doNotShowAgain();
        ASSERT_NE(box, nullptr);
        const QRect b(box->mapTo(d, QPoint(0, 0)), box->size());
        EXPECT_EQ(b.top(), p.bottom() + 1 + 16);
        EXPECT_EQ(b.left(), 24);
        // The checkbox is the last item, so the card ends one padding of 24 below it.
        EXPECT_EQ(d->height(), b.bottom() + 1 + 24);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(changes, std::vector<bool>{true});
        QTest::mouseClick(primary, Qt::LeftButton);
        EXPECT_EQ(calls, QStringList{"delete"});
        window.grab().save(QString("/tmp/modal-phone-%1-%2.png").arg(where, c.dark ? "dark" : "light"));
        closeModal(d);
        // Lets the closing fade finish before the next case resizes the window and opens its own
        // modal.
        clock.advance(std::chrono::milliseconds(200));
    }
}

}  // namespace
}  // namespace zyn
