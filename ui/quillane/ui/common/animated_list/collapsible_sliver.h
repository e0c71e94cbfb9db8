#pragma once

// A list section of a scrolling view that folds its rows away under what precedes it and
// unfolds them (140 ms along the caller's curve): the rows' segment wrapped in the folding
// segment, laid out on each frame of a run. Folded it shows nothing; while it runs its rows take
// no keyboard focus and fade with the run's linear value; a new state turns a run back.

#include "kit/widgets/curves.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/quillane/ui/common/animations/collapsible_section.h"

#include <functional>
#include <memory>

namespace quillane {

class CollapsibleSliver {
public:
    CollapsibleSliver(kit::sliver::SliverScrollView& view, kit::sliver::WidgetSliverList::Builder builder, int count, bool collapsed,
                      kit::Curve curve, std::function<void()> settled = {});
    ~CollapsibleSliver();
    CollapsibleSliver(const CollapsibleSliver&) = delete;
    CollapsibleSliver& operator=(const CollapsibleSliver&) = delete;

    void setCollapsed(bool collapsed);
    bool collapsed() const { return collapsed_; }
    bool running() const { return !model_->contentTakesFocus(); }
    // The segment's scroll extent as last laid out.
    double scrollExtent() const { return transition_->geometry().scrollExtent; }
    kit::sliver::WidgetSliverList& list() const { return *list_; }
    const CollapsibleSectionModel& model() const { return *model_; }

private:
    void frame();
    void dress();

    QPointer<kit::sliver::SliverScrollView> view_;
    kit::sliver::WidgetSliverList* list_ = nullptr;
    kit::sliver::SliverCollapsibleTransition* transition_ = nullptr;
    std::unique_ptr<CollapsibleSectionModel> model_;
    std::function<void()> settled_;
    bool collapsed_;
    bool ticking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
