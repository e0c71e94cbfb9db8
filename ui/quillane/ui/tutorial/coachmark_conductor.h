#pragma once

#include "ui/quillane/ui/tutorial/coachmark_overlay.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace quillane {

class CoachmarkTarget;

// The coachmark overlay of one main window, living on the window's root widget for the window's
// whole life: every widget under the root (dialogs and popovers of the window's overlay host
// included) finds it, a widget of another window finds none. While enabled and the shown
// coachmark has an Enter action, Enter without modifiers that reaches the root (repeats
// included) runs it.
class CoachmarkConductor final : public QObject {
    Q_OBJECT
public:
    CoachmarkConductor(QWidget* root, CoachmarkOverlayState::Params params);
    ~CoachmarkConductor() override;

    // The conductor above `widget`, or none.
    static CoachmarkConductor* of(const QWidget* widget);

    CoachmarkOverlayState& state() { return *state_; }
    QWidget* root() const { return root_; }
    void setEnabled(bool enabled) { state_->setEnabled(enabled); }

    // The screens' operations; each does nothing (and answers none) without a conductor above
    // `context`.
    static std::optional<CoachmarkKey> activeCoachmark(const QWidget* context);
    static std::optional<CoachmarkKey> activeOrPendingCoachmark(const QWidget* context);
    static void show(const QWidget* context, const CoachmarkKey& key, const std::function<void()>& fn = {});
    static void goBackFrom(const QWidget* context, const CoachmarkKey& key, const std::function<void()>& fn = {});
    // Only the final coachmark can be hidden this way.
    static void hide(const QWidget* context, const std::function<void()>& fn = {});
    // The final card confirmed: hidden, and the root told the tutorial is complete.
    static void complete(const QWidget* context);

    // The live targets. Several widgets may stand for one key for a while (a page and the one
    // replacing it): the key's hole is the first one's; when its element goes or hides, another
    // shown target of the key takes over instead of the key being removed (which would cancel).
    void addLiveTarget(CoachmarkTarget* target);
    void removeLiveTarget(CoachmarkTarget* target);
    // The element of a key's target went or hid: another shown target of the key takes over,
    // else, after one more frame without one (`lastLook` then), the key's target is removed.
    void targetGone(const CoachmarkKey& key, const void* element, bool lastLook = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* root_;
    std::unique_ptr<CoachmarkOverlayState> state_;
    std::vector<QPointer<CoachmarkTarget>> targets_;
};

// Calls `onChange` with the active coachmark whenever it (or the pending one) changes, for as
// long as it lives; a screen part that looks different while a coachmark shows holds one. The
// conductor is looked up once, from `context`.
class ActiveCoachmarkBuilder final {
public:
    ActiveCoachmarkBuilder(const QWidget* context, std::function<void(const std::optional<CoachmarkKey>& active)> onChange);
    ~ActiveCoachmarkBuilder();
    ActiveCoachmarkBuilder(const ActiveCoachmarkBuilder&) = delete;
    ActiveCoachmarkBuilder& operator=(const ActiveCoachmarkBuilder&) = delete;

    std::optional<CoachmarkKey> activeCoachmark() const;

private:
    QPointer<CoachmarkConductor> conductor_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

}  // namespace quillane
