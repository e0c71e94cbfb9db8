#pragma once

#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"

namespace quillane {

namespace lists {
class Event;
}

// Converts between the app's list events and the lists channel's wire events. No state.
class DocumentEventMapper {
public:
    // `uuid`, the sequence id and actor when present and exactly one payload (none for
    // sequenceIdChanged, which also carries no actor); no `ulid`, origin or time (the service
    // adds the ULID and the origin). A created event's teamUuid follows its owner: an effective
    // team owner, else (no documentOwner) an older team `owner`; never a provisional one.
    // Numbers that do not fit their unsigned 32-bit wire fields fail with kit::ArgumentError.
    static lists::Event toProto(const DocumentEvent& event);

    // A message with none of the 27 payloads (a bare sequence note, or a tokenAccessGranted)
    // is sequenceIdChanged of its uuid and sequence id. Otherwise the `ulid` gives the time
    // (a malformed one fails with the ULID parser's error), the sequence id is 0 and the actor
    // empty when missing, and an ownerType other than ACCOUNT or TEAM fails with
    // kit::ArgumentError("type", "Unknown owner type").
    static DocumentEvent fromProto(const lists::Event& message);
};

}  // namespace quillane
