/*
 * Builds the tutorial bubble and the small widgets inside it, and animates its appearance. One
 * driver, owned or handed in, feeds a value to an eased appearance figure, from which opacity, the
 * content's mask, the painted bubble and the shadow's outline are all derived. A configuration is
 * turned into a fresh content widget by build(), and apply() then puts the current animation state
 * onto that content, so build() has to come first. The shadow lives beside the bubble in the same
 * parent and is repositioned on move, resize and show. The step counter runs separate animations
 * for its rolling number and its bar.
 */
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"

#include "kit/async/exception.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/scroll_fade/scroll_fade.h"
#include "ui/zyn_utils/host_platform.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace zyn {

namespace {

const QString kControllerChange = QStringLiteral("Changing the animation controller is not supported");
// Shared by the bubble's fill and the tint at the ends of the actions row, so that buttons seem to
// slide under the bubble's edge.
const QColor kBubble = QColor::fromRgba(0xFF6B66DA);
// A double, so that current / kSteps keeps its fraction: step 3 gives 0.5, where integer division
// would give 0.
constexpr double kSteps = 6;  // the tutorial's six steps

// Returns a label without a parent; the layout it is added to takes ownership. Word wrap makes its
// height depend on its width, which Coachmark::sizeHint() takes into account.
QLabel* label(const QString& text, const kit::TextStyle& style, QColor color) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setFont(style.toFont());
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// Text pieces and key symbols in a row, restyled from the theme around it (the bubble's dark one).
class CoachmarkLineWidget final : public QWidget {
public:
    CoachmarkLineWidget(std::vector<CoachmarkLinePiece> pieces, CoachmarkLineStyle style) : style_(style) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (CoachmarkLinePiece& piece : pieces) {
            if (piece.symbol) {
                // The row's own spacing is 0, so these 4 pixels on either side are the whole gap
                // around a key symbol.
                row->addSpacing(4);
                row->addWidget(new CoachmarkKeySymbol(piece.text, *piece.symbol), 0, Qt::AlignVCenter);
                row->addSpacing(4);
                continue;
            }
            // Spaces at the ends of a piece are dropped, because the gap beside a symbol is the
            // fixed one above: "Then press " is laid out as "Then press" plus 4 pixels.
            auto* text = new QLabel(piece.text.trimmed());
            // Only text labels are kept for restyling; key symbols read the theme each time they
            // paint. The layout makes the labels children of this widget, so the plain pointers
            // stay valid as long as it does.
            labels_.push_back(text);
            row->addWidget(text, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        // The first restyle runs before the widget has been placed in a bubble, so it may see
        // another theme. The dependency repeats it for the theme around the widget.
        QuillaneTheme::depend(this, [this] { restyle(); });
        restyle();
    }

private:
    void restyle() {
        const QuillaneThemeData theme = QuillaneTheme::of(this);
        const kit::TextStyle& text = style_ == CoachmarkLineStyle::title ? theme.textTheme().h2 : theme.textTheme().textMulti;
        for (QLabel* label : labels_) {
            label->setFont(text.toFont());
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
            label->setPalette(p);
        }
    }

    CoachmarkLineStyle style_;
    std::vector<QLabel*> labels_;
};

// The point of r that stays still while the bubble unrolls, in r's own coordinates. The return
// after the switch serves values outside the enum.
QPointF anchorOf(CoachmarkAlignment a, const QRectF& r) {
    switch (a) {
        case CoachmarkAlignment::topLeft: return r.topLeft();
        case CoachmarkAlignment::topRight: return r.topRight();
        case CoachmarkAlignment::bottomLeft: return r.bottomLeft();
        case CoachmarkAlignment::bottomRight: return r.bottomRight();
        case CoachmarkAlignment::topCenter: return {r.center().x(), r.top()};
        case CoachmarkAlignment::bottomCenter: return {r.center().x(), r.bottom()};
        case CoachmarkAlignment::center: return r.center();
    }
    return r.topLeft();
}

}  // namespace

CornerRadii coachmarkRadii(CoachmarkAlignment alignment) {
    switch (alignment) {
        case CoachmarkAlignment::topLeft: return resolveBorderRadius(16.0, RectCornerType::topLeft);
        case CoachmarkAlignment::topRight: return resolveBorderRadius(16.0, RectCornerType::topRight);
        case CoachmarkAlignment::bottomLeft: return resolveBorderRadius(16.0, RectCornerType::bottomLeft);
        case CoachmarkAlignment::bottomRight: return resolveBorderRadius(16.0, RectCornerType::bottomRight);
        // Reached by topCenter, bottomCenter and center, which have no corner to sharpen.
        default: return resolveBorderRadius(16.0, std::nullopt);
    }
}

CoachmarkProgress::CoachmarkProgress(int current, int total, QWidget* parent)
    : QWidget(parent),
      current_(current),
      total_(total),
      previous_(current),
      roll_(std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{200})),
      fraction_(this, 200, kit::Curve(), [this] { update(); }) {
    fraction_.setTarget(current / kSteps);
    // The end value means at rest, so the first number stands still and rolling begins with a call
    // to setCurrent().
    roll_->setValue(1);
    roll_->addListener([this] { update(); });
}

