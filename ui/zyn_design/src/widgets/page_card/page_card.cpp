#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace zyn {

namespace {
constexpr double kBlurSigma = 46.688;
}

PageCard::PageCard(QWidget* parent) : QWidget(parent) {
    QuillaneTheme::depend(this, [this] { QWidget::update(); });
}

double PageCard::cornerRadius() const { return platformAdaptiveValue(12.0, 0.0); }

void PageCard::setTitle(const QString& title) {
    title_ = title;
    if (isVisible()) kit::WindowContext::of(this).setTitle(title_);
}

void PageCard::showTitle() { kit::WindowContext::of(this).setTitle(title_); }

void PageCard::setContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    place();
}

void PageCard::setBottomBar(QWidget* bar) {
    bar_ = bar;
    if (bar) bar->setParent(this);
    place();
    measureBarAfterFrame();
}

void PageCard::setFloatingButton(QWidget* button) {
    button_ = button;
    if (button) button->setParent(this);
    place();
}

void PageCard::measureBarAfterFrame() {
    QPointer<PageCard> self(this);
    kit::WindowContext::of(this).scheduler().addPostFrameCallback([self] {
        if (!self) return;
        // Takes effect at the next placement, as the content's padding.
        self->barHeight_ = self->bar_ ? self->bar_->height() : 0;
        self->place();
    });
}

void PageCard::place() {
    const int w = width(), h = height();
    if (bar_) {
        const int barH = bar_->sizeHint().height();
        bar_->setGeometry(0, h - barH, w, barH);
        bar_->show();
    }
    if (content_) content_->setGeometry(0, 0, w, h - static_cast<int>(bar_ ? barHeight_ : 0));
    if (button_) {
        const QSize s = button_->sizeHint();
        const int bottom = 24;  // the bottom safe-area padding (none on the desktop), at least 24
        button_->setGeometry(w - s.width(), h - bottom - s.height(), s.width(), s.height());
        button_->raise();
        button_->show();
    }
}

void clipToRoundedRect(QWidget* card, double radius) {
    auto* effect = qobject_cast<kit::TransformEffect*>(card->graphicsEffect());
    if (radius <= 0) {
        if (effect) card->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new kit::TransformEffect(card);
        card->setGraphicsEffect(effect);
    }
    effect->setRoundedClip(card->rect(), radius);
}

void PageCard::resizeEvent(QResizeEvent*) {
    place();
    clipToRoundedRect(this, cornerRadius());
}

void PageCard::showEvent(QShowEvent*) {
    clipToRoundedRect(this, cornerRadius());
    kit::WindowContext::of(this).setTitle(title_);
}

void PageCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    p.fillPath(path, QuillaneTheme::of(this).colorScheme().background);
}

PageCardToolbar::PageCardToolbar(QString title, std::vector<QWidget*> leadingActions, double safeTop, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), top_(safeTop) {
    for (QWidget* w : leadingActions) {
        w->setParent(this);
        leading_.emplace_back(w);
    }
    QuillaneTheme::depend(this, [this] { QWidget::update(); });
}

// The leading actions in a row with 8 between neighbours, as narrow as they are.
static double actionsWidth(const std::vector<QPointer<QWidget>>& actions) {
    double w = 0;
    for (const auto& a : actions)
        if (a && !a->isHidden()) w += a->sizeHint().width() + (w > 0 ? 8 : 0);
    return w;
}

QRectF PageCardToolbar::titleRect() const {
    const kit::TextStyle& h3 = QuillaneTheme::of(this).textTheme().h3;
    const kit::TextMetrics m = kit::layoutText(title_, h3, 0);
    const std::optional<QSizeF> leading =
        leading_.empty() ? std::nullopt : std::optional<QSizeF>(QSizeF(actionsWidth(leading_), 80));
    const std::optional<QSizeF> trailing =
        trailing_.empty() ? std::nullopt : std::optional<QSizeF>(QSizeF(actionsWidth(trailing_), 80));
    const ToolbarPlacement place = toolbarLayout(width() - 48, 80, ToolbarSlots{leading, QSizeF(m.longestLine, m.height), trailing}, {});
    return place.middle->translated(24, top_);
}

