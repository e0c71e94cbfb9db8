#pragma once

#include "ui/quillane/business_logic/updates/update_event.h"

#include <optional>

namespace quillane {

namespace updates {
class Event;
}  // namespace updates

// Feed events to and from the updates family's wire messages. Stateless.
class UpdateEventMapper {
public:
    // The wire event of a case the client sends (read, unread, deleted for good); none for the
    // others. The ULID is the service's to set.
    std::optional<updates::Event> toProto(const UpdateEvent& event) const;
    // An incoming event. New entries, read and unread carry the time of their ULID (a text that
    // is no ULID fails); a wire event of no mapped payload is the entry's new sequence number.
    UpdateEvent fromProto(const updates::Event& message) const;
};

}  // namespace quillane
