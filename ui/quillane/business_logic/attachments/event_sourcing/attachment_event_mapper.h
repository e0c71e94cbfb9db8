#pragma once

#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"

#include <optional>

namespace quillane {

namespace attachments {
class Event;
}  // namespace attachments

// Attachment events to and from the wire message attachments.Event. Stateless.
class AttachmentEventMapper {
public:
    // None for the cases the server never receives (createdByServer, upload progress and
    // success). The ULID is the service's to set.
    std::optional<attachments::Event> toProto(const AttachmentEvent& event) const;
    // An incoming event; its time is its ULID's (fails for a text that is no ULID). A wire event
    // of no mapped payload is the note of the attachment's new sequence id.
    AttachmentEvent fromProto(const attachments::Event& message) const;
};

}  // namespace quillane