// Setting the same number again returns early, leaving a roll in progress undisturbed. Otherwise
// the old number must be saved before current_ is overwritten, since painting needs both. A change
// in mid-roll starts over from the number that was just arriving.
void CoachmarkProgress::setCurrent(int current) {
    if (current == current_) return;
    previous_ = current_;
    increase_ = previous_ < current;
    current_ = current;
    // The roll rests at 1 after the last change, so it has to be put back to 0 before it can run
    // forward again.
    roll_->setValue(0);
    roll_->forward();
    fraction_.setTarget(current / kSteps);
    update();
}

std::optional<double> CoachmarkProgress::leavingOffset() const {
    if (!roll_->isAnimating()) return std::nullopt;
    const double t = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93).transform(roll_->value());
    const double h = QuillaneTheme::of(this).textTheme().controlsSingleMono.lineHeight();
    // Going up, the old number leaves through the top, and going down through the bottom. With a
    // line height of 20 and t at 0.5, a step from 2 to 3 puts the 2 at -10.
    return (increase_ ? -h : h) * t;
}

// Uses the same curve and progress as leavingOffset(), which keeps the two numbers exactly one
// line height apart: with a line height of 20 and t at 0.5 the old one is at -10 and the new one
// at +10.
double CoachmarkProgress::arrivingOffset() const {
    if (!roll_->isAnimating()) return 0;
    const double t = kit::Curve::cubic(0.74, 0.08, 0.25, 0.93).transform(roll_->value());
    const double h = QuillaneTheme::of(this).textTheme().controlsSingleMono.lineHeight();
    return (increase_ ? h : -h) * (1 - t);
}

double CoachmarkProgress::counterWidth() const {
    const QFontMetricsF fm(QuillaneTheme::of(this).textTheme().controlsSingleMono.toFont());
    // Must spell the counter just as paintEvent() does, because the bar is drawn to this width.
    return fm.horizontalAdvance(QString::number(current_) + QStringLiteral(" of ") + QString::number(total_));
}

QSize CoachmarkProgress::sizeHint() const {
    const double h = QuillaneTheme::of(this).textTheme().controlsSingleMono.lineHeight();
    // One text line, a gap of 4 and a bar 4 high, matching the bar's position in paintEvent().
    // Rounding up keeps a fractional line height from cutting off the bar.
    return QSize(int(std::ceil(counterWidth())), int(std::ceil(h + 4 + 4)));
}

void CoachmarkProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const kit::TextStyle style = theme.textTheme().controlsSingleMono.withColor(kit::withOpacity(c.textPrimary, 0.7));
    const double h = style.lineHeight();
    const QFontMetricsF fm(style.toFont());
    const QString number = QString::number(current_);
    const QString rest = QStringLiteral(" of ") + QString::number(total_);
    const double numberWidth = fm.horizontalAdvance(number);
    // The number rolls inside its own box, clipped.
    painter.save();
    // The clip is one line high, so a number vanishes as it rolls out of the line, and wide enough
    // for the wider of the two, as from 9 to 10.
    painter.setClipRect(QRectF(0, 0, std::max(numberWidth, fm.horizontalAdvance(QString::number(previous_))), h));
    if (const auto leaving = leavingOffset()) {
        const QString old = QString::number(previous_);
        // Lines up the right edges of the old and new number. With digits 8 wide, going from 9 to
        // 10 places the 9 at 16 - 8 = 8, above the digit that replaces it.
        kit::layoutText(old, style, 0, Qt::AlignLeft, &painter, QPointF(numberWidth - fm.horizontalAdvance(old), *leaving));
    }
    kit::layoutText(number, style, 0, Qt::AlignLeft, &painter, QPointF(0, arrivingOffset()));
    painter.restore();
    kit::layoutText(rest, style, 0, Qt::AlignLeft, &painter, QPointF(numberWidth, 0));
    // The bar, as wide as the counter text.
    const QRectF bar(0, h + 4, counterWidth(), 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.fillStrong);
    painter.drawRoundedRect(bar, 2, 2);
    painter.setBrush(c.textPrimary);
    // The fraction is the animated one, so the fill glides to its new width while the number
    // rolls. At 0.5 it covers half of the counter's width.
    painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * shownFraction(), 4)), 2, 2);
}

Coachmark::Coachmark(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    // own_ is set only when no controller was given; the later checks of own_ rely on this to tell
    // an owned driver from an outside one.
    if (props_.controller) {
        driver_ = props_.controller;
    } else {
        own_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{300});
        driver_ = own_.get();
    }
    listener_ = driver_->addStatusListener([this](kit::AnimationStatus status) {
        // Reads props_ at the moment of completion, so a callback replaced through setProps()
        // takes effect without registering again.
        if (status == kit::AnimationStatus::completed && props_.onAnimationCompleted) props_.onAnimationCompleted();
    });
    driver_->addListener([this] { apply(); });
    build();
    // Just the bubble's own driver is started here; running an outside one is up to its owner. The
    // apply() below then shows whatever value the driver already has.
    if (own_) own_->forward();
    apply();
}

Coachmark::~Coachmark() {
    // The shadow is a child of the bubble's parent, so it would outlive the bubble. If the parent
    // has already destroyed it, the QPointer is null and the delete does nothing.
    delete shadow_.data();
    // An outside driver keeps running for its owner; only the listener goes.
    if (!own_ && driver_) driver_->removeListener(listener_);
}

void Coachmark::setProps(Props props) {
    // Checked before anything is assigned, so a throw leaves the old configuration in place. The
    // driver and its listeners are set up in the constructor alone, which is why the controller
    // has to stay the same.
    if (props.controller != props_.controller) throw kit::StateError(kControllerChange);
    props_ = std::move(props);
    build();
    apply();
}

std::function<QWidget*()> coachmarkLine(std::vector<CoachmarkLinePiece> pieces, CoachmarkLineStyle style) {
    // The builder can be called repeatedly, so each widget gets its own copy of the pieces and the
    // captured ones stay whole.
    return [pieces = std::move(pieces), style]() -> QWidget* { return new CoachmarkLineWidget(pieces, style); };
}

