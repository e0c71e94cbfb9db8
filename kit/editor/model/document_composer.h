#pragma once

#include "kit/editor/model/attribution_set.h"
#include "kit/editor/model/document_position.h"
#include "kit/editor/model/editable.h"
#include "kit/editor/model/listener_list.h"

#include <optional>

namespace kit::editor {

// The user's selection, the input method's composing region, the typing style (the attributions
// the next typed text takes) and the interaction mode. Inside an editor transaction its
// notifications are paused: selection() is always the latest value, and listeners hear once,
// when the transaction ends, if something changed that asked to be heard.
class DocumentComposer : public Editable {
public:
    explicit DocumentComposer(std::optional<DocumentSelection> initialSelection = {});

    const std::optional<DocumentSelection>& selection() const { return selection_; }
    // `notify` false changes the selection without telling the composer's listeners about it.
    void setSelectionWithReason(std::optional<DocumentSelection> selection, const QString& reason, bool notify = true);
    void clearSelection() { setSelectionWithReason(std::nullopt, QStringLiteral("userInteraction")); }
    // Why the latest selection change happened ("userInteraction", "contentChange").
    const QString& latestSelectionChangeReason() const { return reason_; }

    const std::optional<DocumentRange>& composingRegion() const { return composingRegion_; }
    void setComposingRegion(std::optional<DocumentRange> region);

    const AttributionSet& currentAttributions() const { return currentAttributions_; }
    void setCurrentAttributions(AttributionSet attributions);
    void addStyle(const AttributionPtr& attribution);
    void removeStyle(const Attribution& attribution);
    void toggleStyle(const AttributionPtr& attribution);
    void clearStyles() { setCurrentAttributions({}); }

    bool isInInteractionMode() const { return interactionMode_; }
    void setInteractionMode(bool on);

    // Selection listeners get the new selection; listeners hear about any change.
    kit::Subscription addSelectionListener(std::function<void(const std::optional<DocumentSelection>&)> listener);
    kit::Subscription addListener(std::function<void()> listener);

    void pauseNotifications();
    void resumeNotifications();
    bool isPaused() const { return paused_ > 0; }

    void onTransactionStart() override;
    void rollBackTransaction() override;
    void onTransactionEnd(const EditEvents& events) override;

private:
    struct State {
        std::optional<DocumentSelection> selection;
        QString reason;
        std::optional<DocumentRange> composingRegion;
        AttributionSet currentAttributions;
        bool interactionMode = false;
    };
    void changed(bool selectionChanged);

    std::optional<DocumentSelection> selection_;
    QString reason_;
    std::optional<DocumentRange> composingRegion_;
    AttributionSet currentAttributions_;
    bool interactionMode_ = false;

    int paused_ = 0;
    bool pendingChange_ = false;
    bool pendingSelection_ = false;
    std::optional<State> saved_;
    ListenerList<std::optional<DocumentSelection>> selectionListeners_;
    ListenerList<> listeners_;
};

}  // namespace kit::editor
