#include "ui/quillane/ui/talk/view/anchored_talk_dialog.h"

#include "kit/async/completer.h"
#include "kit/widgets/backdrop.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/quillane/ui/talk/talk_content_presentation.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/route_transition.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace quillane::talk {

namespace {

constexpr double kRadius = 20;
// The content's least size while the frame is smaller.
constexpr QSizeF kContentMinimum(200, 140);
// The strongest blur of what lies behind, reached at 45 % of the opening.
constexpr double kBackgroundBlurSigma = 4;

double interval(double t, double begin, double end) { return std::clamp((t - begin) / (end - begin), 0.0, 1.0); }

QRectF lerp(const QRectF& a, const QRectF& b, double t) {
    return QRectF(a.left() + (b.left() - a.left()) * t, a.top() + (b.top() - a.top()) * t, a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t);
}

// The stage the frame animates on: paints the frame (surface, border and shadow) at its current
// rectangle and holds the container inside it. A press beside the frame closes the dialog.
class TalkDialogStage final : public QWidget {
public:
    TalkDialogStage(QWidget* parent, std::function<void()> close) : QWidget(parent), close_(std::move(close)) {}

    void setFrame(const QRectF& frame, double frameOpacity, double contentOpacity) {
        frame_ = frame;
        frameOpacity_ = frameOpacity;
        if (content_) {
            // The content keeps its least size, anchored at the frame's bottom centre.
            const QSizeF size(std::max(frame.width(), kContentMinimum.width()), std::max(frame.height(), kContentMinimum.height()));
            const QRect placed =
                QRectF(frame.center().x() - size.width() / 2, frame.bottom() - size.height(), size.width(), size.height()).toAlignedRect();
            content_->setGeometry(placed);
            // Larger than the frame, it shows only inside the frame's rounded shape.
            std::optional<QPainterPath> clip;
            if (frame.width() < kContentMinimum.width() || frame.height() < kContentMinimum.height()) {
                clip.emplace();
                clip->addRoundedRect(frame.translated(-QPointF(placed.topLeft())), kRadius, kRadius);
            }
            auto* effect = qobject_cast<kit::TransformEffect*>(content_->graphicsEffect());
            if (clip && !effect) {
                effect = new kit::TransformEffect(content_);
                content_->setGraphicsEffect(effect);
            }
            if (effect) effect->setClipPath(clip);
            kit::setFadeOpacity(content_, contentOpacity);
        }
        setProperty("frame", frame);
        update();
    }
    void setContent(QWidget* content) {
        content_ = content;
        content_->setParent(this);
    }
    const QRectF& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (frame_.isEmpty() || frameOpacity_ <= 0) return;
        const zyn::ColorScheme colors = zyn::QuillaneTheme::of(this).colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(frameOpacity_);
        // The dialog's surface is the modals' (the secondary background), set off from the page
        // it opens over. The shadow: the surface's colour at alpha 177, 12 down, blurred over 24.
        const QColor surface = colors.backgroundSecondary;
        QColor shade = surface;
        shade.setAlpha(177);
        kit::paintBoxShadow(painter, frame_, kRadius, {.color = shade, .offset = QPointF(0, 12), .blurRadius = 24});
        // The surface, with its 1-pixel border drawn outside the edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.fill, 1));
        painter.drawRoundedRect(frame_.adjusted(-0.5, -0.5, 0.5, 0.5), kRadius + 0.5, kRadius + 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(surface);
        painter.drawRoundedRect(frame_, kRadius, kRadius);
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (!frame_.contains(event->position()) && close_) close_();
    }

private:
    std::function<void()> close_;
    QPointer<QWidget> content_;
    QRectF frame_;
    double frameOpacity_ = 0;
};

}  // namespace

// The route's page: the whole window, the frame animating on its stage inside a snackbar host.
class TalkDialogPage final : public QWidget {
public:
    TalkDialogPage(kit::OverlayHost* host, TalkDialogOptions options, TalkContainerServices services)
        : QWidget(host), host_(host), options_(std::move(options)) {
        setObjectName(QStringLiteral("talkDialog"));
        setAccessibleName(QStringLiteral("Dismiss"));
        setGeometry(host->rect());
        landscape_ = isLandscape();
        host->installEventFilter(this);
        if (options_.blurBackground) {
            // Below everything else of the page: the window behind the dialog, blurred.
            blur_ = new kit::BackdropBlur({.pictureScale = 0.5}, this);
            blur_->setObjectName(QStringLiteral("talkDialogBackgroundBlur"));
            blur_->setGeometry(rect());
            blur_->hide();
        }
        zyn::ZynSnackbarHost::Props snackbars;
        if (options_.includeSnackbarHost) {
            // Between the dialog's edges, their bottom 10 above its top.
            const QRectF frame = talkDialogFinalRect(geometry());
            snackbars.padding = QMarginsF(frame.left(), 0, width() - frame.right(), height() - frame.top() + 10);
        }
        snackbars_ = new zyn::ZynSnackbarHost(snackbars, this);
        snackbars_->setGeometry(rect());
        QPointer<TalkDialogPage> self(this);
        const auto close = [self] {
            if (self) self->close();
        };
        stage_ = new TalkDialogStage(snackbars_, close);
        snackbars_->setChild(stage_);
        TalkContainerOptions container;
        container.source = options_.source;
        container.mode = options_.mode;
        container.initialTarget = options_.initialTarget.value_or(TalkTargetIdentifier(InboxTargetIdentifier{}));
        container.fixedTarget = options_.fixedTarget;
        container.successBehavior = options_.successBehavior;
        container.snackbarPlacement = options_.includeSnackbarHost ? zyn::SnackbarPlacement::bottomCenter : zyn::SnackbarPlacement::bottomLeft;
        container.closeDialog = close;
        container_ = new TalkContainer(std::move(services), std::move(container));
        stage_->setContent(container_);
        transition_ = new zyn::RouteTransition(this, 400, 200, [this](double value, bool closing) { apply(value, closing); });
        place();
    }

