#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class EngineContext;

// The smart fields' probe windows, for the cross-process tests:
//   {"method": "smartField", "host": "title" | "chat", "theme": "light" | "dark"} opens a
//    SmartFieldWindow searching with the window's SearchUsersUseCase and SearchTaskLabelsUseCase;
//    then a line for each of its events: {"field": {"text", "caret"}}, {"userSubmitted": id},
//    {"labelSubmitted": label}, {"dueDate": {"due", "repetition"}}, {"submitted": text}
//   {"method": "grabSmartField", "path": "...", "theme": ...} writes the open window as a PNG
//   {"method": "autoStyleText", "text": "...", "selectable": true, "theme": ...} shows the text
//    auto-styled in a window of its own; the addresses it opens are printed as {"opened": url}
ProbeCommands smartFieldProbeCommands(EngineContext& context);

}  // namespace quillane
