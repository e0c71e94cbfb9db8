/*
 * Models an event as common fields plus a std::variant holding exactly one case with its own data.
 * Callers build it from a case struct and an id, then look inside with as() for one case or map()
 * for all of them. The event's own methods are const, and copyWith() returns a changed copy. A new
 * case must be added to Case and to the JSON table in the source file, and each map() visitor must
 * accept it.
 */
#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/event_common_fields.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace quillane {

// One change of one attachment (`id`). Stored in send jobs as its JSON ("AttachmentEvent"):
// every key written, empty fields as null, "runtimeType" last.
class AttachmentEvent : public EventCommonFields {
public:
    // Has no data of its own, so two of these are always equal; the operator is still needed for
    // comparing the variant.
    struct SequenceIdChanged {
        friend bool operator==(const SequenceIdChanged&, const SequenceIdChanged&) = default;
    };
    struct Created {
        QString fileName;
        QString mimeType;
        std::optional<QString> localUrl;
        // Held in full, and written to JSON as a list with one number per byte, so the JSON is
        // larger than the content.
        QByteArray bytes;
        std::int64_t size = 0;
        // Must be an object: reading rejects other kinds and turns null or a missing key into this
        // same empty object.
        kit::Json metadata = kit::Json::object();
        friend bool operator==(const Created& a, const Created& b);
    };
    struct OwnershipChanged {
        Owner owner;
        friend bool operator==(const OwnershipChanged&, const OwnershipChanged&) = default;
    };
    struct CreatedByServer {
        QString fileName;
        QString mimeType;
        std::optional<QString> url;
        std::int64_t size = 0;
        kit::Json metadata = kit::Json::object();
        friend bool operator==(const CreatedByServer& a, const CreatedByServer& b);
    };
    struct UploadProgressUpdate {
        double progress = 0.0;
        friend bool operator==(const UploadProgressUpdate&, const UploadProgressUpdate&) = default;
    };
    struct UploadSucceeded {
        QString fileName;
        QString mimeType;
        // Required here, unlike the url of CreatedByServer: reading fails without it.
        QString url;
        std::int64_t size = 0;
        kit::Json metadata = kit::Json::object();
        friend bool operator==(const UploadSucceeded& a, const UploadSucceeded& b);
    };
    struct UploadFailed {
        friend bool operator==(const UploadFailed&, const UploadFailed&) = default;
    };
    struct Deleted {
        friend bool operator==(const Deleted&, const Deleted&) = default;
    };
    struct PermanentlyDeleted {
        friend bool operator==(const PermanentlyDeleted&, const PermanentlyDeleted&) = default;
    };
    struct Undeleted {
        friend bool operator==(const Undeleted&, const Undeleted&) = default;
    };
    using Case = std::variant<SequenceIdChanged, Created, OwnershipChanged, CreatedByServer, UploadProgressUpdate, UploadSucceeded,
                              UploadFailed, Deleted, PermanentlyDeleted, Undeleted>;

    // The two levels of optional tell "leave as it is" (outer empty) from "set to none" (outer
    // holding an empty one). The id has one level, since an event cannot be without it.
    struct Changes {
        std::optional<std::optional<QString>> origin;
        std::optional<std::optional<std::int64_t>> sequenceId;
        std::optional<std::optional<QString>> actorId;
        std::optional<std::optional<zyn::UtcDateTime>> timestamp;
        std::optional<QString> id;
    };

    AttachmentEvent(Case event, QString id, std::optional<std::int64_t> sequenceId = std::nullopt,
                    std::optional<zyn::UtcDateTime> timestamp = std::nullopt, std::optional<QString> origin = std::nullopt,
                    std::optional<QString> actorId = std::nullopt);

    const Case& event() const { return event_; }
    template <class C>
    const C* as() const {
        // Null when another case is held. The pointer refers into this event, so it must not be
        // used after the event is destroyed or assigned to.
        return std::get_if<C>(&event_);
    }
    // Exhaustive dispatch: `visitor` must take every case.
    template <class Visitor>
    decltype(auto) map(Visitor&& visitor) const {
        // The visitor must return the same type for each case, or std::visit does not compile.
        return std::visit(std::forward<Visitor>(visitor), event_);
    }
    bool isVirtual() const { return false; }
    QString caseName() const;

    static QString baseName() { return QStringLiteral("AttachmentEvent"); }
    AttachmentEvent copyWith(const Changes& changes) const;

    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException "Invalid union type \"<x>\"!" for a tag that names
    // no case, and for a key of the wrong type or a missing required key.
    static AttachmentEvent fromJson(const kit::Json& json);
    // "AttachmentEvent.<case>(id: ..., ...)" in the JSON key order.
    QString toString() const;
    std::size_t hash() const;

    // Compares the common fields too: two Deleted events with different ids are unequal.
    friend bool operator==(const AttachmentEvent&, const AttachmentEvent&) = default;

private:
    Case event_;
};

}  // namespace quillane
