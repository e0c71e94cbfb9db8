#include "devserver/missing_events_stream.h"

#include "devserver/common.h"
#include "devserver/phoenix_session.h"
#include "ui/zyn_proto/proto/boxes/events.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <google/protobuf/reflection.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;
using zyn::Proto3Json;

constexpr char kBatch[] = "Batch";
constexpr char kStreamSnapshot[] = "StreamSnapshot";

}  // namespace

namespace {

// A box's tasks in order, in chunks of at most kChunkMax, each task found through the chunk that
// holds it: an insertion or a removal moves one chunk's entries and a look-up reads one chunk,
// so folding a box's events costs about the square root of its size per event (a search of the
// whole list per event took minutes for a box of 100,000). A chunk is a deque, so that a task
// added at the top (as the app adds each new task) moves none of the others.
class BoxTasks {
public:
    struct Task {
        std::string uuid;
        std::string reason;
    };
    static constexpr std::size_t kChunkMax = 512;

    const Task* find(const std::string& id) const {
        const auto chunk = chunkOf_.find(id);
        if (chunk == chunkOf_.end()) return nullptr;
        return &*at(*chunk->second, id);
    }
    void remove(const std::string& id) {
        const auto chunk = chunkOf_.find(id);
        if (chunk == chunkOf_.end()) return;
        Chunk* holder = chunk->second;
        holder->tasks.erase(at(*holder, id));
        chunkOf_.erase(chunk);
        --size_;
        if (!holder->tasks.empty()) return;
        std::erase_if(chunks_, [&](const std::unique_ptr<Chunk>& c) { return c.get() == holder; });
    }
    // At `position` (past the end: at the end); the task is not in the box.
    void insert(Task task, std::size_t position) {
        position = std::min(position, size_);
        if (chunks_.empty()) chunks_.push_back(std::make_unique<Chunk>());
        std::size_t c = 0;
        for (; c + 1 < chunks_.size() && position > chunks_[c]->tasks.size(); ++c) position -= chunks_[c]->tasks.size();
        Chunk* chunk = chunks_[c].get();
        position = std::min(position, chunk->tasks.size());
        chunkOf_[task.uuid] = chunk;
        chunk->tasks.insert(chunk->tasks.begin() + long(position), std::move(task));
        ++size_;
        if (chunk->tasks.size() <= kChunkMax) return;
        auto next = std::make_unique<Chunk>();
        const auto half = chunk->tasks.begin() + long(chunk->tasks.size() / 2);
        next->tasks.assign(std::make_move_iterator(half), std::make_move_iterator(chunk->tasks.end()));
        chunk->tasks.erase(half, chunk->tasks.end());
        for (const Task& moved : next->tasks) chunkOf_[moved.uuid] = next.get();
        chunks_.insert(chunks_.begin() + long(c) + 1, std::move(next));
    }
    void moveInto(quillane::boxes::Snapshot& snapshot) {
        snapshot.mutable_tasks()->Reserve(int(size_));
        for (auto& chunk : chunks_) {
            for (auto& task : chunk->tasks) {
                auto* entry = snapshot.add_tasks();
                entry->set_task_uuid(std::move(task.uuid));
                entry->set_reason_in_box(std::move(task.reason));
            }
        }
    }

private:
    struct Chunk {
        std::deque<Task> tasks;
    };
    static std::deque<Task>::iterator at(Chunk& chunk, const std::string& id) {
        return std::find_if(chunk.tasks.begin(), chunk.tasks.end(), [&](const Task& t) { return t.uuid == id; });
    }
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::unordered_map<std::string, Chunk*> chunkOf_;
    std::size_t size_ = 0;
};

}  // namespace

// The box as its events leave it: its tasks in order, each with its reason.
quillane::boxes::Snapshot boxSnapshot(const std::vector<StoredEvent>& events) {
    quillane::boxes::Snapshot snapshot;
    BoxTasks tasks;
    quillane::boxes::Event event;
    for (const auto& stored : events) {
        event.Clear();
        Proto3Json::readText(stored.payload, event, zyn::JsonReadMode::Lenient);
        snapshot.set_box_id(event.box_id());
        snapshot.set_sequence_id(event.sequence_id());
        if (event.has_task_added()) {
            BoxTasks::Task entry{event.task_added().task_uuid(), event.task_added().reason_in_box()};
            // A task added again moves, keeping the reason it first came with (as on the client).
            if (const auto* held = tasks.find(entry.uuid)) entry.reason = held->reason;
            tasks.remove(entry.uuid);
            tasks.insert(std::move(entry), event.task_added().position());
        } else if (event.has_task_removed()) {
            tasks.remove(event.task_removed().task_uuid());
        } else if (event.has_task_rearranged()) {
            const auto& moved = event.task_rearranged();
            const auto* held = tasks.find(moved.task_uuid());
            if (!held) continue;
            BoxTasks::Task entry = *held;
            tasks.remove(moved.task_uuid());
            tasks.insert(std::move(entry), moved.position());
        }
    }
    tasks.moveInto(snapshot);
    return snapshot;
}

void MissingEventsStream::send(PhoenixSession& target, const EventReader& readEvents) const {
    const std::string refJson = json(refId).dump();
    // Each snapshot is the text of its message's proto3 JSON (a box's holds every task of the
    // box): it goes into the stream message's text as it is, without reading it into the message
    // and writing it out again.
    const auto* snapshotField = quillane::synchronizer::StreamSnapshot::descriptor()->FindFieldByName(snapshotMember);
    const std::string snapshotJson = json(snapshotField->json_name()).dump();
    for (const auto& box : boxSnapshots) {
        const std::string text = "{\"refId\":" + refJson + "," + snapshotJson + ":" + box + "}";
        target.pushText(topic, QString::fromLatin1(kStreamSnapshot), text);
    }
    const auto size = static_cast<std::size_t>(std::max(batchSize, 1));
    std::uint32_t totalEvents = 0;
    int batches = 0;
    std::vector<StoredEvent> pending;
    pending.reserve(size);
    // A batch's text is written around the stored events' own: each was stored as the proto3
    // JSON of its message, which is what the batch carries, so none is parsed and written again
    // (that took most of the stand-in's time in a first sync of many tasks).
    const std::string memberJson =
        json(quillane::synchronizer::StreamEvent::descriptor()->FindFieldByName(streamMember)->json_name()).dump();
    std::string text;
    // Sends the events held as one batch; false once the stall has sent all it lets through.
    const auto sendBatch = [&] {
        if (stallAfter >= 0 && batches >= stallAfter) return false;
        text.assign("{\"refId\":").append(refJson).append(",\"events\":[");
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (i > 0) text += ',';
            text.append("{\"refId\":").append(refJson).append(",").append(memberJson).append(":").append(pending[i].payload).append("}");
        }
        text.append("]}");
        pending.clear();
        target.pushText(topic, QString::fromLatin1(kBatch), text);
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
