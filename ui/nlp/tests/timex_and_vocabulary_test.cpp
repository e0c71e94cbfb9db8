/*
 * Pins down the small helpers the recognizer rests on: building timex strings and reading them
 * back, the hours behind words such as "tonight", phrase search by tokens, and the log form of the
 * records. The expected strings are exact, so a change of number format or separator fails here.
 * The helpers are called directly, without an extractor or parser around them.
 */
#include "ui/nlp/src/core/string_matcher.h"
#include "ui/nlp/src/date_time/times_of_day.h"
#include "ui/nlp/src/date_time/timex_utility.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"
#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

using namespace TimexUtility;

QDateTime day(int y, int m, int d) {
    return DateUtil::localDateTime(y, m, d);
}

TEST(TimexUtilityTest, Builders) {
    // Parts of a date that are not known are written as X: an unset year gives XXXX, and the
    // minimum date below, which stands for no date, gives XXXX-XX.
    EXPECT_EQ(GenerateWeekOfYearTimex(DateTimeConstants::UnsetValue, 5), u"XXXX-W05"_qs);
    EXPECT_EQ(GenerateWeekOfMonthTimex(2024, 5, 2), u"2024-05-W02"_qs);
    EXPECT_EQ(GenerateMonthTimex(DateUtil::minValue()), u"XXXX-XX"_qs);
    EXPECT_EQ(GenerateWeekendTimex(day(2024, 5, 15)), u"2024-W20-WE"_qs);
    // A duration writes its count as a floating-point number (3 becomes 3.0), while a set drops
    // the fraction when it is zero: 1 gives P1D and 0.5 gives P0.5W.
    EXPECT_EQ(GenerateDurationTimex(u"H"_qs, 3), u"PT3.0H"_qs);
    EXPECT_EQ(GenerateSetTimex(u"D"_qs, 1, 1), u"P1D"_qs);
    EXPECT_EQ(GenerateSetTimex(u"W"_qs, 1, 0.5), u"P0.5W"_qs);
    EXPECT_EQ(MergeTimexAlternatives(u"A"_qs, u"A"_qs), u"A"_qs);
    EXPECT_EQ(MergeTimexAlternatives(u"A"_qs, u"B"_qs), u"A|B"_qs);
    EXPECT_EQ(modifyAmbiguousCenturyTimex(u"2024-05-06"_qs), u"XX24-05-06"_qs);
    const auto range = GetRangeTimexComponents(u"(2024-05-06,2024-05-07,P1D)"_qs);
    EXPECT_TRUE(range.isValid);
    EXPECT_EQ(range.durationTimex, u"P1D"_qs);
    EXPECT_FALSE(GetRangeTimexComponents(u"2024-05-06"_qs).isValid);
    // The same seven days count as 7 / 7 = 1.0 by week and as 7 by day. Ten days by week give 10 /
    // 7 with all the digits of a double.
    EXPECT_EQ(GenerateDatePeriodTimex(day(2024, 5, 6), day(2024, 5, 13), DatePeriodTimexType::ByWeek),
              u"(2024-05-06,2024-05-13,P1.0W)"_qs);
    EXPECT_EQ(GenerateDatePeriodTimex(day(2024, 5, 6), day(2024, 5, 13), DatePeriodTimexType::ByDay),
              u"(2024-05-06,2024-05-13,P7D)"_qs);
    EXPECT_EQ(GetDatePeriodTimexUnitCount(day(2024, 5, 1), day(2024, 5, 11), DatePeriodTimexType::ByWeek),
              u"1.4285714285714286"_qs);
    EXPECT_EQ(GenerateDatePeriodTimex(day(2024, 3, 1), day(2024, 6, 1), DatePeriodTimexType::ByMonth, std::nullopt,
                                      std::nullopt, false),
              u"(XXXX-03-01,XXXX-06-01,P3M)"_qs);
    EXPECT_EQ(GenerateDecadeTimex(1990, 10, 90, true), u"(1990-01-01,2000-01-01,P10Y)"_qs);
    // With an open century the years keep their last two digits, and the end wraps round: 90 + 10
    // = 100 is written XX00.
    EXPECT_EQ(GenerateDecadeTimex(0, 10, 90, false), u"(XX90-01-01,XX00-01-01,P10Y)"_qs);
    using namespace std::chrono;
    EXPECT_EQ(luisTimeSpan(hours(2) + minutes(30)), u"PT2H30M"_qs);
    // Hours are not carried into days, and units of zero are left out, so a zero span is a bare
    // PT.
    EXPECT_EQ(luisTimeSpan(hours(26)), u"PT26H"_qs);
    EXPECT_EQ(luisTimeSpan(seconds(45)), u"PT45S"_qs);
    EXPECT_EQ(luisTimeSpan(seconds(0)), u"PT"_qs);
    // The parts share one P, and a T goes in before the first time unit.
    EXPECT_EQ(generateCompoundDurationTimex({u"P1W"_qs, u"P2D"_qs, u"PT5H"_qs}), u"P1W2DT5H"_qs);
}

