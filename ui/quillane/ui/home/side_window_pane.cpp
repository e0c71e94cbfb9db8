/*
 * Lays out a cover that slides down to make room for the open page's settings panel. Button
 * presses, a new pane key and the host's notices all end in apply(), which takes over the host's
 * current panel and sets where the cover should go. place() then derives all geometry from the
 * animated top edge and runs again on each step of the slide. The panel is borrowed: it is a child
 * of the pane while it is the host's current one, and is let go when replaced or when the pane is
 * destroyed.
 */
#include "ui/quillane/ui/home/side_window_pane.h"

#include "kit/widgets/curves.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/home/page_settings_host.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillane {

namespace {

constexpr double kCornerRadius = 12;
constexpr int kButtonInset = 24;
constexpr int kButtonGap = 8;

// The cover's slide when the backdrop opens or closes: 180 ms, ease-in sine.
const kit::Curve& slideCurve() {
    static const kit::Curve curve = kit::Curve::cubic(0.47, 0, 0.745, 0.715);
    return curve;
}

}  // namespace

// --- overlay button ---------------------------------------------------------------------------

CoverOverlayButton::CoverOverlayButton(Icon icon, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), icon_(icon), onPressed_(std::move(onPressed)) {
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CoverOverlayButton::setTooltip(const QString& text) {
    if (text == tooltip_) return;
    tooltip_ = text;
    // The tooltip is looked up among the direct children rather than kept in a field, so a changed
    // text is synced into the one already there.
    QPointer<zyn::ZynTooltip> slot = findChild<zyn::ZynTooltip*>(QString(), Qt::FindDirectChildrenOnly);
    zyn::ZynTooltip::Props props;
    props.message = text;
    props.verticalOffset = 18;
    zyn::ZynTooltip::sync(slot, this, text.isEmpty() ? std::nullopt : std::optional(props));
}

void CoverOverlayButton::press() const {
    if (onPressed_) onPressed_();
}

void CoverOverlayButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The leading byte is the opacity of the black: 0x8C is 140 of 255, about 55 %, under the
    // pointer, and 0x59 is 89, about 35 %, otherwise.
    painter.setBrush(QColor::fromRgba(hovered_ ? 0x8C000000 : 0x59000000));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    zyn::QuillaneIconProps icon;
    icon.icon = icon_ == Icon::settings ? zyn::QuillaneIcons::settings : zyn::QuillaneIcons::sidebar_toggle;
    icon.size = 20;
    icon.color = QColor::fromRgba(0xFFFFFFFF);
    if (icon_ == Icon::coverToggle) {
        // Half a turn about the centre.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(180);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    zyn::paintQuillaneIcon(painter, QRectF(rect()), icon, zyn::iconDefaultsAt(this));
}

void CoverOverlayButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, even if the pointer has left it, so
    // dragging off the button before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

void CoverOverlayButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void CoverOverlayButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

// --- pane -------------------------------------------------------------------------------------

SideWindowPane::SideWindowPane(PageSettingsWidgetHost& host, QWidget* cover, Props props, QWidget* parent)
    : QWidget(parent), host_(host), props_(std::move(props)), foreground_(new QWidget(this)), cover_(cover),
      top_(this, 180, slideCurve(), [this] { place(); }) {
    setObjectName(QStringLiteral("sideWindowPane"));
    foreground_->setObjectName(QStringLiteral("sideWindowPaneCover"));
    // The cover takes the pointer itself, so that hovering it shows the buttons.
    foreground_->setMouseTracking(true);
    // Enter and Leave of the cover area reach the pane through this filter and decide whether the
    // buttons show.
    foreground_->installEventFilter(this);
    if (cover_) {
        cover_->setParent(foreground_);
        // The image lets the pointer through to foreground_, which is the widget whose hover
        // counts.
        cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    settings_ = new CoverOverlayButton(CoverOverlayButton::Icon::settings, [this] { toggleBackdrop(); }, foreground_);
    settings_->setObjectName(QStringLiteral("pageSettingsButton"));
    toggle_ = new CoverOverlayButton(CoverOverlayButton::Icon::coverToggle, [this] {
        if (props_.toggleShowCoverImage) props_.toggleShowCoverImage();
    }, foreground_);
    toggle_->setObjectName(QStringLiteral("toggleCoverImageButton"));

    zyn::ZynButton::Props done;
    done.label = AppLocalizations::current().sidePanelBackgroundDoneButtonText();
    done.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    done.contentPadding = QMarginsF(14, 6, 14, 6);
    done.onPressed = [this] {
        showBackdrop_ = false;
        apply(true);
    };
    done_ = new zyn::ZynButton(std::move(done), this);
    done_->setObjectName(QStringLiteral("pageSettingsDoneButton"));

    std::weak_ptr<bool> alive = alive_;
    hostListener_ = host_.addListener([this, alive] {
        if (!alive.expired()) apply(true);
    });
    zyn::QuillaneTheme::depend(this, [this] { update(); });
    top_.jumpTo(0);
    // Must stay after the buttons are created, since apply() and place() use all three unchecked.
    // It also picks up a panel the host was given before this pane existed.
    apply(false);
}

SideWindowPane::~SideWindowPane() {
    *alive_ = false;
    if (!host_.isDisposed()) host_.removeListener(hostListener_);
    // A panel that is still the host's goes with its page, not with the pane.
    if (panel_) panel_->setParent(nullptr);
}

// Both conditions count: if the host loses its panel while showBackdrop_ is set, the cover slides
// back up, and a panel registered later opens again without another press.
bool SideWindowPane::isOpen() const { return showBackdrop_ && host_.pageSettingsWidget() != nullptr; }

// A new key closes the backdrop with a jump, so that the next page does not begin with the
// previous one's slide. The same key leaves an open backdrop alone.
void SideWindowPane::setPaneKey(const QString& key) {
    if (key == key_) return;
    key_ = key;
    showBackdrop_ = false;
    apply(false);
}

void SideWindowPane::refresh() { apply(true); }

void SideWindowPane::toggleBackdrop() {
    showBackdrop_ = !showBackdrop_;
    apply(true);
}

void SideWindowPane::apply(bool animate) {
    QWidget* panel = host_.pageSettingsWidget();
    // The old panel is made parentless, not deleted: it belongs to its page, and a panel left as a
    // child here would be destroyed together with the pane.
    if (panel_ && panel_ != panel) {
        panel_->hide();
        panel_->setParent(nullptr);
    }
    panel_ = panel;
    // setParent() hides a widget, so visibility is set only afterwards. The check spares a panel
    // that is already here from being hidden and shown at every refresh.
    if (panel_ && panel_->parentWidget() != this) panel_->setParent(this);
    const bool open = isOpen();
    if (panel_) panel_->setVisible(open);
    done_->setVisible(open);
    const double top = open ? kPanelHeight : 0;
    if (animate) top_.setTarget(top);
    else top_.jumpTo(top);
    const bool shown = !props_.showCoverImage || props_.showCoverImage();
    // Only the image is hidden. foreground_ stays in place and still notices the pointer, so the
    // toggle that brings the cover back can be reached.
    if (cover_) cover_->setVisible(shown);
    const AppLocalizations& t = AppLocalizations::current();
    toggle_->setTooltip(shown ? t.hideCoverImage() : t.showCoverImage());
    // Needed besides the animation: a new panel or a changed button state must be laid out even
    // when the cover's top edge does not move.
    place();
}

void SideWindowPane::place() {
    const int top = qRound(top_.value());
    // The cover keeps its bottom edge and loses height from above: in a pane 600 high with the top
    // at 200 it gets 400. The clamp covers a pane shorter than the slide.
    foreground_->setGeometry(0, top, width(), std::max(0, height() - top));
    if (cover_) cover_->setGeometry(foreground_->rect());
    // The panel has its full height from the first step, so its content is not laid out anew while
    // the cover moves.
    if (panel_) panel_->setGeometry(0, 0, width(), static_cast<int>(kPanelHeight));
    const QSize doneSize = done_->sizeHint();
    done_->setGeometry(width() - kButtonInset - doneSize.width(), kButtonInset, doneSize.width(), doneSize.height());
    // A panel given to the pane by setParent() lands above its siblings and would cover the Done
    // button.
    done_->raise();
    // The buttons at the cover's top right while the pointer is over it: the settings button
    // only while a panel is given and the backdrop closed.
    const bool showSettings = hovered_ && panel_ && !showBackdrop_;
    // Placed from the right: in a cover 400 wide the toggle ends at 376, and the settings button
    // ends 8 pixels before the toggle begins.
    int right = foreground_->width() - kButtonInset;
    toggle_->move(right - CoverOverlayButton::kSize, kButtonInset);
    toggle_->setVisible(hovered_);
    right -= CoverOverlayButton::kSize + kButtonGap;
    settings_->move(right - CoverOverlayButton::kSize, kButtonInset);
    settings_->setVisible(showSettings);
    toggle_->raise();
    settings_->raise();
    update();
}

bool SideWindowPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == foreground_) {
        // A move onto one of the buttons (the cover's children) is no leave.
        if (event->type() == QEvent::Enter && !hovered_) {
            hovered_ = true;
            place();
        } else if (event->type() == QEvent::Leave && hovered_) {
            hovered_ = false;
            place();
        }
    }
    // The filter only observes; the events still go on to the cover.
    return QWidget::eventFilter(watched, event);
}

void SideWindowPane::paintEvent(QPaintEvent*) {
    // Both tests are needed. When closing, isOpen() is false at once while the cover is still
    // sliding, and the surface must stay until the top reaches 0; when opening, isOpen() is true
    // before the top has moved.
    if (top_.value() <= 0 && !isOpen()) return;
    // The backdrop: a panel in the theme's surface colour with rounded corners.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(zyn::QuillaneTheme::of(this).colorScheme().background);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

// place() reads the slide's current value, so a resize in the middle of a slide does not make the
// cover jump.
void SideWindowPane::resizeEvent(QResizeEvent*) { place(); }

}  // namespace quillane
