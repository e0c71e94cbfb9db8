/*
 * Checks how time zones are found in a text and how a zone is joined to the time range before it.
 * The extractor reports abbreviations, full names, offsets and, once the place matcher is filled,
 * place names followed by "time". MergeTimeZones then widens a range over the zone behind it, and
 * the time period extractor does the same on its own in TimeZoneMode.
 */
#include "ui/nlp/src/date_time/base_time_period_extractor.h"
#include "ui/nlp/src/date_time/base_time_zone_extractor.h"
#include "ui/nlp/src/date_time/english/english_time_zone.h"
#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

std::vector<std::string> zones(const BaseTimeZoneExtractor& extractor, const QString& text) {
    std::vector<std::string> out;
    for (const ExtractResult& r : extractor.extractTimeZone(text)) {
        EXPECT_EQ(r.type, u"timezone"_qs);
        out.push_back(std::to_string(r.start) + ":" + std::to_string(r.length) + ":" + r.text.toStdString());
    }
    return out;
}

TEST(TimeZoneExtractorTest, AbbreviationsNamesAndOffsets) {
    const BaseTimeZoneExtractor extractor;
    // Expected strings are "start:length:text". The zone need not stand alone: in "5pst" it starts
    // right after the digit, and in "est time" the word "time" stays outside.
    const std::pair<const char16_t*, std::vector<std::string>> cases[] = {
        {u"meet at 5pm pst", {"12:3:pst"}},
        {u"utc+8", {"0:5:utc+8"}},
        {u"gmt - 5:30", {"0:10:gmt - 5:30"}},
        {u"utc", {"0:3:utc"}},
        {u"Pacific Standard Time", {"0:21:Pacific Standard Time"}},
        {u"central european summer time", {"0:28:central european summer time"}},
        {u"est time", {"0:3:est"}},
        {u"call at 5pst", {"9:3:pst"}},
        {u"no zone here", {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(zones(extractor, QString::fromUtf16(text)), expected) << QString::fromUtf16(text).toStdString();
    }
}

TEST(TimeZoneExtractorTest, PlaceTimesNeedTheFilledPlaceMatcher) {
    // Before any extractor with the time-zone option is built the place matcher is empty.
    EXPECT_TRUE(zones(BaseTimeZoneExtractor(), u"new york time"_qs).empty());
    // Place names count from here on. The word "time" or "timezone" has to follow the name
    // directly, so "new york at time" gives nothing, while an everyday phrase such as "in time" is
    // reported too.
    const BaseTimeZoneExtractor extractor(DateTimeOptions{DateTimeOptions::TimeZoneMode});
    EXPECT_EQ(zones(extractor, u"new york time"_qs), std::vector<std::string>{"0:13:new york time"});
    EXPECT_EQ(zones(extractor, u"london-timezone"_qs), std::vector<std::string>{"0:15:london-timezone"});
    EXPECT_TRUE(zones(extractor, u"new york at time"_qs).empty());
    EXPECT_EQ(zones(extractor, u"be there in time"_qs), std::vector<std::string>{"9:7:in time"});
    // A decomposed accent is dropped by folding; the span still covers the text as given.
    const QString decomposed = u"montre\u0301al time"_qs;
    // The accent is a unit of its own, so the text has 14 units and its folded form 13; the length
    // must be the 14 of the input.
    EXPECT_EQ(zones(extractor, decomposed), std::vector<std::string>{"0:14:" + decomposed.toStdString()});
    EXPECT_EQ(BaseTimeZoneExtractor::fold(u"S\u00e3o Tom\u00e9"_qs), u"Sao Tome"_qs);
}

TEST(TimeZoneUtilityTest, JoinsAZoneAfterARangeAndItsBrackets) {
    const QString text = u"5 to 7pm (est)"_qs;
    ExtractResults ranges = {ExtractResult{0, 8, u"timerange"_qs, text.left(8), {}, {}}};
    const ExtractResults found = BaseTimeZoneExtractor().extractTimeZone(text);
    ASSERT_EQ(found.size(), 1u);
    // Changes the ranges in place. The range covers 0 to 8 and the bracketed zone 9 to 14, so the
    // joined length is 14. The zone's span includes the brackets, but its text stays "est".
    TimeZoneUtility::MergeTimeZones(ranges, found, text);
    EXPECT_EQ(ranges[0].length, 14);
    EXPECT_EQ(ranges[0].text, text);
    ASSERT_TRUE(ranges[0].timeZone);
    EXPECT_EQ(ranges[0].timeZone->start, 9);
    EXPECT_EQ(ranges[0].timeZone->length, 5);
    EXPECT_EQ(ranges[0].timeZone->text, u"est"_qs);

    // A zone that starts right where the range ends is neither joined nor attached.
    const QString touching = u"from 5 to 7est"_qs;
    ExtractResults tight = {ExtractResult{0, 11, u"timerange"_qs, touching.left(11), {}, {}}};
    TimeZoneUtility::MergeTimeZones(tight, BaseTimeZoneExtractor().extractTimeZone(touching), touching);
    EXPECT_EQ(tight[0].length, 11);
    EXPECT_FALSE(tight[0].timeZone);
}

TEST(TimeZoneUtilityTest, TimeRangesTakeTheZoneThatFollowsInTimeZoneMode) {
    // In this mode the extractor looks for zones and merges them itself, so the result already
    // spans "5 to 7pm est".
    const BaseTimePeriodExtractor extractor(DateTimeOptions{DateTimeOptions::TimeZoneMode});
    const QDateTime reference(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);
    const auto joined = extractor.extractDateTime(u"5 to 7pm est"_qs, reference);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].text, u"5 to 7pm est"_qs);
    ASSERT_TRUE(joined[0].timeZone);
    EXPECT_EQ(joined[0].timeZone->text, u"est"_qs);
    // A blank before the zone: the bare hours are no range.
    EXPECT_TRUE(extractor.extractDateTime(u"from 5 to 7 est"_qs, reference).empty());
    const auto touching = extractor.extractDateTime(u"from 5 to 7est"_qs, reference);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(touching[0].text, u"from 5 to 7"_qs);
    EXPECT_FALSE(touching[0].timeZone);
}

TEST(TimeZoneVocabularyTest, ListsHoldTheirEntries) {
    // The sizes catch an entry lost or added by an edit. The name below has an accent and a
    // typographic apostrophe, so it also shows that the list keeps non-ASCII text intact.
    EXPECT_EQ(EnglishTimeZone::AbbreviationsList().size(), 152);
    EXPECT_EQ(EnglishTimeZone::FullNameList().size(), 153);
    EXPECT_EQ(EnglishTimeZone::MajorLocations().size(), 782);
    EXPECT_TRUE(EnglishTimeZone::MajorLocations().contains(u"C\u00f4te d\u2019Ivoire"_qs));
}

}  // namespace
}  // namespace nlp
