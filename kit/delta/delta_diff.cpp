/*
 * Computes the delta that turns one document into another. Shared operations at both ends are set
 * aside, the remaining inserts are flattened into two UTF-16 strings, and a character diff of
 * those yields a list of edits. The edits are then replayed over two iterators, one per document,
 * which bring back the attributes and embeds that the flat strings lost. Strings and iterators
 * must therefore count the same units.
 */
#include "kit/delta/char_diff.h"
#include "kit/delta/delta.h"
#include "kit/delta/delta_iterator.h"

#include "kit/async/exception.h"

namespace kit {
namespace {

using delta_detail::DeltaIterator;
using delta_detail::TextEdit;

// Stands for an embed in the character diff; whether two embeds are the same is decided by
// their data afterwards.
constexpr char16_t kEmbedUnit = 0xFFFC;

// Adds one unit for an embed and the whole text otherwise, so that an edit's length can be spent
// on the operations it came from. A retain or delete is refused.
void appendUnits(QString& out, const std::vector<DeltaOperation>& ops, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const DeltaOperation& op = ops[i];
        if (!op.isInsert()) throw ArgumentError(std::nullopt, QStringLiteral("delta"), QStringLiteral("diff() called with a non-document"));
        if (op.embed) {
            out += QChar(kEmbedUnit);
        } else {
            out += op.text;
        }
    }
}

// Compares content only; attributes are settled by DeltaAttributes::diff. The first check ensures
// that b has an embed before it is dereferenced.
bool sameData(const DeltaOperation& a, const DeltaOperation& b) {
    if (a.embed.has_value() != b.embed.has_value()) return false;
    return a.embed ? *a.embed == *b.embed : a.text == b.text;
}

}  // namespace

Delta Delta::diff(const Delta& other) const {
    const auto& mine = operations();
    const auto& theirs = other.operations();
    // Whole operations that both documents share at their start and end never reach the
    // character diff.
    std::size_t head = 0;
    qsizetype headLength = 0;
    while (head < mine.size() && head < theirs.size() && mine[head] == theirs[head]) {
        // An equal retain or delete stays in the middle part, so that appendUnits throws for it.
        if (!mine[head].isInsert()) break;
        headLength += mine[head].length();
        ++head;
    }
    std::size_t tail = 0;
    // The tail may not reach into the head: for inserts [A] against [A, A] the head takes one A,
    // the tail's limit is 0, and the second A is left as an insertion.
    while (tail < mine.size() - head && tail < theirs.size() - head &&
           mine[mine.size() - 1 - tail] == theirs[theirs.size() - 1 - tail] && mine[mine.size() - 1 - tail].isInsert()) {
        ++tail;
    }
    // The operations between the shared ends; copied only when there are shared ends.
    std::vector<DeltaOperation> aCopy, bCopy;
    if (head > 0 || tail > 0) {
        aCopy.assign(mine.begin() + static_cast<std::ptrdiff_t>(head), mine.end() - static_cast<std::ptrdiff_t>(tail));
        bCopy.assign(theirs.begin() + static_cast<std::ptrdiff_t>(head), theirs.end() - static_cast<std::ptrdiff_t>(tail));
    }
    const std::vector<DeltaOperation>& a = head > 0 || tail > 0 ? aCopy : mine;
    const std::vector<DeltaOperation>& b = head > 0 || tail > 0 ? bCopy : theirs;
    QString textA, textB;
    appendUnits(textA, a, 0, a.size());
    appendUnits(textB, b, 0, b.size());
    const auto edits = delta_detail::diffTexts(reinterpret_cast<const char16_t*>(textA.utf16()), textA.size(),
                                               reinterpret_cast<const char16_t*>(textB.utf16()), textB.size());

    Delta out;
    out.own().reserve(edits.size() + 1);
    out.retain(headLength);
    DeltaIterator thisIt(a);
    DeltaIterator otherIt(b);
    for (const TextEdit& edit : edits) {
        // An edit can span several operations, so each round takes one piece. An Equal edit of 5
        // over "abc" bold and "de" plain against "abcde" plain takes 3 units, then 2; the first
        // retain sets bold to null, the second changes nothing.
        qsizetype left = edit.length;
        while (left > 0) {
            switch (edit.kind) {
                case TextEdit::Kind::Insert: {
                    DeltaOperation op = otherIt.next(left);
                    left -= op.length();
                    out.push(std::move(op));
                    break;
                }
                case TextEdit::Kind::Delete: {
                    const qsizetype length = thisIt.next(left).length();
                    left -= length;
                    out.remove(length);
                    break;
                }
                case TextEdit::Kind::Equal: {
                    // The shorter current operation bounds the piece, which keeps skip() within
                    // one operation on either side.
                    const qsizetype length = std::min({thisIt.peekLength(), otherIt.peekLength(), left});
                    const DeltaOperation* thisWhole = thisIt.peek();
                    const DeltaOperation* otherWhole = otherIt.peek();
                    if (thisWhole != nullptr && otherWhole != nullptr && !thisWhole->embed && !otherWhole->embed) {
                        // Units of two texts that the character diff found equal: the same text.
                        out.retain(length, DeltaAttributes::diff(thisWhole->attributes, otherWhole->attributes));
                        thisIt.skip(length);
                        otherIt.skip(length);
                        left -= length;
                        break;
                    }
                    // With an embed involved, equal units prove nothing: two different embeds both
                    // read as kEmbedUnit, and a text may hold that character itself. Differing
                    // data becomes an insert and a delete.
                    DeltaOperation thisOp = thisIt.next(length);
                    DeltaOperation otherOp = otherIt.next(length);
                    if (sameData(thisOp, otherOp)) {
                        out.retain(length, DeltaAttributes::diff(thisOp.attributes, otherOp.attributes));
                    } else {
                        out.push(std::move(otherOp));
                        out.remove(length);
                    }
                    left -= length;
                    break;
                }
            }
        }
    }
    out.trim();
    return out;
}

}  // namespace kit
