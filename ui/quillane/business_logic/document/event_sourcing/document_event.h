#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace quillane {

// The fields every list event starts with, in this order. `id` is the list's id; the event's
// own ULID travels beside the event, never inside it. Times are UTC instants.
#define QUILLANE_DOCUMENT_EVENT_COMMON_FIELDS(F) \
    F(QString, id)                               \
    F(std::optional<QString>, origin)            \
    F(std::optional<std::int64_t>, sequenceId)   \
    F(std::optional<QString>, actorId)           \
    F(std::optional<zyn::UtcDateTime>, timestamp)

// The one table of the list event's cases: case name, case struct, own fields after the common
// ones. Structs, ==, hash, text form, JSON and the case dispatch are generated from it. Field
// kinds: a plain QString, bool, integer or Owner is required; std::optional is absent as JSON
// null. taskRemoved's removeRelationLocally alone reads as true when missing.
#define QUILLANE_DOCUMENT_EVENT_CASES(X, F)                                                            \
    X(sequenceIdChanged, SequenceIdChanged, )                                                          \
    X(created, Created,                                                                                \
      F(std::optional<Owner>, owner) F(std::optional<DocumentOwner>, documentOwner) F(QString, title)  \
          F(std::optional<QString>, emoji))                                                            \
    X(ownershipChanged, OwnershipChanged, F(Owner, owner))                                             \
    X(accessGranted, AccessGranted, F(QString, subscriberId))                                          \
    X(accessRevoked, AccessRevoked, F(QString, subscriberId))                                          \
    X(shareLinkEnabled, ShareLinkEnabled, F(QString, token))                                           \
    X(shareLinkDisabled, ShareLinkDisabled, )                                                          \
    X(requestAccessWithToken, RequestAccessWithToken, F(QString, token))                               \
    X(teamAccessGranted, TeamAccessGranted, F(QString, teamId))                                        \
    X(teamAccessRevoked, TeamAccessRevoked, F(QString, teamId))                                        \
    X(archived, Archived, )                                                                            \
    X(unarchived, Unarchived, )                                                                        \
    X(deleted, Deleted, )                                                                              \
    X(permanentlyDeleted, PermanentlyDeleted, )                                                        \
    X(undeleted, Undeleted, )                                                                          \
    X(titleChanged, TitleChanged, F(QString, title))                                                   \
    X(emojiChanged, EmojiChanged, F(QString, emoji))                                                   \
    X(coverImageChanged, CoverImageChanged, F(QString, attachmentId))                                  \
    X(taskAdded, TaskAdded, F(QString, taskId))                                                        \
    X(taskRemoved, TaskRemoved, F(QString, taskId) F(bool, removeRelationLocally))                     \
    X(seen, Seen, )                                                                                    \
    X(showCompletedTasksChanged, ShowCompletedTasksChanged, F(bool, showCompletedTasks))               \
    X(attachmentAdded, AttachmentAdded, F(QString, attachmentId))                                      \
    X(attachmentRemoved, AttachmentRemoved, F(QString, attachmentId))                                  \
    X(sublistAdded, SublistAdded, F(QString, sublistId) F(std::optional<QString>, followedBy))         \
    X(sublistRemoved, SublistRemoved, F(QString, sublistId) F(bool, removeRelationLocally))            \
    X(meetingTranscriptCreated, MeetingTranscriptCreated, F(QString, meetingId))                       \
    X(meetingUtteranceAdded, MeetingUtteranceAdded,                                                    \
      F(QString, utteranceId) F(std::int64_t, speakerId) F(QString, transcript) F(std::int64_t, startTime) \
          F(std::int64_t, endTime) F(QString, meetingId))                                              \
    X(meetingTranscriptEnded, MeetingTranscriptEnded, F(QString, meetingId))

namespace document_event_detail {
template <class T>
T initialValue() {
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else {
        return T{};
    }
}
template <class First, class... Rest>
struct VariantOfRest {
    using type = std::variant<Rest...>;
};
}  // namespace document_event_detail

template <class R>
class DocumentEventMap;

// One change to a list, made here or received from the server: exactly one case of the table
// above, immutable.
class DocumentEvent {
public:
#define QUILLANE_DE_MEMBER(type, name) type name = document_event_detail::initialValue<type>();
#define QUILLANE_DE_STRUCT(name, Type, FIELDS)                       \
    struct Type {                                                   \
        QUILLANE_DOCUMENT_EVENT_COMMON_FIELDS(QUILLANE_DE_MEMBER)   \
        FIELDS                                                      \
        friend bool operator==(const Type&, const Type&) = default; \
    };
    QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_STRUCT, QUILLANE_DE_MEMBER)
#undef QUILLANE_DE_STRUCT

