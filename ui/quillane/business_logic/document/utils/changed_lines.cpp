#include "ui/quillane/business_logic/document/utils/changed_lines.h"

#include "ui/quillane/business_logic/document/utils/delta_document.h"

#include <algorithm>
#include <vector>

namespace quillane {

namespace {

using OperationList = std::vector<kit::DeltaOperation>;

struct LineSpan {
    std::size_t begin = 0, end = 0;
    qsizetype startChar = 0, endChar = 0;
};

// The operations holding whole lines around the characters [from, to): the character before
// `from` and the one at `to` are taken in too, as an edit at a line's edge may join its
// operations with their neighbours'.
LineSpan linesAround(const kit::Delta& body, qsizetype from, qsizetype to) {
    const OperationList& ops = body.operations();
    LineSpan span;
    const qsizetype first = from > 0 ? from - 1 : 0;
    // The operation holding `first`, found by the body's table of ends.
    const std::size_t i = body.operationAt(first);
    const qsizetype position = body.startOfOperation(i);
    span.begin = i;
    span.startChar = position;
    while (span.begin > 0 && !DeltaDocument::isEmbedOrEndOfANode(ops[span.begin - 1])) {
        --span.begin;
        span.startChar -= ops[span.begin].length();
    }
    // Past the operation holding `to` (or to the end).
    if (i < ops.size()) {
        span.end = std::min(body.operationAt(to), ops.size() - 1) + 1;
        span.endChar = body.startOfOperation(span.end);
    } else {
        span.end = i;
        span.endChar = position;
    }
    while (span.end < ops.size() && (span.end == span.begin || !DeltaDocument::isEmbedOrEndOfANode(ops[span.end - 1]))) {
        span.endChar += ops[span.end].length();
        ++span.end;
    }
    return span;
}

// Whether Delta::push would join `next` to `last`.
bool joinsWith(const kit::DeltaOperation& last, const kit::DeltaOperation& next) {
    kit::Delta junction;
    junction.push(last);
    junction.push(next);
    return junction.operations().size() != 2;
}

// Appends `ops` to `out` as Delta::push would: only the first may join the last of `out` (both
// runs are canonical); false when it would, so that the caller composes in full instead.
bool appendWithoutJoin(OperationList& out, OperationList::const_iterator from, OperationList::const_iterator to) {
    if (from == to) return true;
    if (!out.empty() && joinsWith(out.back(), *from)) return false;
    out.insert(out.end(), from, to);
    return true;
}

}  // namespace

namespace {

// The stretch of a body's operations that a change touches, with one more operation on each
// side (with which the touched ones may join): [first, last), `first` at position `firstStart`.
// The change is its leading plain retain `lead` and its operations from `rest` on.
struct Stretch {
    std::size_t first = 0, last = 0, rest = 0;
    qsizetype lead = 0, firstStart = 0;
};

// None when the change reaches past the body's end.
std::optional<Stretch> stretchOf(const kit::Delta& body, const OperationList& changeOps) {
    const OperationList& ops = body.operations();
    Stretch s;
    if (changeOps[0].isRetain() && changeOps[0].attributes.empty()) {
        s.lead = changeOps[0].count;
        s.rest = 1;
    }
    qsizetype consumed = 0;
    for (std::size_t j = s.rest; j < changeOps.size(); ++j) {
        if (!changeOps[j].isInsert()) consumed += changeOps[j].count;
    }
    // The body's operations wholly before the change (the first one ending past its start), and
    // from the first starting at or after its end, by the body's table of ends.
    s.first = body.operationAt(s.lead);
    s.firstStart = body.startOfOperation(s.first);
    const qsizetype target = s.lead + consumed;
    s.last = s.first;
    qsizetype lastStart = s.firstStart;
    if (lastStart < target) {
        s.last = std::min(body.operationAt(target - 1) + 1, ops.size());
        lastStart = body.startOfOperation(s.last);
    }
    if (s.last == ops.size() && lastStart < target) return std::nullopt;
    if (s.first > 0) {
        --s.first;
        s.firstStart -= ops[s.first].length();
    }
    if (s.last < ops.size()) ++s.last;
    return s;
}

// The stretch's operations with the change composed onto them.
kit::Delta composedStretch(const OperationList& ops, const OperationList& changeOps, const Stretch& s) {
    using Offset = OperationList::difference_type;
    const kit::Delta middle(OperationList(ops.begin() + Offset(s.first), ops.begin() + Offset(s.last)));
    kit::Delta middleChange;
    middleChange.retain(s.lead - s.firstStart);
    for (std::size_t j = s.rest; j < changeOps.size(); ++j) middleChange.push(changeOps[j]);
    return middle.compose(middleChange);
}

}  // namespace

kit::Delta composeOntoCanonicalBody(const kit::Delta& body, const kit::Delta& change) {
    const auto& changeOps = change.operations();
    const auto& ops = body.operations();
    if (changeOps.empty()) return body.compose(change);
    const auto stretch = stretchOf(body, changeOps);
    if (!stretch) return body.compose(change);
    const kit::Delta composed = composedStretch(ops, changeOps, *stretch);
    using Offset = OperationList::difference_type;
    OperationList out;
    out.reserve(ops.size() + composed.operations().size());
    out.insert(out.end(), ops.begin(), ops.begin() + Offset(stretch->first));
    if (!appendWithoutJoin(out, composed.operations().begin(), composed.operations().end()) ||
        !appendWithoutJoin(out, ops.begin() + Offset(stretch->last), ops.end())) {
        return body.compose(change);
    }
    return kit::Delta(std::move(out));
}

BodySplice composeOntoCanonicalBodyInPlace(kit::Delta& body, const kit::Delta& change) {
    BodySplice splice;
    const auto& changeOps = change.operations();
    const auto& ops = body.operations();
    const auto wholly = [&] {
        splice.previous = body;
        body = body.compose(change);
        return std::move(splice);
    };
    if (changeOps.empty()) return wholly();
    auto stretch = stretchOf(body, changeOps);
    if (!stretch) return wholly();
    // Out to whole lines.
    std::size_t& first = stretch->first;
    std::size_t& last = stretch->last;
    while (first > 0 && !DeltaDocument::isEmbedOrEndOfANode(ops[first - 1])) {
        --first;
        stretch->firstStart -= ops[first].length();
    }
    while (last < ops.size() && last > 0 && !DeltaDocument::isEmbedOrEndOfANode(ops[last - 1])) ++last;
    const kit::Delta composed = composedStretch(ops, changeOps, *stretch);
    const auto& made = composed.operations();
    // The composed stretch must stand between its neighbours as it is, as in a compose of all.
    const kit::DeltaOperation* before = first > 0 ? &ops[first - 1] : nullptr;
    const kit::DeltaOperation* after = last < ops.size() ? &ops[last] : nullptr;
    if (made.empty()) {
        if (before && after && joinsWith(*before, *after)) return wholly();
    } else if ((before && joinsWith(*before, made.front())) || (after && joinsWith(made.back(), *after))) {
        return wholly();
    }
    splice.begin = first;
    splice.inserted = made.size();
    splice.wholeLines = (after == nullptr || (DeltaDocument::isEmbedOrEndOfANode(ops[last - 1]) &&
                                              (made.empty() || DeltaDocument::isEmbedOrEndOfANode(made.back()))));
    splice.removed = body.replaceOperations(first, last, made);
    return splice;
}

void undoBodySplice(kit::Delta& body, BodySplice&& splice) {
    if (splice.previous) {
        body = std::move(*splice.previous);
        return;
    }
    body.replaceOperations(splice.begin, splice.begin + splice.inserted, std::move(splice.removed));
}

void validateSplicedBody(const BodySplice& splice, const kit::Delta& change, const kit::Delta& after) {
    if (splice.previous) return DeltaDocument::validateChangedDocument(*splice.previous, change, after);
    if (change.isEmpty()) return;
    if (!splice.wholeLines) return DeltaDocument::validateDeltaDocument(after);
    const auto* removed = splice.removed.data();
    DeltaDocument::validateChangedLines(removed, removed + splice.removed.size(), after, splice.begin, splice.begin + splice.inserted);
}

std::optional<ChangedLines> changedLinesOf(const kit::Delta& before, const kit::Delta& change, const kit::Delta& after) {
    const auto& ops = change.operations();
    if (ops.empty()) return std::nullopt;
    std::size_t k = 0;
    qsizetype lead = 0;
    if (ops[0].isRetain() && ops[0].attributes.empty()) {
        lead = ops[0].count;
        k = 1;
    }
    qsizetype inBefore = 0, inAfter = 0;
    for (; k < ops.size(); ++k) {
        const auto& op = ops[k];
        if (op.isRetain()) {
            inBefore += op.count;
            inAfter += op.count;
        } else if (op.isDelete()) {
            inBefore += op.count;
        } else {
            inAfter += op.length();
        }
    }
    const LineSpan b = linesAround(before, lead, lead + inBefore);
    const LineSpan a = linesAround(after, lead, lead + inAfter);
    // The same lines before and after the spans: the same start, and as much left behind them.
    if (b.startChar != a.startChar) return std::nullopt;
    if (before.length() - b.endChar != after.length() - a.endChar) return std::nullopt;
    return ChangedLines{b.begin, b.end, a.begin, a.end};
}

}  // namespace quillane
