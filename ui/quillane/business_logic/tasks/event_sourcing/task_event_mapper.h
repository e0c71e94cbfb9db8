#pragma once

#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <array>
#include <string>

namespace quillane {

namespace tasks {
class TaskEvent;
}

// The texts that repeat from one wire event to the next of a stream: a task's uuid across its
// run of events, the actor, a few labels. A repeat shares the text read before instead of
// holding a copy of its own, which for a first sync's every event is most of their texts.
// Belongs to one stream; it changes nothing but where equal texts are stored.
class WireTexts {
public:
    const QString& uuid(const std::string& wire) { return uuid_.of(wire); }
    const QString& actor(const std::string& wire) { return actor_.of(wire); }
    const QString& label(const std::string& wire);

private:
    struct Slot {
        std::string wire;
        QString text;
        bool set = false;
        const QString& of(const std::string& value) {
            if (!set || value != wire) {
                wire = value;
                text = QString::fromStdString(value);
                set = true;
            }
            return text;
        }
    };
    Slot uuid_;
    Slot actor_;
    std::array<Slot, 8> labels_;
    std::size_t nextLabel_ = 0;
};

// Converts between the app's task events and the realtime protocol's wire task events. Both
// directions depend on nothing but their argument (and what `texts` shares).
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
    // The same, sharing repeated texts with the events `texts` has read before.
    static TaskEvent fromProto(const tasks::TaskEvent& event, WireTexts& texts);
};

}  // namespace quillane
