#pragma once

#include "ui/quillane/business_logic/teams/team_event.h"

#include <optional>

namespace quillane {

namespace teams {
class Event;
class Snapshot;
}  // namespace teams

// Team events to and from the teams family's wire messages. Stateless.
class TeamEventMapper {
public:
    // The wire event of a sent case; none for snapshot and sequenceIdChanged. The ULID is the
    // service's to set.
    std::optional<teams::Event> toProto(const TeamEvent& event) const;
    // An incoming event; its time is its ULID's (fails for a text that is no ULID). A wire event
    // of no mapped payload is the note of the team's new sequence id.
    TeamEvent fromProto(const teams::Event& message) const;
    // The server's full state of a team: active members and pending invitations apart.
    TeamEvent fromProtoSnapshot(const teams::Snapshot& snapshot) const;
};

}  // namespace quillane