TEST(TimexRegexTest, ReadsTimexesBack) {
    std::map<QString, QString> fields;
    EXPECT_TRUE(TimexRegex::extract(u"TIME"_qs, u"T16:30"_qs, fields));
    EXPECT_EQ(fields[u"hour"_qs], u"16"_qs);
    EXPECT_EQ(fields[u"minute"_qs], u"30"_qs);
    // The map is reused, so it is cleared to keep fields of the last timex from satisfying the
    // next checks.
    fields.clear();
    EXPECT_TRUE(TimexRegex::extract(u"date"_qs, u"XXXX-05-06"_qs, fields));
    // Reading a missing key with [] gives an empty string, so this holds whether the year was left
    // out or stored empty.
    EXPECT_EQ(fields[u"year"_qs], QString());
    EXPECT_EQ(fields[u"month"_qs], u"05"_qs);
    EXPECT_EQ(fields[u"dayOfMonth"_qs], u"06"_qs);
    fields.clear();
    EXPECT_TRUE(TimexRegex::extract(u"date"_qs, u"2024-W05-6"_qs, fields));
    EXPECT_EQ(fields[u"weekOfYear"_qs], u"05"_qs);
    EXPECT_EQ(fields[u"dayOfWeek"_qs], u"6"_qs);
    fields.clear();
    // A "period" here is a plain duration; the bracketed range form does not match and leaves the
    // map empty.
    EXPECT_FALSE(TimexRegex::extract(u"period"_qs, u"(2024-05-06,2024-05-09,P3D)"_qs, fields));
    EXPECT_TRUE(fields.empty());
    EXPECT_TRUE(TimexRegex::extract(u"period"_qs, u"PT2H30M"_qs, fields));
    EXPECT_EQ(fields[u"hourAmount"_qs], u"2"_qs);
}

TEST(TimesOfDayTest, CodesAndRanges) {
    const DateTimeOptions none;
    const DateTimeOptions tasks{DateTimeOptions::TasksMode};
    // The numbers are begin hour, end hour and end minute. TasksMode shrinks the afternoon from 12
    // to 16 down to the single hour 12, and tonight from 20 to 23:59 down to 21.
    EXPECT_EQ(timePeriodMatchedTimeRange(u"afternoons"_qs, none), (TimeOfDayResolutionResult{u"TAF"_qs, 12, 16, 0}));
    EXPECT_EQ(timePeriodMatchedTimeRange(u"afternoons"_qs, tasks), (TimeOfDayResolutionResult{u"TAF"_qs, 12, 12, 0}));
    EXPECT_EQ(timePeriodMatchedTimeRange(u"tonight"_qs, none), (TimeOfDayResolutionResult{u"TNI"_qs, 20, 23, 59}));
    EXPECT_EQ(timePeriodMatchedTimeRange(u"tonight"_qs, tasks), (TimeOfDayResolutionResult{u"TNI"_qs, 21, 21, 0}));
    EXPECT_EQ(timePeriodMatchedTimeRange(u"business hours"_qs, none).timex, u"TBH"_qs);
    EXPECT_EQ(timePeriodMatchedTimeRange(u"hours of business"_qs, none).timex, QString());
    EXPECT_EQ(timePeriodMatchedTimeRange(u"night-time"_qs, none).timex, u"TNT"_qs);
    EXPECT_EQ(timePeriodMatchedTimeRange(u"lunchtime"_qs, none), (TimeOfDayResolutionResult{u"TMEL"_qs, 11, 13, 0}));
    // Meal times are known to the other lookup; this one answers with an empty timex. It also
    // keeps the evening's 16 to 20 in TasksMode, where tonight still shrinks to 21.
    EXPECT_EQ(dateTimePeriodMatchedTimeRange(u"lunchtime"_qs, none).timex, QString());
    EXPECT_EQ(dateTimePeriodMatchedTimeRange(u"this evening"_qs, tasks), (TimeOfDayResolutionResult{u"TEV"_qs, 16, 20, 0}));
    EXPECT_EQ(dateTimePeriodMatchedTimeRange(u"tonight"_qs, tasks), (TimeOfDayResolutionResult{u"TNI"_qs, 21, 21, 0}));
    EXPECT_EQ(dateTimePeriodMatchedTimeRange(u"overnight"_qs, none).timex, u"TNI"_qs);
    EXPECT_EQ(dateTimePeriodMatchedTimeRange(u"pm"_qs, none).timex, u"TAF"_qs);
    EXPECT_EQ(dateTimePeriodMatchedTimeRange(u"am"_qs, none).timex, u"TMO"_qs);
    EXPECT_EQ(TimexUtility::ResolveTimeOfDay(u"TXX"_qs), TimeOfDayResolutionResult{});
}

