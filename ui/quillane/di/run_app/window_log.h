#pragma once

namespace kit {
class EngineInstance;
}

namespace zyn {
class LoggerRegistry;
}

namespace quillane {

// Sends the lines that the large lists of the engine's window write to the engine's own logger
// "ZynSliverList", at their level and only when that logger takes the level. Every engine of the
// process shares the GUI thread, so the connection is made per window (through the root the
// window engine gave the engine), never process-wide. When the engine shuts down the window's
// lists go back to their default lines. Nothing happens for an engine without a window.
void connectWindowLog(kit::EngineInstance& engine, zyn::LoggerRegistry& loggers);

}  // namespace quillane
