/*
 * Translates account events into protobuf messages for pushing, and incoming messages and
 * snapshots back into events. Both directions test one case after another and end in a fallback:
 * nothing to push on the way out, a bare sequence change on the way in. Sound and dictation
 * language do not cross the wire, so incoming settings leave them as nullopt for
 * AccountEventHandler to fill from the stored ones.
 */
#include "ui/quillane/business_logic/account/account_event_mapper.h"

#include "kit/async/exception.h"
#include "ui/zyn_proto/proto/account/events.pb.h"
#include "ui/zyn_proto/proto/account/snapshots.pb.h"

namespace quillane {

namespace {

Appearance appearanceOfWire(const std::string& text) {
    const QString name = QString::fromStdString(text);
    const auto appearance = appearanceNamed(name);
    // An unknown name fails the whole conversion instead of falling back to a default appearance.
    if (!appearance) throw kit::ArgumentError(name, QStringLiteral("appearance"), QStringLiteral("Invalid appearance"));
    return *appearance;
}

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

std::optional<account::Event> AccountEventMapper::toProto(const AccountEvent& event) const {
    account::Event message;
    if (const auto* added = event.as<AccountEvent::DeviceAdded>()) {
        // The first mutable call creates the submessage and the second returns the same one, so
        // both fields end up together.
        message.mutable_device_added()->set_device_id(added->deviceId.toStdString());
        message.mutable_device_added()->set_platform(added->platform.toStdString());
    } else if (const auto* profile = event.as<AccountEvent::ProfileChanged>()) {
        message.mutable_profile_changed()->set_first_name(profile->firstName.toStdString());
        message.mutable_profile_changed()->set_last_name(profile->lastName.toStdString());
    } else if (const auto* settings = event.as<AccountEvent::SettingsChanged>()) {
        // Sound and dictation language stay on this device's settings; the wire has no place for them.
        message.mutable_settings_changed()->set_appearance(appearanceName(settings->settings.appearance).toStdString());
        message.mutable_settings_changed()->set_last_viewed_lists_enabled(settings->settings.lastViewedListsEnabled);
    } else if (const auto* avatar = event.as<AccountEvent::AvatarChanged>()) {
        message.mutable_avatar_changed()->set_photo_url(avatar->avatarUrl.toStdString());
    } else if (event.as<AccountEvent::Deleted>()) {
        // Deletion has no fields to set, so this call alone marks the submessage as present;
        // without it the message would be empty.
        message.mutable_deleted();
    } else if (const auto* banner = event.as<AccountEvent::BannerDismissed>()) {
        message.mutable_banner_dismissed()->set_banner_id(banner->bannerId.toStdString());
    } else {
        // Snapshot and SequenceIdChanged end here. So would a case newly added to the variant
        // without a branch above, with no error from the compiler.
        return std::nullopt;
    }
    return message;
}

AccountEvent AccountEventMapper::fromProto(const account::Event& message) const {
    // An absent number becomes 0 and not nullopt, so each event made here passes the handler's
    // check for a sequence id. An avatar message numbered 42 gives AvatarChanged with 42, and one
    // without a number gives it with 0.
    const std::int64_t sequenceId = message.has_sequence_id() ? std::int64_t(message.sequence_id()) : 0;
    const auto make = [&](AccountEvent::Case event) { return AccountEvent(std::move(event), QString(), sequenceId); };
    if (message.has_profile_changed()) {
        return make(AccountEvent::ProfileChanged{text(message.profile_changed().first_name()), text(message.profile_changed().last_name())});
    }
    if (message.has_avatar_changed()) return make(AccountEvent::AvatarChanged{text(message.avatar_changed().photo_url())});
    if (message.has_settings_changed()) {
        const auto& settings = message.settings_changed();
        return make(AccountEvent::SettingsChanged{
            AccountSettings{appearanceOfWire(settings.appearance()), settings.last_viewed_lists_enabled(), std::nullopt, std::nullopt}});
    }
    if (message.has_deleted()) return make(AccountEvent::Deleted{});
    if (message.has_banner_dismissed()) return make(AccountEvent::BannerDismissed{text(message.banner_dismissed().banner_id())});
    // A device_added message has no branch above and lands here too, as does a kind this code does
    // not know. Only its sequence number is then taken over.
    return make(AccountEvent::SequenceIdChanged{});
}

AccountEvent AccountEventMapper::fromProtoSnapshot(const account::Snapshot& message) const {
    AccountEvent::Snapshot snapshot;
    snapshot.firstName = text(message.first_name());
    snapshot.lastName = text(message.last_name());
    snapshot.avatarUrl = text(message.photo_url());
    snapshot.accountSettings = AccountSettings{appearanceOfWire(message.settings().appearance()),
                                               message.settings().last_viewed_lists_enabled(), std::nullopt, std::nullopt};
    // The ids keep the order of the message, and duplicates are not removed here.
    for (const std::string& id : message.dismissed_banner_ids()) snapshot.dismissedBannerIds.push_back(text(id));
    return AccountEvent(std::move(snapshot), QString(), message.has_sequence_id() ? std::int64_t(message.sequence_id()) : 0);
}

}  // namespace quillane
