#pragma once

#include "kit/delta/delta.h"

#include <cstddef>
#include <optional>
#include <vector>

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

// What composeOntoCanonicalBodyInPlace did to a body: enough to check the change and to undo it.
struct BodySplice {
    // The operations [begin, begin + inserted) of the body took the place of `removed`. When
    // `wholeLines`, both stretches start at a line start and end at a line end (or the body's
    // end), so every line outside them is the same before and after.
    std::size_t begin = 0;
    std::size_t inserted = 0;
    std::vector<kit::DeltaOperation> removed;
    bool wholeLines = false;
    // Set instead when the change was composed onto the whole body: the body before it.
    std::optional<kit::Delta> previous;
};

// body = body.compose(change), the same operations, for a body in canonical form: when the body
// holds its operations alone, only the whole lines the change touches are composed and put in
// place, so a change near the end of a long body costs what the change costs.
BodySplice composeOntoCanonicalBodyInPlace(kit::Delta& body, const kit::Delta& change);
// Puts the body back as it was before the splice.
void undoBodySplice(kit::Delta& body, BodySplice&& splice);
// DeltaDocument::validateChangedDocument of the body before the splice, `change` and the body
// after it (`after`), reading only the lines the splice changed where it can.
void validateSplicedBody(const BodySplice& splice, const kit::Delta& change, const kit::Delta& after);

}  // namespace quillane
