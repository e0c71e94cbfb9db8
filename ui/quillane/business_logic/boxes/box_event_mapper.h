#pragma once

#include "ui/quillane/business_logic/boxes/box_event.h"

#include <optional>

namespace quillane {

namespace boxes {
class Event;
class Snapshot;
}  // namespace boxes

// Box events to and from the boxes family's wire messages. Stateless.
class BoxEventMapper {
public:
    // The wire event of a case; none for a snapshot. The ULID is the service's to set.
    std::optional<boxes::Event> toProto(const BoxEvent& event) const;
    // An incoming event; its time is its ULID's (fails for a text that is no ULID). A wire event
    // without a payload is the note of the box's new sequence id.
    BoxEvent fromProto(const boxes::Event& message) const;
    // The server's content of a box: the task at index i takes position i.
    BoxEvent fromProtoSnapshot(const boxes::Snapshot& snapshot) const;
};

}  // namespace quillane
