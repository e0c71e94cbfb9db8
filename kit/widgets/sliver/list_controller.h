#pragma once

#include "kit/widgets/sliver/extent_list.h"

#include <functional>
#include <memory>

namespace kit::sliver {

class Viewport;

// Tells which items of a list are visible and brings an item into view. Bound to at most one
// list at a time (by the list's host, whenever the list is attached to a viewport).
class ListController {
public:
    ListController();
    ~ListController();
    ListController(const ListController&) = delete;
    ListController& operator=(const ListController&) = delete;

    void setDelegate(ExtentManager* manager);
    void unsetDelegate(ExtentManager* manager);
    ExtentManager* attachedManager() const { return manager_; }

    // Listeners hear after every layout of the bound list in which something changed.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

    std::optional<ItemRange> visibleRange() const;
    double getOffsetToReveal(int index, double alignment);
    void jumpToItem(int index, Viewport& viewport, double alignment = 0);

    // A guarded handle for work that outlives a call (animations): empty once the controller goes.
    std::weak_ptr<ListController*> weakSelf() const { return self_; }

private:
    ExtentManager& attached() const;
    void notify();

    ExtentManager* manager_ = nullptr;
    int managerListener_ = 0;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
    std::shared_ptr<ListController*> self_;
};

// One animation to an item: each tick re-aims at the item, using estimates until the last tick,
// which makes the full reveal so that the next layout lands the item exactly.
class AnimateToItem {
public:
    AnimateToItem(ExtentManager& manager, Viewport& viewport, int index, double alignment);
    // The distance by estimate, for the duration and curve.
    double estimatedDistance() const { return distance_; }
    // Applies the curved value t (0..1). Returns false when the viewport or list is gone.
    bool tick(double t);

private:
    std::weak_ptr<ExtentManager*> manager_;
    std::weak_ptr<Viewport*> viewport_;
    int index_;
    double alignment_;
    double start_;
    double distance_;
};

}  // namespace kit::sliver
