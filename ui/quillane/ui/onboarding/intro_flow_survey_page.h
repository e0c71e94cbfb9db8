#pragma once

// The first-run survey's screen: the doodle background in the step's colour, and a card with the
// current step (the name, then the terms) switching over 1250 ms. It owns its view model, shows
// its errors as snackbars and asks for the tutorial for the new user.
#include "ui/quillane/ui/onboarding/intro_flow_survey_view_model.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace kit {
class AnimationDriver;
}

namespace quillane {

class InAppTutorialViewModel;
class OnboardingDoodleBackground;

struct IntroFlowSurveyPageProps {
    IntroFlowSurveyServices services;
    bool showNameSelection = true;
    InAppTutorialViewModel* tutorial = nullptr;
    // The router's redirect (path, query).
    IntroFlowSurveyViewModel::NavigateTo redirectTo;
    // Opens an outside address (the URL handler); the product site's address for the links.
    std::function<void(const QUrl&)> openUrl;
    QUrl websiteUrl;
};

class IntroFlowSurveyPage final : public QWidget {
    Q_OBJECT
public:
    explicit IntroFlowSurveyPage(IntroFlowSurveyPageProps props, QWidget* parent = nullptr);
    ~IntroFlowSurveyPage() override;
    IntroFlowSurveyViewModel& viewModel() const { return *viewModel_; }
    // The card's rectangle in the page, for tests.
    QRectF cardRect() const;
    // True while one step gives way to the next.
    bool switching() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showStep();
    void layoutCard();
    void applyTransition();
    QWidget* buildStep(IntroFlowSurveyStep step);

    IntroFlowSurveyPageProps props_;
    std::unique_ptr<IntroFlowSurveyViewModel> viewModel_;
    OnboardingDoodleBackground* background_;
    QWidget* card_;
    QPointer<QWidget> current_;
    QPointer<QWidget> outgoing_;
    std::optional<IntroFlowSurveyStep> shownStep_;
    std::unique_ptr<kit::AnimationDriver> switch_;
};

}  // namespace quillane
