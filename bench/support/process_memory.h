#pragma once

// The process's memory as the benchmark programs report it.
#include <sys/resource.h>

namespace bench {

// The peak resident set size of this process so far, in KiB.
inline long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace bench
