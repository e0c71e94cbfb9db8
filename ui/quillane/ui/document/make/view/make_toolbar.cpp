/*
 * Provides the toolbar's widgets: a button that starts, submits or stops a generation, its
 * animated mark, and an undo button shown only while an undo is armed. State comes from the shared
 * MakeContext: its listeners call refresh(), which reads the current state again and passes it
 * down to the child widgets. Presses go the other way, into the context, and are then reported to
 * the analytics sink if there is one. The unfolding of the button's row is driven by one animation
 * value from 0 to 1, from which the sizes, positions and opacity are computed.
 */
#include "ui/quillane/ui/document/make/view/make_toolbar.h"

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/text_style.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/make/make_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace quillane {

namespace {

// Shared by the hover, the ring's fade and the unfolding, so that the ring and the label appear
// and disappear together. kTurnMs is one full turn of the ring.
constexpr std::int64_t kStateMs = 180;
constexpr std::int64_t kTurnMs = 1200;
constexpr double kLead = 10;
constexpr double kLabelBefore = 6;
constexpr double kLabelAfter = 12;
const QColor kMakeLight = QColor::fromRgba(0xFF6B66DA);
const QColor kMakeDark = QColor::fromRgba(0xFF8F89FA);

bool darkAt(const QWidget* widget) { return zyn::QuillaneTheme::of(widget).isDark(); }

// The listener keeps a plain pointer, so owner must outlive the driver. Here the drivers are
// members of the widget they repaint.
void follow(QWidget* owner, kit::AnimationDriver& driver) {
    driver.addListener([owner] { owner->update(); });
}

}  // namespace

// The icon has separate dark and light drawings with colours of their own; keepOriginalColors
// keeps them from being tinted.
zyn::QuillaneIconProps coloredMakeIconProps(bool dark, double size) {
    zyn::QuillaneIconProps props{dark ? zyn::QuillaneIcons::make_dark : zyn::QuillaneIcons::make_light, size, std::nullopt};
    props.keepOriginalColors = true;
    return props;
}

ColoredMakeIcon::ColoredMakeIcon(double size, QWidget* parent) : QWidget(parent), size_(size) {
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

// Rounded up so that a fractional size is not cut off: 19.5 asks for 20.
QSize ColoredMakeIcon::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

void ColoredMakeIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    zyn::paintQuillaneIcon(painter, rect(), coloredMakeIconProps(darkAt(this), size_), zyn::iconDefaultsAt(this));
}

MakeButtonMark::MakeButtonMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    // Lets the pointer through to the button underneath, which handles both the press and the
    // hover.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hover_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{.durationMs = kStateMs});
    work_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{.durationMs = kStateMs});
    spin_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{.durationMs = kTurnMs});
    follow(this, *hover_);
    follow(this, *work_);
    follow(this, *spin_);
    // The ring stops turning once it has faded out.
    work_->addStatusListener([this](kit::AnimationStatus status) {
        // dismissed means the fade is back at 0, where paintEvent no longer draws the ring, so
        // stopping the turn cannot be seen.
        if (status == kit::AnimationStatus::dismissed) spin_->stop();
    });
}

MakeButtonMark::~MakeButtonMark() = default;

// Acts only on values that changed, so callers may pass the full state at any time without
// restarting an animation under way.
void MakeButtonMark::setInputs(bool dark, bool hovered, bool working) {
    if (dark != dark_) {
        dark_ = dark;
        update();
    }
    if (hovered != hovered_) {
        hovered_ = hovered;
        hover_->animateTo(hovered ? 1 : 0, kStateMs, kit::curves::easeInOut());
    }
    if (working != working_) {
        working_ = working;
        work_->animateTo(working ? 1 : 0, kStateMs, kit::curves::easeInOut());
        // If work starts again while the ring is still fading out, it is still turning and goes on
        // from its present angle instead of jumping to the top.
        if (working && !spin_->isAnimating()) spin_->repeat(kTurnMs);
    }
}

double MakeButtonMark::hoverAmount() const { return hover_->value(); }
double MakeButtonMark::workingAmount() const { return work_->value(); }
double MakeButtonMark::turn() const { return spin_->value(); }

void MakeButtonMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double working = work_->value();
    // The bolt: a little larger under the pointer, smaller inside the ring while working.
    const double scale = (1 + 0.1 * hover_->value()) * (1 - 0.35 * working);
    // Hovered and working together give 1.1 * 0.65 = 0.715, a bolt of 14.3 pixels; at rest it has
    // the full 20.
    const double side = 20 * scale;
    const QRectF bolt(centre.x() - side / 2, centre.y() - side / 2, side, side);
    zyn::paintQuillaneIcon(painter, bolt, coloredMakeIconProps(dark_, 20), zyn::iconDefaultsAt(this));
    if (working <= 0) return;
    const QColor colour = dark_ ? kMakeDark : kMakeLight;
    QColor track = colour;
    track.setAlphaF(0.25 * working);
    QColor arc = colour;
    arc.setAlphaF(working);
    // The pen is 2 wide and centred on the path, so an inset of 1.5 leaves half a pixel free at
    // the edge and the ring is not clipped.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(ring);
    QPen pen(arc, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A quarter and a half of the ring, turning clockwise from the top.
    const int start = int((90 - 360 * spin_->value()) * 16);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The start at 90
    // degrees is therefore the top, and a quarter turn brings it to 0, three o'clock. The negative
    // span runs clockwise and grows with the fade to 135 degrees.
    painter.drawArc(ring, start, -int(135 * 16 * working));
}

// The button's row: the lead, the mark and the unfolding "Stop", laid out by hand so that the row
// narrows and widens with the animation.
class MakeButton::Content final : public QWidget {
public:
    Content(MakeButton* owner, QWidget* parent) : QWidget(parent), owner_(owner) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    // Measured afresh on each call, so a change of language or theme is picked up without a cache
    // to clear.
    double labelWidth() const {
        const kit::TextMetrics m = kit::layoutText(AppLocalizations::current().makeButtonMakingLabel(), textStyle(), 0);
        return std::ceil(m.longestLine);
    }
    kit::TextStyle textStyle() const {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        return theme.textTheme().controlsSingle.withColor(zyn::iconDefaultsAt(this).color);
    }
    QSize sizeHint() const override {
        // Folded, only the mark's 20 pixels remain. With a label 30 wide, half unfolded gives 5 +
        // 20 + 24 = 49 and fully unfolded 10 + 20 + 48 = 78.
        const double t = owner_->unfolded();
        const double width = kLead * t + 20 + (kLabelBefore + labelWidth() + kLabelAfter) * t;
        return QSize(int(std::ceil(width)), 20);
    }
    // Moves the mark by the same lead that sizeHint() counts, so the two must change together. It
    // runs on every step of the animation and on every resize.
    void place(MakeButtonMark* mark) {
        const double t = owner_->unfolded();
        mark->move(int(std::round(kLead * t)), (height() - 20) / 2);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(owner_->mark()); }
    void paintEvent(QPaintEvent*) override {
        const double t = owner_->unfolded();
        if (t <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gap before the label is not scaled, unlike in sizeHint(). Half unfolded with a label
        // 30 wide, x is 31 and the clip shows 49 - 31 - 6 = 12 pixels of it. Early in the
        // animation the difference is negative, and the clip is held at 0.
        const double x = kLead * t + 20 + kLabelBefore;
        // Unfolds from its start: the part beyond the row's width stays hidden.
        painter.setClipRect(QRectF(x, 0, std::max(0.0, width() - x - kLabelAfter * t), height()));
        painter.setOpacity(t);
        const QString label = AppLocalizations::current().makeButtonMakingLabel();
        const kit::TextStyle style = textStyle();
        const kit::TextMetrics m = kit::layoutText(label, style, 0);
        kit::layoutText(label, style, 0, Qt::AlignLeft, &painter, QPointF(x, (height() - m.height) / 2));
    }

private:
    MakeButton* owner_;
};

MakeButton::MakeButton(std::shared_ptr<MakeContext> context, MakeAnalyticsSink track, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), track_(std::move(track)) {
    setObjectName(QStringLiteral("makeButton"));
    unfold_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{.durationMs = kStateMs});
    button_ = new zyn::ZynButton({}, this);
    content_ = new Content(this, nullptr);
    mark_ = new MakeButtonMark(content_);
    button_->setChild(content_);
    // The pointer enters and leaves the inner button, not this widget, so hover is learnt by
    // watching the button's events.
    button_->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    // Goes from the inside out: the content's size hint changes with the value, the button is told
    // next, and this widget, whose hint is the button's, comes last.
    unfold_->addListener([this] {
        content_->place(mark_);
        content_->updateGeometry();
        content_->update();
        button_->updateGeometry();
        updateGeometry();
    });
    // A theme change applies at once, while a change of session below is animated.
    zyn::QuillaneTheme::depend(this, [this] { refresh(false); });
    // Without a context there is nothing to listen to, and the button stays in its resting state.
    if (context_) sessions_ = context_->addSessionListener([this] { refresh(true); });
    refresh(false);
}

MakeButton::~MakeButton() = default;

double MakeButton::unfolded() const { return unfold_->value(); }

QSize MakeButton::sizeHint() const { return button_->sizeHint(); }