TEST(StringMatcherTest, FindsPhrasesByTokens) {
    StringMatcher matcher;
    matcher.initFromValues({u"new york"_qs, u"new york city"_qs, u"york"_qs});
    // Overlapping phrases are all reported, by start and then by length: "new york" at 0, "new
    // york city" at 0 and "york" at 4. Dropping those that lie inside another leaves the one of
    // length 13.
    const auto matches = matcher.findByQueryText(u"new york city"_qs);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].start, 0);
    EXPECT_EQ(matches[0].length, 8);
    EXPECT_TRUE(matches[0].values->contains(u"new york"_qs));
    EXPECT_EQ(matches[1].length, 13);
    EXPECT_EQ(matches[2].start, 4);
    const auto outer = MatchingUtil::removeSubMatches(matches);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].length, 13);
    EXPECT_TRUE(matcher.findByQueryText(u"New York"_qs).empty());
    // Tokens are compared, not blanks, so two blanks still match and the span grows from 8 to 9.
    const auto spaced = matcher.findByQueryText(u"new  york"_qs);
    ASSERT_FALSE(spaced.empty());
    EXPECT_EQ(spaced[0].length, 9);
    TrieTree tree;
    // One list of values against no ids is refused, since the two must pair up.
    EXPECT_THROW(tree.init({QStringList{u"a"_qs}}, {}), std::invalid_argument);

    SimpleTokenizer tokenizer;
    QStringList texts;
    for (const Token& t : tokenizer.tokenize(u"gmt+8 café"_qs)) {
        texts << t.text();
    }
    // Letters, digits and signs are split from each other, and a letter beyond ASCII becomes a
    // token of its own, as the last two entries show.
    EXPECT_EQ(texts, (QStringList{u"gmt"_qs, u"+"_qs, u"8"_qs, u"caf"_qs, u"é"_qs}));
    EXPECT_TRUE(tokenizer.tokenize(u"   "_qs).empty());
}

TEST(TextFormsTest, RecordsPrintAsLogged) {
    ExtractResult er{0, 3, u"time"_qs, u"5pm"_qs, {}, {}};
    // Members without a value print as null here, whereas Metadata lists the flags that are set
    // and leaves out the rest.
    EXPECT_EQ(er.toString(), u"ExtractResult{start: 0, length: 3, type: time, text: \"5pm\", data: null, metadata: null}"_qs);
    Metadata m;
    m.hasMod = true;
    m.holidayName = u"easter"_qs;
    EXPECT_EQ(m.toString(), u"Metadata{mod, holiday name: easter}"_qs);
    EXPECT_EQ(Metadata{}.toString(), u"Metadata{}"_qs);
    EXPECT_EQ((Capture{u"am"_qs, 3, 2}).toString(), u"Capture{index: 3, length: 2, value: am}"_qs);
    NlpMatch match{0, 3, u"5pm"_qs, {}};
    EXPECT_EQ(match.toString(), u"NlpMatch{index: 0, length: 3, \"5pm\", }"_qs);
}

}  // namespace
}  // namespace nlp
