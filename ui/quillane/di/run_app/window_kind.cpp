/*
 * Picks a window's kind by looking up its class name in a small table, with the engine's role as
 * the fallback.
 */
#include "ui/quillane/di/run_app/window_kind.h"

#include <array>
#include <string_view>
#include <utility>

namespace quillane {

WindowKind windowKindFor(const panecraft::Value& initData, bool isServer) {
    static constexpr std::array<std::pair<std::string_view, WindowKind>, 4> kClasses{{
        {"QuickCommandWindow", WindowKind::quickCommand},
        {"FeatureFlagsWindow", WindowKind::featureFlags},
        {"NotificationsWindow", WindowKind::notifications},
        {"ShowcaseWindow", WindowKind::showcase},
    }};
    const panecraft::ValueMap* map = initData.as_map();
    const panecraft::Value* kind = map ? map->find_key("class") : nullptr;
    // A null at any step skips the table, so init data that is no map, or a class that is no
    // string, ends at the fallback.
    const std::string* name = kind ? kind->as_string() : nullptr;
    if (name) {
        for (const auto& [className, windowKind] : kClasses) {
            if (*name == className) return windowKind;
        }
    }
    return isServer ? WindowKind::hidden : WindowKind::main;
}

}  // namespace quillane
