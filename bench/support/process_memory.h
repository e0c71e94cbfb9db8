#pragma once

// The process's memory as the benchmark programs report it, and that of the processes they
// start.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace bench {

// The peak resident set size of this process so far, in KiB.
inline long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The resident set size of this process now, in KiB (0 when it cannot be read).
inline long residentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A line of /proc/<pid>/status in MiB ("VmRSS", "VmHWM"); -1 when the process or the line is
// gone.
inline double statusMib(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return -1;
}

// True when the process is gone or only waits to be reaped.
inline bool processEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    if (!std::getline(stat, fields)) return true;
    const auto state = fields.rfind(')');
    return state != std::string::npos && state + 2 < fields.size() && fields[state + 2] == 'Z';
}

// Runs `build` in a child process of its own (after `prepare`) and answers how far its resident
// set grew, in KiB; -1 when the child failed.
template <class Prepare, class Build>
long residentGrowthInChild(Prepare prepare, Build build) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        prepare();
        const long before = residentKilobytes();
        auto kept = build();
        const long grown = residentKilobytes() - before;
        benchmark::DoNotOptimize(kept);
        const ssize_t written = write(fds[1], &grown, sizeof grown);
        _exit(written == sizeof grown ? 0 : 1);
    }
    close(fds[1]);
    long grown = 0;
    const ssize_t got = read(fds[0], &grown, sizeof grown);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return got == sizeof grown ? grown : -1;
}

}  // namespace bench
