#pragma once

#include "devserver/event_store.h"
#include "ui/zyn_proto/proto/sidebars/snapshots.pb.h"

#include <vector>

namespace devserver {

// The user's sidebar as its events leave it, folded by the client's placement rules in wire
// terms. A sidebar with no events is a new account's: the pages inbox, today and all tasks in
// the top items, nothing else. A section move naming a section that is not there changes
// nothing; an item placed after an item its group lacks goes at the group's end.
quillane::sidebars::Snapshot sidebarSnapshot(const std::vector<StoredEvent>& events);

}  // namespace devserver
