#pragma once

#include "kit/async/clock.h"

#include <qcoro/qcorotask.h>

namespace quillane {

class ServerContext;

// Done once no message has come from a client of the server engine for `quiet` (counted from
// the call while none comes), or once `atMost` has passed since the call: for the server
// engine's own work that should not hold the answers of windows that are starting.
QCoro::Task<> untilClientsPause(ServerContext& server, kit::Micros quiet, kit::Micros atMost);

}  // namespace quillane
