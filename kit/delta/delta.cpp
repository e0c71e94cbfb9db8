/*
 * Builds, edits and combines lists of insert, retain and delete operations, kept in a Storage that
 * copies share until one of them changes. Code that changes operations first goes through own() or
 * ownStorage(), which detach from other holders; own() also drops the table of ends, while
 * replaceOperations() patches it. push() keeps the canonical form as operations are appended, and
 * trim() finishes a result. compose() and transform() walk two lists in step, cutting both at the
 * shorter piece, and invert() walks a change against its base. Equality and hashing go through
 * normalized(), so lists written differently but meaning the same agree.
 */
#include "kit/delta/delta.h"

#include "kit/delta/delta_iterator.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace kit {

using delta_detail::DeltaIterator;
using Kind = DeltaOperation::Kind;

DeltaOperation DeltaOperation::insert(QString text, DeltaAttributes attributes) {
    DeltaOperation op;
    op.kind = Kind::Insert;
    op.text = std::move(text);
    op.attributes = std::move(attributes);
    return op;
}

DeltaOperation DeltaOperation::insertEmbed(Json embed, DeltaAttributes attributes) {
    DeltaOperation op;
    op.kind = Kind::Insert;
    op.embed = std::move(embed);
    op.attributes = std::move(attributes);
    return op;
}

DeltaOperation DeltaOperation::retain(qsizetype length, DeltaAttributes attributes) {
    DeltaOperation op;
    op.kind = Kind::Retain;
    op.count = length;
    op.attributes = std::move(attributes);
    return op;
}

DeltaOperation DeltaOperation::remove(qsizetype length) {
    DeltaOperation op;
    op.kind = Kind::Delete;
    op.count = length;
    return op;
}

// The kind decides what is compared: count plays no part for an insert, text and embed play none
// for a retain or delete. An embed and a text insert differ even when both have length 1.
bool DeltaOperation::operator==(const DeltaOperation& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::Insert) {
        if (embed.has_value() != other.embed.has_value()) return false;
        if (embed ? *embed != *other.embed : text != other.text) return false;
    } else if (count != other.count) {
        return false;
    }
    return attributes == other.attributes;
}

// Reads the same fields as operator== for each kind, so a stray count on an insert changes neither
// result.
std::size_t DeltaOperation::hash() const {
    std::size_t h = static_cast<std::size_t>(kind) * 1000003u;
    if (kind == Kind::Insert) {
        h ^= embed ? std::hash<Json>{}(*embed) : qHash(text);
    } else {
        h ^= std::hash<qsizetype>{}(count);
    }
    return h * 31 + attributes.hash();
}

Delta& Delta::insert(const QString& text, DeltaAttributes attributes) {
    return push(DeltaOperation::insert(text, std::move(attributes)));
}

Delta& Delta::insertEmbed(Json embed, DeltaAttributes attributes) {
    return push(DeltaOperation::insertEmbed(std::move(embed), std::move(attributes)));
}

Delta& Delta::retain(qsizetype length, DeltaAttributes attributes) {
    return push(DeltaOperation::retain(length, std::move(attributes)));
}

Delta& Delta::remove(qsizetype length) { return push(DeltaOperation::remove(length)); }

namespace {

// Merges `op` into `last` when both are of one kind with equal attributes (embeds never merge).
bool mergeInto(DeltaOperation& last, DeltaOperation& op) {
    if (last.kind != op.kind) return false;
    // Attributes are not compared for deletes, as push() clears them on the incoming one.
    if (op.isDelete()) {
        last.count += op.count;
        return true;
    }
    if (!(last.attributes == op.attributes)) return false;
    if (op.isInsert()) {
        // An embed counts as length 1 whatever it holds, so two of them cannot be expressed as one
        // operation.
        if (last.embed || op.embed) return false;
        last.text += op.text;
        return true;
    }
    last.count += op.count;
    return true;
}

// Whether push would merge `op` into `last`.
bool wouldMerge(const DeltaOperation& last, const DeltaOperation& op) {
    // Has to give the same answer as mergeInto(): normalized() uses it to decide that pushing the
    // operations again would change nothing.
    if (last.kind != op.kind) return false;
    if (op.isDelete()) return true;
    if (!(last.attributes == op.attributes)) return false;
    return !op.isInsert() || (!last.embed && !op.embed);
}

}  // namespace