void PageCardToolbar::setTitle(QString title) {
    if (title == title_) return;
    title_ = std::move(title);
    QWidget::update();
}

void PageCardToolbar::setTrailingActions(std::vector<QWidget*> actions) {
    for (const auto& a : trailing_)
        if (a) a->deleteLater();
    trailing_.clear();
    for (QWidget* w : actions) {
        w->setParent(this);
        w->show();
        trailing_.emplace_back(w);
    }
    resizeEvent(nullptr);
    QWidget::update();
}

bool PageCardToolbar::event(QEvent* event) {
    // An action whose size hint changed (a label shown or gone) is placed again.
    if (event->type() == QEvent::LayoutRequest) {
        resizeEvent(nullptr);
        QWidget::update();
    }
    return QWidget::event(event);
}

void PageCardToolbar::resizeEvent(QResizeEvent*) {
    int x = 24;
    for (const auto& a : leading_) {
        if (!a || a->isHidden()) continue;
        const QSize s = a->sizeHint();
        a->setGeometry(x, static_cast<int>(top_) + (80 - s.height()) / 2, s.width(), s.height());
        x += s.width() + 8;
    }
    int right = width() - 24;
    for (auto it = trailing_.rbegin(); it != trailing_.rend(); ++it) {
        if (!*it || (*it)->isHidden()) continue;
        const QSize s = (*it)->sizeHint();
        right -= s.width();
        (*it)->setGeometry(right, static_cast<int>(top_) + (80 - s.height()) / 2, s.width(), s.height());
        right -= 8;
    }
}

void PageCardToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto theme = QuillaneTheme::of(this);
    p.fillRect(rect(), theme.colorScheme().background);
    const QRectF r = titleRect();
    const kit::TextStyle h3 = theme.textTheme().h3.withColor(theme.colorScheme().textPrimary);
    const QString shown = QFontMetricsF(h3.toFont()).elidedText(title_, Qt::ElideRight, r.width());
    kit::layoutText(shown, h3, 0, Qt::AlignLeft, &p, r.topLeft());
}

void renderBelow(QWidget* bar, QImage& into) {
    // What lies below the bar among its siblings (in stacking order, bottom first), without the
    // bar and its children.
    for (QObject* child : bar->parentWidget()->children()) {
        if (child == bar) break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling->isHidden() || sibling->isWindow()) continue;
        const QRegion source = QRegion(bar->geometry().translated(-sibling->pos())) & QRegion(sibling->rect());
        if (source.isEmpty()) continue;
        sibling->render(&into, source.boundingRect().topLeft() + sibling->pos() - bar->pos(), source,
                        QWidget::DrawChildren);
    }
}

void blurWithClampedEdges(QImage& image, double sigma) {
    if (sigma <= 0 || image.isNull()) return;
    const qreal dpr = image.devicePixelRatio();
    const int w = image.width(), h = image.height();
    // A wide blur keeps nothing finer than a quarter of its sigma: it runs on the picture scaled
    // down to a sigma of 4, padded at that size, and only the picture's own area comes back up.
    const double scale = sigma > 4 ? 4 / sigma : 1;
    const int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
    QImage plain = scale < 1 ? image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image;
    plain.setDevicePixelRatio(1);
    const double s = std::min(4.0, sigma * scale);
    const int pad = static_cast<int>(std::ceil(4 * s));
    // The edge pixels repeat outwards, so the blur does not fade into nothing at the edges.
    QImage padded(sw + 2 * pad, sh + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter p(&padded);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(pad, pad, plain);
        p.drawImage(QRect(pad, 0, sw, pad), plain, QRect(0, 0, sw, 1));
        p.drawImage(QRect(pad, pad + sh, sw, pad), plain, QRect(0, sh - 1, sw, 1));
        const QImage left = padded.copy(pad, 0, 1, padded.height());
        const QImage right = padded.copy(pad + sw - 1, 0, 1, padded.height());
        p.drawImage(QRect(0, 0, pad, padded.height()), left);
        p.drawImage(QRect(pad + sw, 0, pad, padded.height()), right);
    }
    kit::blurImage(padded, s);
    if (scale < 1) {
        // Scaled up from the blurred picture with its padding around it, so the edges interpolate
        // towards the repeated edge rather than towards nothing.
        image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, w, h), padded, QRectF(pad, pad, sw, sh));
    } else {
        image = padded.copy(pad, pad, w, h);
    }
    image.setDevicePixelRatio(dpr);
}

