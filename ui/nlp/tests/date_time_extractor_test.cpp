/*
 * Checks which spans count as a date with a time, by the text of the spans found. The fixture
 * builds a new extractor for each call, so one test can compare the same phrase under different
 * options.
 */
#include "ui/nlp/src/date_time/base_date_time_extractor.h"
#include "kit/testing/qstring_printer.h"
#include "ui/nlp/tests/reference_times.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

using tests::kReference;

class DateTimeExtractorTest : public ::testing::Test {
protected:
    std::vector<QString> extract(const char16_t* text, int options = 0) {
        BaseDateTimeExtractor extractor(DateTimeOptions{options}, dates, times, durations, holidays);
        std::vector<QString> found;
        for (const auto& r : extractor.extractDateTime(QString::fromUtf16(text), kReference)) {
            found.push_back(r.text);
        }
        return found;
    }

    BaseNumberParser numbers;
    DurationExtractor durations;
    BaseHolidayExtractor holidays;
    BaseTimeExtractor times;
    // Takes the number, duration and holiday extractors, so it must stay below them.
    BaseDateExtractor dates{numbers, durations, holidays};
};

TEST_F(DateTimeExtractorTest, JoinsDatesWithTimes) {
    using V = std::vector<QString>;
    EXPECT_EQ(extract(u"tomorrow at 5pm"), V{u"tomorrow at 5pm"_qs});
    EXPECT_EQ(extract(u"5pm on friday"), V{u"5pm on friday"_qs});
    EXPECT_EQ(extract(u"Tomorrow, 5pm"), V{u"Tomorrow, 5pm"_qs});  // the input's letter case stays
    EXPECT_EQ(extract(u"tomorrow meeting 5pm"), V{});
    EXPECT_EQ(extract(u"tomorrow or later 5pm"), V{});
    // The word "at" before the time is what lets the longer gap join.
    EXPECT_EQ(extract(u"tomorrow or later at 5pm"), V{u"tomorrow or later at 5pm"_qs});
    EXPECT_EQ(extract(u"tomorrow 5"), V{});
    EXPECT_EQ(extract(u"tomorrow 5", DateTimeOptions::CalendarMode), V{u"tomorrow 5"_qs});
    EXPECT_EQ(extract(u"tomorrow at 8 in the morning"), V{u"tomorrow at 8 in the morning"_qs});
    EXPECT_EQ(extract(u"monday 5pm, 2030"), V{u"monday 5pm, 2030"_qs});
    // A year already stands before the date, so the trailing one is left out; in the check above
    // it is taken in.
    EXPECT_EQ(extract(u"in 2029 monday 5pm, 2030"), V{u"monday 5pm"_qs});
}

TEST_F(DateTimeExtractorTest, PartsOfTheDayEndsOfDayNowAndDurations) {
    using V = std::vector<QString>;
    EXPECT_EQ(extract(u"8 tonight"), V{u"8 tonight"_qs});
    EXPECT_EQ(extract(u"tonight at 8"), V{u"tonight at 8"_qs});
    // With "building" before it, 8 is no hour, so "tonight" has nothing to join.
    EXPECT_EQ(extract(u"building 8 tonight"), V{});
    EXPECT_EQ(extract(u"eod"), V{u"eod"_qs});
    EXPECT_EQ(extract(u"the end of day"), V{u"the end of day"_qs});
    EXPECT_EQ(extract(u"end of tomorrow"), V{u"end of tomorrow"_qs});
    EXPECT_EQ(extract(u"asap"), V{u"asap"_qs});
    EXPECT_EQ(extract(u"right now"), V{u"right now"_qs});
    EXPECT_EQ(extract(u"in 3 hours"), V{u"in 3 hours"_qs});
    // Days lead to a date without a time, unlike the hours above.
    EXPECT_EQ(extract(u"in 3 days"), V{});
    EXPECT_EQ(extract(u"christmas 8pm"), V{});
    // In the tasks mode a holiday can take the place of the date; without it the two stay apart.
    EXPECT_EQ(extract(u"christmas 8pm", DateTimeOptions::TasksMode), V{u"christmas 8pm"_qs});
}

}  // namespace
}  // namespace nlp
