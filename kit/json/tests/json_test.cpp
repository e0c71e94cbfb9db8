/*
 * Pins down how JSON text is written and read: number formatting, compact and indented dumps, the
 * throwing and the discarding parser, MessagePack, the string reader and the appending of keys.
 * Many tests use one path as the yardstick for another, so a change in one reader shows up as a
 * disagreement with the other. Results are mostly compared as dumped text, which also reveals key
 * order and whether a number is an integer or a double.
 */
#include "kit/json/json.h"
#include "kit/json/json_append.h"
#include "kit/json/json_parse.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(FormatDouble, WritesTheShortestRoundTripTextWithPointZeroForIntegralValues) {
    struct Case {
        double value;
        const char* text;
    };
    // The table fixes where the notation changes: 0.000001 and 123456789012345680000.0 keep plain
    // digits, while 1e-7 and 1e21 take an exponent. A whole number gains ".0" only in plain
    // digits, so 1e21 is written as 1e+21.
    const Case cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-2.0, "-2.0"},
        {0.1, "0.1"},
        {0.5, "0.5"},
        {1.5, "1.5"},
        {-123.456, "-123.456"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100.0, "100.0"},
        {1e16, "10000000000000000.0"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {1e21, "1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {0.00001234, "0.00001234"},
        {1e-7, "1e-7"},
        {-1.5e-7, "-1.5e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::formatDouble(c.value), c.text) << c.text;
}

TEST(Json, DumpsCompactlyKeepingKeyOrderAndNumberKinds) {
    kit::Json json = kit::Json::object();
    // "b" is written before "a" so that a container which sorts its keys would fail the
    // comparison.
    json["b"] = 1;
    json["a"] = kit::Json::array({1.0, "x", nullptr, true, 2.5});
    // This is the largest unsigned 64-bit value; passing through a signed integer or a double on
    // the way would change its digits.
    json["big"] = std::uint64_t{18446744073709551615u};
    // The smallest signed value is reached by subtraction because 9223372036854775808 does not fit
    // a signed 64-bit literal, and the minus sign is applied only after the literal is read.
    json["neg"] = std::int64_t{-9223372036854775807 - 1};
    json["text"] = QStringLiteral("Grüße \"du\"\n\t\\ \x01");
    json["empty"] = kit::Json::object();
    EXPECT_EQ(kit::dumpJson(json),
              "{\"b\":1,\"a\":[1.0,\"x\",null,true,2.5],\"big\":18446744073709551615,"
              "\"neg\":-9223372036854775808,\"text\":\"Grüße \\\"du\\\"\\n\\t\\\\ \\u0001\",\"empty\":{}}");
    EXPECT_EQ(kit::dumpJson(kit::parseJson(R"({"a":1,"b":[1.0,"x"]})")), R"({"a":1,"b":[1.0,"x"]})");
}

TEST(Json, IndentedDumpPutsEachEntryOnItsOwnLine) {
    const auto json = kit::parseJson(std::string_view(R"({"a":1,"b":[],"c":[2,{"d":0.5}]})"));
    // The empty array stays "[]" on its key's line; only containers with entries are broken up.
    EXPECT_EQ(kit::dumpJson(json, 2),
              "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": [\n    2,\n    {\n      \"d\": 0.5\n    }\n  ]\n}");
}

TEST(Json, ParseRoundTripKeepsIntegersAndFloatsApart) {
    // An exponent alone makes a number floating point, so 1e2 has no fraction and still comes back
    // as 100.0. The value of "w" is the largest signed 64-bit integer.
    const QString text = QStringLiteral(R"({"z":1,"y":1.0,"x":1e2,"w":9223372036854775807,"v":-3,"u":"ä😀"})");
    const auto json = kit::parseJson(text);
    EXPECT_TRUE(json["z"].is_number_integer());
    EXPECT_TRUE(json["y"].is_number_float());
    EXPECT_TRUE(json["x"].is_number_float());
    EXPECT_EQ(json["w"].get<std::int64_t>(), 9223372036854775807);
    EXPECT_EQ(json["u"].get<QString>(), QStringLiteral("ä😀"));
    EXPECT_EQ(kit::dumpJsonText(json),
              QStringLiteral(R"({"z":1,"y":1.0,"x":100.0,"w":9223372036854775807,"v":-3,"u":"ä😀"})"));
    // 12345678901234567890 is above the signed limit but fits 64 unsigned bits, so it keeps all
    // its digits instead of becoming a double.
    EXPECT_EQ(kit::dumpJson(kit::parseJson(std::string_view("[1,1.0,-0.0,12345678901234567890]"))),
              "[1,1.0,-0.0,12345678901234567890]");
}

TEST(Json, MalformedTextAndUnencodableNumbersFailWithProjectErrors) {
    try {
        kit::parseJson(std::string_view(R"({"a":})"));
        FAIL() << "expected FormatException";
    } catch (const kit::FormatException& e) {
        EXPECT_EQ(e.source(), QStringLiteral(R"({"a":})"));
        // The stray brace stands at index 5; the offset counts the characters read up to and
        // including it, which gives 6.
        EXPECT_EQ(e.offset(), 6);
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_THROW(kit::parseJson(QString()), kit::FormatException);
    // JSON has no form for NaN, so the dump throws even though formatDouble gives a text for it.
    EXPECT_THROW(kit::dumpJson(kit::Json::array({std::nan("")})), kit::ArgumentError);
}

TEST(Json, TextThatMayNotBeJsonReadsAsItsValueOrADiscardedOneWithoutThrowing) {
    for (const char* good : {R"({"b":1,"a":[1.0,"x",null,true]})", "[]", "\"text\"", " 12345678901234567890 ", "-0.0"}) {
        kit::Json value;
        EXPECT_NO_THROW(value = kit::parseJsonOrDiscarded(std::string_view(good))) << good;
        EXPECT_FALSE(value.is_discarded()) << good;
        // The dumps are compared rather than the values because nlohmann holds 1 equal to 1.0 and
        // 0.0 equal to -0.0, which would hide a wrong number kind or a lost sign.
        EXPECT_EQ(kit::dumpJson(value), kit::dumpJson(kit::parseJson(good))) << good;
        EXPECT_EQ(kit::dumpJson(kit::parseJsonOrDiscarded(QByteArray(good))), kit::dumpJson(value)) << good;
    }
    // The refused texts include empty input, a second value after the first, and a string whose
    // byte 0xff is not UTF-8.
    for (const char* bad : {"", "   ", "{", R"({"a":})", "[1,]", "1 2", "nul", R"({"a":1}})", "\"\\ud800\"", "\"\xff\""}) {
        kit::Json value;
        EXPECT_NO_THROW(value = kit::parseJsonOrDiscarded(std::string_view(bad))) << bad;
        EXPECT_TRUE(value.is_discarded()) << bad;
        EXPECT_TRUE(kit::parseJsonOrDiscarded(QByteArray(bad)).is_discarded()) << bad;
    }
    // parseJson reads a lone surrogate escape, the discarding reader refuses it like nlohmann.
    EXPECT_EQ(kit::jsonStringToText(kit::parseJson(R"("\ud800")").get<std::string>()), QString(QChar(0xD800)));
}

TEST(Json, TextWithALoneSurrogateIsHeldToTheGrammarAndNumbersOfEveryOtherText) {
    // A lone surrogate escape sends parseJson to its own reader; beside one, every text must read
    // as nlohmann reads it alone: the same value and kinds of number, the same texts refused.
    const std::string lone = R"(["\ud800",)";
    // The long numbers stand on both sides of the integer limits: 18446744073709551615 still fits
    // 64 unsigned bits, while 18446744073709551616 must become a double. Both readers have to
    // switch at the same value, and they must also treat the repeated key "a" alike.
    for (const char* text : {R"({"b":1,"a":[1.0,"x",null,true,false]})", "[]", "{}", R"( { "a" : [ ] } )", "\"t\\n\\u00e4\\ud83d\\ude00\"",
                             "0", "-0", "-0.0", "1e2", "1E-2", "-3", "2.5e+3", "18446744073709551615", "18446744073709551616",
                             "-9223372036854775808", "-9223372036854775809", R"({"a":1,"a":2})", "[[[[{}]]]]", "\"\\/\""}) {
        const kit::Json alone = kit::parseJsonOrDiscarded(std::string_view(text));
        ASSERT_FALSE(alone.is_discarded()) << text;
        kit::Json beside;
        ASSERT_NO_THROW(beside = kit::parseJson(lone + text + "]")) << text;
        // The expected array is put together from two separate parses, so the reader under test
        // has no part in how the second element is read on its own.
        EXPECT_EQ(kit::dumpJson(beside), kit::dumpJson(kit::Json::array({kit::parseJson(R"("\ud800")"), alone}))) << text;
    }
    // Each text must remain wrong once it is wrapped in the array. The empty text leaves a
    // trailing comma, and "[" takes the closing bracket for itself, so the outer array stays open.
    // A text such as "1,2" could not be listed, as it would become two valid elements.
    for (const char* text : {"", "  ", "{", "[1,]", "[1 2]", "1 2", "nul", "tru", "nulll", "truex", R"({"a":})", R"({"a" 1})", "{1:2}",
                             R"({"a":1}})", "01", "+1", "1.", ".5", "-", "1e", "--1", "0x10", "\"abc", "\"a\tb\"", "\"\\x\"", "\"\\u12\"",
                             "[", "]", "\"\\ud800\\u00\""}) {
        EXPECT_TRUE(kit::parseJsonOrDiscarded(std::string_view(text)).is_discarded()) << text;
        const std::string joined = lone + text + "]";
        try {
            kit::parseJson(joined);
            ADD_FAILURE() << "read " << text;
        } catch (const kit::FormatException& e) {
            EXPECT_EQ(e.source(), QString::fromStdString(joined)) << text;
            ASSERT_TRUE(e.offset().has_value()) << text;
            // The prefix is ten characters long and valid so far, so an offset below 10 would put
            // the error in the wrong place.
            EXPECT_GE(*e.offset(), static_cast<qint64>(lone.size())) << text;
        }
    }
}

TEST(Json, MessagePackReadsBackEveryKindKeyOrderAndNumberKindAndRefusesBytesThatAreNotOneValue) {
    const kit::Json value = kit::parseJson(
        R"({"z":1,"a":[1.0,-0.0,2.5,"Grüße 😀",null,true,false,{}],"big":18446744073709551615,"neg":-9223372036854775808,"":[]})");
    const std::vector<std::uint8_t> bytes = kit::Json::to_msgpack(value);
    const kit::Json back = kit::jsonFromMsgpack(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(kit::dumpJson(back), kit::dumpJson(value));
    EXPECT_TRUE(back["z"].is_number_integer());
    EXPECT_TRUE(back["big"].is_number_unsigned());
    EXPECT_TRUE(back["a"][0].is_number_float());
    // The last entry is an empty array, which takes one byte in MessagePack; without that byte the
    // final key has no value.
    EXPECT_THROW(kit::jsonFromMsgpack(bytes.data(), bytes.data() + bytes.size() - 1), kit::Json::parse_error);
    std::vector<std::uint8_t> longer = bytes;
    // 0xc0 is MessagePack's nil, a complete value by itself, so this input is refused for what
    // follows the first value and not for a broken byte.
    longer.push_back(0xc0);
    EXPECT_THROW(kit::jsonFromMsgpack(longer.data(), longer.data() + longer.size()), kit::Json::parse_error);
    EXPECT_THROW(kit::jsonFromMsgpack(bytes.data(), bytes.data()), kit::Json::parse_error);
}

// Every character that ends or checks a run of plain characters, at every place in and across
// the stretches of eight bytes the run is scanned in: the string read is the one the whole
// parser reads, and what it refuses is refused.
TEST(ReadJsonString, EachStopIsFoundWhereverItStandsInTheRun) {
    // Space, "!", "#", "[" and "]" are ordinary characters whose codes lie directly beside the
    // control characters, the quote and the backslash, where a comparison that is off by one would
    // go wrong. 0x7f is allowed in a JSON string, whereas 0xff, a lone 0xc3 and a surrogate
    // encoded in three bytes are not valid UTF-8.
    const std::vector<std::string> stops = {"\\n", "\\u00e9", "\\\"", "\xc3\xa9", "\xe2\x82\xac", "\x01", "\x1f",
                                            "\x7f", "\xff", "\xc3", "\xed\xa0\x80", " ", "!", "#", "[", "]", "^", "`", "|"};
    // Up to 19 leading characters move the stop through every position of the first two stretches
    // of eight and into the third.
    for (std::size_t before = 0; before <= 19; ++before) {
        for (const std::string& stop : stops) {
            // The rest of the run is empty, shorter than one stretch, or longer than one, so
            // scanning must resume correctly after the stop in each situation.
            for (const std::size_t after : {std::size_t(0), std::size_t(3), std::size_t(11)}) {
                const std::string text = "\"" + std::string(before, 'a') + stop + std::string(after, 'b') + "\"";
                const std::string label = std::to_string(before) + " before " + stop + ", " + std::to_string(after) + " after";
                const kit::Json whole = kit::parseJsonOrDiscarded(text);
                std::string read;
                // The whole parser decides which combinations are valid, so the list of stops
                // needs no expected result of its own.
                if (whole.is_discarded()) {
                    EXPECT_THROW(kit::readJsonString(text, 0, read), kit::FormatException) << label;
                    continue;
                }
                std::size_t end = 0;
                ASSERT_NO_THROW(end = kit::readJsonString(text, 0, read)) << label;
                EXPECT_EQ(end, text.size()) << label;
                EXPECT_EQ(read, whole.get<std::string>()) << label;
            }
        }
        // The closing quote ends the string where it stands, whatever follows.
        const std::string text = "\"" + std::string(before, 'a') + "\"bbbbbbbbbbbbbbbb\"";
        std::string read;
        // The result is the index just past the closing quote. With three leading characters that
        // quote is at index 4 and the call returns 5. The text as a whole is not JSON, so there is
        // no whole parse to compare with here.
        EXPECT_EQ(kit::readJsonString(text, 0, read), before + 2);
        EXPECT_EQ(read, std::string(before, 'a'));
    }
}

TEST(Json, OptionalValuesConvertToAndFromNull) {
    kit::Json json = kit::Json::object();
    // An empty optional still writes its key, with null as the value, rather than leaving the key
    // out.
    json["none"] = std::optional<QString>{};
    json["some"] = std::optional<int>{3};
    EXPECT_EQ(kit::dumpJson(json), R"({"none":null,"some":3})");
    EXPECT_EQ(json["none"].get<std::optional<QString>>(), std::nullopt);
    EXPECT_EQ(json["some"].get<std::optional<int>>(), 3);
}

}  // namespace

namespace {

// Keys appended without a search read, dump and compare as the same keys written by indexing.
TEST(AppendNewKey, GivesTheObjectThatIndexingKeyByKeyGives) {
    kit::Json indexed = kit::Json::object();
    kit::Json appended;  // null: becomes an object
    // 7919 and 2000 share no factor, so the 2000 steps produce 2000 different keys. That matters
    // because appendNewKey does not look for an existing key, while indexing would overwrite one.
    for (int i = 0; i < 2000; ++i) {
        // Not in sorted order, as a hash's keys come.
        const std::string key = "task-" + std::to_string((i * 7919) % 2000);
        // nlohmann turns a brace list into an object when each element is a pair starting with a
        // string; otherwise it would be an array.
        const kit::Json value = kit::Json{{"n", i}, {"title", "T" + std::to_string(i)}};
        indexed[key] = value;
        kit::appendNewKey(appended, key, value);
    }
    EXPECT_EQ(appended, indexed);
    EXPECT_EQ(kit::dumpJson(appended), kit::dumpJson(indexed));
    EXPECT_EQ(appended.size(), 2000u);
    // The first key is the one from i = 0, which shows that insertion order is kept.
    EXPECT_EQ(appended.begin().key(), "task-0");
    EXPECT_EQ(appended.at("task-1919").at("n"), 1);  // i = 1: 7919 % 2000
    EXPECT_EQ(appended.at("task-1999")["title"], indexed.at("task-1999")["title"]);
    EXPECT_FALSE(appended.contains("task-2000"));

    // An object that holds keys already keeps them first.
    kit::Json object{{"b", 1}};
    kit::appendNewKey(object, "a", 2);
    EXPECT_EQ(kit::dumpJson(object), R"({"b":1,"a":2})");
}

// Room made for the keys to come: the entries written first stay where they are (nothing is
// copied again as the object grows), and the object reads as the same keys appended without it.
TEST(AppendNewKey, KeysGivenRoomFirstLeaveTheEntriesBeforeThemInPlace) {
    kit::Json reserved{{"first", kit::Json{{"n", 0}}}};
    // The number is for keys still to come, on top of the one already held: the object ends up
    // with 3001 entries.
    kit::reserveKeys(reserved, 3000);
    // An insertion-ordered nlohmann object keeps its entries in one vector, so outgrowing the
    // capacity would move them and change this address. The pointer is only compared later, never
    // read through.
    const auto* firstEntry = &*reserved.get_ref<const kit::Json::object_t&>().begin();
    kit::Json plain{{"first", kit::Json{{"n", 0}}}};
    for (int i = 0; i < 3000; ++i) {
        const std::string key = "task-" + std::to_string(i);
        kit::appendNewKey(reserved, key, kit::Json{{"n", i}, {"title", "T" + std::to_string(i)}});
        kit::appendNewKey(plain, key, kit::Json{{"n", i}, {"title", "T" + std::to_string(i)}});
    }
    EXPECT_EQ(&*reserved.get_ref<const kit::Json::object_t&>().begin(), firstEntry);
    EXPECT_EQ(kit::dumpJson(reserved), kit::dumpJson(plain));

    kit::Json fromNull;
    // Reserving alone already turns null into an object, before any key is added.
    kit::reserveKeys(fromNull, 2);
    EXPECT_TRUE(fromNull.is_object());
    EXPECT_TRUE(fromNull.empty());
}

}  // namespace
