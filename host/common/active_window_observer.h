#pragma once

#include "host/common/app_state.h"

#include <functional>
#include <memory>

namespace quillane::host {

// Follows the X11 active window (_NET_ACTIVE_WINDOW on the root window) and reports the
// application behind it: its WM_CLASS class as the name, the instance as the identifier and
// its _NET_WM_ICON rendered as a 256x256 PNG. No active window, or one without a class or an
// icon, is reported as an application with an empty name and identifier. Without an X11
// connection it does nothing.
class ActiveWindowObserver {
public:
    using Report = std::function<void(const AppInfo&)>;
    // None when the process has no X11 connection.
    static std::unique_ptr<ActiveWindowObserver> start(Report report);
    virtual ~ActiveWindowObserver() = default;
};

}  // namespace quillane::host
