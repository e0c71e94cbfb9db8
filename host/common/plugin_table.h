#pragma once

#include "host/panecraft/shell/engine_manager.h"

#include <string_view>
#include <vector>

namespace quillane::host {

// The native plug-ins the window shell registers with every engine, in registration order (30
// entries). Exactly the five cloud back-end plug-ins have "firebase" in their class names.
std::vector<panecraft::PlatformPlugin> get_plugins();

// Whether the class name contains "firebase", letters A-Z compared as a-z (no other case mapping).
bool is_firebase_class(std::string_view platform_class);
// The main process's table: every entry whose class is a cloud back-end plug-in removed, the
// order of the rest kept; the registration name is not looked at.
std::vector<panecraft::PlatformPlugin> without_firebase(std::vector<panecraft::PlatformPlugin> plugins);

}  // namespace quillane::host
