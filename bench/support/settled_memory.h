#pragma once

// The memory of another process once it has settled, read while this thread's event loop runs
// (so that this process goes on serving it meanwhile).
#include "bench/support/event_loop_pump.h"
#include "bench/support/process_memory.h"

#include <cmath>
#include <sys/types.h>

namespace bench {

// The process's resident set in MiB once two samples a second apart agree within 1 % (the last
// sample after ten tries); -1 when it cannot be read.
inline double settledRssMib(pid_t pid) {
    double last = statusMib(pid, "VmRSS");
    for (int i = 0; i < 10; ++i) {
        pumpUntil([] { return false; }, 1000);
        const double now = statusMib(pid, "VmRSS");
        if (std::abs(now - last) <= last / 100) return now;
        last = now;
    }
    return last;
}

}  // namespace bench
