#pragma once

namespace quillane {

class EngineContext;

inline constexpr const char* kE2eIpcProbeVariable = "QUILLANE_E2E_IPC_PROBE";

// A hook of the cross-process tests, off unless the environment variable QUILLANE_E2E_IPC_PROBE
// is "1" (the helper inherits it from the main application that launches it). The server
// engine then serves the channel "quillane.e2e/probe": "echo" answers {"answer", "pid"},
// "hold" never answers, and each listener of the stream "ticks" gets {"streamId", "pid", "n"}
// every 200 ms. A main-application engine calls and listens to it and prints what it sees as
// "IPC-PROBE ..." lines on standard output, so a test can follow the IPC across a helper restart.
bool e2eIpcProbeEnabled();
void startE2eIpcProbe(EngineContext& context);

}  // namespace quillane
