#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class DIContainer;

// The probe's sidebar and box commands, each through the window's use cases as its sidebar and
// inbox pages reach them (the group identifiers and items in their stored JSON):
//   {"method": "createSidebarGroup", "groupId": "...", "title": "..." (optional, then renamed)}
//   {"method": "renameSidebarGroup", "groupId": "...", "title": "..."}
//   {"method": "starDocument", "documentId": "...", "group": {<SidebarGroupIdentifier>} (optional)}
//   {"method": "moveSidebarGroup", "groupId": "...", "afterGroupId": "..." (optional)}
//   {"method": "sidebarGroups"} -> "groups": the window's copy of the groups
//   {"method": "createInboxTask", "title": "...", "taskId": "..." (optional)} -> "taskId"
//   {"method": "addTaskToBox", "taskId", "boxId", "reason", "afterTaskId" (optional)}
//   {"method": "rearrangeTaskInBox", "taskId", "boxId", "afterTaskId" (optional)}
//   {"method": "removeTaskFromBox", "taskId", "boxId"}
//   {"method": "boxPositions", "boxId"} -> "positions": [{"taskId", "position"}] in box order
ProbeCommands sidebarAndBoxProbeCommands(DIContainer& container);

}  // namespace quillane
