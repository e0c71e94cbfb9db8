/*
 * Lays out the intro page from two timelines that run from 0 to 1: one slides the sign-in curtain
 * in over the stage, the other slides it out again and fades in the link-sent layer. Listeners on
 * both call layoutLayers, which works out every position anew from the timelines' values and two
 * flags, so a resize or a reversal midway needs no special case. startIntro sets off the first
 * timeline, a sent link runs the second forward, and leaving the link-sent view runs it back.
 */
#include "ui/quillane/ui/onboarding/intro_flow_page.h"

#include "kit/widgets/animation_driver.h"
#include "kit/widgets/backdrop.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/ui/login/intro_flow_sign_in_content.h"
#include "ui/quillane/ui/onboarding/carousel/intro_carousel_controller.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_doodle_background.h"
#include "ui/quillane/ui/onboarding/drawings/vector_animation.h"
#include "ui/quillane/ui/onboarding/intro_stage.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr std::int64_t kIntroMs = 1250;
constexpr std::int64_t kCurtainsMs = 300;

const kit::Curve& standardCurve() {
    static const kit::Curve curve = kit::Curve::cubic(0.4, 0.0, 0.2, 1.0);
    return curve;
}

// Maps the stretch from `from` to `to` onto the whole curve and holds the ends outside it. With 0
// and 0.45, a value of 0.225 enters the curve at 0.5, and anything from 0.45 up gives its end. The
// two bounds must differ, as their distance is the divisor.
double eased(double value, double from, double to) {
    return standardCurve().transform(std::clamp((value - from) / (to - from), 0.0, 1.0));
}

// The strip left of the curtain: its shadow, in the theme's first gradient.
class CurtainShadow final : public QWidget {
public:
    // Lets clicks on the strip through to the stage below it.
    explicit CurtainShadow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& stops = zyn::QuillaneTheme::of(this).gradientScheme().edgeFade;
        // Runs from right to left, so stop 0 lies at the curtain's edge.
        QLinearGradient gradient(QPointF(width(), 0), QPointF(0, 0));
        // Ends at the shorter of the two lists, so an unmatched stop or colour is left out.
        for (qsizetype i = 0; i < stops.stops.size() && i < stops.colors.size(); ++i) gradient.setColorAt(stops.stops[i], stops.colors[i]);
        QPainter(this).fillRect(rect(), gradient);
    }
};

// The curtain's own colour over its blur.
class CurtainPanel final : public QWidget {
public:
    explicit CurtainPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("introRightCurtain"));
        // The colour is read while painting, so a theme change needs only a repaint.
        zyn::QuillaneTheme::depend(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().backgroundTranslucent);
    }
};

// The link-sent layer: the red doodle lines and the e-mail-sent content over them.
class LinkSentLayer final : public QWidget {
public:
    explicit LinkSentLayer(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("introLinkSentLayer"));
        doodle_ = new OnboardingDoodleBackground(zyn::accentRed(), this);
        // The lines run round the texts and buttons of the content, not through them.
        doodle_->setKeepClear([this]() -> QRectF {
            // The content is deleted when the layer closes while the doodle lives on; the guarded
            // pointer then reads null and nothing is kept clear.
            if (!content_) return {};
            const QRect column = content_->childrenRect();
            // Moves the rectangle from the content's coordinates to the layer's and widens it by
            // 16 on each side: a 200 × 300 column at (100, 50) becomes 232 × 332 at (84, 34).
            return column.isEmpty() ? QRectF() : QRectF(column.translated(content_->pos())).adjusted(-16, -16, 16, 16);
        });
    }
    void setContent(QWidget* content) {
        content_ = content;
        // The layer may already have its final size, in which case no resize event would come to
        // place the new content.
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        relayout();
        QWidget::resizeEvent(event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().background); }

private:
    void relayout() {
        doodle_->setGeometry(rect());
        if (content_) content_->setGeometry(rect());
    }
    OnboardingDoodleBackground* doodle_;
    QPointer<QWidget> content_;
};

}  // namespace

IntroFlowPage::IntroFlowPage(LoginServices services, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("introFlowPage"));
    // The view model and the carousel controller come first because the widgets below are given
    // references to them.
    viewModel_ = std::make_unique<LoginViewModel>(std::move(services));
    carouselController_ = std::make_unique<IntroCarouselController>();
    // Siblings stack in the order they are made: the link-sent layer lowest, then the stage, the
    // shadow and the curtain on top.
    linkSentLayer_ = new LinkSentLayer(this);
    linkSentLayer_->hide();
    stage_ = new IntroStage(*carouselController_, [this] { startIntro(); }, this);
    curtainShadow_ = new CurtainShadow(this);
    curtain_ = new QWidget(this);
    // σ80 leaves no detail a quarter-size picture of what is behind lacks.
    blur_ = new kit::BackdropBlur({80, kit::BackdropBlend::source, std::nullopt, 1, 0.25}, curtain_);
    auto* panel = new CurtainPanel(curtain_);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(24, 24, 24, 24);
    signIn_ = new IntroFlowSignInContent(*viewModel_, [this] { handleMagicLinkEmailSent(); }, panel);
    panelColumn->addWidget(signIn_);

    intro_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kIntroMs, -1, 0, 1, 0});
    intro_->addListener([this] { layoutLayers(); });
    intro_->addStatusListener([this](kit::AnimationStatus status) {
        // Lets the first completion through only, so autoplay is started from here once.
        if (status != kit::AnimationStatus::completed || introCompleted_) return;
        carouselController_->startAutoplay();
        introCompleted_ = true;
        // The stage learns of introCompleted_ only through setValues, so it needs one more layout
        // after the last tick.
        layoutLayers();
    });
    curtains_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{kCurtainsMs, -1, 0, 1, 0});
    curtains_->addListener([this] {
        // Comes before the layout, so the content exists and the layer's visibility is settled
        // when the layers are placed.
        updateLinkSentLayer();
        layoutLayers();
    });

    const QPointer<IntroFlowPage> self(this);
    viewModel_->initialize([self](const QString& text) {
        // The guarded pointer turns an error reported after the page is gone into nothing.
        if (self) zyn::showSnackbar(self, text, zyn::SnackbarType::error);
    });
    // At intro value 0 this puts the curtain just past the right edge, with its shadow hidden.
    layoutLayers();
}

