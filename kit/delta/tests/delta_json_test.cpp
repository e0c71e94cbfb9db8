#include "kit/delta/delta.h"
#include "kit/delta/tests/delta_test_support.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(DeltaJson, WritesTheArray) {
    Delta delta;
    delta.insert("a", {{"node_id", "n1"}, {"bold", true}}).insertEmbed({{"image", "x"}}).retain(3, noBold()).remove(2);
    EXPECT_EQ(dumpJson(delta.toJson()),
              R"([{"insert":"a","attributes":{"node_id":"n1","bold":true}},{"insert":{"image":"x"}},)"
              R"({"retain":3,"attributes":{"bold":null}},{"delete":2}])");
    EXPECT_EQ(Delta::fromJson(delta.toJson()).operations(), delta.operations());
}

TEST(DeltaJson, ParsingKeepsOperationsAsWritten) {
    const Delta parsed = Delta::fromJson(parseJson(std::string_view(R"([{"insert":"a"},{"insert":"b"},{"retain":0},{"retain":2}])")));
    ASSERT_EQ(parsed.operations().size(), 4u);
    EXPECT_TRUE(parsed.operations()[3].isRetain());
    EXPECT_EQ(parsed, Delta().insert("ab"));
}

TEST(DeltaJson, LoneSurrogateRoundTrips) {
    const QString high = QString(QChar(0xD83D));
    const QString low = QString(QChar(0xDE00));
    const Delta delta = Delta().insert("a" + high).insert(low + "b", {{"bold", true}});
    const std::string text = dumpJson(delta.toJson());
    EXPECT_NE(text.find("\\ud83d"), std::string::npos);
    EXPECT_NE(text.find("\\ude00"), std::string::npos);
    const Delta back = Delta::fromJson(parseJson(std::string_view(text)));
    EXPECT_EQ(back.operations(), delta.operations());
    // A complete pair written as an escape pair still reads as the character.
    EXPECT_EQ(Delta::fromJson(parseJson(std::string_view(R"([{"insert":"\ud83d\ude00\ud83d"}])"))).operations()[0].text,
              QString::fromUtf8("\xF0\x9F\x98\x80") + high);
}

TEST(DeltaJson, MalformedOperationsFail) {
    for (const char* text : {R"({"insert":"a"})", R"([1])", R"([{"insert":1}])", R"([{"retain":-1}])", R"([{"retain":1.5}])",
                             R"([{"insert":"a","delete":1}])", R"([{}])", R"([{"insert":"a","attributes":[1]}])"}) {
        EXPECT_THROW(Delta::fromJson(parseJson(std::string_view(text))), FormatException) << text;
    }
}

}  // namespace
}  // namespace kit