// Derives everything from the current session, so it can be called at any time. With animate false
// the row jumps to its final width.
void MakeButton::refresh(bool animate) {
    making_ = context_ && context_->currentMakeSession();
    zyn::ZynButton::Props props;
    props.onPressed = [this] { press(); };
    props.padding = QMarginsF();
    // Far more than half the 32 pixel height, which gives round ends at any width.
    props.borderRadius = 999;
    props.minSize = QSizeF(32, 32);
    // The height is fixed at 32 while the width has no limit, so the row can grow with the label.
    props.maxSize = QSizeF(std::numeric_limits<double>::infinity(), 32);
    props.hitTargetSize = QSizeF(32, 32);
    props.animationScale = 0.95;
    // While a generation runs the label itself is visible, and the tooltip is left out.
    if (!making_) {
        props.tooltip = AppLocalizations::current().makeButtonTooltip();
        props.tooltipOffset = 18;
    }
    button_->setProps(std::move(props));
    if (animate) unfold_->animateTo(making_ ? 1 : 0, kStateMs, kit::curves::easeInOut());
    else unfold_->setValue(making_ ? 1 : 0);
    // The mark animates each change it is given, even when animate is false.
    mark_->setInputs(darkAt(this), hovered_, making_);
}

// Does nothing without a context. A running session takes precedence: the press stops it and
// returns before anything can be inserted or submitted.
void MakeButton::press() {
    if (!context_) return;
    const MakeLocation location = context_->location();
    const auto report = [this](AnalyticsEvent event) {
        if (track_) track_(std::move(event));
    };
    if (context_->currentMakeSession()) {
        context_->stopMake();
        report(MakeAnalyticsEvent::makeAborted(location));
        return;
    }
    // The context decides between inserting and submitting, and the result selects the event. An
    // ignored press reports nothing.
    switch (context_->insertMakePromptOrSubmitMake(0)) {
    case MakeButtonResult::promptInserted: report(MakeAnalyticsEvent::commandInitialized(location, MakeTrigger::button)); break;
    case MakeButtonResult::promptSubmitted: report(MakeAnalyticsEvent::makeSubmitted(location)); break;
    case MakeButtonResult::promptIgnored: break;
    }
}

bool MakeButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // Remembered as well as passed on, because refresh() later hands the mark its full state
        // again. The event still reaches the button.
        hovered_ = event->type() == QEvent::Enter;
        mark_->setInputs(darkAt(this), hovered_, making_);
    }
    return QWidget::eventFilter(watched, event);
}

void MakeButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The theme is looked up at this widget, so a move to another parent may call for other
    // colours.
    if (event->type() == QEvent::ParentChange) refresh(false);
}

MakeUndoButton::MakeUndoButton(std::shared_ptr<MakeContext> context, MakeAnalyticsSink track, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), track_(std::move(track)) {
    setObjectName(QStringLiteral("makeUndoButton"));
    zyn::ZynIconButton::Props props;
    props.icon = zyn::QuillaneIcons::arrow_undo;
    props.onPressed = [this] { press(); };
    props.tooltip = AppLocalizations::current().makeButtonUndoTooltip();
    props.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::text);
    button_ = new zyn::ZynIconButton(std::move(props), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
}

QSize MakeUndoButton::sizeHint() const { return button_->sizeHint(); }

// The undo is carried out before it is reported, and without a context neither happens.
void MakeUndoButton::press() {
    if (!context_) return;
    context_->undo();
    if (track_) track_(MakeAnalyticsEvent::makeUndone(context_->location()));
}

MakeToolbar::MakeToolbar(std::shared_ptr<MakeContext> context, MakeAnalyticsSink track, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("makeToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The sink is copied here and moved into the make button below; in the opposite order this
    // button would be given a moved-from sink.
    undo_ = new MakeUndoButton(context_, track, this);
    gap_ = new QWidget(this);
    gap_->setFixedWidth(2);
    make_ = new MakeButton(context_, std::move(track), this);
    layout->addWidget(undo_);
    layout->addWidget(gap_);
    layout->addWidget(make_);
    if (context_) undoArmed_ = context_->addUndoArmedListener([this] { refresh(); });
    // The listener reports only later changes, so the present state has to be applied once here.
    refresh();
}

MakeToolbar::~MakeToolbar() = default;

// The gap is hidden along with the undo button. A hidden widget takes no room in a Qt layout, so
// the make button then starts at the left edge instead of 2 pixels in.
void MakeToolbar::refresh() {
    const bool armed = context_ && context_->undoArmed();
    undo_->setVisible(armed);
    gap_->setVisible(armed);
}

}  // namespace quillane

#include "moc_make_toolbar.cpp"
