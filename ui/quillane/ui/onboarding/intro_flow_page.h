#pragma once

// The signed-out screen: the intro loader, then the carousel of the five slides on the left and
// the sign-in panel on a blurred curtain on the right; once a link is sent, the halves open like
// curtains onto the link-sent layer. It owns the sign-in view model and shows its errors as
// snackbars; it never navigates (a sign-in changes the application state).
#include "ui/quillane/ui/login/login_view_model.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace kit {
class AnimationDriver;
class BackdropBlur;
}

namespace quillane {

class IntroCarouselController;
class IntroFlowSignInContent;
class IntroStage;

class IntroFlowPage final : public QWidget {
    Q_OBJECT
public:
    explicit IntroFlowPage(LoginServices services, QWidget* parent = nullptr);
    ~IntroFlowPage() override;

    LoginViewModel& viewModel() const { return *viewModel_; }
    IntroCarouselController& carousel() const { return *carouselController_; }
    // The intro's run (0 … 1), the curtains' (0 closed … 1 open).
    double introValue() const;
    double curtainsValue() const;
    bool introCompleted() const { return introCompleted_; }
    // Which slide the carousel shows (fractional while it moves), none before it is laid out.
    std::optional<double> slidePage() const;
    // The loader's drawing has loaded (before, a click does not start the intro), and how far
    // it has played (0 … 1).
    bool loaderLoaded() const;
    double loaderProgress() const;
    bool magicLinkSent() const { return magicLinkSent_; }
    // Starts the intro (the loader's end or a click on it); once only.
    void startIntro();
    // The right curtain's rectangle in the page, and the slide indicator's strip.
    QRect curtainRect() const;
    QRectF indicatorRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void handleMagicLinkEmailSent();
    void handleExitMagicLinkSentButtonPressed();
    void layoutLayers();
    void updateLinkSentLayer();

    std::unique_ptr<LoginViewModel> viewModel_;
    std::unique_ptr<IntroCarouselController> carouselController_;
    std::unique_ptr<kit::AnimationDriver> intro_;
    std::unique_ptr<kit::AnimationDriver> curtains_;
    bool introStarted_ = false;
    bool introCompleted_ = false;
    bool magicLinkSent_ = false;
    QWidget* linkSentLayer_ = nullptr;
    QPointer<QWidget> linkSentContent_;
    IntroStage* stage_ = nullptr;
    QWidget* curtainShadow_ = nullptr;
    QWidget* curtain_ = nullptr;
    kit::BackdropBlur* blur_ = nullptr;
    IntroFlowSignInContent* signIn_ = nullptr;
};

}  // namespace quillane
