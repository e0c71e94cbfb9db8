#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class DIContainer;

// The probe's rich-text body commands: the body of a list or of a task's notes ("body": its
// DocumentIdentifier JSON, {"id", "runtimeType": "document" | "task"}) open in an editor of the
// window, as a page opens it (a ForegroundDeltaDocument from the container, the page's presence
// callback), with an editor that only keeps the body it is shown:
//   {"method": "createBody", "body"}: a new empty body through the sync engine
//   {"method": "openBody", "body"}; every change of who is present is printed as
//    {"body": "<topic>", "present": ["<user id>", ...]}
//   {"method": "typeInBody", "body", "change": [<delta JSON>]}: an edit of the shown body,
//    answered once its group was handed to the sync engine
//   {"method": "undoBody" | "redoBody", "body"} -> "done": whether there was a step
//   {"method": "bodyState", "body"} -> "shown", "full" (delta JSON), "present", "rejections"
//   {"method": "closeBody", "body"}
ProbeCommands bodyProbeCommands(DIContainer& container);

}  // namespace quillane