QImage blurredBackdrop(QWidget* bar, double sigma, bool& grabbing) {
    const qreal dpr = bar->devicePixelRatioF();
    QImage under(bar->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    under.setDevicePixelRatio(dpr);
    under.fill(Qt::transparent);
    grabbing = true;
    renderBelow(bar, under);
    grabbing = false;
    blurWithClampedEdges(under, sigma * dpr);
    return under;
}

namespace {

// The tall header's cover on the background colour, faded as a whole.
class CoverFrame final : public QWidget {
public:
    CoverFrame(QWidget* cover, QWidget* parent) : QWidget(parent), cover_(cover), effect_(new kit::TransformEffect(this)) {
        setGraphicsEffect(effect_);
        cover_->setParent(this);
        cover_->show();
    }
    void setOpacity(double opacity) { effect_->setOpacity(opacity); }
    double opacity() const { return effect_->opacity(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
    }
    void resizeEvent(QResizeEvent*) override { cover_->setGeometry(rect()); }

private:
    QWidget* cover_;
    kit::TransformEffect* effect_;
};

// A header's blur layer: a blurred picture of what lies under the header, over the card's colour
// (so it replaces what it covers, as a source-in blend over the opaque card).
// The picture is asked for at each paint: whatever repaints under the blur repaints the blur too.
class HeaderBlur final : public QWidget {
public:
    HeaderBlur(QWidget* parent, std::function<const QImage&()> picture) : QWidget(parent), picture_(std::move(picture)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
        p.drawImage(QPointF(0, 0), picture_());
    }

private:
    std::function<const QImage&()> picture_;
};

// The band at the bottom of the tall header holding the leading actions, on the background.
class ActionsBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
    }
};

}  // namespace

SliverPageCardToolbar::SliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title, double safeTop)
    : SliverPageCardToolbar(view, std::move(title), Options{.safeTop = safeTop}) {}

SliverPageCardToolbar::SliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title, Options options)
    : view_(&view), title_(std::move(title)), options_(std::move(options)), inset_(toolbarTopInset(options_.safeTop)),
      barTop_(this, 80, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [this] {
          if (bar_) placeParts();
      }) {
    barTop_.jumpTo(options_.safeTop);
    // The tall header is a mobile form: on the desktop the cover is not shown.
    tall_ = options_.cover && hostPlatform().isMobile();
    const QSizeF extents = sliverToolbarExtents(inset_, tall_, static_cast<bool>(options_.leadingActionsBuilder));
    if (tall_) {
        band_ = new ActionsBand(this);
        band_->hide();
        coverFrame_ = new CoverFrame(options_.cover, this);
        if (options_.onCoverLongPress) new LongPressRecognizer(coverFrame_, options_.onCoverLongPress);
    } else if (options_.cover) {
        options_.cover->setParent(this);
        options_.cover->hide();
    }
    bar_ = new ToolbarBarLayer(this);
    view.addPinnedHeader(this, extents.width(), extents.height());
    view.viewport().addLayoutListener([self = QPointer(this)] {
        if (self) self->update(true);
    });
    QuillaneTheme::depend(this, [this] { bar_->update(); });
    switchActions_ = new PageCardLightSwitchActions(this, [this] {
        if (built_) rebuildActions();
    });
    // Always above the bar's content: a dimmed page covers every header of this form.
    dimming_ = new DimmingOverlay(this);
    dimming_->raise();
}

