#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class DIContainer;

// The probe's list commands, each through the window's use cases as its sidebar, editor and
// sharing dialog reach them (ids as texts; an "index" is a place in the target's body):
//   {"method": "createDocument", "documentId": "..." (optional), "title": "..." (optional),
//    "teamId": "..." (optional: the team owns it, else the account)} -> "documentId"
//   {"method": "addTaskToDocument", "documentId", "taskId", "index" (optional)}: the drop of a task
//   {"method": "moveSublist", "sublistId", "targetParentId" (optional: the top level), "index" (optional)}
//   {"method": "convertTaskToSublist" | "convertSublistToTask", "documentId", "taskId", "sublistId"}
//   {"method": "retitleDocument", "documentId", "title"}
//   {"method": "shareDocument", "documentId", "userId", "email" (optional)}: the share, after which
//     the window's users repository knows the user
//   {"method": "unshareDocument", "documentId", "userId"}
//   {"method": "enableShareLink" | "disableShareLink", "documentId"}
//   {"method": "requestDocumentAccess", "documentId", "token"} -> "result": the result's name
//   {"method": "deleteDocument", "documentId"}, {"method": "undeleteDocument", "documentId"}
//   {"method": "document", "documentId"} -> "document": the window's row of the list, or null
//   {"method": "documentBody", "documentId"} -> "body": the stored body's operations, or null
//   {"method": "sendDocumentEvent", "event": {<DocumentEvent JSON>}, "synchronous": bool}: the
//     event through the window's documents sync engine
//   {"method": "documentEngineAsSent", "call": "<IPC method>", "arguments": {...}} on
//     "DocumentsSyncEngine", the arguments crossing as given, unchecked by the window
//   {"method": "syncDocuments"}: a full sync of the lists (requestSyncEvents, then handleSyncEvents)
//   {"method": "selectListCoverImage", "documentId", "photoId"}: the cover photo chosen through
//     the backend (the image search's selection)
//   {"method": "documentCoverImage", "documentId"} -> "cover": {"attachmentId", "url"}, or null
ProbeCommands documentProbeCommands(DIContainer& container);

}  // namespace quillane
