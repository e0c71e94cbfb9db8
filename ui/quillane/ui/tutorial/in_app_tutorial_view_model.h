#pragma once

// The state of the in-app tutorial, one per main window and never stored: whether it was asked
// for (the first-run survey asks for a new account; staff may start it again) and whether its
// last card was confirmed. It runs while requested and not completed.
#include "ui/zyn_utils/change_notifier.h"

namespace quillane {

class InAppTutorialViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    bool tutorialRequested() const { return tutorialRequested_; }
    // Listeners hear of it only when `notify` says so.
    void setTutorialRequested(bool requested, bool notify) {
        tutorialRequested_ = requested;
        if (notify) notifyListeners();
    }

    bool tutorialCompleted() const { return tutorialCompleted_; }
    bool running() const { return tutorialRequested_ && !tutorialCompleted_; }
    void completedTutorial() {
        tutorialCompleted_ = true;
        notifyListeners();
    }
    void debugStartTutorial() {
        tutorialRequested_ = true;
        tutorialCompleted_ = false;
        notifyListeners();
    }

private:
    bool tutorialRequested_ = false;
    bool tutorialCompleted_ = false;
};

}  // namespace quillane
