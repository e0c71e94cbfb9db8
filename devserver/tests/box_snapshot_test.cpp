// The stand-in's box snapshot folded from a box's events, beside a plain list of the same tasks,
// over enough events that the fold's chunks split and empty.
#include "devserver/missing_events_stream.h"

#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace devserver {
namespace {

struct Held {
    std::string task;
    std::string reason;
};

StoredEvent stored(const quillane::boxes::Event& event) {
    StoredEvent out;
    out.payload = zyn::Proto3Json::writeText(event);
    return out;
}

// Adds at random places (some of tasks already in the box, which move keeping their reason),
// removals and moves, some of tasks not in the box, and places past the end.
TEST(BoxSnapshotTest, FoldsThousandsOfEventsAsAPlainListDoes) {
    std::mt19937 random(82);
    std::vector<StoredEvent> events;
    std::vector<Held> plain;
    for (quint32 sequence = 1; sequence <= 6000; ++sequence) {
        quillane::boxes::Event event;
        event.set_box_id("inbox");
        event.set_sequence_id(sequence);
        const std::string task = "task-" + std::to_string(random() % 3000);
        const quint32 position = quint32(random() % (plain.size() + 20));
        const auto held = std::find_if(plain.begin(), plain.end(), [&](const Held& h) { return h.task == task; });
        const int kind = int(random() % 6);
        if (kind < 4) {
            const std::string reason = "reason-" + std::to_string(sequence);
            auto* added = event.mutable_task_added();
            added->set_task_uuid(task);
            added->set_reason_in_box(reason);
            added->set_position(position);
            Held entry{task, held != plain.end() ? held->reason : reason};
            if (held != plain.end()) plain.erase(held);
            plain.insert(plain.begin() + long(std::min<std::size_t>(position, plain.size())), entry);
        } else if (kind == 4) {
            event.mutable_task_removed()->set_task_uuid(task);
            if (held != plain.end()) plain.erase(held);
        } else {
            auto* moved = event.mutable_task_rearranged();
            moved->set_task_uuid(task);
            moved->set_position(position);
            if (held != plain.end()) {
                const Held entry = *held;
                plain.erase(held);
                plain.insert(plain.begin() + long(std::min<std::size_t>(position, plain.size())), entry);
            }
        }
        events.push_back(stored(event));
    }
    ASSERT_GT(plain.size(), 1000u) << "the box grows past a few chunks";
    const quillane::boxes::Snapshot snapshot = boxSnapshot(events);
    EXPECT_EQ(snapshot.box_id(), "inbox");
    EXPECT_EQ(snapshot.sequence_id(), 6000u);
    ASSERT_EQ(std::size_t(snapshot.tasks_size()), plain.size());
    for (int i = 0; i < snapshot.tasks_size(); ++i) {
        EXPECT_EQ(snapshot.tasks(i).task_uuid(), plain[std::size_t(i)].task) << i;
        EXPECT_EQ(snapshot.tasks(i).reason_in_box(), plain[std::size_t(i)].reason) << i;
    }
}

}  // namespace
}  // namespace devserver