SliverPageCardToolbar::~SliverPageCardToolbar() = default;

ToolbarActions* SliverPageCardToolbar::leadingSlot() const {
    if (leadingA_ && !leadingA_->isEmpty() && !tall_) return leadingA_;
    if (leadingB_ && !leadingB_->isEmpty()) return leadingB_;
    return nullptr;
}
QWidget* SliverPageCardToolbar::trailingSlot() const { return trailing_; }
QWidget* SliverPageCardToolbar::actionsBand() const { return band_ && !band_->isHidden() ? band_ : nullptr; }

void SliverPageCardToolbar::resizeEvent(QResizeEvent*) {
    dimming_->setGeometry(rect());
    placeParts();
}

double SliverPageCardToolbar::travel() const {
    const kit::TextStyle& h3 = QuillaneTheme::of(this).textTheme().h3;
    return h3.size * h3.height.value_or(1.0) * 2.5;
}

void SliverPageCardToolbar::rebuildActions() {
    built_ = true;
    builtCollapsed_ = values_.collapsed;
    for (QWidget* old : {static_cast<QWidget*>(leadingA_), static_cast<QWidget*>(leadingB_), trailing_.data()}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    const bool c = values_.collapsed;
    leadingA_ = new ToolbarActions(options_.leadingActionsBuilder ? options_.leadingActionsBuilder(c)
                                                                  : std::vector<QWidget*>{});
    leadingB_ = new ToolbarActions(options_.alternativeLeadingBuilder ? options_.alternativeLeadingBuilder(c)
                                                                      : std::vector<QWidget*>{});
    // The light switch's actions replace the trailing ones while they show.
    trailing_ = buildTrailingSlot(*switchActions_, [&]() -> std::vector<QWidget*> {
        if (!options_.trailingActionsBuilder) return {};
        const double max = view_ && view_->pinnedHeaderOf(this) ? view_->pinnedHeaderOf(this)->maxExtent() : height();
        return options_.trailingActionsBuilder(c, QSizeF(width(), max));
    }, trailingFromSwitch_);
    // The band holds A in the tall header; the bar holds A, or B where A is empty or the header
    // is tall.
    if (tall_) leadingA_->setParent(band_);
    if (ToolbarActions* shown = leadingSlot()) shown->setParent(bar_);
    // The switch's own actions (its "Done") stay above the page's dimming, or the mode could not
    // be left; the bar starts at the toolbar's origin, so its slots keep their places.
    if (trailing_) trailing_->setParent(trailingFromSwitch_ ? static_cast<QWidget*>(this) : bar_);
    for (QWidget* w : {static_cast<QWidget*>(leadingA_), static_cast<QWidget*>(leadingB_), trailing_.data()}) {
        if (w && w->parentWidget()) w->show();
        else if (w) w->deleteLater();  // built but not shown in this form
    }
    placeParts();
}

void SliverPageCardToolbar::setSafeTop(double safeTop) {
    if (safeTop == options_.safeTop) return;
    options_.safeTop = safeTop;
    inset_ = toolbarTopInset(safeTop);
    const QSizeF extents = sliverToolbarExtents(inset_, tall_, static_cast<bool>(options_.leadingActionsBuilder));
    if (auto* header = view_ ? view_->pinnedHeaderOf(this) : nullptr) header->setExtents(extents.width(), extents.height());
    barTop_.setTarget(safeTop);
    placeParts();
}

void SliverPageCardToolbar::placeParts() {
    const double w = width();
    const double min = inset_ + 80;
    const double safeTop = barTop_.value();
    if (tall_) {
        coverFrame_->setGeometry(0, 0, static_cast<int>(w), static_cast<int>(std::lround(values_.coverHeight)));
        static_cast<CoverFrame*>(coverFrame_)->setOpacity(values_.coverOpacity);
        const bool bandShown = leadingA_ && !leadingA_->isEmpty() && !values_.collapsed;
        band_->setVisible(bandShown);
        if (bandShown) {
            band_->setGeometry(0, height() - static_cast<int>(kBandHeight), static_cast<int>(w), static_cast<int>(kBandHeight));
            const QSize s = leadingA_->sizeHint();
            leadingA_->setGeometry(24, 8 + (static_cast<int>(kBandHeight) - 16 - s.height()) / 2, s.width(), s.height());
        }
        coverFrame_->raise();
    }
    bar_->setGeometry(0, 0, static_cast<int>(w), static_cast<int>(min));
    bar_->raise();
    dimming_->raise();
    if (trailing_ && trailingFromSwitch_) trailing_->raise();
    // The bar's box: padded 24 left and right, below the window's top safe area.
    titleRect_ = placeToolbarSlots(w, min, safeTop, leadingSlot(), trailing_, title_, titleText_, this, options_.titleAlignment);
    showLook();
}

void SliverPageCardToolbar::showLook() {
    bar_->setLook({.title = title_,
                   .titleSlot = titleRect_,
                   .titleOpacity = values_.titleOpacity,
                   .titleScale = values_.titleScale,
                   .titleOffset = values_.titleOffset,
                   .collapsed = values_.collapsed,
                   // A page with a cover shows it through the bar until the bar collapses.
                   .translucent = !options_.cover || values_.collapsed,
                   .backdrop = backdrop_});
}

void SliverPageCardToolbar::update(bool) {
    if (!view_) return;
    kit::sliver::PinnedHeaderSliver* header = view_->pinnedHeaderOf(this);
    if (!header) return;
    values_ = persistentHeaderValues(header->constraints().scrollOffset, header->minExtent(), header->maxExtent(),
                                     travel(), tall_);
    // Toolbar buttons inside read whether the bar is collapsed (the normal form is never expanded).
    PageCardToolbarState::provide(this, PageCardToolbarState{values_.collapsed, false});
    if (!built_ || builtCollapsed_ != values_.collapsed) rebuildActions();
    else placeParts();
    backdrop_ = QImage();
    if (values_.collapsed && isVisible() && width() > 0 && height() > 0) {
        // The content under the bar, blurred once per layout; the toolbar itself is left out.
        backdrop_ = blurredBackdrop(this, kBlurSigma, grabbing_);
        ++grabs_;
    }
    showLook();
}

void SliverPageCardToolbar::paintEvent(QPaintEvent*) {}

}  // namespace zyn

