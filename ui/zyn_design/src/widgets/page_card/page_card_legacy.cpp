#include "ui/zyn_design/src/widgets/page_card/page_card_legacy.h"

#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include "kit/async/exception.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_utils/host_platform.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zyn {

PageCardLegacy::PageCardLegacy(ToolbarBuilder toolbar, QWidget* content, QWidget* parent)
    : QWidget(parent), builder_(std::move(toolbar)), content_(content),
      fade_(this, 250, kit::curves::linear(), [this] { applyFade(); }) {
    fade_.setTarget(1);
    content->setParent(this);
    if (auto* view = qobject_cast<kit::sliver::SliverScrollView*>(content)) {
        // Content scrolling under the toolbar: its backdrop follows once per layout.
        view->viewport().addLayoutListener([self = QPointer(this)] {
            if (!self) return;
            for (QWidget* toolbar : {self->toolbar_.data(), self->outgoing_.data()}) {
                if (auto* legacy = qobject_cast<PageCardToolbarLegacy*>(toolbar)) legacy->refreshBackdrop();
            }
        });
    }
    toolbar_ = builder_ ? builder_(false) : nullptr;
    if (toolbar_) toolbar_->setParent(this);
    place();
}

void PageCardLegacy::setToolbarVisible(bool visible) {
    ++notifications_;
    if (visible == visible_) return;
    visible_ = visible;
    if (builder_) {
        QWidget* next = builder_(visible);
        auto* shown = qobject_cast<PageCardToolbarLegacy*>(toolbar_.data());
        auto* fresh = qobject_cast<PageCardToolbarLegacy*>(next);
        if (shown && fresh && shown->objectName() == fresh->objectName()) {
            // The same toolbar (same kind, same name) is kept and takes the new one's flag and
            // title: its title fades in place, as a switcher keeps a child of the same kind and key.
            shown->adopt(*fresh);
            delete fresh;
            place();
            return;
        }
        // Another toolbar: the previous one fades out (ease-out) while the new one fades in
        // (ease-in), both stacked at the top; a switch during a fade drops the older one at once.
        delete outgoing_.data();
        outgoing_ = toolbar_;
        toolbar_ = next;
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

namespace {

// The title and, below it, the divider: drawn at the toolbar's title opacity.
class LegacyColumn final : public QWidget {
public:
    LegacyColumn(const QString& title, double top, const kit::AnimatedValue<double>& opacity)
        : title_(title), top_(top), opacity_(opacity) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double opacity = opacity_.value();
        if (opacity <= 0) return;
        QPainter p(this);
        p.setOpacity(opacity);
        const auto theme = QuillaneTheme::of(this);
        const kit::TextStyle h3 = theme.textTheme().h3.withColor(theme.colorScheme().textPrimary);
        const QString shown = QFontMetricsF(h3.toFont()).elidedText(title_, Qt::ElideRight, width() - 32);
        kit::layoutText(shown, h3, width() - 32, Qt::AlignLeft, &p, QPointF(16, top_ + (65 - h3.lineHeight()) / 2));
    }

private:
    const QString& title_;  // the toolbar's, which may take a new one in place
    double top_;
    const kit::AnimatedValue<double>& opacity_;
};

class Divider final : public QWidget {
public:
    Divider() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().fill);
    }
};

double luminosity(double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; }

}  // namespace

QImage colorBlend(const QImage& blurredImage, const QImage& originalImage) {
    QImage out = blurredImage.convertToFormat(QImage::Format_ARGB32);
    const QImage original = originalImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height() && y < original.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* under = reinterpret_cast<const QRgb*>(original.constScanLine(y));
        for (int x = 0; x < out.width() && x < original.width(); ++x) {
            // SetLum(source, Lum(backdrop)) with the clipping of the separable blend modes.
            double r = qRed(line[x]) / 255.0, g = qGreen(line[x]) / 255.0, b = qBlue(line[x]) / 255.0;
            const double target = luminosity(qRed(under[x]) / 255.0, qGreen(under[x]) / 255.0, qBlue(under[x]) / 255.0);
            const double d = target - luminosity(r, g, b);
            r += d, g += d, b += d;
            const double l = luminosity(r, g, b);
            const double lo = std::min({r, g, b}), hi = std::max({r, g, b});
            auto clip = [&](double c) {
                if (lo < 0 && l - lo > 1e-12) c = l + (c - l) * l / (l - lo);
                if (hi > 1 && hi - l > 1e-12) c = l + (c - l) * (1 - l) / (hi - l);
                return std::clamp(c, 0.0, 1.0);
            };
            line[x] = qRgba(static_cast<int>(std::lround(clip(r) * 255)), static_cast<int>(std::lround(clip(g) * 255)),
                            static_cast<int>(std::lround(clip(b) * 255)), qAlpha(line[x]));
        }
    }
    return out;
}

