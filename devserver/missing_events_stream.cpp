#include "devserver/missing_events_stream.h"

#include "devserver/common.h"
#include "devserver/phoenix_session.h"
#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <google/protobuf/reflection.h>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;
using zyn::Proto3Json;

constexpr char kBatch[] = "Batch";
constexpr char kStreamSnapshot[] = "StreamSnapshot";

}  // namespace

// The box as its events leave it: its tasks in order, each with its reason.
quillane::boxes::Snapshot boxSnapshot(const std::vector<StoredEvent>& events) {
    quillane::boxes::Snapshot snapshot;
    std::vector<quillane::boxes::Snapshot_Task> tasks;
    const auto removeTask = [&](const std::string& task) {
        std::erase_if(tasks, [&](const auto& entry) { return entry.task_uuid() == task; });
    };
    const auto insertAt = [&](quillane::boxes::Snapshot_Task entry, quint32 position) {
        tasks.insert(tasks.begin() + std::min<std::size_t>(position, tasks.size()), std::move(entry));
    };
    for (const auto& stored : events) {
        quillane::boxes::Event event;
        Proto3Json::mergeText(stored.payload, event, zyn::JsonReadMode::Lenient);
        snapshot.set_box_id(event.box_id());
        snapshot.set_sequence_id(event.sequence_id());
        if (event.has_task_added()) {
            quillane::boxes::Snapshot_Task entry;
            entry.set_task_uuid(event.task_added().task_uuid());
            entry.set_reason_in_box(event.task_added().reason_in_box());
            // A task added again moves, keeping the reason it first came with (as on the client).
            const auto found = std::find_if(tasks.begin(), tasks.end(),
                                            [&](const auto& held) { return held.task_uuid() == entry.task_uuid(); });
            if (found != tasks.end()) entry.set_reason_in_box(found->reason_in_box());
            removeTask(entry.task_uuid());
            insertAt(std::move(entry), event.task_added().position());
        } else if (event.has_task_removed()) {
            removeTask(event.task_removed().task_uuid());
        } else if (event.has_task_rearranged()) {
            const auto& moved = event.task_rearranged();
            const auto found = std::find_if(tasks.begin(), tasks.end(),
                                            [&](const auto& entry) { return entry.task_uuid() == moved.task_uuid(); });
            if (found == tasks.end()) continue;
            quillane::boxes::Snapshot_Task entry = *found;
            tasks.erase(found);
            insertAt(std::move(entry), moved.position());
        }
    }
    for (auto& entry : tasks) *snapshot.add_tasks() = std::move(entry);
    return snapshot;
}

void MissingEventsStream::send(PhoenixSession& target, const EventReader& readEvents) const {
    for (const auto& box : boxSnapshots) {
        quillane::synchronizer::StreamSnapshot message;
        message.set_ref_id(refId);
        const auto* field = message.GetDescriptor()->FindFieldByName(snapshotMember);
        Proto3Json::merge(box, *message.GetReflection()->MutableMessage(&message, field), zyn::JsonReadMode::Lenient);
        target.push(topic, QString::fromLatin1(kStreamSnapshot), Proto3Json::write(message));
    }
    const auto size = static_cast<std::size_t>(std::max(batchSize, 1));
    std::uint32_t totalEvents = 0;
    int batches = 0;
    std::vector<StoredEvent> pending;
    pending.reserve(size);
    // Sends the events held as one batch; false once the stall has sent all it lets through.
    const auto sendBatch = [&] {
        if (stallAfter >= 0 && batches >= stallAfter) return false;
        quillane::synchronizer::Batch batch;
        batch.set_ref_id(refId);
        for (const auto& event : pending) {
            auto* streamEvent = batch.add_events();
            streamEvent->set_ref_id(refId);
            const auto* field = streamEvent->GetDescriptor()->FindFieldByName(streamMember);
            Proto3Json::mergeText(event.payload, *streamEvent->GetReflection()->MutableMessage(streamEvent, field),
                                  zyn::JsonReadMode::Lenient);
        }
        pending.clear();
        target.push(topic, QString::fromLatin1(kBatch), Proto3Json::write(batch));
        ++batches;
        return true;
    };
    bool stalled = false;
    readEvents([&](StoredEvent&& event) {
        pending.push_back(std::move(event));
        ++totalEvents;
        if (pending.size() < size) return true;
        stalled = !sendBatch();
        return !stalled;
    });
    if (stalled || (!pending.empty() && !sendBatch())) return;
    if (stallAfter >= 0) return;
    if (sendsAccessDenied && !denied.isEmpty()) {
        quillane::synchronizer::AccessDenied message;
        for (const auto& id : denied) message.add_uuids(id.toStdString());
        message.set_ref_id(refId);
        target.push(topic, QString::fromLatin1(kAccessDenied), Proto3Json::write(message));
    }
    quillane::synchronizer::EndOfStream end;
    end.set_total_events(totalEvents);
    end.set_total_snapshots(static_cast<quint32>(boxSnapshots.size()));
    end.set_ref_id(refId);
    end.set_total_batches(static_cast<quint32>(batches));
    target.push(topic, QString::fromLatin1(kEndOfStream), Proto3Json::write(end));
}

}  // namespace devserver
