/*
 * Replays a resource's stored events into one snapshot message and returns it as JSON.
 * snapshotReducer picks the fold for a kind; the team and account folds start from a fresh message
 * and apply the events one by one. Later events overwrite earlier ones, so the list must be in the
 * order the events happened. An empty result means that the resource is deleted and has no
 * snapshot.
 */
#include "devserver/resource_snapshots.h"

#include "devserver/missing_events_stream.h"
#include "ui/zyn_proto/proto/account/events.pb.h"
#include "ui/zyn_proto/proto/account/snapshots.pb.h"
#include "ui/zyn_proto/proto/teams/events.pb.h"
#include "ui/zyn_proto/proto/teams/snapshots.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <algorithm>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;
using zyn::Proto3Json;

// The caller names the message type, because team and account events are different protobuf
// messages that share the name Event.
template <class Event>
Event parsed(const StoredEvent& stored) {
    Event event;
    Proto3Json::readText(stored.payload, event, zyn::JsonReadMode::Lenient);
    return event;
}

// Appends value unless the list holds it already.
void addOnce(google::protobuf::RepeatedPtrField<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) *list.Add() = value;
}

// Changes the label in place, so it keeps its position in the list; a label the list does not hold
// changes nothing.
void renameLabel(google::protobuf::RepeatedPtrField<std::string>& labels, const std::string& from, const std::string& to) {
    for (auto& label : labels)
        if (label == from) label = to;
}

// std::remove moves the labels to keep to the front in their order, and erase cuts off the rest;
// both steps are needed to shorten the list.
void removeLabel(google::protobuf::RepeatedPtrField<std::string>& labels, const std::string& value) {
    labels.erase(std::remove(labels.begin(), labels.end(), value), labels.end());
}

// Has a value for any list of events, unlike the other two folds, which return none for a
// deletion.
std::optional<std::string> foldBox(const std::vector<StoredEvent>& events) { return Proto3Json::writeText(boxSnapshot(events)); }

