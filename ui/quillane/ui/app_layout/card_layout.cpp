#include "ui/quillane/ui/app_layout/card_layout.h"

#include "kit/widgets/curves.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/simulation.h"
#include "ui/zyn_design/src/theme/quillane_curves.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quillane {

namespace {

// The cards' transitions share the layout's cubic(0.74, 0.08, 0.25, 0.93).
const kit::Curve& cardCurve() { return zyn::QuillaneCurves::press(); }
// The row's spring towards a snap offset (the platform's default scroll spring: mass 0.5,
// stiffness 100, damping ratio 1.1).
const kit::SpringDescription kSnapSpring{0.5, 100, 1.1 * 2 * std::sqrt(0.5 * 100)};
constexpr auto kWheelSettleDelay = std::chrono::milliseconds(100);

QPointF wheelDelta(const QWheelEvent* event) {
    return event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 2 : QPointF(event->pixelDelta());
}

// Whether a view between `widget` and `row` (the card's page) can scroll.
bool pageCanScroll(const QWidget* widget, const QWidget* row) {
    for (const QWidget* w = widget; w && w != row; w = w->parentWidget()) {
        if (const auto* view = dynamic_cast<const kit::ScrollableView*>(w))
            if (const_cast<kit::ScrollableView*>(view)->scrollPosition().maxExtent() > 0) return true;
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
            if (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0) return true;
    }
    return false;
}

// A change of the card margin: 175 ms, ease-in-out cubic.
const kit::Curve& marginCurve() {
    static const kit::Curve curve = kit::Curve::cubic(0.645, 0.045, 0.355, 1);
    return curve;
}

const kit::Curve& scrollCurve() {
    static const kit::Curve curve = kit::Curve::cubic(0.4, 0, 0.2, 1);
    return curve;
}

// The spine: a 128-wide strip at the row's left edge whose right 48 show while older cards lie
// out of view, with a back button and the page title turned a quarter clockwise.
class SpineStrip final : public QWidget {
public:
    SpineStrip(CardLayout* layout, QWidget* parent) : QWidget(parent), layout_(layout) {
        setObjectName(QStringLiteral("spine"));
        zyn::ZynIconButton::Props props;
        props.icon = zyn::QuillaneIcons::arrow_left;
        props.style = buttonStyle(std::nullopt);
        props.onPressed = [this] {
            if (layout_->props().onSpineTap) layout_->props().onSpineTap(layout_->isSingleColumnLayout());
        };
        back_ = new zyn::ZynIconButton(std::move(props), this);
        back_->setObjectName(QStringLiteral("spineBack"));
        // Run by the layout, so that a fade ends on time while the strip itself is out of view.
        fade_ = std::make_unique<kit::AnimationDriver>(layout, kit::AnimationDriver::Options{kFadeMs, kFadeMs, 0, 1, 1});
        fade_->addListener([this] {
            if (!fade_->isAnimating()) outgoing_ = QImage();
            update();
        });
    }
    zyn::ZynIconButton* back() const { return back_; }
    // Over a cover picture the button rests on the picture's dominant colour adapted to the
    // theme; without a colour (no picture, or none found in it) the plain text look of the theme.
    void setButtonColor(std::optional<QColor> color) {
        if (color == buttonColor_) return;
        buttonColor_ = color;
        zyn::ZynIconButton::Props props = back_->props();
        props.style = buttonStyle(color);
        back_->setProps(std::move(props));
    }
    std::optional<QColor> buttonColor() const { return buttonColor_; }
    // A new background (another picture, or the same one for another spine state): the old one
    // fades out (ease-in) while the new one fades in (ease) over 500 ms.
    void setBackground(const QImage& background, SpineState state) {
        const qint64 key = background.isNull() ? 0 : background.cacheKey();
        if (key == backgroundKey_ && state == backgroundState_) return;
        const bool first = !backgroundState_;
        outgoing_ = first ? QImage() : fittedNow(incoming_);
        incoming_ = background;
        backgroundKey_ = key;
        backgroundState_ = state;
        if (first) {
            fade_->setValue(1);
        } else {
            fade_->setValue(0);
            fade_->forward();
        }
        update();
    }
    bool isFading() const { return fade_->isAnimating(); }
    // How far the background's cross-fade has come (1: the new background alone).
    double fadeProgress() const { return fade_->value(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize size = back_->sizeHint();
        back_->setGeometry(width() - 48 + (48 - size.width()) / 2, 34, size.width(), size.height());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The cover picture covers the strip, so that no card beneath shows through it.
        const double t = fade_->value();
        if (!outgoing_.isNull() && t < 1) {
            painter.setOpacity(kit::curves::easeIn().transform(1 - t));
            painter.drawImage(QPointF(0, 0), outgoing_);
        }
        if (!incoming_.isNull()) {
            painter.setOpacity(t < 1 ? kit::curves::ease().transform(t) : 1.0);
            painter.drawImage(QPointF(0, 0), fitted(incoming_));
        }
        painter.setOpacity(1);
        const QImage& cover = incoming_;
        painter.fillRect(QRectF(width() - 48, 0, 48, height()), QColor::fromRgba(0x1F000000));
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        painter.save();
        painter.translate(width() - 24, 34 + back_->height() + 20);
        painter.rotate(90);
        // The light title reads on a cover image; on the bare page background the theme's text.
        painter.setPen(cover.isNull() ? theme.colorScheme().textPrimary : QColor::fromRgba(0xFFF7F7FF));
        painter.setFont(theme.textTheme().h4.toFont());
        const QString title = layout_->props().spineTitle.isEmpty() ? QStringLiteral("Go Home") : layout_->props().spineTitle;
        painter.drawText(QRectF(0, -12, height(), 24), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.restore();
    }

private:
    static constexpr std::int64_t kFadeMs = 500;
    static zyn::ZynButtonStylePtr buttonStyle(std::optional<QColor> color) {
        return color ? zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::adaptive, color) : zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    }
    // The picture as the strip draws it now (null for none), kept for its fade out.
    QImage fittedNow(const QImage& cover) {
        if (cover.isNull() || size().isEmpty()) return QImage();
        return fitted(cover);
    }
    // The picture scaled once per picture and size to cover the strip, centred and cropped.
    const QImage& fitted(const QImage& cover) {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (fittedKey_ != cover.cacheKey() || fitted_.size() != pixels) {
            const QImage scaled = cover.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            fitted_ = scaled.copy((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2, pixels.width(), pixels.height());
            fitted_.setDevicePixelRatio(ratio);
            fittedKey_ = cover.cacheKey();
        }
        return fitted_;
    }

    CardLayout* layout_;
    zyn::ZynIconButton* back_;
    QImage fitted_;
    qint64 fittedKey_ = 0;
    std::optional<QColor> buttonColor_;
    std::unique_ptr<kit::AnimationDriver> fade_;
    QImage incoming_;
    QImage outgoing_;
    qint64 backgroundKey_ = 0;
    std::optional<SpineState> backgroundState_;
};

SpineStrip* stripOf(QWidget* spine) { return static_cast<SpineStrip*>(spine); }

}  // namespace

CardLayout::CardLayout(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)), row_(new QWidget(this)) {
    setObjectName(QStringLiteral("cardLayout"));
    row_->setObjectName(QStringLiteral("cardRow"));
    // The app layout's pointer rules follow moves over the row's margins too.
    row_->setMouseTracking(true);
    secondItem_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{175, 175, 0, 1, 0});
    secondItem_->addListener([this] { place(); });
    margin_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{175, 175, 0, 1, 1});
    margin_->addListener([this] { place(); });
    marginFrom_ = QSizeF(props_.marginWidth, props_.marginHeight);
    scroll_ = kit::AnimationDriver::unbounded(this, 0);
    scroll_->addListener([this] {
        offset_ = std::clamp(scroll_->value(), 0.0, maxScrollExtent());
        place();
    });
    spine_ = new SpineStrip(this, this);
    spineSlide_ = kit::AnimationDriver::unbounded(this, -128);
    spineSlide_->addListener([this] { place(); });
    zyn::QuillaneTheme::depend(this, [this] { update(); });
    qApp->installEventFilter(this);
}

