#pragma once

#include "kit/delta/delta.h"

#include <cstddef>
#include <optional>

namespace quillane {

// The whole lines around what a change touched, in the body before it and in the body it made:
// operation indices [begin, end) of each. Outside them both bodies hold the same lines (the same
// text with the same attributes), so what tells the bodies apart can be read from the spans
// alone, as long as the ids it looks up are not also held outside them.
struct ChangedLines {
    std::size_t beforeBegin = 0, beforeEnd = 0;
    std::size_t afterBegin = 0, afterEnd = 0;
};

// The spans for `change` turning the body `before` into `after` (both inserts only); none when
// the change is empty or the bodies do not line up around it (the whole bodies are then to be
// compared).
std::optional<ChangedLines> changedLinesOf(const kit::Delta& before, const kit::Delta& change, const kit::Delta& after);

// body.compose(change), the same operations, for a body in canonical form (as every compose
// leaves it): the operations before and after what the change touches are copied as they stand
// instead of being composed one by one, so the cost is that of the change and a copy.
kit::Delta composeOntoCanonicalBody(const kit::Delta& body, const kit::Delta& change);

}  // namespace quillane
