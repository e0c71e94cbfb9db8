#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"
#include "ui/zyn_utils/host_platform.h"

#include <QPainter>
#include <QPainterPath>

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
    QPainterPath path;
    path.addRoundedRect(QRectF(card->rect()), radius, radius);
    effect->setClipPath(path);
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
        if (a) w += a->sizeHint().width() + (w > 0 ? 8 : 0);
    return w;
}

QRectF PageCardToolbar::titleRect() const {
    const kit::TextStyle& h3 = QuillaneTheme::of(this).textTheme().h3;
    const kit::TextMetrics m = kit::layoutText(title_, h3, 0);
    const std::optional<QSizeF> leading =
        leading_.empty() ? std::nullopt : std::optional<QSizeF>(QSizeF(actionsWidth(leading_), 80));
    const ToolbarPlacement place = toolbarLayout(width() - 48, 80, ToolbarSlots{leading, QSizeF(m.longestLine, m.height), {}}, {});
    return place.middle->translated(24, top_);
}

void PageCardToolbar::resizeEvent(QResizeEvent*) {
    int x = 24;
    for (const auto& a : leading_) {
        if (!a) continue;
        const QSize s = a->sizeHint();
        a->setGeometry(x, static_cast<int>(top_) + (80 - s.height()) / 2, s.width(), s.height());
        x += s.width() + 8;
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

QImage blurredBackdrop(QWidget* bar, double sigma, bool& grabbing) {
    const qreal dpr = bar->devicePixelRatioF();
    QImage under(bar->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    under.setDevicePixelRatio(dpr);
    under.fill(Qt::transparent);
    grabbing = true;
    bar->parentWidget()->render(&under, QPoint(), QRegion(bar->geometry()), QWidget::DrawChildren);
    grabbing = false;
    kit::blurImage(under, sigma * dpr);
    return under;
}

SliverPageCardToolbar::SliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title, double safeTop)
    : view_(&view), title_(std::move(title)), inset_(toolbarTopInset(safeTop)) {
    const QSizeF extents = sliverToolbarExtents(inset_, false, false);
    view.addPinnedHeader(this, extents.width(), extents.height());
    view.viewport().addLayoutListener([self = QPointer(this)] {
        if (self) self->update(true);
    });
    QuillaneTheme::depend(this, [this] { QWidget::update(); });
    // Always above the bar's content: a dimmed page covers every header of this form.
    dimming_ = new DimmingOverlay(this);
    dimming_->raise();
}

void SliverPageCardToolbar::resizeEvent(QResizeEvent*) { dimming_->setGeometry(rect()); }

double SliverPageCardToolbar::travel() const {
    const kit::TextStyle& h3 = QuillaneTheme::of(this).textTheme().h3;
    return h3.size * h3.height.value_or(1.0) * 2.5;
}

void SliverPageCardToolbar::update(bool) {
    if (!view_) return;
    kit::sliver::PinnedHeaderSliver* header = view_->pinnedHeaderOf(this);
    if (!header) return;
    values_ = persistentHeaderValues(header->constraints().scrollOffset,
                                     header->minExtent(), header->maxExtent(), travel(), false);
    // Toolbar buttons inside read whether the bar is collapsed (the normal form is never expanded).
    PageCardToolbarState::provide(this, PageCardToolbarState{values_.collapsed, false});
    backdrop_ = QImage();
    if (values_.collapsed && isVisible() && width() > 0 && height() > 0) {
        // The content under the bar, blurred once per layout; the bar itself is left out.
        backdrop_ = blurredBackdrop(this, kBlurSigma, grabbing_);
        ++grabs_;
    }
    QWidget::update();
}

void SliverPageCardToolbar::paintEvent(QPaintEvent*) {
    if (grabbing_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = QuillaneTheme::of(this);
    const auto& colors = theme.colorScheme();
    const double min = inset_ + 80;
    if (values_.collapsed && !backdrop_.isNull()) {
        // The blurred content replaces what lies under the bar (which Qt still paints below it).
        p.fillRect(rect(), colors.background);
        p.drawImage(QPointF(0, 0), backdrop_);
    }
    p.fillRect(QRectF(0, 0, width(), min), colors.backgroundTranslucent);
    if (values_.collapsed) {
        p.setPen(QPen(colors.fill, 1));
        p.drawLine(QPointF(0, min - 0.5), QPointF(width(), min - 0.5));
    }
    if (values_.titleOpacity > 0) {
        const kit::TextStyle h3 = theme.textTheme().h3;
        const kit::TextMetrics m = kit::layoutText(title_, h3, 0);
        const ToolbarPlacement place =
            toolbarLayout(width() - 48, 80, ToolbarSlots{std::nullopt, QSizeF(m.longestLine, m.height + 4), std::nullopt},
                          std::nullopt);
        const QRectF r = place.middle->translated(24, inset_);
        p.save();
        p.setOpacity(values_.titleOpacity);
        p.translate(r.center() + QPointF(0, values_.titleOffset));
        p.scale(values_.titleScale, values_.titleScale);
        kit::layoutText(title_, h3.withColor(colors.textPrimary), 0, Qt::AlignLeft, &p,
                        QPointF(-r.width() / 2, -r.height() / 2));
        p.restore();
    }
}

}  // namespace zyn

namespace zyn {

MutableSliverPageCardToolbar::MutableSliverPageCardToolbar(kit::sliver::SliverScrollView& view, QString title,
                                                           QWidget* auxiliary, double initialAuxiliaryHeight,
                                                           double safeTop)
    : view_(&view), title_(std::move(title)), aux_(auxiliary), auxHeight_(initialAuxiliaryHeight),
      inset_(toolbarTopInset(safeTop)) {
    auxiliary->setParent(this);
    view.addPinnedHeader(this, inset_ + 80, inset_ + 80 + auxHeight_);
    view.viewport().addLayoutListener([self = QPointer(this)] {
        if (self) self->relayout();
    });
    QuillaneTheme::depend(this, [this] { QWidget::update(); });
    dimming_ = new DimmingOverlay(this, false);
    dimming_->raise();
}

void MutableSliverPageCardToolbar::setDimWithPage(bool dim) { dimming_->setFollowsLightSwitch(dim); }

void MutableSliverPageCardToolbar::setAuxiliaryBackground(std::optional<QColor> colour) {
    auxBackground_ = colour;
    QWidget::update();
}

void MutableSliverPageCardToolbar::resizeEvent(QResizeEvent*) { dimming_->setGeometry(rect()); }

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
    if (aux_) {
        // Scrolls up under the bar; ignores the pointer while mostly faded.
        aux_->setGeometry(0, static_cast<int>(min - shrink_), width(), static_cast<int>(std::max(80.0, auxHeight_)));
        aux_->setAttribute(Qt::WA_TransparentForMouseEvents, values_.auxiliaryOpacity < 0.8);
        aux_->lower();
    }
    backdrop_ = values_.collapsed && isVisible() && width() > 0 && height() > 0 ? blurredBackdrop(this, kBlurSigma, grabbing_)
                                                                                 : QImage();
    measureAfterFrame();
    QWidget::update();
}

void MutableSliverPageCardToolbar::paintEvent(QPaintEvent*) {
    if (grabbing_) return;
    QPainter p(this);
    const auto theme = QuillaneTheme::of(this);
    const auto& colors = theme.colorScheme();
    const double min = inset_ + 80;
    p.save();
    p.setOpacity(values_.auxiliaryOpacity);
    p.fillRect(rect(), auxBackground_.value_or(colors.fillSubtle));
    p.restore();
    if (values_.collapsed) {
        p.fillRect(QRectF(0, 0, width(), min), colors.background);
        if (!backdrop_.isNull()) p.drawImage(QPointF(0, 0), backdrop_);
        p.fillRect(QRectF(0, 0, width(), min), colors.backgroundTranslucent);
        p.setPen(QPen(colors.fill, 1));
        p.drawLine(QPointF(0, min - 0.5), QPointF(width(), min - 0.5));
    }
    if (values_.titleOpacity > 0) {
        const kit::TextStyle h3 = theme.textTheme().h3.withColor(colors.textPrimary);
        const kit::TextMetrics m = kit::layoutText(title_, h3, 0);
        const QRectF r = toolbarLayout(width() - 48, 80, ToolbarSlots{std::nullopt, QSizeF(m.longestLine, m.height + 4), {}}, {})
                             .middle->translated(24, inset_);
        p.setClipRect(QRectF(0, 0, width(), min));
        p.setOpacity(values_.titleOpacity);
        p.translate(r.center() + QPointF(0, values_.titleOffset));
        p.scale(values_.titleScale, values_.titleScale);
        kit::layoutText(title_, h3, 0, Qt::AlignLeft, &p, QPointF(-r.width() / 2, -r.height() / 2));
    }
}

}  // namespace zyn
