#pragma once

#include "devserver/event_store.h"
#include "kit/json/json.h"
#include "ui/zyn_proto/proto/boxes/snapshots.pb.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace devserver {

class PhoenixSession;

// The answer to a missing-events request after its {"refId"} reply: "StreamSnapshot" messages,
// "Batch" messages of at most batchSize events, "AccessDenied" for the named resources the user
// may not see and "EndOfStream" with the totals, all carrying refId.
struct MissingEventsStream {
    // Takes the next event of the stream; false once it wants no more.
    using EventSink = std::function<bool(StoredEvent&&)>;
    // Hands every event of the stream to the sink, in order, until it answers false.
    using EventReader = std::function<void(const EventSink&)>;

    QString topic;
    std::string refId;
    // The domain's snapshot messages (boxes, sidebar, account, teams), each the text of its proto3
    // JSON.
    std::vector<std::string> boxSnapshots;
    QStringList denied;
    int batchSize = 100;
    int stallAfter = -1;        // >= 0: stop after that many batches, without the end (a stall)
    std::string streamMember;   // the StreamEvent member carrying the domain's events
    bool sendsAccessDenied = false;
    std::string snapshotMember = "box_snapshot";  // the StreamSnapshot member carrying them

    // Sends the snapshots, then each batch as soon as the reader has handed over its events.
    void send(PhoenixSession& target, const EventReader& readEvents) const;
};

// The box as its events leave it: its tasks in order, each with its reason.
quillane::boxes::Snapshot boxSnapshot(const std::vector<StoredEvent>& events);

}  // namespace devserver
