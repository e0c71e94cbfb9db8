#pragma once

// A start of the application that was handed links while a helper runs: its window-less engine
// gives each link to the helper ("openDeepLink" on "helper-interface"), waits at most 2 s for
// each answer, and ends the process.
#include <qcoro/qcorotask.h>

namespace quillane {

class EngineContext;

// True when the host had links to hand off (they have been, and the process is ending); false
// for an ordinary start.
QCoro::Task<bool> handOffLaunchLinks(EngineContext& context);

}  // namespace quillane
