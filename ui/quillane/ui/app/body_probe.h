#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class DIContainer;

// The probe's rich-text body commands: the body of a list or of a task's notes ("body": its
// DocumentIdentifier JSON, {"id", "runtimeType": "document" | "task"}) open in an editor of the
// window, as a page opens it (a ForegroundDeltaDocument from the container, the page's presence
// callback), with an editor that keeps the body it is shown and, when asked, shows it in a real
// window whose editor the user types into:
//   {"method": "createBody", "body"}: a new empty body through the sync engine
//   {"method": "openBody", "body", "window": false, "theme": "light" | "dark"}; every change of
//    who is present is printed as {"body": "<topic>", "present": ["<user id>", ...]}; with
//    "window" the body shows, once loaded, in a window titled "Quillane body <id>"
//    (BodyEditorWindow)
//   {"method": "grabBody", "body", "path", "theme"} -> "width", "height": the window saved as a
//    PNG, in that theme when given
//   {"method": "typeInBody", "body", "change": [<delta JSON>]}: an edit of the shown body, made
//    once the body has loaded, answered once its group was handed to the sync engine
//   {"method": "undoBody" | "redoBody", "body"} -> "done": whether there was a step
//   {"method": "bodyState", "body"} -> "shown", "full" (delta JSON), "present", "rejections"
//   {"method": "closeBody", "body"}
ProbeCommands bodyProbeCommands(DIContainer& container);

}  // namespace quillane