#define QUILLANE_DE_TYPE(name, Type, FIELDS) , Type
    using Variant = typename document_event_detail::VariantOfRest<void QUILLANE_DOCUMENT_EVENT_CASES(
        QUILLANE_DE_TYPE, QUILLANE_DE_MEMBER)>::type;
#undef QUILLANE_DE_TYPE

    enum class Case {
#define QUILLANE_DE_ENUM(name, Type, FIELDS) name,
        QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_ENUM, QUILLANE_DE_MEMBER)
#undef QUILLANE_DE_ENUM
    };

    // The constructors, copies, comparison and destructor are compiled once, in
    // document_event.cpp: inline, each file that makes or copies an event compiled the variant's
    // code for all cases.
#define QUILLANE_DE_CTOR(name, Type, FIELDS) \
    DocumentEvent(Type value);               \
    static DocumentEvent name(Type value) { return DocumentEvent(std::move(value)); }
    QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_CTOR, QUILLANE_DE_MEMBER)
#undef QUILLANE_DE_CTOR
#undef QUILLANE_DE_MEMBER
    DocumentEvent(const DocumentEvent& other);
    DocumentEvent(DocumentEvent&& other) noexcept;
    DocumentEvent& operator=(const DocumentEvent& other);
    DocumentEvent& operator=(DocumentEvent&& other) noexcept;
    ~DocumentEvent();

    Case kind() const { return static_cast<Case>(value_.index()); }
    // The case's name, as "runtimeType" holds it.
    QString caseName() const;
    static QString baseName() { return QStringLiteral("DocumentEvent"); }

    const QString& id() const;
    const std::optional<QString>& origin() const;
    const std::optional<std::int64_t>& sequenceId() const;
    const std::optional<QString>& actorId() const;
    const std::optional<zyn::UtcDateTime>& timestamp() const;

    template <class C>
    const C* as() const {
        return std::get_if<C>(&value_);
    }
    const Variant& value() const { return value_; }

    // Every key, absent values as null: the common fields, the own fields in table order, then
    // "runtimeType".
    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException (`Invalid union type "<x>"!`, key "runtimeType",
    // class "DocumentEvent") for an unknown case, with a type error for a missing required field
    // or a value of the wrong kind; the owner readers' own failures pass through.
    static DocumentEvent fromJson(const kit::Json& json);
    // The same map with share-link tokens replaced, for log lines, breadcrumbs and reports.
    kit::Json toRedactedJson() const;

    // "DocumentEvent.seen(id: d1, origin: null, sequenceId: 7, actorId: u1, timestamp: null)"
    QString toString() const;
    std::size_t hashCode() const;
    friend bool operator==(const DocumentEvent& a, const DocumentEvent& b);

    // A copy with the actor and the time replaced: std::nullopt keeps the field, an inner
    // std::nullopt clears it.
    DocumentEvent copyWith(std::optional<std::optional<QString>> actorId,
                           std::optional<std::optional<zyn::UtcDateTime>> timestamp) const;

    template <class R>
    R map(const DocumentEventMap<R>& handlers) const;

private:
    Variant value_;
};

// The case dispatch of a list event: one pure handler per case.
template <class R>
class DocumentEventMap {
public:
    virtual ~DocumentEventMap() = default;
#define QUILLANE_DE_MEMBER(type, name)
#define QUILLANE_DE_HANDLER(name, Type, FIELDS) virtual R name(const DocumentEvent::Type& event) const = 0;
    QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_HANDLER, QUILLANE_DE_MEMBER)
#undef QUILLANE_DE_HANDLER
#undef QUILLANE_DE_MEMBER
};

template <class R>
R DocumentEvent::map(const DocumentEventMap<R>& handlers) const {
    switch (kind()) {
#define QUILLANE_DE_MEMBER(type, name)
#define QUILLANE_DE_DISPATCH(name, Type, FIELDS) \
    case Case::name:                             \
        return handlers.name(*as<Type>());
        QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_DISPATCH, QUILLANE_DE_MEMBER)
#undef QUILLANE_DE_DISPATCH
#undef QUILLANE_DE_MEMBER
    }
    return handlers.sequenceIdChanged(*as<SequenceIdChanged>());
}

// Share-link tokens are bearer capabilities: a copy of a JSON map (an event's, or a wire
// message's proto3 JSON) with every "token" and "share_link_token" value, at any depth,
// replaced by "<redacted>".
kit::Json redactShareLinkTokens(kit::Json json);

// The emoji a list shows when its creator chose none.
const QString& defaultDocumentEmoji();

}  // namespace quillane

template <>
struct std::hash<quillane::DocumentEvent> {
    std::size_t operator()(const quillane::DocumentEvent& event) const noexcept { return event.hashCode(); }
};
