/*
 * Keeps a selected index with one remembered predecessor and a search term. Listeners hear of a
 * change after the fields are set, so a listener that reads the controller sees the new state.
 */
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"

#include <utility>

namespace zyn {

void ZynTabBarController::setSelectedIndex(int index) {
    if (index == selectedIndex_) return;
    previousSelectedIndex_ = selectedIndex_;
    selectedIndex_ = index;
    listeners_.notify();
}

void ZynTabBarController::revertToPreviousSelection() {
    if (previousSelectedIndex_ == selectedIndex_) return;
    std::swap(previousSelectedIndex_, selectedIndex_);
    listeners_.notify();
}

void ZynTabBarController::updateSearchTerm(const QString& term) {
    if (term == searchTerm_) return;
    searchTerm_ = term;
    listeners_.notify();
}

QMarginsF tabOuterPadding(int index, int count, double gapBetweenTabs) {
    const double h = gapBetweenTabs / 2;
    if (index == 0) return {0, 0, h, 0};
    if (index == count - 1) return {h, 0, 0, 0};
    return {h, 0, h, 0};
}

// At 30 of 100 both overlays show and end is active, since 30 is less than 70; a tie at 50 also
// goes to end. Overscrolled to -5, just the end overlay shows.
TabBarOverlays tabBarOverlays(std::optional<double> pixels, double maxExtent) {
    if (!pixels || maxExtent == 0) return {};
    const double p = *pixels;
    const double m = maxExtent;
    if (p < 0) return {false, true, ScrollablePosition::end};
    if (p > m) return {true, false, ScrollablePosition::start};
    return {p > 0, m - p > 0, p > m - p ? ScrollablePosition::start : ScrollablePosition::end};
}

}  // namespace zyn
