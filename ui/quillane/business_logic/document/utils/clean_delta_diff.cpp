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

// Equality of operations as ==, quick for the usual case of an unchanged operation of the new
// body that shares its text with the old one.
bool sameOperation(const DeltaOperation& a, const DeltaOperation& b) {
    if (a.kind != b.kind || a.length() != b.length()) return false;
    if (a.isInsert() && !a.isEmbed() && !b.isEmbed() && a.text.constData() == b.text.constData()) {
        return a.attributes == b.attributes;
    }
    return a == b;
}

// Where each operation of the new body stands, found by a hash that agrees with == without
// reading whole texts: kind, length, the ends of a text and the node id.
class NewOperationIndex {
public:
    explicit NewOperationIndex(const std::vector<DeltaOperation>& ops) : ops_(ops), next_(ops.size()) {
        std::size_t slotCount = 16;
        while (slotCount < 2 * ops.size()) slotCount *= 2;
        heads_.assign(slotCount, kNone);
        for (std::size_t k = ops.size(); k-- > 0;) {
            std::uint32_t& head = heads_[slotOf(ops[k])];
            next_[k] = head;
            head = static_cast<std::uint32_t>(k);
        }
    }

    // The first position at or after `from` holding an operation equal to `op`.
    std::optional<std::size_t> firstFrom(const DeltaOperation& op, std::size_t from) const {
        for (std::uint32_t k = heads_[slotOf(op)]; k != kNone; k = next_[k]) {
            if (k >= from && sameOperation(ops_[k], op)) return k;
        }
        return std::nullopt;
    }

private:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    std::size_t slotOf(const DeltaOperation& op) const {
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
        h *= 0x9E3779B97F4A7C15ull;
        return (h >> 32) & (heads_.size() - 1);
    }

    const std::vector<DeltaOperation>& ops_;
    std::vector<std::uint32_t> heads_;
    std::vector<std::uint32_t> next_;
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
    const NewOperationIndex positionsInNew(newOps);

    Delta out;
    auto replace = [&](std::size_t b0, std::size_t b1, std::size_t c0, std::size_t c1) {
        std::vector<DeltaOperation> oldRun, newRun;
        for (std::size_t i = b0; i < b1; ++i) oldRun.push_back(oldOps[i]);
        for (std::size_t i = c0; i < c1; ++i) newRun.push_back(newOps[i]);
        appendReplace(out, oldRun, newRun);
    };

    std::size_t b = 0, c = 0;
    while (b < oldOps.size() && c < newOps.size()) {
        std::size_t r = 0;
        while (b + r < oldOps.size() && c + r < newOps.size() && sameOperation(oldOps[b + r], newOps[c + r])) ++r;
        if (r > 0) {
            qsizetype kept = 0;
            for (std::size_t i = 0; i < r; ++i) kept += oldOps[b + i].length();
            out.retain(kept);
            b += r;
            c += r;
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
