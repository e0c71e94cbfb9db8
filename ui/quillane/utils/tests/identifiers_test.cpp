/*
 * Checks the random tokens, the time-ordered identifiers and the list type that compares by value.
 * The identifier tests write a timestamp with the generator and read it back with the extractor,
 * so each side checks the other, while fixed texts pin the encoding itself. Where the time or the
 * random source matters, a scope puts a controlled one into the context for the length of the
 * test.
 */
#include "ui/quillane/utils/equal_list.h"
#include "ui/quillane/utils/token_generator.h"
#include "ui/quillane/utils/ulid.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/random.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(TokenGeneratorTest, TokensAre24UrlSafeCharactersEndingInFillAndNeverRepeat) {
    // 16 bytes are 128 bits, which at 6 bits a character take 22 characters, and two fill
    // characters complete the last group of four.
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{22}==$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = TokenGenerator::base64Url();
        EXPECT_TRUE(shape.match(token).hasMatch()) << token.toStdString();
        EXPECT_EQ(QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(UlidTest, TimestampRoundTripsAndEncodesInCrockfordBase32) {
    // A fixed seed makes draws from the context's random source repeat from run to run.
    kit::SeededRandom random(7);
    kit::RandomScope scope(random);
    // 26 characters of 5 bits hold 130 bits but the value has 128, so the first character stops at
    // 7. The letters I, L, O and U are not in the alphabet.
    const QRegularExpression shape(QStringLiteral("^[0-7][0-9A-HJKMNP-TV-Z]{25}$"));
    // The time takes ten base 32 digits, so 32 is written as 10. The last row is the largest
    // 48-bit time.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0000000000"}, {1, "0000000001"}, {32, "0000000010"},
        {1'469'918'176'385, "01ARYZ6S41"}, {(std::int64_t{1} << 48) - 1, "7ZZZZZZZZZ"}};
    for (const auto& [millis, timePart] : cases) {
        // The extra 999 microseconds must be cut, not rounded up, so the time read back is still
        // millis.
        const QString ulid = UlidGenerator::create(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(millis * 1000 + 999));
        EXPECT_TRUE(shape.match(ulid).hasMatch()) << ulid.toStdString();
        EXPECT_EQ(ulid.left(10), QLatin1StringView(timePart));
        EXPECT_EQ(UlidTimestampExtractor::toMillis(ulid), millis);
        EXPECT_EQ(UlidTimestampExtractor::toMillis(ulid.toLower()), millis);
        EXPECT_EQ(UlidTimestampExtractor::toDateTime(ulid),
                  zyn::UtcDateTime::fromMicrosecondsSinceEpoch(millis * 1000));
    }
    const auto at = [](std::int64_t micros) {
        return UlidGenerator::create(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(micros));
    };
    // Two identifiers of the same instant share the first ten characters and must differ in the
    // random rest.
    EXPECT_NE(at(5000).mid(10), at(5000).mid(10));
    // One microsecond before the epoch is refused, though dividing by 1000 would cut it to a valid
    // 0.
    EXPECT_THROW(at(-1), kit::ArgumentError);
    // The first millisecond that needs a 49th bit.
    EXPECT_THROW(at((std::int64_t{1} << 48) * 1000), kit::ArgumentError);
    EXPECT_EQ(UlidTimestampExtractor::toDateTime(UlidGenerator::create(zyn::UtcDateTime(1970, 1, 1, 0, 0, 0, 1))),
              zyn::UtcDateTime(1970, 1, 1, 0, 0, 0, 1));
}