namespace zyn {

MutableSliverPageCardToolbar::MutableSliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title,
                                                           QWidget* auxiliary, double initialAuxiliaryHeight,
                                                           double safeTop)
    : MutableSliverPageCardToolbar(view, std::move(title), auxiliary,
                                   Options{.initialAuxiliaryHeight = initialAuxiliaryHeight, .safeTop = safeTop}) {}

MutableSliverPageCardToolbar::MutableSliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title,
                                                           QWidget* auxiliary, Options options)
    : view_(&view), title_(std::move(title)), aux_(auxiliary), options_(std::move(options)),
      auxHeight_(options_.initialAuxiliaryHeight), inset_(toolbarTopInset(options_.safeTop)) {
    auxiliary->setParent(this);
    // Above the auxiliary content and its background, below the bar: while collapsed, what shows
    // anywhere in the header (the content scrolling away, the list under the bar) is blurred.
    blur_ = new HeaderBlur(this, [this]() -> const QImage& { return headerPicture(); });
    blur_->hide();
    // The bar, in a dimmable group, above the auxiliary content as it scrolls up under it.
    bar_ = new ToolbarBarLayer(nullptr);
    barGroup_ = new Dimmable(bar_, this);
    view.addPinnedHeader(this, inset_ + 80, inset_ + 80 + auxHeight_);
    view.viewport().addLayoutListener([self = QPointer(this)] {
        if (self) self->relayout();
    });
    QuillaneTheme::depend(this, [this] {
        QWidget::update();
        bar_->update();
    });
    switchActions_ = new PageCardLightSwitchActions(this, [this] {
        if (!built_) return;
        rebuildActions();
        relayout();
    });
    dimming_ = new DimmingOverlay(this, false);
    dimming_->raise();
}

