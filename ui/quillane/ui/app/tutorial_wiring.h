#pragma once

// The main window's in-app tutorial: the coachmark conductor on the window's root (above the
// window's overlay, so dialogs and popovers hold targets too) with the root stage, enabled while
// the "inAppTutorial" flag is on and the window's tutorial runs; its start, cancellation and end
// go to analytics.
#include <memory>

class QWidget;

namespace quillane {

class BackButtonHandler;
class CoachmarkConductor;
class DIContainer;
class InAppTutorialViewModel;

CoachmarkConductor* installInAppTutorial(QWidget* windowRoot, DIContainer& container, std::shared_ptr<InAppTutorialViewModel> tutorial,
                                         BackButtonHandler& back);

// The stage of the signed-in page, which draws the list title's and the first task's coachmarks.
void installInnerCoachmarkStage(QWidget* signedInPage);

}  // namespace quillane
