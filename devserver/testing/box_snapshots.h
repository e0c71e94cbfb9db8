#pragma once

// What the benchmarks that seed boxes ask of the stand-in without starting it: the snapshot that
// a box's stored events fold into, as its missing-events answers send it (link devserver_core).

#include "devserver/missing_events_stream.h"

#include <vector>

namespace devserver::testing {

inline quillane::boxes::Snapshot foldBox(const std::vector<StoredEvent>& events) { return boxSnapshot(events); }

}  // namespace devserver::testing