void CardLayout::spineImageChanged() {
    SpineStrip* strip = stripOf(spine_);
    strip->setButtonColor(props_.spineColor ? props_.spineColor() : std::nullopt);
    strip->setBackground(spineBackground(), spineState());
}

QImage CardLayout::spineBackground() const {
    if (spineState() == SpineState::gone || !props_.spineImage) return QImage();
    return props_.spineImage();
}

double CardLayout::spineLeft() const { return props_.paddingLeft + spineSlide_->value(); }

void CardLayout::updateSpineState() {
    const SpineState state = spineState();
    if (state == shownSpine_) return;
    shownSpine_ = state;
    stripOf(spine_)->setBackground(spineBackground(), state);
    spineSlide_->animateTo(state == SpineState::peeking ? -80 : -128, 300, scrollCurve());
}

CardLayout::~CardLayout() {
    *alive_ = false;
    if (settleTimer_) settleTimer_->cancel();
}

double CardLayout::marginWidth() const {
    return marginFrom_.width() + (props_.marginWidth - marginFrom_.width()) * marginCurve().transform(margin_->value());
}

double CardLayout::marginHeight() const {
    return marginFrom_.height() + (props_.marginHeight - marginFrom_.height()) * marginCurve().transform(margin_->value());
}

void CardLayout::setProps(Props props) {
    const bool heroChanged = props.heroFlag != props_.heroFlag;
    if (props.marginWidth != props_.marginWidth || props.marginHeight != props_.marginHeight) {
        // From the margin shown now (a running change goes on from where it got to).
        marginFrom_ = QSizeF(marginWidth(), marginHeight());
        margin_->setValue(0);
        margin_->forward();
    }
    props_ = std::move(props);
    if (heroChanged) updateDimensions();
    place();
}

