#pragma once

#include "devserver/event_store.h"
#include "ui/zyn_proto/proto/boxes/snapshots.pb.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace devserver {

class PhoenixSession;

// The answer to a missing-events request after its {"refId"} reply: "StreamSnapshot" messages,
// "Batch" messages of at most batchSize events, "AccessDenied" for the named resources the user
// may not see and "EndOfStream" with the totals, all carrying refId.
struct MissingEventsStream {
    QString topic;
    std::string refId;
    std::vector<StoredEvent> events;
    std::vector<nlohmann::ordered_json> boxSnapshots;  // Snapshot messages of the domain (boxes, sidebar)
    QStringList denied;
    int batchSize = 100;
    int stallAfter = -1;        // >= 0: stop after that many batches, without the end (a stall)
    std::string streamMember;   // the StreamEvent member carrying the domain's events
    bool sendsAccessDenied = false;
    std::string snapshotMember = "box_snapshot";  // the StreamSnapshot member carrying them

    void send(PhoenixSession& target) const;
};

// The box as its events leave it: its tasks in order, each with its reason.
quillane::boxes::Snapshot boxSnapshot(const std::vector<StoredEvent>& events);

}  // namespace devserver
