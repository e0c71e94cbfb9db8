#pragma once

#include "kit/delta/delta_attributes.h"
#include "kit/json/json.h"

#include <QString>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

// One operation of a delta: an insert of a text or of an embed (a JSON object, length 1), a
// retain of a length, or a delete of a length. Lengths count UTF-16 code units.
struct DeltaOperation {
    enum class Kind { Insert, Retain, Delete };

    Kind kind = Kind::Retain;
    QString text;               // the inserted text (inserts of text)
    std::optional<Json> embed;  // the inserted object (inserts of an embed)
    qsizetype count = 0;        // retains and deletes
    DeltaAttributes attributes; // inserts and retains

    static DeltaOperation insert(QString text, DeltaAttributes attributes = {});
    static DeltaOperation insertEmbed(Json embed, DeltaAttributes attributes = {});
    static DeltaOperation retain(qsizetype length, DeltaAttributes attributes = {});
    static DeltaOperation remove(qsizetype length);

    bool isInsert() const { return kind == Kind::Insert; }
    bool isRetain() const { return kind == Kind::Retain; }
    bool isDelete() const { return kind == Kind::Delete; }
    bool isEmbed() const { return embed.has_value(); }
    qsizetype length() const { return kind == Kind::Insert ? (embed ? 1 : text.size()) : count; }

    bool operator==(const DeltaOperation& other) const;
    // Agrees with ==.
    std::size_t hash() const;
    Json toJson() const;
    static DeltaOperation fromJson(const Json& json);
};

// Rich-text content or a change of it, as an ordered list of operations.
//
// Canonical form: the builders (insert, retain, remove, push) keep it, and every result of
// compose, transform, invert and diff is in it: no zero lengths, adjacent operations of one kind
// with equal attributes merged (embeds never), an insert never right after a delete (it goes
// before), and no final retain without attributes. == compares canonical forms. A delta made
// from a list of operations (or parsed from JSON) keeps them as written, so that validation
// sees what was stored.
//
// Copies share their operations until one of them changes (the changing one then takes a copy
// of its own first), so a body of thousands of lines passes between its holders without a copy.
class Delta {
public:
    static constexpr qsizetype kInfinity = std::numeric_limits<qsizetype>::max();

    Delta() = default;
    explicit Delta(std::vector<DeltaOperation> operations);

    const std::vector<DeltaOperation>& operations() const;
    bool isEmpty() const;
    // Whether both hold the very same operations (a copy not changed since).
    bool sharesOperationsWith(const Delta& other) const { return operations_ && operations_ == other.operations_; }

    // Positions by the operations' lengths, read from a table of where each operation ends that
    // the operations keep: made at the first ask (a pass over them), kept as replaceOperations
    // puts a stretch in place of another, and made again after any other change. So a holder of a
    // long body finds where a change lands in O(log n) at each edit.
    //
    // The index of the operation holding position `position` (the first that ends past it); the
    // number of operations for a position at or past the end.
    std::size_t operationAt(qsizetype position) const;
    // Where operation `index` starts: the sum of the lengths before it (length() for the number
    // of operations).
    qsizetype startOfOperation(std::size_t index) const;

    // Puts `replacement` in place of the operations [begin, end), as they are (the caller keeps
    // the canonical form), and returns the operations it took out. Only the stretch and what
    // follows it move, so a change near the end of a long body costs what the change costs.
    std::vector<DeltaOperation> replaceOperations(std::size_t begin, std::size_t end, std::vector<DeltaOperation> replacement);

    Delta& insert(const QString& text, DeltaAttributes attributes = {});
    Delta& insertEmbed(Json embed, DeltaAttributes attributes = {});
    Delta& retain(qsizetype length, DeltaAttributes attributes = {});
    Delta& remove(qsizetype length);
    Delta& push(DeltaOperation operation);
    // Drops a final retain that carries no attributes.
    Delta& trim();
    // This delta in canonical form.
    Delta normalized() const;

    // The sum of the lengths of all operations; of a document, its length.
    qsizetype length() const;
    // How much longer a document gets by this change (inserts minus deletes).
    qsizetype changeLength() const;
    // The operations covering [start, end) of a document.
    Delta slice(qsizetype start, qsizetype end = kInfinity) const;
    Delta concat(const Delta& other) const;

    // This change followed by `other`.
    Delta compose(const Delta& other) const;
    // `other` rebased to apply after this change, both made on the same base. With priority,
    // this change's inserts go first at a shared position and its attribute values win.
    Delta transform(const Delta& other, bool priority) const;
    // Where a position of the base ends up after this change; with priority an insert at the
    // position itself pushes it on.
    qsizetype transformPosition(qsizetype index, bool priority = false) const;
    // The change that undoes this one on `base` (the document this change applied to).
    Delta invert(const Delta& base) const;
    // The change that turns this document into `other` (both inserts only), by a character
    // diff on code points: a surrogate pair is never split.
    Delta diff(const Delta& other) const;

    bool operator==(const Delta& other) const;
    std::size_t hash() const;

    // The JSON array, one object per operation ("insert" / "retain" / "delete", then
    // "attributes" when there are any). A lone surrogate in a text survives as its \u escape.
    Json toJson() const;
    // Reads the array back, operations as written; a malformed array fails with
    // kit::FormatException.
    static Delta fromJson(const Json& json);
    // The JSON text of toJson().
    QString toString() const;

private:
    struct Storage;

    // The operations, owned by this delta alone, for a change; their table of ends is dropped.
    std::vector<DeltaOperation>& own();
    // The storage, owned by this delta alone, its table kept as it is.
    Storage& ownStorage();
    // The table of ends, made if need be; null without operations.
    const std::vector<qsizetype>* ends() const;

    std::shared_ptr<Storage> operations_;  // null when there are none
};

}  // namespace kit
