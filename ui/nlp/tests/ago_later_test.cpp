/*
 * Checks small helpers one call at a time: duration timexes split into units and added to a date,
 * the year one date lends to another, and text cut into number and unit tokens. Each test builds
 * its own inputs, so none depends on another having run.
 */
#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/date_time/ago_later_util.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/numbers/number_with_unit_tokenizer.h"
#include "kit/testing/qstring_printer.h"
#include "ui/nlp/tests/reference_times.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

using namespace DurationParsingUtil;

using tests::localAt;

TEST(DurationParsingUtilTest, ReadsAndShiftsDurationTimexes) {
    using Map = std::vector<std::pair<QString, double>>;
    // M is read by its side of the T: before it a month, returned as MON, after it a minute,
    // returned as M.
    EXPECT_EQ(resolveDurationTimex(u"P1Y2M3DT4H5M6S"_qs),
              (Map{{u"Y"_qs, 1}, {u"MON"_qs, 2}, {u"D"_qs, 3}, {u"H"_qs, 4}, {u"M"_qs, 5}, {u"S"_qs, 6}}));
    EXPECT_EQ(resolveDurationTimex(u"P1WE"_qs), (Map{{u"W"_qs, 1}}));
    EXPECT_EQ(resolveDurationTimex(u"P3BD"_qs), (Map{{u"BD"_qs, 3}}));
    EXPECT_TRUE(isMultipleDuration(u"P1DT2H"_qs));
    EXPECT_FALSE(isDateDuration(u"PT2H"_qs));
    EXPECT_TRUE(isDateDuration(u"P2D"_qs));

    // 31 February does not exist, so a month step stops at the last day of the month, the 29th in
    // 2024.
    EXPECT_EQ(shiftDateTime(u"P1M"_qs, localAt(2024, 1, 31), true), localAt(2024, 2, 29));
    // A year step from 29 February rolls over to 1 March instead of stopping at the 28th.
    EXPECT_EQ(shiftDateTime(u"P1Y"_qs, localAt(2024, 2, 29), true), localAt(2025, 3, 1));
    EXPECT_EQ(shiftDateTime(u"P3D"_qs, localAt(2024, 5, 15, 10, 30), false), localAt(2024, 5, 12, 10, 30));
    EXPECT_EQ(shiftDateTime(u"PT2H"_qs, localAt(2024, 5, 15, 10, 30), false), localAt(2024, 5, 15, 8, 30));
    EXPECT_EQ(shiftDateTime(u"P0D"_qs, localAt(2024, 5, 15), true), localAt(2024, 5, 15));

    // 17 May 2024 is a Friday, so the two business days after it are Monday 20 and Tuesday 21.
    EXPECT_EQ(shiftDateTime(u"P2BD"_qs, localAt(2024, 5, 17), true), localAt(2024, 5, 21));
    // Counting back, the list still comes in ascending order and includes the starting day.
    const auto back = getNthBusinessDay(localAt(2024, 5, 20), 2, false);
    EXPECT_EQ(back.result, localAt(2024, 5, 16));
    EXPECT_EQ(back.dateList, (std::vector<QDateTime>{localAt(2024, 5, 16), localAt(2024, 5, 17), localAt(2024, 5, 20)}));
}

TEST(DateContextTest, GivesAPeriodsYearToItsDates) {
    DateContext context;
    context.year = 2030;
    DateTimeResolutionResult r;
    r.timex = u"XXXX-05-03"_qs;
    r.futureValue = localAt(2024, 5, 3);
    r.pastValue = DateUtil::minValue();
    context.ProcessDateEntityResolution(r);
    EXPECT_EQ(r.timex, u"2030-05-03"_qs);
    EXPECT_EQ(r.futureDate(), localAt(2030, 5, 3));
    EXPECT_TRUE(DateUtil::isMinValue(r.pastDate()));  // an unresolved value stays recognisable
    // The first date is later than the second and so moves back a year.
    EXPECT_EQ(DateContext::SwiftDateObject(localAt(2024, 6, 1), localAt(2024, 5, 1)), localAt(2023, 6, 1));

    DateTimeParseResult first;
    first.value = std::make_shared<DateTimeResolutionResult>();
    first.value->futureValue = localAt(2028, 2, 29);
    first.value->pastValue = localAt(2024, 2, 29);
    DateTimeParseResult second;
    second.value = std::make_shared<DateTimeResolutionResult>();
    second.value->futureValue = localAt(2025, 3, 10);
    second.value->pastValue = localAt(2024, 3, 10);
    // One date is 29 February, so the other takes its years: 2025 becomes 2028, and 2024 stays.
    DateContext{}.SyncYear(first, second);
    EXPECT_EQ(second.value->futureDate(), localAt(2028, 3, 10));
    EXPECT_EQ(second.value->pastDate(), localAt(2024, 3, 10));
}

TEST(NumberWithUnitTokenizerTest, SplitsNumbersFromUnits) {
    auto texts = [](const QString& text) {
        QStringList out;
        for (const Token& t : NumberWithUnitTokenizer().tokenize(text)) {
            out << t.text();
        }
        return out;
    };
    EXPECT_EQ(texts(u"5km"_qs), (QStringList{u"5"_qs, u"km"_qs}));
    EXPECT_EQ(texts(u"us$5"_qs), (QStringList{u"us$"_qs, u"5"_qs}));
    EXPECT_EQ(texts(u"5$"_qs), (QStringList{u"5"_qs, u"$"_qs}));
    EXPECT_EQ(texts(u"a,b"_qs), (QStringList{u"a"_qs, u","_qs, u"b"_qs}));
    EXPECT_EQ(texts(u"ä5"_qs), (QStringList{u"ä"_qs, u"5"_qs}));
    // The narrow no-break space splits like a blank and gives no token.
    EXPECT_EQ(texts(u"1\u202F2"_qs), (QStringList{u"1"_qs, u"2"_qs}));
    EXPECT_TRUE(texts(u"   "_qs).isEmpty());
}

}  // namespace
}  // namespace nlp
