#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/event_common_fields.h"
#include "ui/quillane/business_logic/account/account_settings.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace quillane {

// One change of the signed-in account, the server's full state of it (snapshot) or the server's
// note of its new sequence number. Stored in send jobs as its JSON ("AccountEvent"): every key
// written, empty fields as null, "runtimeType" last.
class AccountEvent : public EventCommonFields {
public:
    struct Snapshot {
        QString firstName;
        QString lastName;
        QString avatarUrl;
        AccountSettings accountSettings;
        QStringList dismissedBannerIds;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    struct SequenceIdChanged {
        friend bool operator==(const SequenceIdChanged&, const SequenceIdChanged&) = default;
    };
    // Sent only, and virtual: no timestamp, no event ULID, nothing applied locally.
    struct DeviceAdded {
        QString deviceId;
        QString platform;
        friend bool operator==(const DeviceAdded&, const DeviceAdded&) = default;
    };
    struct ProfileChanged {
        QString firstName;
        QString lastName;
        friend bool operator==(const ProfileChanged&, const ProfileChanged&) = default;
    };
    struct SettingsChanged {
        AccountSettings settings;
        friend bool operator==(const SettingsChanged&, const SettingsChanged&) = default;
    };
    struct AvatarChanged {
        QString avatarUrl;
        friend bool operator==(const AvatarChanged&, const AvatarChanged&) = default;
    };
    struct Deleted {
        friend bool operator==(const Deleted&, const Deleted&) = default;
    };
    struct BannerDismissed {
        QString bannerId;
        friend bool operator==(const BannerDismissed&, const BannerDismissed&) = default;
    };
    using Case = std::variant<Snapshot, SequenceIdChanged, DeviceAdded, ProfileChanged, SettingsChanged, AvatarChanged, Deleted,
                              BannerDismissed>;

    // The fields a copy replaces: a field not given keeps its value; an optional field given as
    // nullopt inside the outer optional is cleared. `id` cannot be emptied.
    struct Changes {
        std::optional<QString> id;
        std::optional<std::optional<QString>> origin;
        std::optional<std::optional<std::int64_t>> sequenceId;
        std::optional<std::optional<QString>> actorId;
        std::optional<std::optional<zyn::UtcDateTime>> timestamp;
    };

    AccountEvent(Case event, QString id = {}, std::optional<std::int64_t> sequenceId = std::nullopt,
                 std::optional<zyn::UtcDateTime> timestamp = std::nullopt, std::optional<QString> origin = std::nullopt,
                 std::optional<QString> actorId = std::nullopt);

    const Case& event() const { return event_; }
    template <class C>
    const C* as() const {
        return std::get_if<C>(&event_);
    }
    // Whether the case is DeviceAdded, the one virtual case.
    bool isVirtual() const { return std::holds_alternative<DeviceAdded>(event_); }
    // The case's name, also its "runtimeType".
    QString caseName() const;

    static QString baseName() { return QStringLiteral("AccountEvent"); }
    AccountEvent copyWith(const Changes& changes) const;

    kit::Json toJson() const;
    // Fails with kit::CheckedFromJsonException "Invalid union type \"<x>\"!" for a tag that names
    // no case, and for a key of the wrong type or a missing own key.
    static AccountEvent fromJson(const kit::Json& json);
    // "AccountEvent.<case>(id: ..., ...)" in the JSON key order.
    QString toString() const;

    friend bool operator==(const AccountEvent&, const AccountEvent&) = default;

private:
    Case event_;
};

}  // namespace quillane
