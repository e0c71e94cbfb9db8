#pragma once

namespace quillane::gallery {

// The "blocks" page: the blocks the feature screens share (the confirmation dialog, as a card and
// as the real modal behind a button).
void addFeatureBlocksPage();

}  // namespace quillane::gallery
