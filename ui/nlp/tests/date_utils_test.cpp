/*
 * Checks the calendar arithmetic and text forms that date recognition rests on: timex strings, ISO
 * weeks, afternoon rewrites of time text, month and weekday steps, the future and past reading of
 * a date, and the merging of overlapping tokens. The tests share no fixture or state; they pass
 * literal values in and compare whole strings, spans or QDateTime values. Dates come from localAt
 * and so are local times, which is why the daylight-saving cases have an effect only in a zone
 * that changes its clocks as Berlin does.
 */
#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/date_time/token.h"
#include "kit/testing/qstring_printer.h"
#include "ui/nlp/tests/reference_times.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

using namespace DateTimeFormatUtil;
using namespace DateTimeExtensions;

using tests::localAt;

TEST(DateTimeFormatUtilTest, TimexAndPlainForms) {
    EXPECT_EQ(formatDate(localAt(2024, 5, 3)), u"2024-05-03"_qs);
    EXPECT_EQ(formatDate(DateUtil::minValue()), u"0001-01-01"_qs);
    EXPECT_EQ(formatTime(localAt(2024, 5, 3, 7, 5, 9)), u"07:05:09"_qs);
    EXPECT_EQ(formatDateTime(localAt(2024, 5, 3, 7, 5, 9)), u"2024-05-03 07:05:09"_qs);
    EXPECT_EQ(luisDateFromComponents(2024, 5, 3), u"2024-05-03"_qs);
    // -1 marks an unknown part, written as X over the width of that part: XXXX for a year, XX for
    // a month or day. Leaving the day out is something else: (2024, 5) ends after the month, while
    // (-1, 5, -1) keeps a place for the day.
    EXPECT_EQ(luisDateFromComponents(-1, 5, 3), u"XXXX-05-03"_qs);
    EXPECT_EQ(luisDateFromComponents(2024, -1, -1), u"2024-XX-XX"_qs);
    EXPECT_EQ(luisDateFromComponents(2024, 5), u"2024-05"_qs);
    EXPECT_EQ(luisDateFromComponents(-1, 5, -1), u"XXXX-05-XX"_qs);
    // Two dates that agree on month and day but not on the year leave the year open.
    EXPECT_EQ(luisDateFromDateTime(localAt(2024, 5, 3), localAt(2023, 5, 3)), u"XXXX-05-03"_qs);
    EXPECT_EQ(ShortTime(9), u"T09"_qs);
    EXPECT_EQ(ShortTime(9, 5), u"T09:05"_qs);
    EXPECT_EQ(ShortTime(9, 5, 7), u"T09:05:07"_qs);
    EXPECT_EQ(FormatShortTime(localAt(2024, 1, 1, 14, 0, 15)), u"T14:00:15"_qs);
}

TEST(DateTimeFormatUtilTest, IsoWeeks) {
    // ISO weeks run from Monday to Sunday and belong to the year that holds their Thursday. 29
    // December 2024 is a Sunday and closes week 52; the Monday after it opens week 1 of 2025, and
    // Friday 1 January 2021 still lies in week 53 of 2020. The year printed is therefore the
    // week's, not the date's.
    EXPECT_EQ(toIsoWeekTimex(localAt(2024, 12, 29)), u"2024-W52"_qs);
    EXPECT_EQ(toIsoWeekTimex(localAt(2024, 12, 30)), u"2025-W01"_qs);
    EXPECT_EQ(toIsoWeekTimex(localAt(2021, 1, 1)), u"2020-W53"_qs);
    EXPECT_EQ(TimexUtility::generateWeekTimex(std::nullopt), u"XXXX-WXX"_qs);
    // Right after midnight following a daylight-saving change the calendar day still counts.
    EXPECT_EQ(dayOfYear(localAt(2024, 4, 1, 0, 30)), 92);
}

