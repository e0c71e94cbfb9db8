#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"

#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quillane {

using kit::Delta;
using kit::DeltaOperation;

namespace {

// Equality of operations as ==, for operations that do not share their text.
[[gnu::noinline]] bool sameUnsharedOperation(const DeltaOperation& a, const DeltaOperation& b) {
    if (a.length() != b.length()) return false;
    if (a.isInsert() && !a.isEmbed() && !b.isEmbed() && !a.text.isEmpty() && a.text.front() != b.text.front()) return false;
    return a == b;
}

// Equality of operations as ==, quick for the usual case of an unchanged operation of the new
// body that shares its text with the old one.
inline bool sameOperation(const DeltaOperation& a, const DeltaOperation& b) {
    if (a.kind != b.kind) return false;
    if (a.isInsert() && !a.isEmbed() && !b.isEmbed() && a.text.constData() == b.text.constData() &&
        a.text.size() == b.text.size()) {
        return a.attributes == b.attributes;
    }
    return sameUnsharedOperation(a, b);
}

std::size_t mixed(std::size_t h) { return (h * 0x9E3779B97F4A7C15ull) >> 32; }

// Kind and length: read from the operation itself, so hashing a whole body stays cheap.
std::size_t hashOfKindAndLength(const DeltaOperation& op) {
    return mixed(static_cast<std::size_t>(op.kind) * 1000003u ^ static_cast<std::size_t>(op.length()));
}

// Kind, length, the ends and middle of a text and the node id: it tells apart operations of
// one length too, at the cost of reading their texts and attributes.
std::size_t hashOfContents(const DeltaOperation& op) {
    std::size_t h = static_cast<std::size_t>(op.kind) * 1000003u ^ static_cast<std::size_t>(op.length());
    if (op.isInsert() && !op.isEmbed() && !op.text.isEmpty()) {
        h = h * 31 + op.text.front().unicode();
        h = h * 31 + op.text.at(op.text.size() / 2).unicode();
        h = h * 31 + op.text.back().unicode();
    }
    // Lines of one text (empty ones above all) differ by their node ids, whose last
    // characters are the least alike.
    if (const kit::Json* id = op.attributes.find(delta_keys::kNodeId); id != nullptr && id->is_string()) {
        const std::string& text = id->get_ref<const std::string&>();
        for (std::size_t i = text.size() > 8 ? text.size() - 8 : 0; i < text.size(); ++i) {
            h = h * 131 + static_cast<unsigned char>(text[i]);
        }
    }
    return mixed(h);
}

// The positions of operations [base, end) of the new body grouped by a hash that agrees with
// ==, each group in ascending order.
// About `opsPerSlot` operations share a slot of the table (a hash of kind and length has few
// values, so a smaller table is summed faster and spreads them as well).
template <std::size_t (*hash_)(const DeltaOperation&), std::size_t opsPerSlot>
class OperationIndex {
public:
    OperationIndex(const std::vector<DeltaOperation>& ops, std::size_t base) : ops_(ops) {
        std::size_t slotCount = 16;
        while (slotCount * opsPerSlot < ops.size() - base) slotCount *= 2;
        mask_ = slotCount - 1;
        std::vector<std::uint32_t> slotOfPosition(ops.size() - base);
        starts_.assign(slotCount + 1, 0);
        for (std::size_t k = base; k < ops.size(); ++k) {
            const auto slot = static_cast<std::uint32_t>(hash_(ops[k]) & mask_);
            slotOfPosition[k - base] = slot;
            ++starts_[slot + 1];
        }
        for (std::size_t s = 0; s < slotCount; ++s) starts_[s + 1] += starts_[s];
        positions_.resize(ops.size() - base);
        std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
        for (std::size_t k = base; k < ops.size(); ++k) {
            const std::uint32_t slot = slotOfPosition[k - base];
            positions_[fill[slot]++] = static_cast<std::uint32_t>(k);
        }
    }

    // The first position at or after `from` holding an operation equal to `op`; `passed` grows by
    // the number of unequal operations looked at.
    std::optional<std::size_t> firstFrom(const DeltaOperation& op, std::size_t from, std::size_t& passed) const {
        const std::size_t slot = hash_(op) & mask_;
        const auto end = positions_.begin() + starts_[slot + 1];
        for (auto it = std::lower_bound(positions_.begin() + starts_[slot], end, from); it != end; ++it) {
            if (sameOperation(ops_[*it], op)) return *it;
            ++passed;
        }
        return std::nullopt;
    }

private:
    const std::vector<DeltaOperation>& ops_;
    std::size_t mask_ = 0;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> positions_;
};

// Where the operations of the old body stand in the new one. The first lookup indexes the new
// body from its position on by kind and length only; once lookups have passed over as many
// unequal operations as the body holds (many operations of one length), the rest use an index
// by contents. Both give the same answers.
class NewOperationLookup {
public:
    explicit NewOperationLookup(const std::vector<DeltaOperation>& ops) : ops_(ops) {}

