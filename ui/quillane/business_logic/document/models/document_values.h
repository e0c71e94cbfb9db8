#pragma once

// The small values that name a list's owner and structure: the owner given at creation, a
// sublist as list views show it, where a sublist node goes, a list as the sharing and moving
// pickers offer it, the star state and the built-in task lists. The JSON forms of
// DocumentOwner and Sublist cross the IPC and are stored in persisted jobs: keep them exact.
#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace quillane {

// The owner a list gets when it is created: settled ("effective") or, for a sublist of a list
// owned by a team the user is not in, "provisional" (the wire mapping does not send it).
class DocumentOwner {
public:
    enum class Kind { effective, provisional };

    static DocumentOwner effective(Owner owner) { return DocumentOwner(Kind::effective, std::move(owner)); }
    static DocumentOwner provisional(Owner owner) { return DocumentOwner(Kind::provisional, std::move(owner)); }

    Kind kind() const { return kind_; }
    bool isEffective() const { return kind_ == Kind::effective; }
    const Owner& owner() const { return owner_; }

    // {"type": "effective" | "provisional", "owner": {"id", "type"}}
    kit::Json toJson() const;
    // Anything but a map with such a "type" and a map "owner" fails with kit::StateError
    // "Unknown map: <the map's text>"; the owner map's own errors pass through.
    static DocumentOwner fromJson(const kit::Json& json);
    // "EffectiveDocumentOwner{owner: <owner>}"
    QString toString() const;
    // The owner's hash, alike for both kinds.
    std::size_t hash() const { return owner_.hash(); }
    friend bool operator==(const DocumentOwner&, const DocumentOwner&) = default;

private:
    DocumentOwner(Kind kind, Owner owner) : kind_(kind), owner_(std::move(owner)) {}
    Kind kind_;
    Owner owner_;
};

// An optional owner embedded in another value: absent as null, null as absent.
struct DocumentOwnerConverter {
    static kit::Json toJson(const std::optional<DocumentOwner>& owner) { return owner ? owner->toJson() : kit::Json(); }
    static std::optional<DocumentOwner> fromJson(const kit::Json& json) {
        if (json.is_null()) return std::nullopt;
        return DocumentOwner::fromJson(json);
    }
};

// One sublist of a list: the sublist's own id, title and emoji.
struct Sublist {
    QString id;
    QString title;
    QString emoji;

    kit::Json toJson() const;
    // Every key must hold a text (type error otherwise).
    static Sublist fromJson(const kit::Json& json);
    // "Sublist{id: <id>, title: <title>, emoji: <emoji>}"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const Sublist&, const Sublist&) = default;
};

// Where a sublist node goes in a list's content: before or after another sublist's node, or at
// a node index. No anchor means the first position.
class AddSublistAnchor {
public:
    enum class Kind { aboveSublist, belowSublist, atDocumentIndex };

    static AddSublistAnchor aboveSublist(QString sublistId) { return AddSublistAnchor(Kind::aboveSublist, std::move(sublistId), 0); }
    static AddSublistAnchor belowSublist(QString sublistId) { return AddSublistAnchor(Kind::belowSublist, std::move(sublistId), 0); }
    static AddSublistAnchor atDocumentIndex(std::int64_t index) { return AddSublistAnchor(Kind::atDocumentIndex, {}, index); }

    Kind kind() const { return kind_; }
    // The sublist of the first two kinds (empty for an index).
    const QString& sublistId() const { return sublistId_; }
    // The index of the last kind (0 for the others).
    std::int64_t index() const { return index_; }
    // "AddSublistAboveSublist{sublistId: s}", "AddSublistBelowSublist{sublistId: s}",
    // "AddSublistAtDocumentIndex{index: 3}"
    QString toString() const;
    friend bool operator==(const AddSublistAnchor&, const AddSublistAnchor&) = default;

private:
    AddSublistAnchor(Kind kind, QString sublistId, std::int64_t index) : kind_(kind), sublistId_(std::move(sublistId)), index_(index) {}
    Kind kind_;
    QString sublistId_;
    std::int64_t index_;
};

// A list as the sharing and moving pickers show it.
struct ShareableDocumentModel {
    QString id;
    QString authorId;
    QString title;
    QString emoji;
    bool isShared = false;
    Owner owner;

    // Keys in field order: id, authorId, title, emoji, isShared, owner.
    kit::Json toJson() const;
    static ShareableDocumentModel fromJson(const kit::Json& json);
    // "ShareableDocumentModel(id: i, emoji: e, title: t, authorId: a, isShared: true, owner: <owner>)"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const ShareableDocumentModel&, const ShareableDocumentModel&) = default;
};

enum class DocumentStarState { starred, unstarred };
// "DocumentStarState.starred"
QString toString(DocumentStarState state);

// The built-in task lists, which are not documents, in this order.
enum class QuillaneType { allTasks, completed, myTasks, sent, today, search };
// "allTasks", ...
QString quillaneTypeName(QuillaneType type);
// The value of a JSON name; std::nullopt for any other name.
std::optional<QuillaneType> quillaneTypeFromName(const QString& name);
// "QuillaneType.allTasks"
QString toString(QuillaneType type);

}  // namespace quillane

template <>
struct std::hash<quillane::DocumentOwner> {
    std::size_t operator()(const quillane::DocumentOwner& value) const noexcept { return value.hash(); }
};
template <>
struct std::hash<quillane::Sublist> {
    std::size_t operator()(const quillane::Sublist& value) const noexcept { return value.hash(); }
};
