#pragma once

// The signed-out and first-run screens over the engine's container, as the root view shows them
// by the application state: the intro page while nobody is signed in, the survey while the
// signed-in identity has no account yet.
#include "ui/quillane/ui/onboarding/intro_flow_survey_view_model.h"

class QWidget;

namespace kit {
class EngineInstance;
}

namespace quillane {

class DIContainer;
class InAppTutorialViewModel;

// `engine`: the window's, for its signed-out menu (none: no menu).
QWidget* makeIntroFlowPage(DIContainer& container, kit::EngineInstance* engine, QWidget* parent);
// `showNameSelection`: the sign-in used an e-mail link (Google supplies the name). `tutorial`: the
// window's tutorial state, asked for by the survey; `redirectTo`: the router's redirect.
QWidget* makeIntroFlowSurveyPage(DIContainer& container, kit::EngineInstance* engine, bool showNameSelection,
                                 InAppTutorialViewModel* tutorial, IntroFlowSurveyViewModel::NavigateTo redirectTo, QWidget* parent);

}  // namespace quillane