TEST(DateTimeFormatUtilTest, AfternoonRewrites) {
    // The hour moves twelve hours round the clock, so 5 becomes 17, but 12 becomes 00 and 17 goes
    // back to 05. A second call would undo the first, so callers must apply it once.
    EXPECT_EQ(toPm(u"05:30:00"_qs), u"17:30:00"_qs);
    EXPECT_EQ(toPm(u"T12"_qs), u"T00"_qs);
    EXPECT_EQ(toPm(u"T17"_qs), u"T05"_qs);
    EXPECT_EQ(toPm(u"T12:30"_qs), u"T00:30"_qs);
    EXPECT_EQ(toPm(u"11"_qs), u"23"_qs);
    EXPECT_THROW(toPm(u"Tnoon"_qs), std::invalid_argument);
    EXPECT_EQ(allStringToPm(u"T05"_qs), u"T17"_qs);
    EXPECT_EQ(allStringToPm(u"PT5H"_qs), u"PT5H"_qs);
    // Both clock times move, the duration PT20H does not, and the end also passes to weekday 2.
    // From 21:00 on day 1, twenty hours lead to 17:00 on day 2; with the day unchanged the end
    // would lie before the start.
    EXPECT_EQ(allStringToPm(u"(XXXX-WXX-1T09,XXXX-WXX-1T05,PT20H)"_qs), u"(XXXX-WXX-1T21,XXXX-WXX-2T17,PT20H)"_qs);
}

TEST(DateUtilTest, CalendarChecksAndSafeDates) {
    EXPECT_TRUE(DateUtil::isValidDate(2024, 2, 29));
    EXPECT_FALSE(DateUtil::isValidDate(2023, 2, 30));  // no roll-over into March
    EXPECT_FALSE(DateUtil::isValidDate(2024, 6, 31));
    // An impossible date comes back as the minimum value instead of an error, so callers have to
    // ask isMinValue before they use the result.
    EXPECT_TRUE(DateUtil::isMinValue(DateUtil::createSafeDate(2023, 2, 29)));
    EXPECT_EQ(DateUtil::createSafeDate(2024, 2, 29), localAt(2024, 2, 29));
    EXPECT_TRUE(DateUtil::isMinValue(DateUtil::createSafeDate(2024, 13, 1)));
    EXPECT_EQ(DateUtil::tryParse(u"2024-05-03"_qs), localAt(2024, 5, 3));
    EXPECT_FALSE(DateUtil::tryParse(u"soon"_qs));
}

TEST(DateTimeExtensionsTest, MonthsWeekdaysAndDaylightSaving) {
    // The day is cut to the length of the target month: 31 January becomes 29 February in 2024 and
    // 28 February in 2025, and two months back it is 30 November of the previous year.
    EXPECT_EQ(AddMonths(localAt(2024, 1, 31), 1), localAt(2024, 2, 29));
    EXPECT_EQ(AddMonths(localAt(2024, 1, 31), -2), localAt(2023, 11, 30));
    EXPECT_EQ(AddMonths(localAt(2024, 1, 31), 13), localAt(2025, 2, 28));
    const QDateTime wednesday = localAt(2024, 5, 15);
    // Asked on a Wednesday for weekday 3, both steps go a full week away and do not return the day
    // itself.
    EXPECT_EQ(Upcoming(wednesday, 3), localAt(2024, 5, 22));
    EXPECT_EQ(Past(wednesday, 3), localAt(2024, 5, 8));
    // 13 May 2024 is a Monday. 0 and 7 both mean the Sunday that ends its week, the 19th, not the
    // 12th just before it.
    EXPECT_EQ(This(localAt(2024, 5, 13), 7), localAt(2024, 5, 19));
    EXPECT_EQ(This(localAt(2024, 5, 13), 0), localAt(2024, 5, 19));
    // Berlin leaves summer time on 27 October 2024: the clock time stays.
    EXPECT_EQ(AddDays(localAt(2024, 10, 26, 12), 1), localAt(2024, 10, 27, 12));
}

