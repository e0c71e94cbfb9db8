#include "ui/quillane/utils/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillane {
namespace {

#if defined(__linux__) && defined(__GLIBC__)

// How many free blocks the calling thread's heap (the first one malloc_info reports: the main
// heap, which a program of one arena uses from every thread) holds on its unsorted list.
long unsortedBlocks() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    malloc_info(0, out);
    std::fclose(out);
    const std::string info(text, size);
    std::free(text);
    const auto unsorted = info.find("<unsorted ");
    const auto count = info.find("count=\"", unsorted);
    // No unsorted entry: the list is empty.
    if (unsorted == std::string::npos || count == std::string::npos) return 0;
    return std::stol(info.substr(count + 7));
}

// A burst of many small blocks freed, each between two that stay (so that they do not merge), as
// a large message's values and texts are freed once read. The release consolidates the small
// blocks onto the allocator's unsorted list and hands the free pages back; it also sorts that
// list, so that the next allocation the small caches cannot serve does not sort it instead.
TEST(FreedMemory, AReleaseAfterABurstOfFreesLeavesTheFreeBlocksSorted) {
    std::vector<void*> kept, freed;
    for (int i = 0; i < 100'000; ++i) {
        void* block = std::malloc(std::size_t(24 + (i * 8) % 96));
        (i % 2 ? freed : kept).push_back(block);
    }
    for (void* block : freed) std::free(block);

    const std::uint64_t releases = freedMemoryReleases();
    releaseFreedMemory();
    EXPECT_EQ(freedMemoryReleases(), releases + 1);
    // Without the sorting some 30,000 wait there; a few may be the release's own requests and
    // the report's, freed again.
    EXPECT_LE(unsortedBlocks(), 16);

    for (void* block : kept) std::free(block);
}

#endif

}  // namespace
}  // namespace quillane
