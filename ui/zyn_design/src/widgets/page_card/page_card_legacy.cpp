#include "ui/zyn_design/src/widgets/page_card/page_card_legacy.h"

#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include "kit/async/exception.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_utils/host_platform.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace zyn {

PageCardLegacy::PageCardLegacy(ToolbarBuilder toolbar, QWidget* content, QWidget* parent)
    : QWidget(parent), builder_(std::move(toolbar)), content_(content),
      fade_(this, 250, kit::curves::linear(), [this] { applyFade(); }) {
    fade_.setTarget(1);
    content->setParent(this);
    toolbar_ = builder_ ? builder_(false) : nullptr;
    if (toolbar_) toolbar_->setParent(this);
    place();
}

void PageCardLegacy::setToolbarVisible(bool visible) {
    ++notifications_;
    if (visible == visible_) return;
    visible_ = visible;
    if (builder_) {
        // Cross-fade: the previous toolbar fades out (ease-out) while the new one fades in
        // (ease-in), both stacked at the top; a switch during a fade drops the older one at once.
        delete outgoing_.data();
        outgoing_ = toolbar_;
        toolbar_ = builder_(visible);
        if (toolbar_) toolbar_->setParent(this);
    }
    place();
    if (toolbar_) toolbar_->show();
    if (outgoing_ || toolbar_) {
        fade_.jumpTo(0);
        fade_.setTarget(1);
        applyFade();
    }
}

void PageCardLegacy::applyFade() {
    const double t = fade_.value();
    const bool done = t >= 1 && !fade_.isAnimating();
    auto setOpacity = [](QWidget* widget, double opacity, bool plain) {
        if (!widget) return;
        if (plain) {
            widget->setGraphicsEffect(nullptr);
            return;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    };
    setOpacity(toolbar_, kit::curves::easeIn().transform(t), done);
    if (done) {
        delete outgoing_.data();
        return;
    }
    setOpacity(outgoing_, kit::curves::easeOut().transform(1 - t), false);
}

void PageCardLegacy::place() {
    if (content_) content_->setGeometry(rect());
    for (QWidget* toolbar : {outgoing_.data(), toolbar_.data()}) {
        if (!toolbar) continue;
        toolbar->setGeometry(0, 0, width(), toolbar->sizeHint().height());
        toolbar->raise();
    }
}

void PageCardLegacy::resizeEvent(QResizeEvent*) {
    place();
    clipToRoundedRect(this, platformAdaptiveValue(12.0, 0.0));
}

void PageCardLegacy::showEvent(QShowEvent*) { clipToRoundedRect(this, platformAdaptiveValue(12.0, 0.0)); }

void PageCardLegacy::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = platformAdaptiveValue(12.0, 0.0);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(path, QuillaneTheme::of(this).colorScheme().background);
}

PageCardOverlapNotifier::PageCardOverlapNotifier(kit::sliver::SliverScrollView& view, QWidget* row)
    : QObject(&view), view_(&view), row_(row) {
    for (QWidget* w = view.parentWidget(); w && !card_; w = w->parentWidget()) card_ = qobject_cast<PageCardLegacy*>(w);
    if (!card_)
        throw kit::StateError(QStringLiteral("A PageCardOverlapNotifier requires a PageCardLegacy ancestor, but none was found."));
    view.viewport().addLayoutListener([self = QPointer(this)] {
        if (self) self->check();
    });
}

void PageCardOverlapNotifier::check() {
    if (!view_ || !row_ || !card_) return;
    // The row's bottom centre in the view's coordinates (rows keep their place when scrolled out
    // of sight): above 0 once it has passed the top.
    const QPoint bottom = row_->mapTo(view_, QPoint(row_->width() / 2, row_->height()));
    const bool overlaps = bottom.y() < 0;
    if (last_ == overlaps) return;
    last_ = overlaps;
    card_->setToolbarVisible(overlaps);
}

PageCardToolbarLegacy::PageCardToolbarLegacy(bool visible, QString title, double safeTop)
    : visible_(visible), title_(std::move(title)), top_(safeTop) {}

QSize PageCardToolbarLegacy::sizeHint() const { return {400, static_cast<int>(top_ + 65)}; }

void PageCardToolbarLegacy::showEvent(QShowEvent*) { grabBackdrop(); }

void PageCardToolbarLegacy::resizeEvent(QResizeEvent*) {
    if (isVisible()) grabBackdrop();
}

void PageCardToolbarLegacy::grabBackdrop() {
    // The visible bar: the content behind, blurred with sigma 15 (the bar itself left out).
    backdrop_ = QImage();
    if (!visible_ || !parentWidget() || width() <= 0 || height() <= 0) return;
    backdrop_ = blurredBackdrop(this, 15, grabbing_);
    update();
}

void PageCardToolbarLegacy::paintEvent(QPaintEvent*) {
    if (grabbing_) return;
    QPainter p(this);
    const auto theme = QuillaneTheme::of(this);
    const auto& colors = theme.colorScheme();
    if (visible_) {
        p.fillRect(rect(), colors.background);
        if (!backdrop_.isNull()) p.drawImage(QPointF(0, 0), backdrop_);
        p.fillRect(rect(), colors.backgroundTranslucent);
        const kit::TextStyle h3 = theme.textTheme().h3.withColor(colors.textPrimary);
        kit::layoutText(title_, h3, width() - 32, Qt::AlignLeft, &p, QPointF(16, top_ + (65 - h3.lineHeight()) / 2));
        p.fillRect(QRectF(0, height() - 1, width(), 1), colors.fill);
    } else {
        p.fillRect(QRectF(10, top_, width() - 20, height() - top_), colors.fillSubtle);
    }
}

}  // namespace zyn
