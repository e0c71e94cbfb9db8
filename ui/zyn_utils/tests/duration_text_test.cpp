/*
 * Checks the text that durationText makes from a signed count of microseconds.
 */
#include "ui/zyn_utils/duration_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace zyn {
namespace {

TEST(DurationTextTest, HoursUnpaddedThenTwoDigitMinutesAndSecondsAndSixDigitMicroseconds) {
    const struct {
        std::int64_t micros;
        const char* text;
    } cases[] = {
        {0, "0:00:00.000000"},
        {1'500'000, "0:00:01.500000"},
        {61'000'007, "0:01:01.000007"},
        {3'600'000'000LL * 27 + 59 * 60'000'000LL + 59'999'999, "27:59:59.999999"},
        {-1'500'000, "-0:00:01.500000"},
        {std::numeric_limits<std::int64_t>::min(), "-2562047788:00:54.775808"},
    };
    // The smallest std::int64_t has no positive counterpart in its type, so simply negating it
    // would overflow; its row expects the full magnitude behind the minus sign.
    for (const auto& c : cases) EXPECT_EQ(durationText(c.micros), QString::fromLatin1(c.text)) << c.micros;
}

}  // namespace
}  // namespace zyn
