#pragma once

// The app-wide state of the in-app tutorial, as far as the first-run survey needs it: whether the
// tutorial is due for this user. One per window; the survey sets it for a new account.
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

private:
    bool tutorialRequested_ = false;
};

}  // namespace quillane
