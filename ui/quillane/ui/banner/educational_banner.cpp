/*
 * Shows a design system banner whose height and opacity both follow one animated value. A
 * controller's notification runs follow, which sets the value's target; the value's callback then
 * places the content and calls updateGeometry, so the surrounding layout asks for the height
 * again. The content is built anew when the props or the theme change, while the animated value
 * lives outside it and carries on. The listener belongs to the controller in props_, so it has to
 * come off before props_ is replaced.
 */
#include "ui/quillane/ui/banner/educational_banner.h"

#include "kit/async/detached.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace quillane {
namespace {

// Part of the height that visibility scales, so the gap closes together with the banner.
constexpr int kBannerGap = 16;

// The book in a 32 × 32 square of the scheme's second colour at 20 %, the icon in that colour;
// a mark, not a control.
class BookMark final : public QWidget {
public:
    explicit BookMark(QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {
        setFixedSize(32, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QString());
    }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only this copy is made transparent; the icon is painted with color_ itself.
        QColor fill = color_;
        fill.setAlphaF(0.2f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        zyn::paintQuillaneIcon(p, QRectF(rect()), {zyn::QuillaneIcons::book, 16.0, color_}, zyn::iconDefaultsAt(this));
    }

private:
    QColor color_;
};

}  // namespace

EducationalBanner::EducationalBanner(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), visibility_(this, kDurationMs, {}, [this] {
          place();
          updateGeometry();
      }) {
    // Having no controller counts as dismissed. The content is not built yet at this point, and
    // place returns early while content_ is null.
    visibility_.setTarget(props_.controller && !props_.controller->bannerIsDismissed() ? 1.0 : 0.0);
    rebuild();
    listen();
    zyn::QuillaneTheme::depend(this, [this] { rebuild(); });
}

EducationalBanner::~EducationalBanner() { unlisten(); }

// The comparison and unlisten come before the move, since both need the old controller. The
// content is rebuilt in either case, because the text and the link are fixed in it when it is
// built.
void EducationalBanner::setProps(Props props) {
    const bool otherController = props.controller != props_.controller;
    if (otherController) unlisten();
    props_ = std::move(props);
    rebuild();
    if (otherController) {
        listen();
        follow();
    }
}

void EducationalBanner::listen() {
    if (!props_.controller) return;
    listener_ = props_.controller->addListener([this] { follow(); });
}

void EducationalBanner::unlisten() {
    if (props_.controller && listener_) props_.controller->removeListener(listener_);
    // 0 means not listening, so a second call does nothing.
    listener_ = 0;
}

void EducationalBanner::follow() {
    visibility_.setTarget(props_.controller && !props_.controller->bannerIsDismissed() ? 1.0 : 0.0);
    place();
    updateGeometry();
}

// Replaces the whole content. The button handlers capture the controller and the link as they are
// now, so changed props reach them only through another rebuild.
void EducationalBanner::rebuild() {
    // The old content is deleted later, from the event loop, so a rebuild started by one of its
    // own buttons does not destroy that button while its handler runs.
    if (content_) content_->deleteLater();
    const auto colors = zyn::QuillaneTheme::of(this).colorScheme();
    const QColor slot2 = colors.purple;
    auto* controller = props_.controller;
    const QString link = props_.link;
    // Turns null when the banner is destroyed, and the handlers then do nothing. The controller is
    // a plain pointer without such a check, so it has to live as long as the content can still be
    // clicked.
    QPointer<EducationalBanner> self(this);
    zyn::ZynBannerAction learnMore{zyn::QuillaneIcons::arrow_up_right, AppLocalizations::current().bannerLearnMore(),
                                   [self, controller, link] {
                                       if (!self || !controller) return;
                                       // A click handler cannot wait for a coroutine, so the task
                                       // is started detached.
                                       kit::WindowContext::of(self).call([&] { kit::startDetached(controller->onActionLaunched(link)); });
                                   },
                                   zyn::ZynBannerActionStyle::icon};
    auto onDismiss = [self, controller] {
        if (!self || !controller) return;
        kit::WindowContext::of(self).call([&] { kit::startDetached(controller->onBannerDismissed()); });
    };
    content_ = zyn::makeZynBanner(new BookMark(slot2), props_.text, slot2, std::nullopt, learnMore, onDismiss, true, this);
    // Qt leaves a child hidden when it is added to a parent already on screen. place then hides it
    // again if the visibility is 0.
    content_->show();
    place();
    updateGeometry();
}

int EducationalBanner::fullHeight(int width) const {
    if (!content_) return 0;
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    return h + kBannerGap;
}

int EducationalBanner::heightForWidth(int width) const {
    const double v = visibility_.value();
    if (v <= 0) return 0;
    // With content 68 high the full height is 84, and at 0.5 this gives 42. Rounding up keeps at
    // least one pixel until the value reaches 0.
    return static_cast<int>(std::ceil(v * fullHeight(width)));
}

QSize EducationalBanner::sizeHint() const {
    const int width = content_ ? content_->sizeHint().width() : 0;
    // The height is taken at the larger of the content's preferred width and the current width.
    return {width, heightForWidth(std::max(width, this->width()))};
}

void EducationalBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// The content keeps its full height at each step and only this widget grows or shrinks around it,
// so the text does not move or wrap anew while the banner opens.
void EducationalBanner::place() {
    if (!content_) return;
    const double v = visibility_.value();
    // Aligned to the top, clipped at the bottom by this view's own height.
    content_->setGeometry(0, 0, width(), fullHeight(width()) - kBannerGap);
    // A hidden widget takes no clicks or focus, which a merely transparent one still could.
    content_->setVisible(v > 0);
    kit::setFadeOpacity(content_, v);
}

}  // namespace quillane