void CardLayout::setSecondaryItem(QWidget* item) {
    secondary_ = item;
    if (item) item->setParent(this);
    place();
}

CardWidthInput CardLayout::widthInput() const {
    return CardWidthInput{static_cast<double>(width()), props_.paddingLeft, props_.trailingMargin, marginWidth(), dimensions_->isSingleColumn()};
}

double CardLayout::secondaryWidth() const { return calculateActualWidth(dimensions_->secondary, false, widthInput()); }

double CardLayout::heroWidth() const {
    const double h = heroImageWidthFraction(width(), props_.paddingLeft, 0, *dimensions_);
    // With one card the hero panel takes its fraction; as a second card opens it widens to the
    // secondary fraction while it fades out.
    const double t = cardCurve().transform(secondItem_->value());
    return calculateActualWidth(h + (dimensions_->secondary - h) * t, true, widthInput());
}

double CardLayout::firstWidth() const {
    if (dimensions_->isSingleColumn()) return calculateActualWidth(dimensions_->firstItem, true, widthInput());
    const double h = heroImageWidthFraction(width(), props_.paddingLeft, 0, *dimensions_);
    const double single = dimensions_->hero - h + dimensions_->singleItem;
    const double t = cardCurve().transform(secondItem_->value());
    return calculateActualWidth(single + (dimensions_->firstItem - single) * t, true, widthInput());
}

double CardLayout::heroOpacity() const {
    if (dimensions_->isSingleColumn() || !props_.heroFlag) return 0;
    return 1 - cardCurve().transform(secondItem_->value());
}

double CardLayout::maxScrollExtent() const {
    if (cards_.empty()) return 0;
    double content = props_.paddingLeft + marginWidth() + firstWidth();
    for (std::size_t i = 1; i < cards_.size(); ++i) content += marginWidth() + secondaryWidth();
    content += marginWidth();
    return std::max(0.0, content - width());
}

SpineState CardLayout::spineState() const {
    return spineStateFor(cards_.size(), dimensions_->isSingleColumn(), offset_, firstWidth(), secondaryWidth());
}

void CardLayout::jumpTo(double offset) {
    scroll_->stop();
    settling_ = false;
    offset_ = std::clamp(offset, 0.0, maxScrollExtent());
    place();
}

void CardLayout::updateDimensions() {
    const CardLayoutDimensions* next = &dimensionsFor(cards_.size(), props_.heroFlag, width());
    dimensions_ = next;
}