// The operations and, once asked for, where each of them ends. The table is made under the
// lock (copies in other threads may read the same storage) and read without it once made; only
// the delta that holds the storage alone changes it.
struct Delta::Storage {
    std::vector<DeltaOperation> ops;
    // ends[i]: the sum of the lengths of ops[0..i]; read only while `indexed`.
    mutable std::vector<qsizetype> ends;
    // Set last, after ends is filled, and read with acquire, so a thread that sees true also sees
    // the finished table.
    mutable std::atomic<bool> indexed{false};
    mutable std::mutex indexing;

    Storage() = default;
    explicit Storage(std::vector<DeltaOperation> operations) : ops(std::move(operations)) {}
    // Written out because the mutex and the atomic cannot be copied; the new storage gets its own.
    // The table is taken over only when finished, since another thread may be filling it right
    // now. The relaxed store is enough because no other thread knows the new storage yet.
    Storage(const Storage& other) : ops(other.ops) {
        if (other.indexed.load(std::memory_order_acquire)) {
            ends = other.ends;
            indexed.store(true, std::memory_order_relaxed);
        }
    }
};

Delta::Delta(std::vector<DeltaOperation> operations) {
    if (!operations.empty()) operations_ = std::make_shared<Storage>(std::move(operations));
}

const std::vector<DeltaOperation>& Delta::operations() const {
    static const std::vector<DeltaOperation> none;
    return operations_ ? operations_->ops : none;
}

// Both tests are needed: trim() can take out the last operation and leave a Storage with an empty
// list.
bool Delta::isEmpty() const { return !operations_ || operations_->ops.empty(); }

Delta::Storage& Delta::ownStorage() {
    if (!operations_) {
        operations_ = std::make_shared<Storage>();
    } else if (operations_.use_count() > 1) {
        operations_ = std::make_shared<Storage>(*operations_);
    }
    return *operations_;
}

// The flag has to fall before the caller changes the operations, or ends() would go on handing out
// sums for the old ones. Code that wants to keep the table calls ownStorage() and updates it
// itself.
std::vector<DeltaOperation>& Delta::own() {
    Storage& storage = ownStorage();
    if (storage.indexed.load(std::memory_order_relaxed)) {
        storage.indexed.store(false, std::memory_order_relaxed);
        storage.ends.clear();
    }
    return storage.ops;
}

// Running sums: operations of lengths 3, 1 and 4 give the ends 3, 4 and 8.
const std::vector<qsizetype>* Delta::ends() const {
    if (!operations_) return nullptr;
    const Storage& storage = *operations_;
    if (!storage.indexed.load(std::memory_order_acquire)) {
        const std::lock_guard lock(storage.indexing);
        // Asked again under the lock, because another thread may have made the table while this
        // one waited.
        if (!storage.indexed.load(std::memory_order_relaxed)) {
            storage.ends.resize(storage.ops.size());
            qsizetype sum = 0;
            for (std::size_t i = 0; i < storage.ops.size(); ++i) storage.ends[i] = sum += storage.ops[i].length();
            storage.indexed.store(true, std::memory_order_release);
        }
    }
    return &storage.ends;
}

// Searches for the first end strictly greater than the position. With ends 3, 4, 8, position 2
// gives operation 0, position 3 gives operation 1, and position 8 gives 3, the number of
// operations. Operations of zero length are passed over.
std::size_t Delta::operationAt(qsizetype position) const {
    const auto* table = ends();
    if (!table) return 0;
    return std::size_t(std::upper_bound(table->begin(), table->end(), position) - table->begin());
}

// An operation starts where the one before it ends: with ends 3, 4, 8, operation 2 starts at 4.
qsizetype Delta::startOfOperation(std::size_t index) const {
    const auto* table = ends();
    if (!table || index == 0) return 0;
    return (*table)[std::min(index, table->size()) - 1];
}

