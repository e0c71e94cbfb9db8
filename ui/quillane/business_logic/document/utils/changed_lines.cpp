#include "ui/quillane/business_logic/document/utils/changed_lines.h"

#include "ui/quillane/business_logic/document/utils/delta_document.h"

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
LineSpan linesAround(const OperationList& ops, qsizetype from, qsizetype to) {
    LineSpan span;
    const qsizetype first = from > 0 ? from - 1 : 0;
    qsizetype position = 0;
    std::size_t i = 0;
    while (i < ops.size() && position + ops[i].length() <= first) {
        position += ops[i].length();
        ++i;
    }
    span.begin = i;
    span.startChar = position;
    while (span.begin > 0 && !DeltaDocument::isEmbedOrEndOfANode(ops[span.begin - 1])) {
        --span.begin;
        span.startChar -= ops[span.begin].length();
    }
    span.end = i;
    span.endChar = position;
    while (span.end < ops.size() && span.endChar <= to) {
        span.endChar += ops[span.end].length();
        ++span.end;
    }
    while (span.end < ops.size() && (span.end == span.begin || !DeltaDocument::isEmbedOrEndOfANode(ops[span.end - 1]))) {
        span.endChar += ops[span.end].length();
        ++span.end;
    }
    return span;
}

qsizetype lengthOf(const OperationList& ops) {
    qsizetype sum = 0;
    for (const auto& op : ops) sum += op.length();
    return sum;
}

// Appends `ops` to `out` as Delta::push would: only the first may join the last of `out` (both
// runs are canonical); false when it would, so that the caller composes in full instead.
bool appendWithoutJoin(OperationList& out, OperationList::const_iterator from, OperationList::const_iterator to) {
    if (from == to) return true;
    if (!out.empty()) {
        kit::Delta junction;
        junction.push(out.back());
        junction.push(*from);
        if (junction.operations().size() != 2) return false;
    }
    out.insert(out.end(), from, to);
    return true;
}

}  // namespace

kit::Delta composeOntoCanonicalBody(const kit::Delta& body, const kit::Delta& change) {
    const auto& changeOps = change.operations();
    const auto& ops = body.operations();
    if (changeOps.empty()) return body.compose(change);
    qsizetype lead = 0;
    std::size_t k = 0;
    if (changeOps[0].isRetain() && changeOps[0].attributes.empty()) {
        lead = changeOps[0].count;
        k = 1;
    }
    qsizetype consumed = 0;
    for (std::size_t j = k; j < changeOps.size(); ++j) {
        if (!changeOps[j].isInsert()) consumed += changeOps[j].count;
    }
    // The body's operations wholly before the change, and from the first wholly after it.
    std::size_t first = 0;
    qsizetype firstStart = 0;
    while (first < ops.size() && firstStart + ops[first].length() <= lead) {
        firstStart += ops[first].length();
        ++first;
    }
    std::size_t last = first;
    qsizetype lastStart = firstStart;
    while (last < ops.size() && lastStart < lead + consumed) {
        lastStart += ops[last].length();
        ++last;
    }
    if (last == ops.size() && lastStart < lead + consumed) return body.compose(change);
    // One more operation on each side, with which the touched ones may join.
    if (first > 0) {
        --first;
        firstStart -= ops[first].length();
    }
    if (last < ops.size()) ++last;
    using Offset = OperationList::difference_type;
    const kit::Delta middle(OperationList(ops.begin() + Offset(first), ops.begin() + Offset(last)));
    kit::Delta middleChange;
    middleChange.retain(lead - firstStart);
    for (std::size_t j = k; j < changeOps.size(); ++j) middleChange.push(changeOps[j]);
    const kit::Delta composed = middle.compose(middleChange);
    OperationList out;
    out.reserve(ops.size() + composed.operations().size());
    out.insert(out.end(), ops.begin(), ops.begin() + Offset(first));
    if (!appendWithoutJoin(out, composed.operations().begin(), composed.operations().end()) ||
        !appendWithoutJoin(out, ops.begin() + Offset(last), ops.end())) {
        return body.compose(change);
    }
    return kit::Delta(std::move(out));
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
    const LineSpan b = linesAround(before.operations(), lead, lead + inBefore);
    const LineSpan a = linesAround(after.operations(), lead, lead + inAfter);
    // The same lines before and after the spans: the same start, and as much left behind them.
    if (b.startChar != a.startChar) return std::nullopt;
    if (lengthOf(before.operations()) - b.endChar != lengthOf(after.operations()) - a.endChar) return std::nullopt;
    return ChangedLines{b.begin, b.end, a.begin, a.end};
}

}  // namespace quillane