    // The first position at or after `from` (never less than at the previous lookup) holding an
    // operation equal to `op`.
    std::optional<std::size_t> firstFrom(const DeltaOperation& op, std::size_t from) {
        if (byContents_) return byContents_->firstFrom(op, from, passed_);
        if (!byLength_) byLength_.emplace(ops_, from);
        const auto found = byLength_->firstFrom(op, from, passed_);
        if (passed_ > ops_.size()) byContents_.emplace(ops_, from);
        return found;
    }

private:
    const std::vector<DeltaOperation>& ops_;
    std::optional<OperationIndex<&hashOfKindAndLength, 4>> byLength_;
    std::optional<OperationIndex<&hashOfContents, 1>> byContents_;
    std::size_t passed_ = 0;
};

const kit::Json* nodeIdOf(const DeltaOperation& op) { return op.attributes.find(delta_keys::kNodeId); }

bool sameNodeId(const DeltaOperation& a, const DeltaOperation& b) {
    const kit::Json* x = nodeIdOf(a);
    const kit::Json* y = nodeIdOf(b);
    if (x == nullptr || y == nullptr) return x == y;
    return *x == *y;
}

using Operations = const DeltaOperation*;

// The end of the run of operations from `start` (before `end`) that share the first one's
// "node_id".
Operations chunkEnd(Operations start, Operations end) {
    if (start == end) return start;
    Operations chunk = start + 1;
    while (chunk != end && sameNodeId(*start, *chunk)) ++chunk;
    return chunk;
}

// Appends the change from the old operations [oldBegin, oldEnd) to the new ones
// [newBegin, newEnd), one node-sized chunk of each at a time.
void appendReplace(Delta& out, Operations oldBegin, Operations oldEnd, Operations newBegin, Operations newEnd) {
    while (oldBegin != oldEnd || newBegin != newEnd) {
        const Operations oldChunkEnd = chunkEnd(oldBegin, oldEnd);
        const Operations newChunkEnd = chunkEnd(newBegin, newEnd);
        const Delta oldChunk(std::vector<DeltaOperation>(oldBegin, oldChunkEnd));
        const Delta newChunk(std::vector<DeltaOperation>(newBegin, newChunkEnd));
        const Delta change = oldChunk.diff(newChunk);
        qsizetype passed = 0;
        for (const auto& op : change.operations()) {
            out.push(op);
            if (!op.isInsert()) passed += op.length();
        }
        // Pass over the rest of the old chunk so that the next chunk's diff starts after it.
        if (passed < oldChunk.length()) out.retain(oldChunk.length() - passed);
        oldBegin = oldChunkEnd;
        newBegin = newChunkEnd;
    }
}

}  // namespace

Delta CleanDeltaDiff::diff(const Delta& oldDelta, const Delta& newDelta) {
    const auto& oldOps = oldDelta.operations();
    const auto& newOps = newDelta.operations();
    NewOperationLookup positionsInNew(newOps);

    Delta out;
    auto replace = [&](std::size_t b0, std::size_t b1, std::size_t c0, std::size_t c1) {
        appendReplace(out, oldOps.data() + b0, oldOps.data() + b1, newOps.data() + c0, newOps.data() + c1);
    };

    std::size_t b = 0, c = 0;
    while (b < oldOps.size() && c < newOps.size()) {
        qsizetype kept = 0;
        const std::size_t runStart = b;
        while (b < oldOps.size() && c < newOps.size() && sameOperation(oldOps[b], newOps[c])) {
            kept += oldOps[b].length();
            ++b;
            ++c;
        }
        if (b > runStart) {
            out.retain(kept);
            continue;
        }
        bool found = false;
        for (std::size_t j = b; j < oldOps.size(); ++j) {
            if (auto k = positionsInNew.firstFrom(oldOps[j], c)) {
                replace(b, j, c, *k);
                b = j;
                c = *k;
                found = true;
                break;
            }
        }
        if (!found) {
            replace(b, oldOps.size(), c, newOps.size());
            b = oldOps.size();
            c = newOps.size();
        }
    }
    if (b < oldOps.size()) {
        replace(b, oldOps.size(), c, c);
    } else if (c < newOps.size()) {
        replace(b, b, c, newOps.size());
    }
    out.trim();
    return out;
}

}  // namespace quillane
