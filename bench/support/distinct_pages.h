#pragma once

// The memory a group of processes holds apart from whatever else runs on the machine: every
// resident page any of them maps, counted once. A proportional set size splits a shared
// library's page between all the processes on the machine that map it, so the same processes
// read 10-25 MiB more PSS when no other Qt program runs beside them than on a machine busy with
// other Qt programs, with their resident sets unchanged. This figure does not move with what else
// runs: it is the PSS the group would have if nothing else mapped its libraries (the worst case).
//
// Read without privileges from /proc/<pid>/smaps and /proc/<pid>/pagemap: a page of a file (or of
// shared memory) is the same page in every process that maps that file at that offset, so file
// pages are told apart by file and offset; a private anonymous page (heap, stack, a library's
// written data) belongs to its process alone.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace bench {

namespace distinct_pages_detail {

struct Mapping {
    std::uint64_t start = 0, end = 0, offset = 0, inode = 0;
    std::string device;
    long rssKb = 0;
};

// The mappings of `pid` that have resident pages.
inline std::vector<Mapping> residentMappings(pid_t pid) {
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        const auto dash = first.find('-');
        if (dash != std::string::npos && first.back() != ':') {
            Mapping m;
            std::string perms, offset;
            fields >> perms >> offset >> m.device >> m.inode;
            m.start = std::stoull(first.substr(0, dash), nullptr, 16);
            m.end = std::stoull(first.substr(dash + 1), nullptr, 16);
            m.offset = std::stoull(offset, nullptr, 16);
            mappings.push_back(m);
        } else if (first == "Rss:" && !mappings.empty()) {
            fields >> mappings.back().rssKb;
        }
    }
    std::erase_if(mappings, [](const Mapping& m) { return m.rssKb == 0; });
    return mappings;
}

}  // namespace distinct_pages_detail

// The resident pages of all of `pids` together, each page counted once, in MiB; -1 when a
// process's pages cannot be read.
inline double distinctResidentMib(const std::vector<pid_t>& pids) {
    using namespace distinct_pages_detail;
    constexpr std::uint64_t kPresent = 1ULL << 63, kFileOrShared = 1ULL << 61;
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::set<std::tuple<std::string, std::uint64_t, std::uint64_t>> filePages;
    std::uint64_t ownPages = 0;
    for (const pid_t pid : pids) {
        const int pagemap = ::open(("/proc/" + std::to_string(pid) + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
        if (pagemap < 0) return -1;
        std::vector<std::uint64_t> entries;
        for (const Mapping& m : residentMappings(pid)) {
            const std::uint64_t first = m.start / pageSize, count = (m.end - m.start) / pageSize;
            entries.resize(count);
            const ssize_t bytes = static_cast<ssize_t>(count * sizeof(std::uint64_t));
            if (::pread(pagemap, entries.data(), bytes, static_cast<off_t>(first * sizeof(std::uint64_t))) != bytes) {
                ::close(pagemap);
                return -1;
            }
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint64_t entry = entries[i];
                if (!(entry & kPresent)) continue;
                if ((entry & kFileOrShared) && m.inode != 0)
                    filePages.emplace(m.device, m.inode, m.offset / pageSize + i);
                else
                    ++ownPages;
            }
        }
        ::close(pagemap);
    }
    return double(ownPages + filePages.size()) * double(pageSize) / (1024.0 * 1024.0);
}

// The machine's available memory (MemAvailable of /proc/meminfo) in MiB; -1 when unread.
inline double availableMib() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kb = 0;
    while (meminfo >> key >> kb) {
        if (key == "MemAvailable:") return kb / 1024;
        meminfo.ignore(1 << 12, '\n');
    }
    return -1;
}

// Drops the file's pages from the page cache (once written out), so that the next program that
// maps it reads them through its own faults, as after an install and a restart. A library just
// written by the linker lies in the cache in large folios, and the kernel maps a whole folio at a
// fault: 16 reads 1 MiB apart through a fresh link of the app's library mapped 10.6 MiB, through
// the same file read back by faults 1.1 MiB. Pages that a running process maps stay. Whether the
// file could be read.
inline bool dropCachedPages(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return true;
}

}  // namespace bench
