#pragma once

namespace quillane::gallery {

// The pages of the blocks the feature screens share: "blocks" (the confirmation dialog, as a card
// and as the real modal behind a button), "banners" (the task pages' educational banners), "error pages" (the not-found pages and
// the error indicator), "person search" (the share popover's people search), "image search" (the cover-photo search in its
// states), "drop list" (a drag's line, a refusing section faded, a whole-list outline).
void addFeatureBlocksPage();

}  // namespace quillane::gallery