std::vector<DeltaOperation> Delta::replaceOperations(std::size_t begin, std::size_t end, std::vector<DeltaOperation> replacement) {
    using Offset = std::vector<DeltaOperation>::difference_type;
    // Nothing to take out and nothing to put in, so no storage is made.
    if (!operations_ && replacement.empty()) return {};
    Storage& storage = ownStorage();
    auto& ops = storage.ops;
    // end is clamped first and begin against it, so a range past the list or a reversed one
    // becomes an empty stretch instead of reading outside.
    end = std::min(end, ops.size());
    begin = std::min(begin, end);
    std::vector<DeltaOperation> removed(std::make_move_iterator(ops.begin() + Offset(begin)),
                                        std::make_move_iterator(ops.begin() + Offset(end)));
    // The part both stretches have in common is overwritten in place, and the tail moves just
    // once, when the counts differ. Putting three operations in place of two overwrites two and
    // inserts the third at end.
    const std::size_t common = std::min(removed.size(), replacement.size());
    std::move(replacement.begin(), replacement.begin() + Offset(common), ops.begin() + Offset(begin));
    if (replacement.size() > common) {
        ops.insert(ops.begin() + Offset(end), std::make_move_iterator(replacement.begin() + Offset(common)),
                   std::make_move_iterator(replacement.end()));
    } else if (removed.size() > common) {
        ops.erase(ops.begin() + Offset(begin + common), ops.begin() + Offset(end));
    }
    if (storage.indexed.load(std::memory_order_relaxed)) {
        // The table follows: the stretch's own ends, and those after it moved by what its length
        // changed (nothing to move when it kept its length and its count).
        auto& table = storage.ends;
        // The table still has its old size here, so this comes out as the number of operations put
        // in: 10 operations with 2 replaced by 3 give 11 + 2 - 10 = 3.
        const std::size_t inserted = ops.size() + removed.size() - table.size();
        const qsizetype before = begin > 0 ? table[begin - 1] : 0;
        // Read before the table is resized below, which would put another entry at this index. For
        // an empty stretch it equals `before`.
        const qsizetype oldEnd = end > 0 ? table[end - 1] : 0;
        if (inserted > removed.size()) {
            table.insert(table.begin() + Offset(end), inserted - removed.size(), 0);
        } else if (inserted < removed.size()) {
            table.erase(table.begin() + Offset(begin + inserted), table.begin() + Offset(end));
        }
        qsizetype sum = before;
        for (std::size_t i = begin; i < begin + inserted; ++i) table[i] = sum += ops[i].length();
        // With ends 3, 4, 8, replacing operation 1 by one of length 3 gives the sum 6 against the
        // old end 4, so the last end moves by 2 to 10.
        if (const qsizetype moved = sum - oldEnd; moved != 0) {
            for (std::size_t i = begin + inserted; i < table.size(); ++i) table[i] += moved;
        }
    }
    return removed;
}

// Looks at the last two operations at most, so it keeps a canonical list canonical but does not
// repair one that was stored as written; normalized() does that by pushing everything into a new
// delta.
Delta& Delta::push(DeltaOperation op) {
    if (op.length() <= 0) return *this;
    // operator== compares attributes for deletes too, so leftovers here would make equal deletes
    // differ.
    if (op.isDelete()) op.attributes = {};
    auto& ops = own();
    if (ops.empty()) {
        ops.push_back(std::move(op));
        return *this;
    }
    std::size_t index = ops.size();
    if (op.isInsert() && ops.back().isDelete()) {
        // An insert and a delete at one place mean the same in either order; the insert goes
        // first so that equal changes have one form.
        --index;
        if (index == 0) {
            ops.insert(ops.begin(), std::move(op));
            return *this;
        }
        // The insert may join the one in front of the delete: after insert "a", delete 2, pushing
        // insert "b" with equal attributes gives insert "ab", delete 2. One step back is enough,
        // since neighbouring deletes have already been merged.
        if (mergeInto(ops[index - 1], op)) return *this;
        ops.insert(ops.begin() + static_cast<std::ptrdiff_t>(index), std::move(op));
        return *this;
    }
    if (mergeInto(ops.back(), op)) return *this;
    ops.push_back(std::move(op));
    return *this;
}

Delta& Delta::trim() {
    const auto& ops = operations();
    // The test comes before own(), so a delta with nothing to drop keeps sharing its storage and
    // its table. One removal is enough in a canonical list, where two plain retains cannot stand
    // side by side.
    if (!ops.empty() && ops.back().isRetain() && ops.back().attributes.empty()) own().pop_back();
    return *this;
}

Delta Delta::normalized() const {
    const auto& ops = operations();
    // Already canonical (as every result of the builders and of compose is): shared as it is.
    bool canonical = true;
    // Checking each operation against its left neighbour is enough, because apart from the final
    // retain the canonical form is a rule about single operations and adjacent pairs.
    for (std::size_t i = 0; i < ops.size() && canonical; ++i) {
        const DeltaOperation& op = ops[i];
        if (op.length() <= 0 || (op.isDelete() && !op.attributes.empty())) canonical = false;
        if (i > 0 && canonical && (wouldMerge(ops[i - 1], op) || (op.isInsert() && ops[i - 1].isDelete()))) canonical = false;
    }
    if (canonical && !ops.empty() && ops.back().isRetain() && ops.back().attributes.empty()) canonical = false;
    if (canonical) return *this;
    Delta out;
    out.own().reserve(ops.size());
    // For example delete 1, insert "x", delete 2 becomes insert "x", delete 3: the insert moves to
    // the front and the deletes then meet and merge.
    for (const auto& op : ops) out.push(op);
    out.trim();
    return out;
}

