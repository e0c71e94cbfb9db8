/*
 * Shares the light switch state down the widget tree and holds the widgets that react to it: a
 * Done action and an overlay that dims what lies under it. A host provides the data in a scope,
 * and DimmingOverlay looks it up from its own place in the tree and is called again when it
 * changes. The Done action takes its form from the mobile layout instead, and swaps its inner
 * button when the window's shape calls for the other one. The frames at the end wrap a single
 * content widget and pass its size wishes on to the layout around them.
 */
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"

#include "kit/widgets/scope.h"
#include "ui/zyn_design/src/theme/mobile_layout.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/text_field/quillane_text_field_tap_region.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace zyn {
namespace {

// "Done" in the text style and the shown foreground of the button that holds it, so it reads on
// every variant and theme.
class DoneLabel final : public QWidget {
public:
    // The label lies on top of its button, so presses have to pass through it to reach the button.
    DoneLabel() { setAttribute(Qt::WA_TransparentForMouseEvents); }
    static QString text() { return QStringLiteral("Done"); }
    QSize sizeHint() const override {
        const QFontMetrics metrics(textStyle().toFont());
        return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(textStyle().toFont());
        // The parent is looked up on each paint, because the label is created without one and
        // placed in its button later. Outside a ZynButton the palette's text colour is used.
        const auto* button = qobject_cast<const ZynButton*>(parentWidget());
        painter.setPen(button ? button->shownForeground() : palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    kit::TextStyle textStyle() const {
        const auto* button = qobject_cast<const ZynButton*>(parentWidget());
        const QuillaneThemeData theme = QuillaneTheme::of(this);
        // Without a parent button, or with one that has no style, the theme's label style stands
        // in, so sizeHint works before the label is placed.
        if (!button || !button->props().style) return theme.textTheme().textLabel;
        return button->props().style->resolveTextStyle(theme, button->state());
    }
};

}  // namespace

// A host carries one scope: a second call on the same host replaces the data in the existing scope
// instead of adding another.
void LightSwitch::provide(QWidget* host, LightSwitchData data) {
    if (auto* scope = kit::Scope<LightSwitchData>::on(host)) scope->setData(std::move(data));
    else new kit::Scope<LightSwitchData>(host, std::move(data));
}

// Null when no scope is found, so callers must check before reading.
const LightSwitchData* LightSwitch::maybeOf(const QWidget* context) {
    return kit::Scope<LightSwitchData>::maybeOf(context);
}

void LightSwitch::depend(QWidget* dependant, std::function<void()> onChange) {
    new kit::ScopeDependency<LightSwitchData>(dependant, std::move(onChange));
}

LightSwitchDoneAction::LightSwitchDoneAction(std::function<void()> onPressed, std::optional<QColor> adaptiveColor,
                                             QWidget* parent)
    : QWidget(parent), onPressed_(std::move(onPressed)), adaptiveColor_(adaptiveColor) {
    QuillaneTextFieldTapRegion::wrap(this);
    // Builds the first button right away, since sizeHint and resizeEvent use shown() without a
    // null check.
    rebuild();
}

// One of the two pointers is set at a time; both are null just before the first build and during a
// swap.
QWidget* LightSwitchDoneAction::shown() const {
    return overlay_ ? static_cast<QWidget*>(overlay_) : static_cast<QWidget*>(toolbar_);
}

void LightSwitchDoneAction::rebuild() {
    const bool landscape = mobileLayoutOf(this) == MobileLayout::landscape;
    // Window resizes call this often, and the button is replaced only when the form differs.
    // built_ lets the first call through, whatever landscape_ holds. Going from portrait to
    // landscape, for example, compares true with false and continues.
    if (built_ && landscape == landscape_) return;
    built_ = true;
    landscape_ = landscape;
    // Must come before the pointers are reset, or the old button could no longer be found. It is
    // hidden at once because deleteLater leaves it alive until the event loop runs, and both
    // buttons would show until then.
    if (QWidget* old = shown()) {
        old->hide();
        old->deleteLater();
    }
    overlay_ = nullptr;
    toolbar_ = nullptr;
    if (landscape) {
        ZynButton::Props props;
        props.label = QStringLiteral("Done");
        // Copied, not moved: the next change of form needs the callback again.
        props.onPressed = onPressed_;
        props.borderRadius = 999;
        props.style = PlainZynButtonStyle::make(ZynButtonVariant::highContrast);
        props.hitTargetPadding = QMarginsF(32, 24, 32, 24);
        props.animationScale = 0.95;
        overlay_ = new ZynButton(std::move(props), this);
    } else {
        toolbar_ = new ToolbarButton({.child = new DoneLabel,
                                      .onPressed = onPressed_,
                                      .absorbContentPointer = true,
                                      .variant = ZynButtonVariant::highContrast,
                                      .adaptiveColor = adaptiveColor_},
                                     this);
    }
    shown()->setGeometry(rect());
    // Qt does not show a child by itself when it is added to a parent that is already visible.
    shown()->show();
    // The two forms can differ in size, so the surrounding layout is told to ask for sizeHint
    // again.
    updateGeometry();
}

QSize LightSwitchDoneAction::sizeHint() const { return shown()->sizeHint(); }

bool LightSwitchDoneAction::event(QEvent* event) {
    // The form follows the shape of the window the action is in, which can change on re-parenting.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        // The filter moves along with the action, so resizes of a former window no longer reach
        // it. An action that is itself the window installs no filter on itself.
        if (watchedWindow_ != window()) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = window();
            if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
        }
        rebuild();
    }
    return QWidget::event(event);
}

