#pragma once

#include "kit/delta/delta.h"

namespace quillane {

// The change between two bodies that keeps whole unchanged operations as retains and runs the
// character diff only inside the runs of operations that differ, one node-sized chunk at a time.
class CleanDeltaDiff {
public:
    // A change such that oldDelta composed with it equals newDelta; no final plain retain.
    static kit::Delta diff(const kit::Delta& oldDelta, const kit::Delta& newDelta);
};

}  // namespace quillane