TEST(DateContextTest, FutureAndPastReadings) {
    // The pair holds the future reading first, then the past one. 29 February exists only in leap
    // years, so from 1 March 2024 the future reading skips 2025 to 2027.
    auto [f1, p1] = DateContext::GenerateDates(true, localAt(2024, 3, 1), 2024, 2, 29);
    EXPECT_EQ(f1, localAt(2028, 2, 29));
    EXPECT_EQ(p1, localAt(2024, 2, 29));
    auto [f2, p2] = DateContext::GenerateDates(true, localAt(2024, 1, 15), 2024, 2, 29);
    EXPECT_EQ(f2, localAt(2024, 2, 29));
    EXPECT_EQ(p2, localAt(2020, 2, 29));
    // The given year has no such day at all; the readings are the nearest leap years on both sides
    // of the reference.
    auto [f3, p3] = DateContext::GenerateDates(true, localAt(2023, 6, 1), 2023, 2, 29);
    EXPECT_EQ(f3, localAt(2024, 2, 29));
    EXPECT_EQ(p3, localAt(2020, 2, 29));
    // A reference at the very start of the named day counts that day as future. With 14:30 on the
    // clock, as below, the day's start has passed, so the same day becomes the past reading and
    // the future one moves to 2025.
    auto [f4, p4] = DateContext::GenerateDates(true, localAt(2024, 6, 10), 2024, 6, 10);
    EXPECT_EQ(f4, localAt(2024, 6, 10));
    EXPECT_EQ(p4, localAt(2023, 6, 10));
    auto [f5, p5] = DateContext::GenerateDates(true, localAt(2024, 6, 10, 14, 30), 2024, 6, 10);
    EXPECT_EQ(f5, localAt(2025, 6, 10));
    EXPECT_EQ(p5, localAt(2024, 6, 10));
}

TEST(TokenTest, MergeKeepsTheFirstLongestSpans) {
    const QString text = u"0123456789"_qs;
    // Runs the merge and reduces its results to start and exclusive end, so the cases can be
    // written as plain pairs.
    auto spans = [&](std::vector<std::pair<qsizetype, qsizetype>> in) {
        std::vector<Token> tokens;
        for (auto [s, e] : in) {
            tokens.push_back(Token{text, s, e, std::nullopt});
        }
        std::vector<std::pair<qsizetype, qsizetype>> out;
        for (const auto& r : Token::mergeAllTokens(tokens, text, u"date"_qs)) {
            out.emplace_back(r.start, r.end());
        }
        return out;
    };
    using Spans = std::vector<std::pair<qsizetype, qsizetype>>;
    EXPECT_EQ(spans({{0, 8}, {0, 5}}), (Spans{{0, 8}}));
    // Of two overlapping spans of equal length the first wins. Spans that only touch, as 0-5 and
    // 5-8 do, both stay, since the end is exclusive.
    EXPECT_EQ(spans({{0, 5}, {3, 8}}), (Spans{{0, 5}}));
    EXPECT_EQ(spans({{0, 5}, {5, 8}}), (Spans{{0, 5}, {5, 8}}));
    // An empty span inside a longer one is swallowed, but on its own it survives.
    EXPECT_EQ(spans({{3, 3}, {0, 5}}), (Spans{{0, 5}}));
    EXPECT_EQ(spans({{3, 3}}), (Spans{{3, 3}}));
    EXPECT_TRUE(spans({}).empty());

    const QString padded = u" may 5  "_qs;
    const auto trimmed = Token::mergeAllTokens({Token{padded, 0, 8, std::nullopt}}, padded, u"date"_qs);
    EXPECT_EQ(trimmed.front().text, u"may 5  "_qs);  // leading blanks go, trailing ones stay

    Metadata first;
    Metadata second;
    second.isMealtime = true;
    // Two tokens over the same span become one result, which must still carry the flag that only
    // the second one set.
    const auto same = Token::mergeAllTokens({Token{text, 1, 4, first}, Token{text, 1, 4, second}}, text, u"date"_qs);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_TRUE(same.front().metadata->isMealtime);
}

}  // namespace
}  // namespace nlp
