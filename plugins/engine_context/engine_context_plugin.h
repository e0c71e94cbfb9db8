#pragma once

#include "kit/engine/plugin_registry.h"

#include <cstdint>

namespace kit {
class EngineInstance;
}

namespace quillane::plugins {

inline constexpr const char* kEngineContextChannel = "engine_context";

// The engine's handle: a process-unique integer, made on first use and never reused. Native
// libraries that keep state per window are told which engine a call is for by it.
std::int64_t engineHandle(kit::EngineInstance& engine);
// The live engine with that handle, or null (never given out, or the engine has shut down).
kit::EngineInstance* engineForHandle(std::int64_t handle);

// Answers "getEngineHandle" on "engine_context" with the engine's handle.
class EngineContextPlugin {
public:
    static void registerWithRegistrar(kit::PluginRegistrar& registrar);
};

}  // namespace quillane::plugins
