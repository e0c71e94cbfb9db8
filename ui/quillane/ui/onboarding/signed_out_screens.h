#pragma once

// The signed-out and first-run screens over the engine's container, as the root view shows them
// by the application state: the intro page while nobody is signed in, the survey while the
// signed-in identity has no account yet.
#include "ui/quillane/ui/onboarding/intro_flow_survey_view_model.h"

class QWidget;

namespace quillane {

class DIContainer;
class InAppTutorialViewModel;

QWidget* makeIntroFlowPage(DIContainer& container, QWidget* parent);
// `showNameSelection`: the sign-in used an e-mail link (Google supplies the name). `tutorial`: the
// window's tutorial state, asked for by the survey; `redirectTo`: the router's redirect.
QWidget* makeIntroFlowSurveyPage(DIContainer& container, bool showNameSelection, InAppTutorialViewModel* tutorial,
                                 IntroFlowSurveyViewModel::NavigateTo redirectTo, QWidget* parent);

}  // namespace quillane
