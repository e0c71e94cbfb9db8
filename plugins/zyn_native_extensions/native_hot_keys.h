#pragma once

#include "kit/codec/method_call.h"
#include "kit/codec/value.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace panecraft {
class PlatformHotKeyManager;
class PlatformKeyboardMap;
}  // namespace panecraft

namespace quillane::plugins {

class NativeEngine;
class PortalShortcuts;

// "HotKeyManager" and "KeyboardLayoutManager" over the window shell's X11 layers: root-window
// key grabs ("platformCode" is the keyboard map's macOS virtual key) and the xkbcommon keyboard
// map. Without X11 (a Wayland session) the desktop portal's global shortcuts bind the key, with
// the call's "description"; a refused key, or neither way, answers a null handle.
// "hotKeySupport" tells which way this session has: "grab", "portal" or "none". Layout changes
// reach the engine once it has asked for the layout.
class NativeHotKeys {
public:
    explicit NativeHotKeys(NativeEngine& engine);
    ~NativeHotKeys();

private:
    QCoro::Task<panecraft::Value> hotKeys(panecraft::MethodCall call);
    QCoro::Task<panecraft::Value> layouts(panecraft::MethodCall call);
    // The portal's shortcuts, made the first time they are asked for and offered.
    QCoro::Task<PortalShortcuts*> portal();

    NativeEngine& engine_;
    std::unique_ptr<panecraft::PlatformHotKeyManager> grabs_;
    std::unique_ptr<panecraft::PlatformKeyboardMap> keyboard_;
    std::unique_ptr<PortalShortcuts> portal_;
    std::int64_t nextHandle_ = 1;
    bool layoutAsked_ = false;
};

}  // namespace quillane::plugins