PageCardToolbarLegacy::PageCardToolbarLegacy(bool visible, QString title, double safeTop)
    : visible_(visible), title_(std::move(title)), top_(safeTop),
      titleOpacity_(this, kTitleFadeMs, kit::curves::easeInOutCubic(), [this] {
          if (column_) column_->update();
      }) {
    titleOpacity_.setTarget(visible ? 1.0 : 0.0);
    auto* column = new LegacyColumn(title_, top_, titleOpacity_);
    divider_ = new Dimmable(new Divider, column);
    divider_->setVisible(visible_);
    column_ = new Dimmable(column, this);
    column_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture behind is of the old colours: taken again once the content below has taken the
    // new theme too (after this turn of the event loop), else a dark page kept a light band.
    QuillaneTheme::depend(this, [this] {
        update();
        QTimer::singleShot(0, this, [this] {
            refreshBackdrop();
            update();
        });
    });
}

void PageCardToolbarLegacy::setToolbarVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    titleOpacity_.setTarget(visible ? 1.0 : 0.0);
    divider_->setVisible(visible_);
    refreshBackdrop();
    update();
}

void PageCardToolbarLegacy::adopt(const PageCardToolbarLegacy& newer) {
    if (title_ != newer.title_) {
        title_ = newer.title_;
        column_->update();
    }
    setToolbarVisible(newer.visible_);
}

QSize PageCardToolbarLegacy::sizeHint() const { return {400, static_cast<int>(top_ + 65)}; }

void PageCardToolbarLegacy::showEvent(QShowEvent*) { refreshBackdrop(); }

void PageCardToolbarLegacy::resizeEvent(QResizeEvent*) {
    column_->setGeometry(rect());
    divider_->setGeometry(0, height() - 1, width(), 1);
    if (isVisible()) refreshBackdrop();
}

void PageCardToolbarLegacy::refreshBackdrop() {
    backdrop_ = QImage();
    if (!isVisible() || !parentWidget() || width() <= 0 || height() <= 0) return;
    // What lies behind: the card's colour with the content on it (the toolbar itself left out),
    // so the picture is opaque as the card is. It is blurred with sigma 15; hidden, the blur is
    // blended by colour into it as it is, which keeps the content's own luminosity: a title under
    // the band reads as sharply as beside it. (Blurring the content alone would leave the blur's
    // thin alpha where the content is small, washing a title out over the card's colour.)
    const qreal dpr = devicePixelRatioF();
    QImage shown(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(dpr);
    shown.fill(QuillaneTheme::of(this).colorScheme().background);
    renderBelow(this, shown);
    backdrop_ = shown;
    blurWithClampedEdges(backdrop_, 15 * dpr);
    if (!visible_) {
        backdrop_ = colorBlend(backdrop_, shown);
        backdrop_.setDevicePixelRatio(dpr);
    }
    ++grabs_;
    update();
}

void PageCardToolbarLegacy::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto theme = QuillaneTheme::of(this);
    const ColorScheme colors = theme.colorScheme();
    p.fillRect(rect(), colors.background);
    if (!backdrop_.isNull()) p.drawImage(QPointF(0, 0), backdrop_);
    p.fillRect(rect(), visible_ ? colors.backgroundTranslucent : colors.fillSubtle);
}

}  // namespace zyn

#include "moc_page_card_legacy.cpp"
