#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quillane {

namespace {

// The placeholder mark of a source, in textSecondary.
class SourcePlaceholder final : public QWidget {
public:
    // The mark lets mouse events through to the widget below it, so it never takes a press meant
    // for a button.
    explicit SourcePlaceholder(double size) : size_(size) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        zyn::paintQuillaneIcon(painter, QRectF(rect()),
                               {.icon = zyn::QuillaneIcons::source_placeholder, .size = size_, .color = colours.textSecondary},
                               zyn::iconDefaultsAt(this));
    }

private:
    double size_;
};

// Rounds up, so that a fractional size gets enough whole pixels: 16.8 becomes 17.
int ceilInt(double v) { return int(std::ceil(v)); }

}  // namespace

ExternalSourceIcon::ExternalSourceIcon(QString url, double size, QWidget* parent) : QWidget(parent), size_(size) {
    // One factory serves both the loading and the failed state. It holds the size by value, so it
    // can be called after the constructor has returned.
    const auto placeholder = [size] { return static_cast<QWidget*>(new SourcePlaceholder(size)); };
    image_ = new CachedImage(
        {.url = std::move(url), .placeholder = placeholder, .errorPlaceholder = placeholder, .fit = ImageFit::contain,
         .width = size, .height = size},
        this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ExternalSourceIcon::sizeHint() const { return {ceilInt(size_), ceilInt(size_)}; }

void ExternalSourceIcon::resizeEvent(QResizeEvent*) { image_->setGeometry(rect()); }

ExternalSourceButton::ExternalSourceButton(QString url, double size, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), size_(size) {
    // The action decides the structure once, at construction: with one, the icon sits inside a
    // button; without one, the icon is a direct child and button() stays null.
    if (onPressed) {
        zyn::ZynButton::Props props;
        props.onPressed = std::move(onPressed);
        props.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::text);
        props.fixedSize = QSizeF(size, size);
        props.padding = QMarginsF();
        props.borderRadius = 8;
        props.tooltip = AppLocalizations::current().generalMetadataSourceTooltip();
        props.tooltipOffset = 12;
        props.tooltipPreferBelow = false;
        button_ = new zyn::ZynButton(std::move(props), this);
        // The icon is made without a parent here and handed over through setChild; in the other
        // branch this widget is its parent from the start.
        icon_ = new ExternalSourceIcon(std::move(url), 0.7 * size);
        button_->setChild(icon_);
    } else {
        icon_ = new ExternalSourceIcon(std::move(url), 0.7 * size, this);
    }
}

QSize ExternalSourceButton::sizeHint() const { return {ceilInt(size_), ceilInt(size_)}; }

void ExternalSourceButton::resizeEvent(QResizeEvent*) {
    // With a button, the button takes the whole area and the icon inside it is not placed here.
    if (button_) {
        button_->setGeometry(rect());
        return;
    }
    // For a size of 24 the icon's side is 0.7 × 24 = 16.8, rounded up to 17. In a 24-pixel box the
    // whole-number division puts it at (24 - 17) / 2 = 3, which leaves 3 pixels before it and 4
    // after.
    const int side = ceilInt(0.7 * size_);
    icon_->setGeometry(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

OpenTaskDetailsButton::OpenTaskDetailsButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), onPressed_(std::move(onPressed)) {
    zyn::ZynButton::Props props;
    props.onPressed = [] {};  // the eager tap below opens the details
    props.icon = zyn::QuillaneIcons::arrow_right;
    props.contentPadding = QMarginsF();
    props.padding = QMarginsF();
    props.fixedSize = QSizeF(20, 20);
    props.hitTargetPadding = QMarginsF(2, 2, 2, 2);
    props.tooltip = AppLocalizations::current().commonOpenTaskDetailsButtonTooltip();
    props.tooltipOffset = 12;
    props.tooltipPreferBelow = false;
    const auto bright = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::bright);
    // The style functions live in the button's properties and may be asked for a colour when this
    // widget is gone; the guarded pointer then reads as null, and they fall back to an invalid
    // colour or to the style's own.
    QPointer<OpenTaskDetailsButton> self(this);
    props.style = zyn::ZynButtonStyle::withOverrides(
        bright, {.foregroundOverride = [self](const kit::InteractionState&, QColor) {
                     return self ? zyn::QuillaneTheme::of(self).colorScheme().textInverse : QColor();
                 },
                 .backgroundOverride = [self](const kit::InteractionState& state, QColor own) {
                     // An active state keeps the bright style's background; only the resting state
                     // is replaced.
                     if (state.isActive() || !self) return own;
                     return zyn::QuillaneTheme::of(self).colorScheme().textSecondary;
                 }});
    button_ = new zyn::ZynButton(std::move(props), this);
    // As a filter, this widget sees the button's events before the button does.
    button_->installEventFilter(this);
}

QSize OpenTaskDetailsButton::sizeHint() const { return button_->sizeHint(); }

void OpenTaskDetailsButton::resizeEvent(QResizeEvent*) { button_->setGeometry(rect()); }

// Qt reports a double click as press, release, double click, release. The first release finds
// inSeries_ false and runs the action; the double click sets it, so the second release is skipped.
bool OpenTaskDetailsButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The second click of a quick series opens nothing more.
            inSeries_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Reads and clears the flag in one step, on a release of whichever button, so the next
            // separate click counts as a first one again.
            const bool second = std::exchange(inSeries_, false);
            // A release outside the button cancels the click.
            if (!second && mouse->button() == Qt::LeftButton && button_->rect().contains(mouse->position().toPoint()) &&
                onPressed_) {
                kit::WindowContext::of(this).call(onPressed_);
            }
        }
    }
    // The base filter returns false, so the button still handles each event and shows its own
    // pressed and hovered states.
    return QWidget::eventFilter(watched, event);
}

PageTitle::PageTitle(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
    // A new theme can change the h1 font and with it the size hint, so the layout is told before
    // the repaint.
    zyn::QuillaneTheme::depend(this, [this] {
        updateGeometry();
        update();
    });
}

QSize PageTitle::sizeHint() const {
    const auto m = kit::layoutText(title_, zyn::QuillaneTheme::of(this).textTheme().h1, 0);
    return QSize(ceilInt(m.longestLine), ceilInt(m.height));
}

void PageTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto theme = zyn::QuillaneTheme::of(this);
    auto style = theme.textTheme().h1;
    // A colour set in the text style wins; textPrimary only fills in for a missing one.
    if (!style.color) style.color = theme.colorScheme().textPrimary;
    kit::layoutText(title_, style, width(), Qt::AlignLeft, &painter, QPointF(0, 0));
}

}  // namespace quillane

#include "moc_task_row_buttons.cpp"
