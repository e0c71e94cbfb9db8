#pragma once

#include "kit/delta/delta.h"

namespace kit::delta_detail {

// Walks a delta's operations in pieces of any length. Past the end it yields an endless plain
// retain, so that the shorter of two deltas reads as "keep the rest".
class DeltaIterator {
public:
    explicit DeltaIterator(const std::vector<DeltaOperation>& operations) : operations_(operations) {}

    bool hasNext() const { return peekLength() < Delta::kInfinity; }
    qsizetype peekLength() const {
        return index_ < operations_.size() ? operations_[index_].length() - offset_ : Delta::kInfinity;
    }
    DeltaOperation::Kind peekKind() const {
        return index_ < operations_.size() ? operations_[index_].kind : DeltaOperation::Kind::Retain;
    }
    const DeltaOperation* peek() const { return index_ < operations_.size() ? &operations_[index_] : nullptr; }

    // The next piece of at most `length` units.
    DeltaOperation next(qsizetype length = Delta::kInfinity) {
        if (index_ >= operations_.size()) return DeltaOperation::retain(length);
        const DeltaOperation& op = operations_[index_];
        const qsizetype available = op.length() - offset_;
        const qsizetype taken = length < available ? length : available;
        DeltaOperation piece;
        piece.kind = op.kind;
        piece.attributes = op.attributes;
        if (op.isInsert()) {
            if (op.embed) {
                piece.embed = op.embed;
            } else {
                piece.text = offset_ == 0 && taken == op.text.size() ? op.text : op.text.mid(offset_, taken);
            }
        } else {
            piece.count = taken;
        }
        if (taken == available) {
            ++index_;
            offset_ = 0;
        } else {
            offset_ += taken;
        }
        return piece;
    }

    // Passes over the next `length` units, which lie within the current operation, without
    // copying them.
    void skip(qsizetype length) {
        offset_ += length;
        if (index_ < operations_.size() && offset_ >= operations_[index_].length()) {
            ++index_;
            offset_ = 0;
        }
    }

    // Stands at `offset` units into operation `index` (at the end past the last operation).
    void seek(std::size_t index, qsizetype offset) {
        index_ = index < operations_.size() ? index : operations_.size();
        offset_ = index_ < operations_.size() ? offset : 0;
    }

    // Whether the iterator stands at the start of an operation.
    bool atOperationStart() const { return offset_ == 0; }
    // Passes over the rest of the current operation without copying it.
    void skipOperation() {
        ++index_;
        offset_ = 0;
    }

    // Everything not yet taken, as a list of operations.
    std::vector<DeltaOperation> rest() {
        std::vector<DeltaOperation> out;
        if (offset_ > 0 && index_ < operations_.size()) out.push_back(next());
        out.insert(out.end(), operations_.begin() + static_cast<std::ptrdiff_t>(index_), operations_.end());
        index_ = operations_.size();
        return out;
    }

private:
    const std::vector<DeltaOperation>& operations_;
    std::size_t index_ = 0;
    qsizetype offset_ = 0;
};

}  // namespace kit::delta_detail
