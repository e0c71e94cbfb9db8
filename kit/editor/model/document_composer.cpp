/*
 * Holds the editing state and tells listeners when it changes. Setters ignore equal values and
 * report through changed, which notifies at once or, while paused, only records that something
 * happened. A transaction saves the state and pauses; its end resumes and sends at most one round
 * of notifications, while a rollback restores the saved state silently.
 */
#include "kit/editor/model/document_composer.h"

namespace kit::editor {

DocumentComposer::DocumentComposer(std::optional<DocumentSelection> initialSelection)
    : selection_(std::move(initialSelection)), reason_(QStringLiteral("userInteraction")) {}

void DocumentComposer::changed(bool selectionChanged) {
    if (isPaused()) {
        pendingChange_ = true;
        // Once set, the flag stays through later changes that leave the selection alone, so
        // selection listeners are still told on resuming.
        pendingSelection_ = pendingSelection_ || selectionChanged;
        return;
    }
    if (selectionChanged) selectionListeners_.notify(selection_);
    listeners_.notify();
}

void DocumentComposer::setSelectionWithReason(std::optional<DocumentSelection> selection, const QString& reason, bool notify) {
    // An equal selection also leaves the stored reason as it was.
    if (selection_ == selection) return;
    selection_ = std::move(selection);
    reason_ = reason;
    // Without notify nothing is recorded as pending either, so this change alone stays silent when
    // a pause ends.
    if (notify) changed(true);
}

void DocumentComposer::setComposingRegion(std::optional<DocumentRange> region) {
    if (composingRegion_ == region) return;
    composingRegion_ = std::move(region);
    changed(false);
}

void DocumentComposer::setCurrentAttributions(AttributionSet attributions) {
    if (currentAttributions_ == attributions) return;
    currentAttributions_ = std::move(attributions);
    changed(false);
}

void DocumentComposer::addStyle(const AttributionPtr& attribution) {
    // Works on a copy, so that the setter can compare old with new and skip a style already
    // present.
    auto styles = currentAttributions_;
    styles.insert(attribution);
    setCurrentAttributions(std::move(styles));
}

void DocumentComposer::removeStyle(const Attribution& attribution) {
    auto styles = currentAttributions_;
    styles.remove(attribution);
    setCurrentAttributions(std::move(styles));
}

void DocumentComposer::toggleStyle(const AttributionPtr& attribution) {
    if (currentAttributions_.contains(*attribution))
        removeStyle(*attribution);
    else
        addStyle(attribution);
}

void DocumentComposer::setInteractionMode(bool on) {
    if (interactionMode_ == on) return;
    interactionMode_ = on;
    changed(false);
}

kit::Subscription DocumentComposer::addSelectionListener(std::function<void(const std::optional<DocumentSelection>&)> listener) {
    return selectionListeners_.add(std::move(listener));
}

kit::Subscription DocumentComposer::addListener(std::function<void()> listener) { return listeners_.add(std::move(listener)); }

void DocumentComposer::pauseNotifications() { ++paused_; }

void DocumentComposer::resumeNotifications() {
    // Pauses nest: going from 2 to 1 returns here, and only 1 to 0 goes on to notify. An unmatched
    // resume does nothing.
    if (paused_ == 0 || --paused_ > 0) return;
    if (!pendingChange_) return;
    const bool selection = pendingSelection_;
    // Cleared before the calls, so that a listener that pauses and resumes does not send the same
    // change again.
    pendingChange_ = pendingSelection_ = false;
    if (selection) selectionListeners_.notify(selection_);
    listeners_.notify();
}

void DocumentComposer::onTransactionStart() {
    saved_ = State{selection_, reason_, composingRegion_, currentAttributions_, interactionMode_};
    pauseNotifications();
}

void DocumentComposer::rollBackTransaction() {
    if (saved_) {
        selection_ = saved_->selection;
        reason_ = saved_->reason;
        composingRegion_ = saved_->composingRegion;
        currentAttributions_ = saved_->currentAttributions;
        interactionMode_ = saved_->interactionMode;
        saved_.reset();
    }
    // Nobody hears of a transaction that failed.
    pendingChange_ = pendingSelection_ = false;
    // Lowers the count directly, since resumeNotifications is the path that calls listeners.
    if (paused_ > 0) --paused_;
}

void DocumentComposer::onTransactionEnd(const EditEvents&) {
    // The snapshot goes before listeners run, so a rollback from then on cannot bring back the
    // state before this transaction.
    saved_.reset();
    resumeNotifications();
}

}  // namespace kit::editor