    // The container goes first, while the snackbar host it may still dismiss from is whole.
    ~TalkDialogPage() override { delete container_; }

    TalkContainer* container() const { return container_; }
    zyn::RouteTransition* transition() const { return transition_; }
    void close() {
        if (host_ && host_->isRouteContent(this)) host_->removeRoute(this);
    }
    // Whether the dialog goes without its closing animation (the window turned).
    bool closesAtOnce() const { return closesAtOnce_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parentWidget()) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }
    void resizeEvent(QResizeEvent*) override {
        if (blur_) blur_->setGeometry(rect());
        snackbars_->setGeometry(rect());
        place();
        // The window turned (higher than wide, or back): the dialog goes after this frame, at
        // once.
        if (const bool landscape = isLandscape(); landscape != landscape_) {
            landscape_ = landscape;
            if (!closesAtOnce_) {
                closesAtOnce_ = true;
                QTimer::singleShot(0, this, [this] { close(); });
            }
        }
    }
    // A press that no child took (beside the frame) closes the dialog.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        close();
    }

private:
    bool isLandscape() const { return width() > height(); }
    TalkDialogGeometry geometry() const {
        TalkDialogGeometry g;
        g.window = QSizeF(size());
        std::optional<QRectF> anchor = options_.anchorRect;
        if (!anchor) anchor = QRectF(width() / 2.0, height(), 0, 0);
        g.anchor = anchor->marginsRemoved(options_.anchorInsets);
        g.dockToBottom = options_.dockToBottom;
        g.transitionInsets = options_.transitionInsets;
        return g;
    }
    void place() {
        const TalkDialogGeometry g = geometry();
        final_ = talkDialogFinalRect(g);
        start_ = talkDialogStartRect(g);
        apply(transition_ ? transition_->value() : 0, transition_ && transition_->closing());
    }
    void apply(double value, bool closing) {
        if (blur_) {
            // Up to its strongest over the first 45 % of the opening, back over the closing's last.
            const double sigma = kBackgroundBlurSigma * interval(value, 0, 0.45);
            kit::BackdropBlur::Props props = blur_->props();
            props.sigma = sigma;
            blur_->setProps(props);
            blur_->setVisible(sigma > 0);
        }
        if (!closing) {
            const double t = kit::curves::elasticOut(1.1).transform(value);
            stage_->setFrame(lerp(start_, final_, t), interval(value, 0, 0.2), interval(value, 0, 0.2));
        } else {
            // The closing progress runs from 0 to 1.
            const double c = 1 - value;
            stage_->setFrame(lerp(final_, start_, interval(c, 0, 0.45)), 1 - interval(c, 0.2, 0.7), 1 - interval(c, 0, 0.4));
        }
    }

    QPointer<kit::OverlayHost> host_;
    TalkDialogOptions options_;
    kit::BackdropBlur* blur_ = nullptr;
    zyn::ZynSnackbarHost* snackbars_ = nullptr;
    TalkDialogStage* stage_ = nullptr;
    TalkContainer* container_ = nullptr;
    zyn::RouteTransition* transition_ = nullptr;
    QRectF final_, start_;
    bool landscape_ = true;
    bool closesAtOnce_ = false;
};

const void* talkDialogRoute() {
    static const DialogRouteSettings route{"AnchoredTalkDialog"};
    return &route;
}

namespace {

TalkDialogPage* openPage(QWidget* context) {
    kit::OverlayHost& host = kit::WindowContext::of(context).overlay();
    // The page has no meta-object of its own (findChildren would take every widget for one).
    for (QWidget* child : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* page = dynamic_cast<TalkDialogPage*>(child); page && host.isRouteContent(page)) return page;
    return nullptr;
}

}  // namespace

bool isTalkDialogOpen(QWidget* context) { return openPage(context) != nullptr; }

TalkContainer* openTalkContainer(QWidget* context) {
    TalkDialogPage* page = openPage(context);
    return page ? page->container() : nullptr;
}

QCoro::Task<> showTalkDialog(QWidget* context, TalkDialogOptions options, TalkContainerServices services) {
    if (!context || isTalkDialogOpen(context)) co_return;
    kit::OverlayHost& host = kit::WindowContext::of(context).overlay();
    auto* page = new TalkDialogPage(&host, std::move(options), std::move(services));
    kit::OverlayHost::RouteOptions route;
    route.barrier = true;
    route.barrierDismissible = false;
    route.settings = talkDialogRoute();
    QPointer<TalkDialogPage> closing(page);
    route.closeTransition = [closing, animated = zyn::RouteTransition::closer(page->transition())](std::function<void()> finished) {
        if (closing && closing->closesAtOnce()) finished();
        else animated(std::move(finished));
    };
    kit::Completer<std::any> done;
    host.pushRoute(page, route, [done](std::any) mutable { done.complete(std::any()); });
    co_await done.future();
}

}  // namespace quillane::talk