std::function<QWidget*()> coachmarkSuggestion(QString label, std::function<void()> onPressed) {
    // Label and callback are copied into the button on each call, so the builder can serve one
    // rebuild after another.
    return [label = std::move(label), onPressed = std::move(onPressed)]() -> QWidget* {
        ZynButton::Props b;
        b.label = label;
        b.onPressed = onPressed;
        b.borderRadius = 999;
        // Bright, not contained: under the bubble's dark theme a contained pill at rest is a 7 %
        // white fill with grey text, which hardly stands off the purple. Bright rests on
        // `fillStrong` with `textPrimary` and turns white with dark text when hovered or focused.
        b.style = PlainZynButtonStyle::make(ZynButtonVariant::bright);
        return new ZynButton(std::move(b));
    };
}

double Coachmark::appearance() const {
    // The clamp keeps a driver value outside 0 to 1 from reaching the curve. The result drives
    // both the opacity and the unrolled area, so the two stay in step.
    return kit::Curve::cubic(0.24, 0.22, 0.13, 1.0).transform(std::clamp(driver_->value(), 0.0, 1.0));
}

void Coachmark::build() {
    // Deleted later, not at once, because a rebuild can be set off by a button inside this very
    // content. The pointers into it are cleared right away, as the new configuration may have
    // neither a counter nor actions.
    if (content_) content_->deleteLater();
    progress_ = nullptr;
    actionsRow_ = nullptr;
    content_ = new QWidget(this);
    // The content is drawn in the dark theme, whatever the window's.
    QuillaneTheme::provide(content_, themeFor(InterfaceTheme::dark, Brightness::dark));
    // Read from content_ after the dark theme was provided there; asking the bubble itself would
    // give the surrounding theme.
    const QuillaneThemeData dark = QuillaneTheme::of(content_);
    const auto& t = dark.textTheme();
    const auto& c = dark.colorScheme();
    const int pad = int(platformAdaptiveValue(18.0, 16.0));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool hasTitle = !props_.title.isEmpty() || props_.titleLine;
    const bool hasSubtitle = !props_.subtitle.isEmpty() || props_.subtitleLine;
    // The parts above and below the divider. The divider is drawn only if both have something to
    // show.
    const bool top = hasTitle || props_.progress || hasSubtitle;
    const bool bottom = !props_.hint.isEmpty() || !props_.actions.empty();
    if (top) {
        auto* part = new QVBoxLayout;
        part->setContentsMargins(pad, pad, pad, pad);
        part->setSpacing(0);
        if (hasTitle || props_.progress) {
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            // A line builder wins over the plain text when both are set; the subtitle follows the
            // same rule.
            if (props_.titleLine) row->addWidget(props_.titleLine(), 1, Qt::AlignTop);
            else if (hasTitle) row->addWidget(label(props_.title, t.h2, c.textPrimary), 1, Qt::AlignTop);
            if (hasTitle && props_.progress) row->addSpacing(32);
            if (props_.progress) {
                progress_ = new CoachmarkProgress(props_.progress->first, props_.progress->second);
                row->addWidget(progress_, 0, Qt::AlignTop);
            }
            part->addLayout(row);
        }
        if (hasSubtitle) {
            if (hasTitle || props_.progress) part->addSpacing(8);
            part->addWidget(props_.subtitleLine ? props_.subtitleLine() : label(props_.subtitle, t.textMulti, c.textPrimary));
        }
        column->addLayout(part);
    }
    if (top && bottom) {
        auto* divider = new QWidget;
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette p = divider->palette();
        p.setColor(QPalette::Window, c.fillStrong);
        divider->setPalette(p);
        column->addWidget(divider);
    }
    if (bottom) {
        // Side padding is given to the hint and the buttons separately rather than to the whole
        // part, so the scrolling row can reach the bubble's edges.
        column->addSpacing(pad);
        if (!props_.hint.isEmpty()) {
            auto* hint = label(props_.hint, t.controlsMulti, kit::withOpacity(c.textPrimary, 0.7));
            hint->setContentsMargins(pad, 0, pad, 0);
            column->addWidget(hint);
        }
        if (!props_.hint.isEmpty() && !props_.actions.empty()) column->addSpacing(8);
        if (!props_.actions.empty()) {
            // The buttons scroll sideways; the hidden ends are tinted in the bubble's colour.
            auto* buttons = new QWidget;
            auto* row = new QHBoxLayout(buttons);
            row->setContentsMargins(pad, 0, pad, 0);
            row->setSpacing(8);
            // An empty builder, or one that returns null, is skipped and leaves no gap.
            for (const auto& action : props_.actions)
                if (QWidget* component = action ? action() : nullptr) row->addWidget(component);
            // Fixed at its natural size once all components are in, so that a narrow bubble
            // scrolls the buttons instead of squeezing them.
            buttons->setFixedSize(buttons->sizeHint());
            actionsRow_ = makeGradientOverflowRow(buttons, {80, 0, 80}, kBubble);
            column->addWidget(actionsRow_);
        }
        column->addSpacing(pad);
    }
    // Has to be in place before the resizeEvent() call below, because apply() casts the content's
    // effect to this type without checking it.
    content_->setGraphicsEffect(new QGraphicsOpacityEffect(content_));
    // Qt does not show a child by itself when it is added to a parent that is already visible, as
    // happens on a rebuild.
    content_->show();
    // The handler ignores its event, so null will do. The call gives the new content its geometry,
    // opacity and mask without waiting for a real resize.
    resizeEvent(nullptr);
    updateGeometry();
}

