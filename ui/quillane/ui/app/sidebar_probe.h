#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class EngineContext;
class SidebarPageContainer;

// The sidebar's probe commands, for the cross-process tests:
//   {"method": "sidebar"}: the main window's sidebar column: {"shown", "rows": [{"name", "title",
//    "text" (what shows: the title, else the hint), "editing", "selected", "rect"}, ...] top to
//    bottom, "sections": [{"id", "text", "editing", "rect"}, ...] top to bottom, "header" (the
//    Favorites header's title), "headerControls"
//    (whether the Favorites header shows its buttons), "recent" (whether Recent shows),
//    "messages": the texts of the snack bars that show}; rectangles in screen coordinates
//   {"method": "createTeam", "teamId", "name"}: a team the account creates, with no members
ProbeCommands sidebarProbeCommands(EngineContext& context);
// The "sidebar" answer for the column `container` shows, without its snack bars: what the user
// sees of it (the rows of its last build, not those it has left to be deleted).
kit::Json describeSidebar(SidebarPageContainer& container);

}  // namespace quillane
