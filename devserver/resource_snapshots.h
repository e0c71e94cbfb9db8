#pragma once

#include "devserver/event_store.h"
#include "kit/json/json.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace devserver {

// How one domain's resource is folded from its stored events into the single snapshot a
// missing-events answer may carry instead of those events.
struct SnapshotReducer {
    std::string member;  // the StreamSnapshot member carrying the snapshot
    // The resource's snapshot as the text of its proto3 JSON, from all its events in order; none
    // when the resource cannot be told as a snapshot (a deleted one), and its events travel
    // instead. A text, not a JSON tree: a box's snapshot holds every task of the box.
    std::optional<std::string> (*fold)(const std::vector<StoredEvent>& events) = nullptr;
};

// The reducer of a domain ("boxes", "account", "teams"), or none for a domain whose history
// always travels as events.
const SnapshotReducer* snapshotReducer(const QString& kind);

// The account as the names given at sign-up and its events since leave it, over the settings of
// an account that never changed them; none for a deleted account, whose events travel instead.
std::optional<nlohmann::ordered_json> accountSnapshot(const std::optional<QString>& firstName,
                                                      const std::optional<QString>& lastName,
                                                      const std::vector<StoredEvent>& events);

}  // namespace devserver
