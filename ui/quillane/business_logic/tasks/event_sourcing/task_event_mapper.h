#pragma once

#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

namespace quillane {

namespace tasks {
class TaskEvent;
}

// Converts between the app's task events and the realtime protocol's wire task events. Holds no
// state; both directions depend on nothing but their argument.
class TaskEventMapper {
public:
    // The wire form: `uuid`, the envelope's sequence id and actor when present, exactly one
    // payload member (none for sequenceIdChanged) and no `ulid` (the sender sets it). A number
    // that does not fit its wire field (a sequence id or repetition number outside 0..2^32-1, a
    // reminder outside the signed 32-bit minutes, a due-date offset) fails with
    // kit::ArgumentError instead of being cut.
    static tasks::TaskEvent toProto(const TaskEvent& event);

    // The app form of any wire event. Without a payload this version maps (none, or one of the
    // four members without an app case), the result is sequenceIdChanged of the uuid and
    // sequence id (0 when absent). Otherwise the `ulid` is parsed first and gives the timestamp:
    // a payload with a malformed ulid fails with kit::FormatException before any payload field
    // is read. Nested values fail as their converters do.
    static TaskEvent fromProto(const tasks::TaskEvent& event);
};

}  // namespace quillane
