#pragma once

// The feed's keyboard walk without widgets: the row the arrows select, and how the list moves so
// that the selected row is seen.

#include <optional>
#include <utility>

namespace quillane {

// The row Arrow down (or up) selects from the remembered row (-1: none yet) among `count` rows:
// the next (previous) one, held at the last (first); -1 when there are no rows.
int updatesArrowTarget(int remembered, int count, bool down);

// How the feed brings row `index` into view after the arrows selected it.
struct UpdatesReveal {
    enum class Kind {
        none,        // it is in view already
        jumpToItem,  // the list jumps to the row, placed at `alignment` (0: top, 1: bottom)
        scrollToTop  // the page goes back to its very top, header and tabs included
    };
    Kind kind = Kind::none;
    int index = 0;
    double alignment = 0;
    friend bool operator==(const UpdatesReveal&, const UpdatesReveal&) = default;
};

// `visible`: the first and last rows the list shows (either may be cut off at an edge), none
// before its first layout; `count`: the number of rows; `down`: the selection moved down.
UpdatesReveal updatesMakeVisible(std::optional<std::pair<int, int>> visible, int index, int count, bool down);

}  // namespace quillane
