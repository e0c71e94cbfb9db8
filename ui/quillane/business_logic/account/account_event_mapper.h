#pragma once

#include "ui/quillane/business_logic/account/account_event.h"

#include <optional>

namespace quillane::account {
class Event;
class Snapshot;
}  // namespace quillane::account

namespace quillane {

// Between account events and the wire messages of "account:<account id>". Every event it makes
// has the empty id and no origin, actor or time (the account service sets the id).
class AccountEventMapper {
public:
    // The message to push, without ulid or sequence id; nothing for snapshot and
    // sequenceIdChanged, which are never pushed.
    std::optional<account::Event> toProto(const AccountEvent& event) const;
    // An incoming event: profile, avatar, settings, deletion or banner, else sequenceIdChanged
    // (the sequence id 0 when absent). Fails with kit::ArgumentError naming "appearance" for an
    // appearance text that names no member.
    AccountEvent fromProto(const account::Event& message) const;
    AccountEvent fromProtoSnapshot(const account::Snapshot& message) const;
};

}  // namespace quillane