// The team as its events leave it: its author and accepted members ACTIVE, its invitations
// PENDING, in the order they joined. A deleted team is told by its events.
std::optional<std::string> foldTeam(const std::vector<StoredEvent>& events) {
    using quillane::teams::Event;
    using Member = quillane::teams::Snapshot::Member;
    quillane::teams::Snapshot snapshot;
    // A flag rather than an early return, since an undelete may follow: created, deleted,
    // undeleted still gives a snapshot, with changes made in between included.
    bool deleted = false;
    auto& members = *snapshot.mutable_members();
    // Points into the snapshot's own list, so a change through it lands in the result; null when
    // the account has no entry.
    const auto memberOf = [&](const std::string& account) -> Member* {
        const auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.account_uuid() == account; });
        return found == members.end() ? nullptr : &*found;
    };
    // Adds an account once and afterwards lets its status only rise from PENDING to ACTIVE. A
    // member who accepted and is invited again therefore stays ACTIVE, and one who accepts without
    // an earlier invitation is added as ACTIVE.
    const auto setMember = [&](const std::string& account, Member::Status status) {
        if (account.empty()) return;
        Member* member = memberOf(account);
        if (!member) {
            member = members.Add();
            member->set_account_uuid(account);
            member->set_status(status);
        } else if (status == Member::ACTIVE) {
            member->set_status(status);
        }
    };
    for (const auto& stored : events) {
        const auto event = parsed<Event>(stored);
        // Taken from every event, also from those the switch passes over, so the snapshot carries
        // the sequence id of the last event replayed.
        snapshot.set_uuid(event.uuid());
        snapshot.set_sequence_id(event.sequence_id());
        switch (event.payload_case()) {
        case Event::kCreated:
            snapshot.set_name(event.created().name());
            if (event.created().has_avatar_image_uuid()) snapshot.set_avatar_image_uuid(event.created().avatar_image_uuid());
            if (event.created().has_cover_image_uuid()) snapshot.set_cover_image_uuid(event.created().cover_image_uuid());
            snapshot.set_author_uuid(event.actor_uuid());
            // The author goes in before the invited members and so heads the list. With author a
            // and members a and b, a stays ACTIVE and b becomes PENDING.
            setMember(event.actor_uuid(), Member::ACTIVE);
            for (const auto& id : event.created().member_uuids()) setMember(id, Member::PENDING);
            break;
        case Event::kDeleted:
        case Event::kPermanentlyDeleted: deleted = true; break;
        case Event::kUndeleted: deleted = false; break;
        case Event::kNameChanged: snapshot.set_name(event.name_changed().name()); break;
        case Event::kAvatarChanged:
            // An event without an image means that the image was taken away, so the field is
            // cleared rather than left as it was. The cover image below follows the same rule.
            if (event.avatar_changed().has_avatar_image_uuid()) snapshot.set_avatar_image_uuid(event.avatar_changed().avatar_image_uuid());
            else snapshot.clear_avatar_image_uuid();
            break;
        case Event::kCoverImageChanged:
            if (event.cover_image_changed().has_cover_image_uuid())
                snapshot.set_cover_image_uuid(event.cover_image_changed().cover_image_uuid());
            else snapshot.clear_cover_image_uuid();
            break;
        case Event::kMemberInvited: setMember(event.member_invited().account_uuid(), Member::PENDING); break;
        case Event::kInviteAccepted: setMember(event.invite_accepted().account_uuid(), Member::ACTIVE); break;
        // The entry is dropped whole, status included, so an account invited again later joins at
        // the end of the list as PENDING.
        case Event::kMemberRemoved: {
            const auto& account = event.member_removed().account_uuid();
            members.erase(std::remove_if(members.begin(), members.end(), [&](const auto& m) { return m.account_uuid() == account; }),
                          members.end());
            break;
        }
        case Event::kLabelAdded: addOnce(*snapshot.mutable_labels(), event.label_added().label()); break;
        case Event::kLabelChanged:
            renameLabel(*snapshot.mutable_labels(), event.label_changed().label(), event.label_changed().new_label());
            break;
        case Event::kLabelRemoved: removeLabel(*snapshot.mutable_labels(), event.label_removed().label()); break;
        default: break;  // an invitation by e-mail names nobody with an account yet
        }
    }
    // Decided after the last event, when no undelete can follow any more.
    if (deleted) return std::nullopt;
    return Proto3Json::writeText(snapshot);
}

}  // namespace

