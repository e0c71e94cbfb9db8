/*
 * Pure index arithmetic for the arrow keys: one function picks the target row, the other compares
 * it with the visible range to choose a scroll.
 */
#include "ui/quillane/ui/updates/updates_page_shortcuts.h"

namespace quillane {

int updatesArrowTarget(int remembered, int count, bool down) {
    if (count <= 0) return -1;
    if (down) return remembered < count - 1 ? remembered + 1 : count - 1;
    return remembered >= 1 ? remembered - 1 : 0;
}

UpdatesReveal updatesMakeVisible(std::optional<std::pair<int, int>> visible, int index, int count, bool down) {
    using Kind = UpdatesReveal::Kind;
    if (!visible) return {};
    const auto [first, last] = *visible;
    if (first < index && index < last) return {};
    if (down) {
        if (index == count - 1 && last == count - 1) return {};
        if (index == 0 && first == 0) return {};
        // Moving down with rows 3 to 8 of 20 shown, row 12 or the perhaps cut-off row 8 lands at
        // the bottom, row 2 at the top.
        return {Kind::jumpToItem, index, index < last ? 0.0 : 1.0};
    }
    // Up to the first row: the header and the tabs come back too.
    if (index == 0 && first == 0) return {Kind::scrollToTop, 0, 0};
    return {Kind::jumpToItem, index, index > first ? 1.0 : 0.0};
}

}  // namespace quillane
