/*
 * Checks when two requests for stream arguments get one shared copy and how long that copy lives.
 * Identity is tested by comparing the returned pointers, contents by comparing the bytes. The
 * first test covers equal, differing and short arguments; the second lets copies expire and then
 * looks up the survivors among hundreds of others.
 */
#include "ui/quillane/ipc/shared_stream_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace quillane {
namespace {

// `size` bytes of encoded arguments, the last one `last`.
panecraft::Bytes argumentsOf(std::size_t size, std::uint8_t last = 0) {
    panecraft::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>('0' + i % 37);
    // The guard matters for size 0, where back() would be undefined.
    if (size) bytes.back() = last;
    return bytes;
}

TEST(SharedStreamArguments, StreamsWithTheSameLongArgumentsHoldOneCopyAndOthersTheirOwn) {
    struct Case {
        const char* name;
        panecraft::Bytes first, second;
        bool shared;
    };
    // Equal contents are expected to be shared at 4096 bytes but not at 100. The near misses
    // differ only in the last byte or in length, so a match on a prefix or on size alone would
    // fail here.
    const std::vector<Case> cases = {
        {"the same 480 KB", argumentsOf(480'000), argumentsOf(480'000), true},
        {"the same 4 KB", argumentsOf(4096), argumentsOf(4096), true},
        {"the last byte differs", argumentsOf(480'000, 1), argumentsOf(480'000, 2), false},
        {"one byte longer", argumentsOf(480'000), argumentsOf(480'001), false},
        {"the same short arguments", argumentsOf(100), argumentsOf(100), false},
        {"none", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays held while the second is requested; a copy with no holder could not be shared.
        const auto first = sharedStreamArguments(c.first);
        const auto second = sharedStreamArguments(c.second);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first, c.first);
        EXPECT_EQ(*second, c.second);
        EXPECT_EQ(first == second, c.shared);
    }
}

TEST(SharedStreamArguments, ACopyGoesWithItsLastStreamAndEveryLiveOneIsStillFoundAmongMany) {
    const auto bytes = argumentsOf(8192);
    // Watches the copy without keeping it alive, so expired() shows whether anything else still
    // holds it.
    std::weak_ptr<const panecraft::Bytes> gone;
    {
        const auto held = sharedStreamArguments(bytes);
        gone = held;
        EXPECT_EQ(sharedStreamArguments(bytes), held);
    }
    EXPECT_TRUE(gone.expired());
    const auto again = sharedStreamArguments(bytes);
    EXPECT_EQ(*again, bytes);

    // Hundreds of different arguments, half of them let go on the way (the table is swept of
    // those): each one still held is found again, and the one above too.
    std::vector<std::shared_ptr<const panecraft::Bytes>> held;
    for (int i = 0; i < 600; ++i) {
        auto one = argumentsOf(5000 + i);
        auto copy = sharedStreamArguments(one);
        // For odd i the copy loses its last holder here at the end of the round, so held[k] has
        // 5000 + 2k bytes: held[299] has 5598. None reaches the 8192 bytes of the copy held above.
        if (i % 2 == 0) held.push_back(copy);
    }
    for (std::size_t k = 0; k < held.size(); ++k) {
        const auto found = sharedStreamArguments(argumentsOf(5000 + 2 * k));
        EXPECT_EQ(found, held[k]) << k;
    }
    EXPECT_EQ(sharedStreamArguments(bytes), again);
}

}  // namespace
}  // namespace quillane
