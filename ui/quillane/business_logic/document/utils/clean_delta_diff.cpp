#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"

#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace quillane {

using kit::Delta;
using kit::DeltaOperation;

namespace {

struct OperationHash {
    std::size_t operator()(const DeltaOperation* op) const { return op->hash(); }
};
struct OperationEquals {
    bool operator()(const DeltaOperation* a, const DeltaOperation* b) const { return *a == *b; }
};

// Gives each distinct operation of both lists a small id, in order of first appearance.
class OperationTable {
public:
    std::vector<int> translate(const std::vector<DeltaOperation>& ops) {
        std::vector<int> ids;
        ids.reserve(ops.size());
        for (const auto& op : ops) {
            auto [it, inserted] = ids_.try_emplace(&op, static_cast<int>(byId_.size()));
            if (inserted) byId_.push_back(&op);
            ids.push_back(it->second);
        }
        return ids;
    }
    const DeltaOperation& operation(int id) const { return *byId_[static_cast<std::size_t>(id)]; }

private:
    std::unordered_map<const DeltaOperation*, int, OperationHash, OperationEquals> ids_;
    std::vector<const DeltaOperation*> byId_;
};

const kit::Json* nodeIdOf(const DeltaOperation& op) { return op.attributes.find(delta_keys::kNodeId); }

bool sameNodeId(const DeltaOperation& a, const DeltaOperation& b) {
    const kit::Json* x = nodeIdOf(a);
    const kit::Json* y = nodeIdOf(b);
    if (x == nullptr || y == nullptr) return x == y;
    return *x == *y;
}

// The next run of operations that share the first one's "node_id".
std::size_t chunkEnd(const std::vector<DeltaOperation>& ops, std::size_t start) {
    if (start >= ops.size()) return start;
    std::size_t end = start + 1;
    while (end < ops.size() && sameNodeId(ops[start], ops[end])) ++end;
    return end;
}

void appendReplace(Delta& out, const std::vector<DeltaOperation>& oldOps, const std::vector<DeltaOperation>& newOps) {
    std::size_t o = 0, n = 0;
    while (o < oldOps.size() || n < newOps.size()) {
        const std::size_t oEnd = chunkEnd(oldOps, o);
        const std::size_t nEnd = chunkEnd(newOps, n);
        const Delta oldChunk(std::vector<DeltaOperation>(oldOps.begin() + static_cast<std::ptrdiff_t>(o),
                                                         oldOps.begin() + static_cast<std::ptrdiff_t>(oEnd)));
        const Delta newChunk(std::vector<DeltaOperation>(newOps.begin() + static_cast<std::ptrdiff_t>(n),
                                                         newOps.begin() + static_cast<std::ptrdiff_t>(nEnd)));
        const Delta change = oldChunk.diff(newChunk);
        qsizetype passed = 0;
        for (const auto& op : change.operations()) {
            out.push(op);
            if (!op.isInsert()) passed += op.length();
        }
        // Pass over the rest of the old chunk so that the next chunk's diff starts after it.
        if (passed < oldChunk.length()) out.retain(oldChunk.length() - passed);
        o = oEnd;
        n = nEnd;
    }
}

}  // namespace

Delta CleanDeltaDiff::diff(const Delta& oldDelta, const Delta& newDelta) {
    const auto& oldOps = oldDelta.operations();
    const auto& newOps = newDelta.operations();
    OperationTable table;
    const std::vector<int> o = table.translate(oldOps);
    const std::vector<int> n = table.translate(newOps);

    // Where each id occurs in the new list, for the resynchronisation search.
    std::unordered_map<int, std::vector<std::size_t>> positionsInNew;
    for (std::size_t k = 0; k < n.size(); ++k) positionsInNew[n[k]].push_back(k);
    auto firstInNewFrom = [&](int id, std::size_t from) -> std::optional<std::size_t> {
        const auto it = positionsInNew.find(id);
        if (it == positionsInNew.end()) return std::nullopt;
        const auto pos = std::lower_bound(it->second.begin(), it->second.end(), from);
        if (pos == it->second.end()) return std::nullopt;
        return *pos;
    };

    Delta out;
    auto replace = [&](std::size_t b0, std::size_t b1, std::size_t c0, std::size_t c1) {
        std::vector<DeltaOperation> oldRun, newRun;
        for (std::size_t i = b0; i < b1; ++i) oldRun.push_back(oldOps[i]);
        for (std::size_t i = c0; i < c1; ++i) newRun.push_back(newOps[i]);
        appendReplace(out, oldRun, newRun);
    };

    std::size_t b = 0, c = 0;
    while (b < o.size() && c < n.size()) {
        std::size_t r = 0;
        while (b + r < o.size() && c + r < n.size() && o[b + r] == n[c + r]) ++r;
        if (r > 0) {
            for (std::size_t i = 0; i < r; ++i) out.retain(table.operation(o[b + i]).length());
            b += r;
            c += r;
            continue;
        }
        bool found = false;
        for (std::size_t j = b; j < o.size(); ++j) {
            if (auto k = firstInNewFrom(o[j], c)) {
                replace(b, j, c, *k);
                b = j;
                c = *k;
                found = true;
                break;
            }
        }
        if (!found) {
            replace(b, o.size(), c, n.size());
            b = o.size();
            c = n.size();
        }
    }
    if (b < o.size()) {
        replace(b, o.size(), c, c);
    } else if (c < n.size()) {
        replace(b, b, c, n.size());
    }
    return out.trim();
}

}  // namespace quillane
