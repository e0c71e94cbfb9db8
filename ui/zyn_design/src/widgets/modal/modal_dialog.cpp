/*
 * Shows widgets as modals over the window, hands their result back through a coroutine, and builds
 * the standard confirmation card. showZynModalAny() wraps the built content in a ModalBarrier,
 * pushes that as a route on the window's overlay host and suspends. closeModal(), called from any
 * widget inside, finds the barrier by walking up the parents and removes the route, whose callback
 * resumes the coroutine with the value. ModalDialog is one such content: it reports its height for
 * a given width so that the barrier can size it, and scrolls its column when it gets less.
 */
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include "kit/async/completer.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/mobile_layout.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/popovers/route_transition.h"
#include "ui/zyn_utils/host_platform.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>

namespace zyn {

namespace {

// The route of a modal: the scrim over the whole window with the content centred inside the
// padding. A press on the scrim closes the modal with no value. It fades and scales in over
// 150 ms and fades out over 75 ms: the scrim follows the transition linearly; the content
// reaches full opacity in the first 30 % of the opening while it grows from 0.8 to 1 on the
// standard curve, and only fades when closing.
class ModalBarrier final : public QWidget {
public:
    ModalBarrier(QWidget* content, const ZynModalOptions& options, QWidget* host)
        : QWidget(host), content_(content), padding_(options.padding.value_or(QMarginsF(8, 8, 8, 8))), barrierColor_(options.barrierColor),
          top_(options.top), outset_(options.outset) {
        setAccessibleName(QStringLiteral("Dismiss"));
        setObjectName(QStringLiteral("ModalBarrier"));
        content_->setParent(this);
        setGeometry(host->rect());
        // The barrier is no layout item of the host, so it watches the host's resizes to keep
        // covering it.
        host->installEventFilter(this);
        place();
        transition_ = new RouteTransition(this, 150, 75, [this](double value, bool closing) { applyTransition(value, closing); });
    }
    QWidget* content() const { return content_; }
    RouteTransition* transition() const { return transition_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parentWidget()) {
            setGeometry(parentWidget()->rect());
            place();
        }
        // The event is only observed; the host still handles its own resize.
        return false;
    }
    bool event(QEvent* event) override {
        // The content's size hint changed: it is placed again at its new size.
        if (event->type() == QEvent::LayoutRequest) place();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override {
        QColor scrim = QColor::fromRgba(barrierColor_);
        // Scales the colour's own alpha instead of replacing it: a scrim of 54 % is painted at 27
        // % when the transition is halfway.
        scrim.setAlphaF(float(scrim.alphaF() * scrimOpacity_));
        QPainter(this).fillRect(rect(), scrim);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Accepted even when nothing closes, so the press does not travel on to the widgets under
        // the modal.
        event->accept();
        // Presses that the content leaves unhandled also arrive here, hence the test against its
        // box. The outset is taken off first, so a press on the content's shadow counts as outside
        // and closes the modal.
        if (!content_->geometry().marginsRemoved(outset_).contains(event->position().toPoint())) closeModal(this);
    }

private:
    // Called by the RouteTransition for opening and closing alike, with value as the share of the
    // modal that is shown. The scrim is updated first, so it follows even when there is no effect
    // for the content.
    void applyTransition(double value, bool closing) {
        scrimOpacity_ = value;
        update();
        kit::TransformEffect* effect = RouteTransition::effectFor(content_, value, closing);
        if (!effect) return;
        if (closing) {
            effect->setOpacity(value);
        } else {
            // Opacity runs ahead of the scale: at 0.15 the content is half opaque, and from 0.3 on
            // it is fully opaque while it still grows.
            effect->setOpacity(std::min(1.0, value / 0.3));
            effect->setScale(0.8 + 0.2 * kStandard.transform(value));
        }
    }
    // Sizes and positions the content. With a window of 800 × 600, padding 8 and a box of 480 ×
    // 300, the area is 784 × 584 and the box lands at (160, 150). Sizes include the outset until
    // the box is derived from them, because the widget itself has to be large enough to paint it.
    void place() {
        const QRectF area = QRectF(rect()).marginsRemoved(padding_);
        const QSize out(outset_.left() + outset_.right(), outset_.top() + outset_.bottom());
        QSize size = content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
        // The height for the width the content really gets.
        size.setWidth(std::min(size.width(), int(area.width()) + out.width()));
        // A narrower width wraps texts onto more lines, so the height from the size hint no longer
        // holds.
        if (content_->hasHeightForWidth()) size.setHeight(content_->heightForWidth(size.width()));
        size = size.boundedTo(area.size().toSize() + out);
        // The box, within the content's outset, is what is placed.
        const QSize box = size - out;
        QPointF origin = area.center() - QPointF(box.width() / 2.0, box.height() / 2.0);
        // With top 0.2 in the area above, the box would start at 8 + 584 × 0.2 = 124.8. A box 500
        // high is held at 592 − 500 = 92 instead, so that it never runs past the area's bottom.
        if (top_) origin.setY(std::min(area.top() + area.height() * *top_, area.bottom() - box.height()));
        // The outset is added back around the placed box to get the widget's own geometry.
        content_->setGeometry(QRectF(origin, QSizeF(box)).toRect().marginsAdded(outset_));
    }

    inline static const kit::Curve kStandard = kit::Curve::cubic(0.4, 0.0, 0.2, 1.0);
    QWidget* content_;
    QMarginsF padding_;
    QRgb barrierColor_;
    std::optional<double> top_;
    QMargins outset_;
    RouteTransition* transition_ = nullptr;
    double scrimOpacity_ = 0;
};

// The dialog's column at the card's inner width, as high as its content at that width.
class ModalDialogContent final : public QWidget {
public:
    explicit ModalDialogContent(int width) { setInnerWidth(width); }
    void setInnerWidth(int width) {
        // An unchanged width causes no new layout request. The initial −1 lets the constructor's
        // width through.
        if (width == width_) return;
        width_ = width;
        setFixedWidth(width);
        updateGeometry();
    }
    // The labels wrap, so the column's height depends on its width and must be asked of the layout
    // for that width.
    int heightAt(int width) const { return layout() ? layout()->totalHeightForWidth(width) : 0; }
    QSize sizeHint() const override { return {width_, heightAt(width_)}; }

private:
    int width_ = -1;
};

// Finds the innermost barrier around a widget, starting with the widget itself, so nested modals
// close one at a time. The cast is unchecked and relies on the object name: no other widget may be
// called "ModalBarrier".
ModalBarrier* barrierOf(QWidget* inside) {
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (w->objectName() == QStringLiteral("ModalBarrier")) return static_cast<ModalBarrier*>(w);
    return nullptr;
}

QLabel* text(const QString& value, const kit::TextStyle& style, QColor color, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setFont(style.toFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

ZynButton* actionButton(const ModalDialogAction& action, ZynButtonStylePtr style) {
    ZynButton::Props props;
    props.label = action.label;
    // A press runs onTap and nothing else here. The dialog does not close itself, so a callback
    // that should end the modal calls closeModal().
    props.onPressed = action.onTap;
    props.padding = QMarginsF(12, 0, 12, 0);
    props.borderRadius = 999;
    props.fixedSize = QSizeF(std::numeric_limits<double>::infinity(), platformAdaptiveValue(32.0, 36.0));
    props.animationScale = 0.95;
    props.style = std::move(style);
    auto* button = new ZynButton(std::move(props));
    // The action's key becomes the object name, by which the button can be looked up.
    button->setObjectName(action.key);
    return button;
}

}  // namespace

QCoro::Task<std::any> showZynModalAny(QWidget* context, std::function<QWidget*()> builder,
                                      std::optional<QMarginsF> padding) {
    ZynModalOptions options;
    options.padding = padding;
    auto shown = showZynModalAny(context, std::move(builder), options);
    std::any result = co_await std::move(shown);
    co_return result;
}

// The builder and options are taken by value because the coroutine's frame has to keep them while
// it is suspended.
QCoro::Task<std::any> showZynModalAny(QWidget* context, std::function<QWidget*()> builder, ZynModalOptions options) {
    kit::OverlayHost& host = kit::WindowContext::of(context).overlay();
    // The overlay host must be the barrier's parent: closeModal() casts the parent back to it to
    // remove the route.
    auto* barrier = new ModalBarrier(builder(), options, &host);
    kit::OverlayHost::RouteOptions route;
    route.barrier = true;
    route.barrierDismissible = true;
    route.settings = options.settings;
    route.closeTransition = RouteTransition::closer(barrier->transition());
    kit::Completer<std::any> done;
    // The callback holds a copy of the completer that shares its state with the one awaited below.
    // However the route is removed, the result passes through here; a dismissal without a value
    // arrives as an empty std::any.
    host.pushRoute(barrier, route, [done](std::any result) mutable { done.complete(std::move(result)); });
    std::any result = co_await done.future();
    co_return result;
}

// Returns false when the widget stands in no modal. A value must hold exactly the type that
// showZynModal() was called with, since std::any_cast throws on any other; the default empty
// result becomes std::nullopt there.
bool closeModal(QWidget* inside, std::any result) {
    ModalBarrier* barrier = barrierOf(inside);
    if (!barrier) return false;
    static_cast<kit::OverlayHost*>(barrier->parentWidget())->removeRoute(barrier, std::move(result));
    return true;
}

ModalDialog::ModalDialog(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    const QuillaneThemeData theme = QuillaneTheme::of(parent ? parent : this);
    const auto& c = theme.colorScheme();
    const auto& t = theme.textTheme();
    mobile_ = hostPlatform().isMobile();
    // 480 wide, except on a phone held upright, where the card takes the whole width it is given.
    if (!mobile_) setFixedWidth(480);
    padding_ = int(platformAdaptiveValue(32.0, 24.0));
    // The column scrolls inside the padded card when the window is too low for it.
    scroll_ = new kit::BoxScrollView(kit::ScrollAxis::vertical, this);
    // The inner width at the standard 480: with a padding of 32 it is 416. resizeEvent() corrects
    // it once the card has its real width.
    content_ = new ModalDialogContent(480 - 2 * padding_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* title = text(props_.title, t.h2, c.textPrimary, this);
    // The layout belongs to content_, so adding a widget moves it there from the dialog, and it
    // scrolls with the column.
    column->addWidget(title);
    QLabel* description = nullptr;
    if (props_.description) {
        column->addSpacing(8);
        description = text(*props_.description, t.textSingle, c.textSecondary, this);
        column->addWidget(description);
    }
    if (const auto* box = std::get_if<ModalDialogVariantCheckbox>(&props_.variant)) {
        column->addSpacing(24);
        const auto variant = *box;
        column->addWidget(new FormInputCheckbox(
            {variant.label, variant.value, true, [variant] { if (variant.onChanged) variant.onChanged(!variant.value); }}, this));
        column->addSpacing(20);
    } else {
        column->addSpacing(24);
    }
    const auto* generic = std::get_if<ModalDialogVariantGeneric>(&props_.variant);
    // Both the callback and the label are needed; with only one of them there is no checkbox.
    if (generic && generic->onDoNotShowAgainChanged && generic->doNotShowAgainLabel) {
        auto onChanged = generic->onDoNotShowAgainChanged;
        doNotShowAgain_ = new FormInputCheckbox({*generic->doNotShowAgainLabel, false, true, {}, true}, this);
        doNotShowAgain_->setObjectName(QStringLiteral("doNotShowAgain"));
        doNotShowAgain_->setProps({*generic->doNotShowAgainLabel, false, true,
                                   [this, onChanged] {
                                       // The dialog holds the checkbox's state. Each press flips
                                       // it, shows it, then reports it, so the first press reports
                                       // true and the second false.
                                       doNotShowAgainValue_ = !doNotShowAgainValue_;
                                       auto p = doNotShowAgain_->props();
                                       p.value = doNotShowAgainValue_;
                                       doNotShowAgain_->setProps(p);
                                       onChanged(doNotShowAgainValue_);
                                   },
                                   true});
    }
    ZynButtonStylePtr primaryStyle = PlainZynButtonStyle::make(ZynButtonVariant::bright);
    if (props_.primaryAction.isDestructive)
        primaryStyle = ZynButtonStyle::withOverrides(
            PlainZynButtonStyle::make(ZynButtonVariant::contained),
            {.foregroundOverride = [](const InteractionState&, QColor) { return onAccentRed(); },
             .backgroundOverride = [](const InteractionState&, QColor) { return accentRed(); }});
    // The buttons have no parent yet; they get content_ when their row is added to the column.
    secondary_ = actionButton(props_.secondaryAction, PlainZynButtonStyle::make(ZynButtonVariant::outline));
    primary_ = actionButton(props_.primaryAction, primaryStyle);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    if (mobile_) {
        // The two buttons share the row's width equally, whatever their labels; the checkbox goes
        // below them.
        for (QWidget* button : {secondary_, primary_})
            button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
        buttons->addWidget(secondary_, 1);
        buttons->addSpacing(8);
        buttons->addWidget(primary_, 1);
        column->addLayout(buttons);
        if (doNotShowAgain_) {
            column->addSpacing(16);
            column->addWidget(doNotShowAgain_);
        }
    } else {
        // At the end of the row, after the checkbox taking the free width.
        if (doNotShowAgain_) {
            buttons->addWidget(doNotShowAgain_, 1);
            buttons->addSpacing(8);
        } else {
            buttons->addStretch(1);
        }
        buttons->addWidget(secondary_, 0, Qt::AlignVCenter);
        buttons->addSpacing(8);
        buttons->addWidget(primary_, 0, Qt::AlignVCenter);
        column->addLayout(buttons);
    }
    scroll_->setContent(content_);
    scroll_->setGeometry(rect().marginsRemoved(QMargins(padding_, padding_, padding_, padding_)));
    // The dialog is built before it stands in its window: the texts take the colours of the
    // theme it is shown under, and follow it.
    QPointer<QLabel> titleLabel(title), descriptionLabel(description);
    QuillaneTheme::depend(this, [this, titleLabel, descriptionLabel] {
        const auto scheme = QuillaneTheme::of(this).colorScheme();
        for (auto [label, colour] : {std::pair{titleLabel, scheme.textPrimary}, std::pair{descriptionLabel, scheme.textSecondary}}) {
            if (!label) continue;
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colour);
            label->setPalette(palette);
        }
        update();
    });
}

// The padding comes off the width before the column is measured and is added to the height after:
// at 480 with a padding of 32, the column's height at 416 plus 64.
int ModalDialog::heightForWidth(int width) const {
    return static_cast<ModalDialogContent*>(content_)->heightAt(std::max(0, width - 2 * padding_)) + 2 * padding_;
}

QSize ModalDialog::sizeHint() const {
    // Upright on a phone: as wide as anything, the barrier bounds it to the window's free width.
    const int width = mobile_ && mobileLayoutOf(this) == MobileLayout::portrait ? QWIDGETSIZE_MAX : 480;
    // The unbounded width is no use for measuring, so the height is given for 480. The barrier
    // asks heightForWidth() again once it knows the real width.
    return {width, heightForWidth(width == QWIDGETSIZE_MAX ? 480 : width)};
}

void ModalDialog::resizeEvent(QResizeEvent*) {
    // The column has a fixed width, so it must be told of the card's new one, or its texts would
    // stay wrapped for the old.
    static_cast<ModalDialogContent*>(content_)->setInnerWidth(std::max(0, width() - 2 * padding_));
    scroll_->setGeometry(rect().marginsRemoved(QMargins(padding_, padding_, padding_, padding_)));
}

void ModalDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QuillaneTheme::of(this).colorScheme().backgroundSecondary);
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

}  // namespace zyn

#include "moc_modal_dialog.cpp"