QSize Coachmark::sizeHint() const {
    // An unlimited width leaves it to the content.
    const int w = std::isfinite(props_.maxWidth) ? int(props_.maxWidth) : content_->sizeHint().width();
    // Wrapped text gets taller as the bubble gets narrower, so the height is asked for at the
    // chosen width, 272 by default.
    const int h = content_->layout()->hasHeightForWidth() ? content_->layout()->heightForWidth(w)
                                                          : content_->sizeHint().height();
    return QSize(w, h);
}

void Coachmark::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(rect());
    placeShadow();
    apply();
}

QRectF Coachmark::shownRect() const {
    const double v = appearance();
    const QRectF full(rect());
    const QPointF a = anchorOf(props_.alignment, full);
    // Scales the full rectangle about the anchor: v = 0 collapses it to that point and v = 1 gives
    // the whole bubble. For a 272 × 100 bubble anchored bottomLeft, v = 0.5 gives the area from
    // (0, 50) to (136, 100).
    return {a + (full.topLeft() - a) * v, a + (full.bottomRight() - a) * v};
}

void Coachmark::apply() {
    if (!content_) return;
    static_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect())->setOpacity(appearance());
    // The bubble unrolls from its alignment point.
    content_->setMask(QRegion(shownRect().toAlignedRect()));
    if (shadow_) shadow_->update();
    update();
}

void Coachmark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bubble is painted here, beneath the content widget. The radii keep their size while the
    // rectangle grows.
    painter.fillPath(cornerRadiiPath(shownRect(), coachmarkRadii(props_.alignment)), kBubble);
}