// The names given are starting values that a profile event may replace; without them the names
// come from the events alone. With no events the result holds those names and the default
// settings.
std::optional<json> accountSnapshot(const std::optional<QString>& firstName, const std::optional<QString>& lastName,
                                    const std::vector<StoredEvent>& events) {
    using quillane::account::Event;
    quillane::account::Snapshot snapshot;
    if (firstName) snapshot.set_first_name(firstName->toStdString());
    if (lastName) snapshot.set_last_name(lastName->toStdString());
    // The settings of an account that never changed them, as a device shows them before it has
    // any: the system's appearance, and Recent in the sidebar.
    snapshot.mutable_settings()->set_appearance("systemPreference");
    // Defaults have to be set before the replay; set after it, they would overwrite what the
    // account chose.
    snapshot.mutable_settings()->set_last_viewed_lists_enabled(true);
    for (const auto& stored : events) {
        const auto event = parsed<Event>(stored);
        snapshot.set_sequence_id(event.sequence_id());
        switch (event.payload_case()) {
        case Event::kProfileChanged:
            // Only a field the event carries is applied: a change with just a last name leaves the
            // first name alone, while one present but empty does replace the old name.
            if (event.profile_changed().has_first_name()) snapshot.set_first_name(event.profile_changed().first_name());
            if (event.profile_changed().has_last_name()) snapshot.set_last_name(event.profile_changed().last_name());
            break;
        case Event::kSettingsChanged: {
            const auto& changed = event.settings_changed();
            auto* settings = snapshot.mutable_settings();
            // The same presence rule holds for settings, so an event that changes the locale keeps
            // the appearance set earlier.
            if (changed.has_appearance()) settings->set_appearance(changed.appearance());
            if (changed.has_last_viewed_lists_enabled()) settings->set_last_viewed_lists_enabled(changed.last_viewed_lists_enabled());
            if (changed.has_locale()) settings->set_locale(changed.locale());
            break;
        }
        case Event::kAvatarChanged:
            // A missing photo URL means that the avatar was removed.
            if (event.avatar_changed().has_photo_url()) snapshot.set_photo_url(event.avatar_changed().photo_url());
            else snapshot.clear_photo_url();
            break;
        // Ends the replay at once, unlike the team's flag: no later event brings an account back
        // here.
        case Event::kDeleted: return std::nullopt;
        case Event::kBannerDismissed:
            // Dismissing the same banner twice leaves one id.
            addOnce(*snapshot.mutable_dismissed_banner_ids(), event.banner_dismissed().banner_id());
            break;
        case Event::kInvitesLeft: snapshot.set_invites_left(event.invites_left().invites()); break;
        case Event::kCoverImageChanged: {
            // One cover image per kind of view: a new one replaces that kind's.
            auto& covers = *snapshot.mutable_settings()->mutable_cover_images();
            const auto type = event.cover_image_changed().type();
            // The old cover of this type must go before the new one is added, or the removal would
            // take both. Covers of types 1 and 2 followed by a new one of type 1 leave type 2
            // first and the new type 1 last.
            covers.erase(std::remove_if(covers.begin(), covers.end(), [&](const auto& cover) { return cover.type() == type; }),
                         covers.end());
            auto* cover = covers.Add();
            cover->set_attachment_uuid(event.cover_image_changed().attachment_uuid());
            cover->set_type(type);
            break;
        }
        case Event::kCoachmarkDismissed:
            addOnce(*snapshot.mutable_dismissed_coachmark_ids(), event.coachmark_dismissed().coachmark_id());
            break;
        case Event::kLabelAdded: addOnce(*snapshot.mutable_labels(), event.label_added().label()); break;
        case Event::kLabelChanged:
            renameLabel(*snapshot.mutable_labels(), event.label_changed().label(), event.label_changed().new_label());
            break;
        case Event::kLabelRemoved: removeLabel(*snapshot.mutable_labels(), event.label_removed().label()); break;
        default: break;  // a device added changes nothing a snapshot carries
        }
    }
    // Returns a JSON value rather than text, so a caller can use it directly; foldAccount turns it
    // into text for the reducer.
    return Proto3Json::write(snapshot);
}

namespace {

std::optional<std::string> foldAccount(const std::vector<StoredEvent>& events) {
    // A reducer receives nothing but events, so no starting names are available here.
    auto folded = accountSnapshot(std::nullopt, std::nullopt, events);
    if (!folded) return std::nullopt;
    return folded->dump();
}

// These live as long as the program, so the pointers snapshotReducer hands out stay valid and must
// not be deleted.
const SnapshotReducer kBoxes{"box_snapshot", &foldBox};
const SnapshotReducer kAccount{"account_snapshot", &foldAccount};
const SnapshotReducer kTeams{"team_snapshot", &foldTeam};

}  // namespace

// Compares the kind exactly, case included. Any other kind gives null, which the caller has to
// test before using the reducer; a new kind needs its own fold, reducer and line here.
const SnapshotReducer* snapshotReducer(const QString& kind) {
    if (kind == QLatin1String("boxes")) return &kBoxes;
    if (kind == QLatin1String("account")) return &kAccount;
    if (kind == QLatin1String("teams")) return &kTeams;
    return nullptr;
}

}  // namespace devserver