TEST(UlidTest, CreateWithoutTimestampReadsTheContextClock) {
    kit::FakeClock clock(1'700'000'000'123'456);
    kit::ClockScope scope(clock, clock);
    const QString ulid = UlidGenerator::create();
    EXPECT_EQ(UlidTimestampExtractor::toMillis(ulid), 1'700'000'000'123);
    // Within a millisecond of now, in UTC.
    EXPECT_EQ(UlidTimestampExtractor::toDateTime(ulid), zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'000));
    // The identifier drops the last 456 microseconds, so that is the difference here.
    EXPECT_LE(zyn::UtcDateTime::now().difference(UlidTimestampExtractor::toDateTime(ulid)), std::chrono::milliseconds(1));
}

// Crockford's readings: I, i, L and l are 1, O and o are 0, in any place and any case.
TEST(UlidTest, ReaderTakesTheLettersThatReadAsDigits) {
    // The time ends at the tenth character. In the row with z, that letter is worth 31 in the
    // second-last place, giving 31 × 32 + 1 = 993. The last row has its o in the random part,
    // where it is accepted too.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"000000000ITSV4RRFFQ69G5FAV", 1}, {"000000000iTSV4RRFFQ69G5FAV", 1}, {"000000000LTSV4RRFFQ69G5FAV", 1},
        {"000000000lTSV4RRFFQ69G5FAV", 1}, {"00000000O1TSV4RRFFQ69G5FAV", 1}, {"00000000o1TSV4RRFFQ69G5FAV", 1},
        {"00000000z1tsv4rrffq69g5fav", 32 * 31 + 1}, {"0000000001TSV4RRFFQ69G5FAo", 1},
    };
    for (const auto& [text, millis] : cases) EXPECT_EQ(UlidTimestampExtractor::toMillis(QString::fromLatin1(text)), millis) << text;
    // The bad character comes last, where it cannot change the time, so the reader must check all
    // 26 characters and not just the first ten.
    for (const char* text : {"0000000001TSV4RRFFQ69G5FAu", "0000000001TSV4RRFFQ69G5FA-", "0000000001TSV4RRFFQ69G5FA\x7f"}) {
        EXPECT_THROW(UlidTimestampExtractor::toMillis(QString::fromLatin1(text)), kit::FormatException) << text;
    }
}

TEST(UlidTest, ReaderRefusesTextThatIsNotAUlid) {
    // In turn: empty, 25 characters, 27 characters, a first digit of 8 that would exceed 128 bits,
    // and two characters outside the alphabet.
    const char* invalid[] = {"", "01ARYZ6S41TSV4RRFFQ69G5FA",  "01ARYZ6S41TSV4RRFFQ69G5FAVV",
                             "81ARYZ6S41TSV4RRFFQ69G5FAV", "01ARYZ6S41TSV4RRFFQ69G5FA!",
                             "01ARYZ6S41TSV4RRFFQ69G5FAU"};
    for (const char* text : invalid) {
        EXPECT_THROW(UlidTimestampExtractor::toMillis(QString::fromLatin1(text)),
                     kit::FormatException)
            << text;
    }
}

// An element type with its own JSON form, for the list conversions below.
struct Item {
    int id;
    QString name;
    bool operator==(const Item&) const = default;
    kit::Json toJson() const { return {{"id", id}, {"name", name}}; }
    static Item fromJson(const kit::Json& json) { return {json.at("id").get<int>(), json.at("name").get<QString>()}; }
};

TEST(EqualListTest, EqualityAndHashFollowTheElementsInOrder) {
    const EqualList<int> a{1, 2, 3};
    const EqualList<int> same{1, 2, 3};
    const EqualList<int> reordered{3, 2, 1};
    EXPECT_EQ(a, same);
    EXPECT_EQ(qHash(a), qHash(same));
    EXPECT_EQ(std::hash<EqualList<int>>()(a), std::hash<EqualList<int>>()(same));
    EXPECT_NE(a, reordered);
    EXPECT_NE(qHash(a), qHash(reordered));
    EXPECT_EQ(a, (QList<int>{1, 2, 3}));
    // Equal lists collapse into one entry, which needs equality and hash to agree.
    EXPECT_EQ(QSet<EqualList<int>>({a, same, reordered}).size(), 2);

    // An absent list stays absent instead of becoming an empty one.
    EXPECT_EQ(EqualList<int>::fromNullable(std::nullopt), std::nullopt);
    EXPECT_EQ(EqualList<int>::fromNullable(QList<int>{4}), EqualList<int>{4});
}

TEST(EqualListTest, JsonTextRoundTripsThroughElementForms) {
    const EqualList<Item> items{{1, QStringLiteral("a")}, {2, QStringLiteral("b\"")}};
    const QString text = EqualListExtensions::toJson(items);
    EXPECT_EQ(text, QStringLiteral(R"([{"id":1,"name":"a"},{"id":2,"name":"b\""}])"));
    EXPECT_EQ(JsonStringExtensions::fromJson(text, &Item::fromJson), items);
    // Whole doubles keep their .0, so they still read as floating point numbers.
    EXPECT_EQ(EqualListExtensions::toJson(QList<double>{1.0, 2.5, 1e21}), QStringLiteral("[1.0,2.5,1e+21]"));
    EXPECT_EQ(EqualListExtensions::toJson(QList<QString>{QStringLiteral("é")}),
              QStringLiteral("[\"é\"]"));
    EXPECT_TRUE(JsonStringExtensions::fromJson(QStringLiteral("[]"), &Item::fromJson).isEmpty());

    // Broken text, an object in place of the array and elements of the wrong kind all fail with
    // the same exception. In the last row a good element comes before the null, and no partial
    // list is returned.
    const char* invalid[] = {"", "{", "{\"id\":1}", "[1]", "[{\"id\":1,\"name\":\"a\"}, null]"};
    for (const char* text : invalid) {
        EXPECT_THROW(JsonStringExtensions::fromJson(QString::fromLatin1(text), &Item::fromJson),
                     kit::FormatException)
            << text;
    }
}

}  // namespace
}  // namespace quillane