bool LightSwitchDoneAction::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only observed; the base class result is returned so that the window still
    // handles the event.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) rebuild();
    return QWidget::eventFilter(watched, event);
}

void LightSwitchDoneAction::resizeEvent(QResizeEvent*) { shown()->setGeometry(rect()); }

DimmingOverlay::DimmingOverlay(QWidget* parent, bool followsLightSwitch)
    : QWidget(parent),
      follows_(followsLightSwitch),
      alpha_(this, kDurationMs, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [this] { update(); }) {
    alpha_.setTarget(0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The callback covers later changes of the data; the direct call below picks up the state that
    // holds now.
    LightSwitch::depend(this, [this] { followSwitch(); });
    followSwitch();
}

void DimmingOverlay::setFollowsLightSwitch(bool follows) {
    follows_ = follows;
    // Following again takes over the switch's present state at once. Ceasing to follow clears the
    // dimming, which would otherwise stay on with nothing to end it.
    if (follows_) followSwitch();
    else setDimmed(false);
}

void DimmingOverlay::followSwitch() {
    // The dependency stays in place while following is off, so its calls are dropped here and a
    // value given through setDimmed is kept.
    if (!follows_) return;
    const LightSwitchData* data = LightSwitch::maybeOf(this);
    // No switch above the overlay counts as switched off.
    setDimmed(data && data->isEnabled);
}

void DimmingOverlay::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    // The pointer is absorbed from the moment the page dims, and released as soon as it stops.
    setAttribute(Qt::WA_TransparentForMouseEvents, !dimmed);
    // The shade fades towards its target while dimmed_ and the pointer handling change at once, so
    // during a fade-out clicks already reach the page.
    alpha_.setTarget(dimmed ? kDimmedAlpha : 0.0);
    update();
}

void DimmingOverlay::paintEvent(QPaintEvent*) {
    const double alpha = alpha_.value();
    if (alpha <= 0) return;
    QColor colour = QuillaneTheme::of(this).colorScheme().background;
    // The colour's own opacity is scaled, not replaced: an opaque background at alpha 0.5 is
    // painted at 0.5, and one of opacity 0.8 at 0.4.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    QPainter(this).fillRect(rect(), colour);
}

void DimmableFrame::setContent(QWidget* content) {
    content_ = content;
    if (!content_) return;
    // setParent hides the widget and hands its ownership to the frame, hence the explicit show()
    // after the geometry is set.
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
}

// The frame has no layout of its own, so these forward the content's answers. Without content they
// return an invalid size and -1, Qt's way of saying there is no preference.
QSize DimmableFrame::sizeHint() const { return content_ ? content_->sizeHint() : QSize(); }
QSize DimmableFrame::minimumSizeHint() const { return content_ ? content_->minimumSizeHint() : QSize(); }
bool DimmableFrame::hasHeightForWidth() const { return content_ && content_->hasHeightForWidth(); }
int DimmableFrame::heightForWidth(int width) const { return content_ ? content_->heightForWidth(width) : -1; }
void DimmableFrame::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(rect());
}

DimmableBuilder::DimmableBuilder(const Builder& builder, QWidget* parent) : DimmableFrame(parent) {
    // The builder runs once, here, and is not stored, so it need not outlive the constructor. The
    // base class is already built, which lets the builder use this frame as a widget.
    setContent(builder(this, false));
}

// The child becomes the frame's through setContent and is deleted along with it.
Dimmable::Dimmable(QWidget* child, QWidget* parent) : DimmableFrame(parent) { setContent(child); }

}  // namespace zyn

#include "moc_light_switch.cpp"
