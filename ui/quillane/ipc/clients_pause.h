#pragma once

#include "kit/async/clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>

namespace quillane {

class ServerContext;

// Done once no message has come from a client of the server engine for `quiet` (counted from
// the call while none comes), or once `atMost` has passed since the call: for the server
// engine's own work that should not hold the answers of windows that are starting.
QCoro::Task<> untilClientsPause(ServerContext& server, kit::Micros quiet, kit::Micros atMost);

// The pause of the windows that starting ones make once their first screens are answered, and
// the bound of the wait for it: the server engine's own start-up work that the windows' starts
// need nothing of (the quick command window, the connection to the backend) waits for it.
inline constexpr kit::Micros kStartingWindowsQuiet = std::chrono::milliseconds(150);
inline constexpr kit::Micros kStartingWindowsAtMost = std::chrono::milliseconds(1500);

}  // namespace quillane
