#pragma once

#include "host/panecraft/shell/api_model.h"
#include "host/panecraft/shell/message_manager.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class QScreen;

namespace panecraft {

inline constexpr const char* kScreenManagerChannel = "panecraft/screen-manager";

class ScreenManagerDelegate {
public:
    virtual ~ScreenManagerDelegate() = default;
    virtual void screen_configuration_changed() const = 0;
};

// The system half: reads the screens from Qt and reports configuration changes.
class PlatformScreenManager {
public:
    // A non-zero identifier per screen, stable while the process runs: screens are numbered
    // from 1 upward by name the first time they are seen.
    static std::int64_t get_screen_id(const QScreen* screen);
    // The top line of the global coordinate space in Qt's (y-down) coordinates: the top edge of
    // the union of all screen frames, the union started from the empty rectangle at the origin.
    static double top_line(const std::vector<Rect>& system_frames);
    // The top line of the screens there are now.
    static double global_top();
    // A Qt rectangle in the shell's global coordinates.
    static Rect to_global(const Rect& system_rect, double top) {
        return Rect{system_rect.x, system_rect.y - top, system_rect.width, system_rect.height};
    }
    static std::vector<Screen> get_screens();
    static std::int64_t get_main_screen_id();
    // Calls the delegate on every change of the screen set or of a screen's geometry.
    static void observe(std::function<void()> on_change);
};

class ScreenManager : public MethodCallHandler, public ScreenManagerDelegate {
public:
    static RegisteredMethodCallHandler<ScreenManager> new_(const ContextRef& context);

    void on_method_call(MethodCall call, MethodCallReply reply, EngineHandle engine) override;
    void on_engine_destroyed(EngineHandle engine) override { listening_engines_.erase(engine); }
    void screen_configuration_changed() const override;

    const std::unordered_set<EngineHandle>& listening_engines() const { return listening_engines_; }

private:
    std::unordered_set<EngineHandle> listening_engines_;
};

}  // namespace panecraft