// Members are destroyed before QWidget deletes the remaining children, so leaving these widgets to
// Qt would let them outlive the objects they refer to. The shadow uses neither object and is left
// to its parent.
IntroFlowPage::~IntroFlowPage() {
    // The views that read the view model go before it.
    delete linkSentLayer_;
    delete curtain_;
    delete stage_;
    viewModel_->dispose();
    carouselController_->dispose();
}

bool IntroFlowPage::loaderLoaded() const { return stage_->loaderLoaded(); }

std::optional<double> IntroFlowPage::slidePage() const { return stage_->page(); }

double IntroFlowPage::loaderProgress() const { return loaderLoaded() ? stage_->loaderAnimation().progress() : 0; }

double IntroFlowPage::introValue() const { return intro_->value(); }
double IntroFlowPage::curtainsValue() const { return curtains_->value(); }

void IntroFlowPage::startIntro() {
    // Both the stage's callback and outside callers may ask for the start; only the first call
    // counts.
    if (introStarted_) return;
    introStarted_ = true;
    intro_->forward();
}

QRect IntroFlowPage::curtainRect() const { return curtain_->geometry(); }

// The stage reports in its own coordinates; this gives the page's.
QRectF IntroFlowPage::indicatorRect() const { return stage_->indicatorRect().translated(stage_->pos()); }

void IntroFlowPage::handleMagicLinkEmailSent() {
    // Set before the layout below, which passes it on to the stage.
    magicLinkSent_ = true;
    curtains_->forward();
    carouselController_->ignore();
    carouselController_->stopAutoplay();
    layoutLayers();
}

void IntroFlowPage::handleExitMagicLinkSentButtonPressed() {
    magicLinkSent_ = false;
    // The content whose button led here stays during the closing; updateLinkSentLayer deletes it
    // once the value is 0 and the driver is idle.
    curtains_->reverse();
    carouselController_->stopIgnoring();
    carouselController_->startAutoplay();
    viewModel_->useAnotherAccount();
    layoutLayers();
    // The pressed button goes with the closing curtains; the keyboard goes to the address
    // entry they uncover, ready for the other address.
    signIn_->focusEmailEntry();
}

void IntroFlowPage::updateLinkSentLayer() {
    // The value alone would not do: a run that has just started still stands at 0, and the content
    // should be there from its first frame.
    const bool open = curtains_->value() > 0 || curtains_->isAnimating();
    if (open && !linkSentContent_) {
        // A fresh view for every sent link.
        auto* content = new IntroFlowEmailSentContent(*viewModel_, [this] { handleExitMagicLinkSentButtonPressed(); }, linkSentLayer_);
        linkSentContent_ = content;
        static_cast<LinkSentLayer*>(linkSentLayer_)->setContent(content);
        content->show();
    } else if (!open && linkSentContent_) {
        delete linkSentContent_.data();
    }
    linkSentLayer_->setVisible(open);
    // The same curve and value as the curtain's way out, so the fade and the slide keep step.
    kit::setFadeOpacity(linkSentLayer_, standardCurve().transform(curtains_->value()));
}

void IntroFlowPage::layoutLayers() {
    const QRect all = rect();
    linkSentLayer_->setGeometry(all);
    stage_->setGeometry(all);
    // The last value holds only between the end of the intro and a sent link, and again after the
    // user comes back.
    stage_->setValues({intro_->value(), curtains_->value(), introCompleted_, introCompleted_ && !magicLinkSent_});
    stage_->setVisible(curtains_->value() < 1);
    // The curtain: 35 % of the width, at least 340, sliding in with the intro and out with the
    // curtains.
    const int width = std::max(340, static_cast<int>(std::lround(all.width() * 0.35)));
    // The curtain arrives in the first 45 % of the intro, about 563 of its 1250 ms.
    const double enter = 1 - eased(intro_->value(), 0, 0.45);
    const double leave = standardCurve().transform(curtains_->value());
    // Both offsets are shares of the curtain's width. On a page 1024 wide it rests at 1024 - 358 =
    // 666 when both are 0, and either one at 1 moves it to 1024, just out of view.
    const int left = all.width() - width + static_cast<int>(std::lround(width * (enter + leave)));
    curtain_->setGeometry(left, 0, width, all.height());
    curtainShadow_->setGeometry(left - 92, 0, 92, all.height());
    curtainShadow_->setVisible(left < all.width());  // off screen with the curtain
    blur_->setGeometry(curtain_->rect());
    // Covers the panel without naming it; its own column layout then places the sign-in content.
    // Only direct children are resized, so that layout is left alone.
    for (QWidget* child : curtain_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != blur_) child->setGeometry(curtain_->rect());
    // Keeps the blur under the panel, whose translucent colour has to be painted over it.
    blur_->lower();
}

void IntroFlowPage::resizeEvent(QResizeEvent* event) {
    layoutLayers();
    QWidget::resizeEvent(event);
}

void IntroFlowPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().background); }

}  // namespace quillane

#include "moc_intro_flow_page.cpp"