MutableSliverPageCardToolbar::~MutableSliverPageCardToolbar() = default;

ToolbarActions* MutableSliverPageCardToolbar::leadingSlot() const {
    return leading_ && !leading_->isEmpty() ? leading_.data() : nullptr;
}

void MutableSliverPageCardToolbar::rebuildActions() {
    built_ = true;
    builtCollapsed_ = values_.collapsed;
    for (QWidget* old : {static_cast<QWidget*>(leading_), trailing_.data()}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    const bool c = values_.collapsed;
    leading_ = new ToolbarActions(options_.leadingActionsBuilder ? options_.leadingActionsBuilder(c)
                                                                 : std::vector<QWidget*>{},
                                  bar_);
    leading_->setVisible(!leading_->isEmpty());
    trailing_ = buildTrailingSlot(*switchActions_, [&]() -> std::vector<QWidget*> {
        return options_.trailingActionsBuilder ? options_.trailingActionsBuilder(c) : std::vector<QWidget*>{};
    }, trailingFromSwitch_);
    // The switch's own actions stay above the dimming overlay, or the mode could not be left.
    if (trailing_) {
        trailing_->setParent(trailingFromSwitch_ ? static_cast<QWidget*>(this) : bar_);
        trailing_->show();
    }
}

void MutableSliverPageCardToolbar::setTitle(QString title, bool secondary) {
    if (title == title_ && secondary == titleSecondary_) return;
    title_ = std::move(title);
    titleSecondary_ = secondary;
    relayout();
}

void MutableSliverPageCardToolbar::setDimWithPage(bool dim) { dimming_->setFollowsLightSwitch(dim); }

void MutableSliverPageCardToolbar::setAuxiliaryBackground(std::optional<QColor> colour) {
    auxBackground_ = colour;
    QWidget::update();
}

void MutableSliverPageCardToolbar::resizeEvent(QResizeEvent*) {
    dimming_->setGeometry(rect());
    relayout();
}

void MutableSliverPageCardToolbar::measureAfterFrame() {
    QPointer<MutableSliverPageCardToolbar> self(this);
    kit::WindowContext::of(this).scheduler().addPostFrameCallback([self] {
        if (!self || !self->aux_ || !self->view_) return;
        const int w = self->width();
        const double h = self->aux_->hasHeightForWidth() ? self->aux_->heightForWidth(w) : self->aux_->sizeHint().height();
        if (h == self->auxHeight_) return;
        self->auxHeight_ = h;
        const double min = self->inset_ + 80;
        if (auto* header = self->view_->pinnedHeaderOf(self)) header->setExtents(min, min + h);
    });
}

void MutableSliverPageCardToolbar::relayout() {
    if (!view_) return;
    kit::sliver::PinnedHeaderSliver* header = view_->pinnedHeaderOf(this);
    if (!header) return;
    const double min = inset_ + 80;
    const kit::TextStyle& h3 = QuillaneTheme::of(this).textTheme().h3;
    shrink_ = header->constraints().scrollOffset;
    values_ = fadingHeaderValues(shrink_, min, h3.size * h3.height.value_or(1.0) * 2);
    PageCardToolbarState::provide(this, PageCardToolbarState{values_.collapsed, false});
    if (!built_ || builtCollapsed_ != values_.collapsed) rebuildActions();
    if (aux_) {
        // Scrolls up under the bar at the auxiliary opacity; ignores the pointer while mostly faded.
        aux_->setGeometry(0, static_cast<int>(min - shrink_), width(), static_cast<int>(std::max(80.0, auxHeight_)));
        aux_->setAttribute(Qt::WA_TransparentForMouseEvents, values_.auxiliaryOpacity < 0.8);
        // It fades as the title comes in, which is only ever seen through the blur: any scroll
        // collapses the header, and the blur covers it whole. So it draws as itself, and its
        // fade is that of its picture in the blur's (no effect on it: inside the rounded card,
        // whose clip draws its children through a picture, an effect at rest would draw it a
        // second time its offset lower, over the list).
        aux_->lower();
    }
    // Hidden, not faded, while expanded: an expanded header takes no pictures.
    const bool blurred = values_.collapsed && isVisible() && width() > 0 && height() > 0;
    blur_->setGeometry(rect());
    blur_->setVisible(blurred);
    blur_->raise();
    // Its picture is taken when it paints (what lies under it moved).
    if (blurred) blur_->update();
    barGroup_->setGeometry(0, 0, width(), static_cast<int>(min));
    barGroup_->raise();
    dimming_->raise();
    if (trailing_ && trailingFromSwitch_) trailing_->raise();
    const QRectF title = placeToolbarSlots(width(), min, options_.safeTop, leadingSlot(), trailing_, title_, titleText_, this,
                                           std::nullopt);
    // Collapsed: backgroundTranslucent over the blur; otherwise the bar is clear over the
    // auxiliary background.
    bar_->setLook({.title = title_,
                   .titleSlot = title,
                   .titleOpacity = values_.titleOpacity,
                   .titleScale = values_.titleScale,
                   .titleOffset = values_.titleOffset,
                   .collapsed = values_.collapsed,
                   .translucent = values_.collapsed,
                   .titleSecondary = titleSecondary_});
    // The auxiliary content's height depends on the width only (and on the content, which asks
    // for a layout when it changes): measured again when either changed, not at every scroll.
    if (width() != measuredWidth_) {
        measuredWidth_ = width();
        measureAfterFrame();
    }
    QWidget::update();
}

bool MutableSliverPageCardToolbar::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) measureAfterFrame();
    return QWidget::event(event);
}