qsizetype Delta::length() const {
    // Uses the table when it is there but does not make it, as a single sum needs no lock and no
    // memory.
    if (operations_ && operations_->indexed.load(std::memory_order_acquire))
        return operations_->ends.empty() ? 0 : operations_->ends.back();
    qsizetype sum = 0;
    for (const auto& op : operations()) sum += op.length();
    return sum;
}

qsizetype Delta::changeLength() const {
    qsizetype sum = 0;
    for (const auto& op : operations()) {
        if (op.isInsert()) sum += op.length();
        if (op.isDelete()) sum -= op.count;
    }
    return sum;
}

Delta Delta::slice(qsizetype start, qsizetype end) const {
    Delta out;
    DeltaIterator it(operations());
    qsizetype index = 0;
    while (index < end && it.hasNext()) {
        if (index < start) {
            // What lies before start is taken and dropped, which lets the cut fall inside an
            // operation: slice(2, 5) of insert "abcdef" passes over two units and keeps "cde".
            index += it.next(start - index).length();
            continue;
        }
        DeltaOperation piece = it.next(end - index);
        index += piece.length();
        // Appended directly, not through push(), so the pieces stay divided as the source had
        // them.
        out.own().push_back(std::move(piece));
    }
    return out;
}

Delta Delta::concat(const Delta& other) const {
    Delta out = *this;
    const auto& more = other.operations();
    if (more.empty()) return out;
    // Only the seam can need merging: insert "ab" followed by insert "cd" becomes "abcd". The
    // other operations keep their neighbours and are appended as they stand.
    out.push(more.front());
    auto& ops = out.own();
    ops.insert(ops.end(), more.begin() + 1, more.end());
    return out;
}

Delta Delta::compose(const Delta& other) const {
    DeltaIterator thisIt(operations());
    DeltaIterator otherIt(other.operations());
    Delta out;
    out.own().reserve(operations().size() + other.operations().size());

    // A leading plain retain of the change keeps this delta's first inserts as they are.
    if (const DeltaOperation* first = otherIt.peek(); first != nullptr && first->isRetain() && first->attributes.empty()) {
        qsizetype left = first->count;
        while (thisIt.peekKind() == Kind::Insert && thisIt.peekLength() <= left) {
            left -= thisIt.peekLength();
            out.own().push_back(thisIt.next());
        }
        // Advances the change by what was copied, so both iterators stand at the same place. With
        // a retain of 10 over inserts of 4, 3 and 8, two are copied, left is 3, the change moves
        // on by 7 and the loop below splits the third insert.
        if (first->count - left > 0) otherIt.next(first->count - left);
    }

    while (thisIt.hasNext() || otherIt.hasNext()) {
        if (!otherIt.hasNext()) {
            // The change is used up: the rest of this delta stays as it is.
            for (auto& op : thisIt.rest()) out.push(std::move(op));
            break;
        }
        // The change's inserts use up nothing of this delta, and this delta's deletes use up
        // nothing of the change, which was made on a text without them. Each passes through while
        // the other side stands still.
        if (otherIt.peekKind() == Kind::Insert) {
            out.push(otherIt.next());
        } else if (thisIt.peekKind() == Kind::Delete) {
            out.push(thisIt.next());
        } else {
            // Both sides now cover the same content, so both are cut to the shorter piece: retain
            // 5 against delete 3 gives delete 3 and leaves 2 of the retain for the next round.
            const qsizetype length = std::min(thisIt.peekLength(), otherIt.peekLength());
            DeltaOperation thisOp = thisIt.next(length);
            DeltaOperation otherOp = otherIt.next(length);
            if (otherOp.isRetain()) {
                DeltaOperation op = thisOp;
                if (thisOp.isRetain()) op.count = length;
                // On a retain a null attribute must survive, as it still has to remove the key
                // from the document. On an insert the removal is carried out here and the null is
                // dropped.
                op.attributes = DeltaAttributes::compose(thisOp.attributes, otherOp.attributes, thisOp.isRetain());
                out.push(std::move(op));
            } else if (thisOp.isRetain()) {
                // A delete of retained content stays a delete; a delete of inserted content
                // leaves nothing.
                out.push(std::move(otherOp));
            }
        }
    }
    out.trim();
    return out;
}