void CardLayout::setCards(std::vector<Card> cards, std::vector<QWidget*> removed) {
    const std::size_t before = cards_.size();
    for (QWidget* widget : removed) leaving_.emplace_back(widget);
    cards_ = std::move(cards);
    for (const Card& card : cards_)
        if (card.widget && card.widget->parentWidget() != row_) card.widget->setParent(row_);
    const bool heroOff = !props_.heroFlag;
    if (heroOff || before != cards_.size()) updateDimensions();
    if (cards_.size() <= 1) {
        secondItem_->reverse();
    } else if (dimensions_->isSingleColumn()) {
        secondItem_->setValue(1);
    } else if (before <= 1) {
        secondItem_->forward();
    } else {
        secondItem_->setValue(1);
    }
    // The cards that left go once the row no longer shows them.
    for (QPointer<QWidget>& widget : leaving_)
        if (widget) widget->deleteLater();
    leaving_.clear();
    for (const Card& card : cards_)
        if (card.widget) card.widget->show();
    // A card that went may have named the window: the last card shown names it again.
    if (!removed.empty()) {
        for (auto card = cards_.rbegin(); card != cards_.rend(); ++card) {
            if (!card->widget) continue;
            zyn::PageCard* shown = qobject_cast<zyn::PageCard*>(card->widget.data());
            if (!shown)
                for (zyn::PageCard* inside : card->widget->findChildren<zyn::PageCard*>())
                    if (inside->isVisibleTo(card->widget)) {
                        shown = inside;
                        break;
                    }
            if (shown) {
                shown->showTitle();
                break;
            }
        }
    }
    place();
    if (cards_.size() > before || dimensions_->isSingleColumn()) scrollToEnd();
    else jumpTo(std::min(offset_, maxScrollExtent()));
}

void CardLayout::scrollToEnd() {
    const double target = maxScrollExtent();
    if (target == offset_) return;
    scroll_->setValue(offset_);
    settling_ = false;
    scroll_->animateTo(target, 300, scrollCurve());
}

QRect CardLayout::cardGeometry(std::size_t index) const {
    if (index >= cards_.size() || !cards_[index].widget) return {};
    QRect r = cards_[index].widget->geometry();
    r.translate(row_->pos());
    return r;
}

QRect CardLayout::heroGeometry() const { return secondary_ ? secondary_->geometry() : QRect(); }

void CardLayout::place() {
    row_->setGeometry(0, 0, width(), height());
    const int top = qRound(marginHeight());
    const int cardHeight = std::max(0, height() - 2 * top);
    double x = props_.paddingLeft + marginWidth() - offset_;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        QWidget* widget = cards_[i].widget;
        const double w = i == 0 ? firstWidth() : secondaryWidth();
        if (widget) {
            double shift = 0;
            // The second card slides in from the right by its own width.
            if (i == 1 && !dimensions_->isSingleColumn()) shift = w * (1 - cardCurve().transform(secondItem_->value()));
            widget->setGeometry(qRound(x + shift), top, qRound(w), cardHeight);
        }
        x += w + marginWidth();
    }
    updateSpineState();
    spine_->setGeometry(qRound(spineLeft()), 0, 128, height());
    spine_->setVisible(spineSlide_->value() > -128);
    spine_->raise();
    if (secondary_) {
        const double opacity = cards_.size() == 1 ? heroOpacity() : 0;
        const double w = heroWidth();
        const int right = props_.trailingMargin ? qRound(props_.marginWidth) : 0;
        secondary_->setGeometry(width() - right - qRound(w), top, qRound(w), cardHeight);
        secondary_->setVisible(opacity > 0);
        secondary_->setAttribute(Qt::WA_TransparentForMouseEvents, opacity == 0);
        secondary_->raise();
    }
    update();
}

void CardLayout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), props_.background);
    if (cards_.empty()) {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        painter.setPen(theme.colorScheme().textSecondary);
        painter.drawText(rect().adjusted(qRound(props_.paddingLeft), 0, 0, 0), Qt::AlignCenter, QStringLiteral("Nothing selected."));
    }
}