const QImage& MutableSliverPageCardToolbar::headerPicture() {
    // Taken as the blur paints, not at a layout: what repaints under the header without a layout
    // (the theme's colours, a row whose text changed but not its height) repaints the blur as
    // well, which would otherwise keep the picture of the last layout until the next scroll.
    // Blurred again only when what lies under the header differs from the picture blurred last.
    if (blur_->isHidden() || width() <= 0 || height() <= 0) return blurred_;
    QImage under = backdropSource();
    ++grabs_;
    if (under != blurredSource_ || under.devicePixelRatio() != blurredSource_.devicePixelRatio()) {
        blurredSource_ = under;
        blurWithClampedEdges(under, kBlurSigma * under.devicePixelRatio());
        ++blurs_;
        blurred_ = std::move(under);
    }
    return blurred_;
}

QImage MutableSliverPageCardToolbar::backdropSource() const {
    // What lies under the bar anywhere in the header: the list beneath the toolbar, then the
    // auxiliary background and content at the auxiliary opacity; blurred as a whole.
    const qreal dpr = devicePixelRatioF();
    auto picture = [dpr](QSize size) {
        QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        return image;
    };
    QImage under = picture(size());
    renderBelow(const_cast<MutableSliverPageCardToolbar*>(this), under);
    {
        QPainter p(&under);
        p.setOpacity(values_.auxiliaryOpacity);
        p.fillRect(rect(), auxBackground_.value_or(QuillaneTheme::of(this).colorScheme().fillSubtle));
        if (aux_ && !aux_->isHidden() && values_.auxiliaryOpacity > 0) {
            QImage content = picture(aux_->size());
            aux_->render(&content, QPoint(), QRegion(), QWidget::DrawChildren);
            p.drawImage(aux_->pos(), content);
        }
    }
    return under;
}

void MutableSliverPageCardToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(values_.auxiliaryOpacity);
    p.fillRect(rect(), auxBackground_.value_or(QuillaneTheme::of(this).colorScheme().fillSubtle));
}

}  // namespace zyn

#include "moc_page_card.cpp"