Delta Delta::transform(const Delta& other, bool priority) const {
    DeltaIterator thisIt(operations());
    DeltaIterator otherIt(other.operations());
    Delta out;
    while (thisIt.hasNext() || otherIt.hasNext()) {
        // Content this delta inserted already exists when the result applies, so the result
        // retains over it. If this inserts "ab" and other inserts "c" at the same place, priority
        // gives retain 2, insert "c"; without it "c" goes first.
        if (thisIt.peekKind() == Kind::Insert && (priority || otherIt.peekKind() != Kind::Insert)) {
            out.retain(thisIt.next().length());
        } else if (otherIt.peekKind() == Kind::Insert) {
            out.push(otherIt.next());
        } else {
            if (!otherIt.hasNext()) break;  // only this delta's retains and deletes are left
            const qsizetype length = std::min(thisIt.peekLength(), otherIt.peekLength());
            DeltaOperation thisOp = thisIt.next(length);
            DeltaOperation otherOp = otherIt.next(length);
            if (thisOp.isDelete()) continue;  // the other side's work on it is gone with it
            if (otherOp.isDelete()) {
                out.push(std::move(otherOp));
            } else {
                out.retain(length, DeltaAttributes::transform(thisOp.attributes, otherOp.attributes, priority));
            }
        }
    }
    out.trim();
    return out;
}

// offset counts in the text after the change, up to the operation being read, and index is moved
// into that text step by step.
qsizetype Delta::transformPosition(qsizetype index, bool priority) const {
    DeltaIterator it(operations());
    qsizetype offset = 0;
    while (it.hasNext() && offset <= index) {
        const qsizetype length = it.peekLength();
        const Kind kind = it.peekKind();
        it.next();
        if (kind == Kind::Delete) {
            // A position inside the deleted stretch falls back to its start: deleting 3 at offset
            // 0 turns 5 into 2, and 2 into 0. offset stays, since deleted units take no room in
            // the result.
            index -= std::min(length, index - offset);
            continue;
        }
        // An insert exactly at the position moves it only without priority: index 3 with an insert
        // of 2 units at 3 becomes 5, or stays 3 with priority.
        if (kind == Kind::Insert && (offset < index || !priority)) index += length;
        offset += length;
    }
    return index;
}

Delta Delta::invert(const Delta& base) const {
    Delta out;
    DeltaIterator baseIt(base.operations());
    // Where baseIt stands in the base.
    qsizetype at = 0;
    for (const auto& op : operations()) {
        if (op.isInsert()) {
            // The base does not contain the inserted content, so neither baseIt nor `at` moves.
            out.remove(op.length());
        } else if (op.isRetain() && op.attributes.empty()) {
            out.retain(op.count);
            // Passed over without copying or reading: a change to a long body retains most of
            // it, and the base's table of ends finds where the retain ends.
            at += op.count;
            const std::size_t index = base.operationAt(at);
            // With base ends 3, 4, 8 and `at` 6, this goes to operation 2, two units into it.
            baseIt.seek(index, at - base.startOfOperation(index));
        } else {
            // One delete or formatting retain may cover several base operations, each with its own
            // content and attributes, so it is undone piece by piece. `at` follows along, because
            // the next plain retain seeks from it.
            for (qsizetype left = op.count; left > 0 && baseIt.hasNext();) {
                DeltaOperation baseOp = baseIt.next(left);
                left -= baseOp.length();
                at += baseOp.length();
                if (op.isDelete()) {
                    out.push(std::move(baseOp));
                } else {
                    out.retain(baseOp.length(), DeltaAttributes::invert(op.attributes, baseOp.attributes));
                }
            }
        }
    }
    out.trim();
    return out;
}

bool Delta::operator==(const Delta& other) const {
    // The cheap comparisons come first; canonical forms are worked out just for lists that differ
    // as written.
    if (sharesOperationsWith(other) || operations() == other.operations()) return true;
    return normalized().operations() == other.normalized().operations();
}

std::size_t Delta::hash() const {
    std::size_t h = 0;
    const Delta canonical = normalized();
    // Multiplying before mixing in the next hash makes the order of the operations count.
    for (const auto& op : canonical.operations()) h = h * 1000003u ^ op.hash();
    return h;
}

QString Delta::toString() const { return QString::fromStdString(dumpJson(toJson())); }

}  // namespace kit
