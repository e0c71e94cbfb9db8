/*
 * Checks how ISO texts turn into date values and go back out to JSON and SQL. readIso8601 chooses
 * the result type by the zone: a text with one gives a UtcDateTime, a text without one a
 * LocalDateTime. The serializers give one fixed type and raise an argument error for a text they
 * refuse, and the nullable converters add absent values on top. Several tests fix the local zone
 * with a TimeZoneScope before they read anything.
 */
#include "ui/zyn_utils/date_converters.h"

#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <nlohmann/json.hpp>

namespace zyn {
namespace {

using testing::expectArgumentError;
using testing::TimeZoneScope;

TEST(Iso8601ReaderTest, GivesUtcValuesForTextsWithZoneAndLocalValuesOtherwise) {
    TimeZoneScope zone("Europe/Berlin");
    const auto zoned = readIso8601("2024-03-05T14:07:09.250017+01:00");
    ASSERT_TRUE(zoned.has_value());
    ASSERT_TRUE(std::holds_alternative<UtcDateTime>(*zoned));
    EXPECT_EQ(std::get<UtcDateTime>(*zoned).toIso8601String(), "2024-03-05T13:07:09.250017Z");

    // A bare date has no zone, so it reads as local midnight and not as a UTC instant.
    const auto plain = readIso8601("2024-03-05");
    ASSERT_TRUE(plain.has_value());
    ASSERT_TRUE(std::holds_alternative<LocalDateTime>(*plain));
    EXPECT_EQ(std::get<LocalDateTime>(*plain), LocalDateTime(2024, 3, 5));

    // Near misses give an empty optional instead of an exception: a T with no time after it,
    // another field order, a trailing space. The last text is well formed, with a sign and six
    // year digits, but its year is out of range.
    EXPECT_FALSE(readIso8601("2024-03-05T").has_value());
    EXPECT_FALSE(readIso8601("05.03.2024").has_value());
    EXPECT_FALSE(readIso8601("2024-03-05T14:07:09Z ").has_value());
    EXPECT_FALSE(readIso8601("-999999-01-01").has_value());
}

TEST(Iso8601ReaderTest, TheWrittenFormReadsAsEveryOtherSpellingOfTheSameTime) {
    TimeZoneScope zone("Europe/Berlin");
    // The second column varies the separators, the case of z, the decimal comma and the compact
    // form without dashes or colons. Fractions are cut and not rounded: .1234567 equals .123456.
    const struct {
        const char* written;
        const char* other;
    } cases[] = {
        {"2024-03-05T14:07:09.250017Z", "2024-03-05 14:07:09,250017z"},
        {"2024-03-05T14:07:09.250017", "2024-03-05 14:07:09,250017"},
        {"2024-03-05T14:07:09Z", "20240305T140709Z"},
        {"2024-03-05T14:07:09", "20240305 140709"},
        {"2024-03-05T14:07:09.2Z", "2024-03-05T14:07:09,200Z"},
        {"2024-03-05T14:07:09.1234567Z", "2024-03-05T14:07:09,123456Z"},
        {"2024-03-05T14:07:09.000001", "2024-03-05 14:07:09,000001"},
        {"2024-02-30T10:00:00.000Z", "2024-02-30 10:00:00Z"},
        {"0001-01-01T00:00:00.000Z", "0001-01-01 00:00:00Z"},
    };
    for (const auto& c : cases) {
        const auto written = readIso8601(QString::fromLatin1(c.written));
        ASSERT_TRUE(written.has_value()) << c.written;
        // Both sides are optionals of a variant, so they match only when the same alternative
        // holds the same value. A refused second spelling would be empty and fail here.
        EXPECT_TRUE(written == readIso8601(QString::fromLatin1(c.other))) << c.written << " and " << c.other;
    }
    // The table compares readings with each other, so a mistake common to both spellings would
    // pass it. These checks pin one zoned and one local text to fixed values.
    const auto utc = readIso8601("2024-03-05T14:07:09.250017Z");
    ASSERT_TRUE(utc && std::holds_alternative<UtcDateTime>(*utc));
    EXPECT_EQ(std::get<UtcDateTime>(*utc).toIso8601String(), "2024-03-05T14:07:09.250017Z");
    const auto local = readIso8601("2024-03-05T14:07:09.250");
    ASSERT_TRUE(local && std::holds_alternative<LocalDateTime>(*local));
    EXPECT_EQ(std::get<LocalDateTime>(*local), LocalDateTime(2024, 3, 5, 14, 7, 9, 250));
    // A fraction point needs at least one digit, nothing may follow the zone, and a sign needs an
    // offset after it.
    for (const char* text : {"2024-03-05T14:07:09.", "2024-03-05T14:07:09.Z", "2024-03-05T14:07:09ZZ", "2024-03-05T14:07:09.5Zx",
                             "2024-03-05X14:07:09Z", "2024-03-05T14:07:0Z", "2024-03-05T14:07:09+"}) {
        EXPECT_FALSE(readIso8601(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(LocalDateSerializerTest, ReadsDaysFromAnyIsoText) {
    TimeZoneScope zone("America/Los_Angeles");
    // An offset is applied before the day is taken: 23:00 at -05:00 is 04:00 UTC on the next day,
    // hence 6 March. A text without a zone keeps its own day even at 23:59:59. 30 February runs
    // over into 1 March, since February 2024 has 29 days.
    const struct {
        const char* text;
        LocalDate expected;
    } cases[] = {
        {"2024-03-05", LocalDate(2024, 3, 5)},
        {"2024-03-05T10:00:00Z", LocalDate(2024, 3, 5)},
        // UTC components of a zoned text, not the local day (which would be 4 March here).
        {"2024-03-05T01:00:00Z", LocalDate(2024, 3, 5)},
        {"2024-03-05T23:00:00-05:00", LocalDate(2024, 3, 6)},
        {"2024-03-05T23:59:59", LocalDate(2024, 3, 5)},
        {"20240305", LocalDate(2024, 3, 5)},
        {"2024-02-30", LocalDate(2024, 3, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalDateSerializer::fromJson(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
    // Days may overflow, but the digit counts are strict: 2024-3-5 is refused for its single-digit
    // month and day.
    for (const char* text : {"2024-3-5", "", "tomorrow", "2024-03-05T10:00:00ZZ"}) {
        const QString input = QString::fromLatin1(text);
        expectArgumentError([&] { LocalDateSerializer::fromJson(input); }, input, "string", "Invalid date format.");
    }
    // Years below 1000 are padded to four digits, which keeps the text readable by fromJson.
    EXPECT_EQ(LocalDateSerializer::toJson(LocalDate(5, 1, 2)), "0005-01-02");
    expectArgumentError([] { LocalDateSerializer::fromJson("300000-01-01"); }, "300000-01-01", "string",
                        "Invalid date format.");
}

TEST(LocalDateSerializerTest, KeepsADayTheZoneSkipped) {
    // Samoa skipped 30 December 2011; a stored due date on that day still reads as written.
    TimeZoneScope zone("Pacific/Apia");
    // Reading this day through a local moment would move it to 31 December, as LocalDateTime does
    // for the same date, so the day has to come from the text's own components.
    EXPECT_EQ(LocalDateSerializer::fromJson("2011-12-30"), LocalDate(2011, 12, 30));
    EXPECT_EQ(NullableLocalDateTypeConverter::fromSql(QString("2011-12-30")), LocalDate(2011, 12, 30));
}

TEST(UtcDateTimeSerializerTest, UsesTheIsoForm) {
    EXPECT_EQ(UtcDateTimeSerializer::toJson(UtcDateTime(2024, 3, 5, 14, 7, 9, 250, 17)),
              "2024-03-05T14:07:09.250017Z");
    EXPECT_EQ(UtcDateTimeSerializer::fromJson("2024-03-05T16:07:09+02:00"), UtcDateTime(2024, 3, 5, 14, 7, 9));
    // The same text is a valid LocalDate, but without a zone it names no instant.
    expectArgumentError([] { UtcDateTimeSerializer::fromJson("2024-03-05"); }, "2024-03-05", "iso8601",
                        "Expected UTC ISO-8601 format");
}

TEST(DateConvertersTest, PassAbsentValuesThroughAsNull) {
    EXPECT_EQ(NullableLocalDateTypeConverter::toSql(std::nullopt), std::nullopt);
    EXPECT_EQ(NullableLocalDateTypeConverter::fromSql(std::nullopt), std::nullopt);
    EXPECT_EQ(NullableUtcDateTimeTypeConverter::toSql(std::nullopt), std::nullopt);
    EXPECT_EQ(NullableUtcDateTimeTypeConverter::fromSql(std::nullopt), std::nullopt);
    EXPECT_TRUE(NullableLocalDateJsonConverter::toJson(std::nullopt).is_null());
    // The nullptr becomes a JSON null, which is the counterpart of std::nullopt here.
    EXPECT_EQ(NullableLocalDateJsonConverter::fromJson(nullptr), std::nullopt);
}

TEST(DateConvertersTest, RoundTripPresentValues) {
    const LocalDate date(2024, 3, 5);
    EXPECT_EQ(NullableLocalDateTypeConverter::toSql(date), QString("2024-03-05"));
    EXPECT_EQ(NullableLocalDateTypeConverter::fromSql(QString("2024-03-05")), date);

    // Zero milliseconds and one microsecond: the fraction must come out as .000001, and reading it
    // back must not lose the last digit.
    const UtcDateTime instant(2024, 3, 5, 14, 7, 9, 0, 1);
    EXPECT_EQ(NullableUtcDateTimeTypeConverter::toSql(instant), QString("2024-03-05T14:07:09.000001Z"));
    EXPECT_EQ(NullableUtcDateTimeTypeConverter::fromSql(QString("2024-03-05T14:07:09.000001Z")), instant);

    // dump() includes the quotes, which shows that the value is a JSON string and not a number.
    EXPECT_EQ(NullableLocalDateJsonConverter::toJson(date).dump(), "\"2024-03-05\"");
    EXPECT_EQ(NullableLocalDateJsonConverter::fromJson("2024-03-05"), date);
    // The digits would be a valid compact date as a string, but a JSON number is refused. The
    // error then carries the number's text.
    expectArgumentError([] { NullableLocalDateJsonConverter::fromJson(20240305); }, "20240305", "string",
                        "Invalid date format.");
    expectArgumentError([] { NullableUtcDateTimeTypeConverter::fromSql(QString("2024-03-05T14:07:09")); },
                        "2024-03-05T14:07:09", "iso8601", "Expected UTC ISO-8601 format");
}

}  // namespace
}  // namespace zyn