void CardLayout::resizeEvent(QResizeEvent*) {
    updateDimensions();
    if (cards_.size() >= 2 && !dimensions_->isSingleColumn()) secondItem_->setValue(1);
    offset_ = std::clamp(offset_, 0.0, maxScrollExtent());
    // New widths move the snap offsets: a row at rest (or settling) settles again on the nearest
    // card edge, so the spine peeks whenever older cards lie beneath it. A scroll to the end or
    // one hiding cards goes on to its own place.
    if (!scroll_->isAnimating() || settling_) {
        scroll_->stop();
        settling_ = false;
        settle();
    }
    place();
}

void CardLayout::wheelEvent(QWheelEvent* event) {
    const QPointF delta = wheelDelta(event);
    if (delta.x() == 0 && event->phase() != Qt::ScrollEnd) {
        event->ignore();
        return;
    }
    scrollByWheel(delta.x(), event->phase() == Qt::ScrollEnd);
    event->accept();
}

void CardLayout::scrollByWheel(double dx, bool gestureEnded) {
    if (dx != 0) jumpTo(offset_ - dx);
    if (settleTimer_) settleTimer_->cancel();
    settleTimer_.reset();
    if (gestureEnded || dx == 0) {
        settle();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    settleTimer_ = kit::currentTimers().startTimer(kWheelSettleDelay, [this, alive] {
        if (!alive.expired()) settle();
    });
}

bool CardLayout::isMoving() const {
    for (const auto* driver : {spineSlide_.get(), secondItem_.get(), scroll_.get(), margin_.get()})
        if (driver && driver->isAnimating()) return true;
    return stripOf(spine_)->isFading();
}

double CardLayout::spineFade() const { return stripOf(spine_)->fadeProgress(); }

std::optional<QColor> CardLayout::spineButtonColor() const { return stripOf(spine_)->buttonColor(); }

void CardLayout::settle() {
    settleTimer_.reset();
    const double target = snapTarget(offset_, 0, 0, cards_.size(), firstWidth(), secondaryWidth(), props_.paddingLeft,
                                     marginWidth(), width());
    // Without a snap offset (the cards fit) the row stays.
    if (target == offset_) return;
    scroll_->setValue(offset_);
    settling_ = true;
    scroll_->animateWith(std::make_shared<kit::SpringSimulation>(kSnapSpring, offset_, target, 0));
}

bool CardLayout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || resending_) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target == this || !row_->isAncestorOf(target)) return false;
    if (maxScrollExtent() <= 0) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPointF delta = wheelDelta(wheel);
    // Over a page that cannot scroll the row is the one view there to move: it takes the step's
    // sideways part, which the page (that takes every step it is given) would swallow.
    if (!pageCanScroll(target, row_)) {
        if (delta.x() == 0 && wheel->phase() != Qt::ScrollEnd) return false;
        scrollByWheel(delta.x(), wheel->phase() == Qt::ScrollEnd);
        return true;
    }
    // The lock applies only while both the row and the page under the pointer can scroll.
    if (delta.isNull()) {
        if (settleTimer_) scrollByWheel(0, true);
        return false;
    }
    const QPointF locked = direction_.handleScrollDelta(delta, std::chrono::microseconds(kit::currentClock().nowMicros()));
    if (locked.x() != 0) {
        scrollByWheel(locked.x(), wheel->phase() == Qt::ScrollEnd);
        return true;
    }
    if (delta.x() == 0) return false;
    // The page scrolls along its own axis only: the step goes on without its horizontal part,
    // up from the widget under the pointer until one takes it (Qt does not pass a step it did
    // not get from the platform on to the parents).
    resending_ = true;
    for (QWidget* w = target; w && w != row_; w = w->parentWidget()) {
        const QPointF at = w->mapFromGlobal(wheel->globalPosition());
        QWheelEvent vertical(at, wheel->globalPosition(), QPoint(0, wheel->pixelDelta().y()), QPoint(0, wheel->angleDelta().y()),
                             wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(w, &vertical);
        if (vertical.isAccepted()) break;
    }
    resending_ = false;
    return true;
}

}  // namespace quillane