// The surrounding theme's overlay shadow (read before the content's switch to dark), from alpha 0
// to its own by the driver's value. It stands under the bubble as a sibling, larger than the
// bubble by the shadow's reach, so the bubble's own size is what its owner gave it.
class Coachmark::Shadow final : public QWidget {
public:
    explicit Shadow(Coachmark* bubble) : QWidget(bubble->parentWidget()), bubble_(bubble) {
        // The shadow reaches beyond the bubble, and clicks there must go to whatever lies below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    kit::BoxShadow shadow() const {
        kit::BoxShadow s = QuillaneTheme::of(bubble_).boxShadowScheme().overlay;
        // Follows the driver's plain value, not the eased appearance(): halfway through, an alpha
        // of 0.2 becomes 0.1.
        s.color.setAlphaF(float(s.color.alphaF() * std::clamp(bubble_->driver_->value(), 0.0, 1.0)));
        return s;
    }
    int reach() const {
        const kit::BoxShadow s = QuillaneTheme::of(bubble_).boxShadowScheme().overlay;
        // The furthest the shadow can extend on any side. A blur of 24, a spread of -4 and an
        // offset of (0, 8) give 24 + 4 + 8 = 36; the absolute values keep negative figures from
        // shrinking the margin.
        return int(std::ceil(s.blurRadius + std::abs(s.spread) + std::max(std::abs(s.offset.x()), std::abs(s.offset.y()))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!bubble_ || !bubble_->isVisible()) return;
        const kit::BoxShadow s = shadow();
        if (s.color.alpha() == 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Both positions are in the shared parent's coordinates, so their difference converts from
        // the bubble to the shadow. With a reach of 36 the shift is (36, 36).
        const QRectF shown = bubble_->shownRect().translated(bubble_->pos() - pos());
        kit::paintBoxShadow(painter, shown, 16, s);
    }

private:
    QPointer<Coachmark> bubble_;
};

void Coachmark::placeShadow() {
    if (!parentWidget()) return;
    // A shadow left in a former parent could not be stacked under the bubble, so a change of
    // parent replaces it.
    if (!shadow_ || shadow_->parentWidget() != parentWidget()) {
        delete shadow_.data();
        shadow_ = new Shadow(this);
    }
    auto* shadow = static_cast<Shadow*>(shadow_.data());
    const int r = shadow->reach();
    shadow->setGeometry(geometry().adjusted(-r, -r, r, r));
    // Before the bubble is first shown this keeps the shadow hidden; showEvent() comes back here
    // to reveal it.
    shadow->setVisible(isVisible());
    // A newly created sibling starts on top, so it has to be moved below the bubble.
    shadow->stackUnder(this);
    shadow->update();
}

void Coachmark::moveEvent(QMoveEvent*) { placeShadow(); }
void Coachmark::showEvent(QShowEvent*) { placeShadow(); }
void Coachmark::hideEvent(QHideEvent*) {
    if (shadow_) shadow_->hide();
}

CoachmarkKeySymbol::CoachmarkKeySymbol(QString label, QuillaneIconData icon, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), icon_(std::move(icon)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Without a label this is 4 + 16 + 4 = 24 wide and 16 + 8 = 24 high. A label 30 wide with a line
// height of 20 gives 8 + 30 + 4 + 16 + 8 = 66 by 28. The paddings must match those in
// paintEvent().
QSize CoachmarkKeySymbol::sizeHint() const {
    const kit::TextStyle style = QuillaneTheme::of(this).textTheme().controlsSingle;
    const double side = label_.isEmpty() ? 4 : 8;
    const double labelWidth = label_.isEmpty() ? 0 : QFontMetricsF(style.toFont()).horizontalAdvance(label_) + 4;
    const double inner = std::max(16.0, label_.isEmpty() ? 16.0 : style.lineHeight());
    return QSize(int(std::ceil(side * 2 + labelWidth + 16)), int(std::ceil(inner + 8)));
}

void CoachmarkKeySymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto c = theme.colorScheme();
    // Inset by half the pen's width, so the whole outline falls inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(c.fillStrong, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    double x = label_.isEmpty() ? 4 : 8;
    if (!label_.isEmpty()) {
        const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(c.textPrimary);
        kit::layoutText(label_, style, 0, Qt::AlignLeft, &painter, QPointF(x, (height() - style.lineHeight()) / 2));
        // Moves past the label and a gap of 4: a label 30 wide puts the icon at 8 + 30 + 4 = 42,
        // leaving 8 free on the right of a 66 wide symbol.
        x += QFontMetricsF(style.toFont()).horizontalAdvance(label_) + 4;
    }
    QuillaneIconProps props;
    props.icon = icon_;
    props.size = 16;
    props.color = c.textPrimary;
    paintQuillaneIcon(painter, QRectF(x, (height() - 16) / 2.0, 16, 16), props, iconDefaultsAt(this));
}

}  // namespace zyn

#include "moc_coachmark.cpp"
