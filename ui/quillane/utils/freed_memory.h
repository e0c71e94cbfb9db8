#pragma once

#include <cstddef>
#include <cstdint>

namespace quillane {

// Hands the memory the allocator keeps after frees back to the system, where the C library
// allows it (glibc: whole free pages anywhere in its heaps). A large burst of small allocations,
// such as a first catch-up's, otherwise leaves the process's resident size at its peak although
// most of it is free. It also leaves the allocator's free blocks sorted, so that the next
// allocation after the burst (the user's next action) does not pay for sorting them. Takes
// milliseconds; meant for the end of such a burst, not for a loop.
// Whether anything could be handed back.
bool releaseFreedMemory();

// The same, once the process has had no such burst for half a second: each call (from the
// application's thread; elsewhere it does nothing) moves the release on, so a run of large
// messages (a page of 10,000 tasks read in several calls) ends with one release.
void releaseFreedMemorySoon();

// How many releases this process has run (releaseFreedMemory's calls), and whether one is
// waiting for the quiet time after releaseFreedMemorySoon; for tests of what asks for them.
std::uint64_t freedMemoryReleases();
bool freedMemoryReleaseDue();

// Messages of at least this many bytes are such a burst: their values, their JSON and their
// bytes are held a few times over while they are read or written, in many small blocks.
inline constexpr std::size_t kLargeMessageBytes = 256 * 1024;

}  // namespace quillane
