/*
 * Checks both routes between a delta and its JSON text: through a JSON tree, and directly with
 * deltaToJsonText and deltaFromJsonText. The first tests pin the tree route with literal texts,
 * lone surrogates and malformed input. The later ones take the tree route as the reference, so the
 * direct writer must give the same bytes and the direct reader the same operations or the same
 * error message. Comparisons mostly go through operations(), because equality of deltas looks at
 * canonical forms and would hide a difference in how operations are split.
 */
#include "kit/delta/delta.h"
#include "kit/delta/delta_text.h"
#include "kit/delta/tests/delta_test_support.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

// Attributes come out in the order they were given, node_id before bold, and a null attribute is
// written out, since on a retain it means removal of the attribute.
TEST(DeltaJson, WritesTheArray) {
    Delta delta;
    delta.insert("a", {{"node_id", "n1"}, {"bold", true}}).insertEmbed({{"image", "x"}}).retain(3, noBold()).remove(2);
    EXPECT_EQ(dumpJson(delta.toJson()),
              R"([{"insert":"a","attributes":{"node_id":"n1","bold":true}},{"insert":{"image":"x"}},)"
              R"({"retain":3,"attributes":{"bold":null}},{"delete":2}])");
    EXPECT_EQ(Delta::fromJson(delta.toJson()).operations(), delta.operations());
}

// Parsing neither merges the two inserts nor drops the zero retain, so four operations remain. The
// delta still equals a plain insert of "ab", as equality merges the inserts and ignores the empty
// and trailing retains.
TEST(DeltaJson, ParsingKeepsOperationsAsWritten) {
    const Delta parsed = Delta::fromJson(parseJson(std::string_view(R"([{"insert":"a"},{"insert":"b"},{"retain":0},{"retain":2}])")));
    ASSERT_EQ(parsed.operations().size(), 4u);
    EXPECT_TRUE(parsed.operations()[3].isRetain());
    EXPECT_EQ(parsed, Delta().insert("ab"));
}

TEST(DeltaJson, LoneSurrogateRoundTrips) {
    // The halves of one emoji go into inserts with different attributes, which keeps them from
    // merging into a complete pair.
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

// The texts are all valid JSON, so the refusal comes from the delta rules: an outer array of
// objects, exactly one kind of operation in each, whole lengths that are not negative, and
// attributes that are an object.
TEST(DeltaJson, MalformedOperationsFail) {
    for (const char* text : {R"({"insert":"a"})", R"([1])", R"([{"insert":1}])", R"([{"retain":-1}])", R"([{"retain":1.5}])",
                             R"([{"insert":"a","delete":1}])", R"([{}])", R"([{"insert":"a","attributes":[1]}])"}) {
        EXPECT_THROW(Delta::fromJson(parseJson(std::string_view(text))), FormatException) << text;
    }
}

// The direct text writer and reader against the tree's: the writer's bytes are dumpJson's, and
// the reader gives what Delta::fromJson(parseJson(text)) gives, operations as written.
TEST(DeltaJsonText, WritesTheTreesBytesAndReadsTheSameOperations) {
    const QString high = QString(QChar(0xD83D));
    const QString low = QString(QChar(0xDE00));
    const QString controls = QString::fromUtf8("tab\tnew\nline\rcr\bbs\ffeed") + QChar(0x01) + QChar(0x1F) + QChar(0x7F);
    std::vector<Delta> deltas = {
        Delta(),
        Delta().insert("plain"),
        Delta().insert("quote \" backslash \\ slash / and ") .insert("bold", bold()),
        Delta().insert(controls, {{"node_id", "n\"1\\"}, {"text", "\n\t\u00e9"}}),
        Delta().insert(QString::fromUtf8("emoji \xF0\x9F\x98\x80, e\xCC\x81, \xE4\xB8\xAD\xE6\x96\x87, \xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA")),
        Delta().insert("a" + high).insert(low + "b", bold()).insert(QString(QChar(0xDBFF))),
        Delta().insertEmbed({{"image", {{"url", "https://x/y?a=\"1\""}, {"size", {1, 2.5, -3}}}}}, {{"node_id", "e"}}),
        Delta().retain(3, noBold()).remove(2).retain(Delta::kInfinity - 1).insert("x", {{"n", 1.25}, {"z", nullptr}, {"b", false}}),
        Delta().retain(7, {{"list", {{"nested", Json::array({Json::object(), nullptr, "s"})}}}}),
    };
    // A long body of task lines, as a list of 10,000 tasks stores it.
    Delta body;
    // Each pass adds a title without attributes and a newline with its own, so nothing merges and
    // the body has 6000 operations. The characters run from U+4E00 to U+59B7, well below the
    // surrogates.
    for (int i = 0; i < 3000; ++i) {
        body.insert(QStringLiteral("title %1 \"%2\"").arg(i).arg(QChar(0x4E00 + i)));
        body.insert("\n", {{"node_id", QStringLiteral("node-%1").arg(i).toStdString()}, {"task_id", QStringLiteral("task-%1").arg(i).toStdString()}});
    }
    deltas.push_back(body);
    for (const Delta& delta : deltas) {
        const std::string text = deltaToJsonText(delta);
        // Stops at the first differing text, since the reads below are only meaningful on text
        // both writers agree on.
        ASSERT_EQ(text, dumpJson(delta.toJson()));
        EXPECT_EQ(deltaFromJsonText(text).operations(), delta.operations()) << text.substr(0, 200);
        EXPECT_EQ(deltaFromJsonText(text).operations(), Delta::fromJson(parseJson(std::string_view(text))).operations());
    }
}

// Texts the writer does not make, and texts that are no delta: the direct reader answers as the
// tree reader does, the same operations or the same exception.
TEST(DeltaJsonText, ReadsEveryTextAsTheTreeReaderDoes) {
    // The list mixes texts that parse, such as lengths written as 2.0 or 1e2 and a repeated key,
    // with broken ones. None carries an expected result: the tree reader decides, so a new text
    // can be added without working out its outcome.
    const std::vector<std::string> texts = {
        " [ ] ",
        "[]",
        R"([ {"attributes" : {"bold":true} , "insert" : "a"} , {"retain":2.0}, {"delete":1e2} ])",
        R"([{"insert":"a","attributes":null},{"retain":3,"attributes":{}},{"delete":1,"attributes":{"bold":true}}])",
        R"([{"insert":"a","insert":"b"}])",
        R"([{"insert":"a","other":1}])",
        R"([{"insert":"\ud83d\ude00\ud83d","attributes":{"k":"\udc00"}}])",
        R"([{"insert":"\u0000\u001f\/"}])",
        R"([{"retain":18446744073709551615}])",
        R"([{"retain":9223372036854775807}])",
        R"([{"insert":{"a":{"a":{"a":[1,2,{"b":null}]}}}}])",
        "[{\"insert\":\"\xC3\xA9\xE2\x82\xAC\"}]",
        // Raw bytes that are no UTF-8, beside and without a lone surrogate escape.
        "[{\"insert\":\"\xFF\"}]",
        "[{\"insert\":\"\\ud800\xFF\"}]",
        R"({"insert":"a"})",
        R"([1])",
        R"([{"insert":1}])",
        R"([{"insert":null}])",
        R"([{"retain":-1}])",
        R"([{"retain":1.5}])",
        R"([{"retain":"1"}])",
        R"([{"insert":"a","delete":1}])",
        R"([{}])",
        R"([{"insert":"a","attributes":[1]}])",
        R"([{"insert":"a"})",
        R"([{"insert":"a"}] x)",
        R"([{"insert":"a}])",
        R"([{"insert":"a\q"}])",
        "[{\"insert\":\"a\nb\"}]",
        R"([{"insert":"a"},])",
        "",
        "nul",
    };
    for (const std::string& text : texts) {
        std::optional<Delta> tree;
        QString treeError;
        // Only FormatException counts as a refusal. Any other exception from either reader escapes
        // and fails the test.
        try {
            tree = Delta::fromJson(parseJson(std::string_view(text)));
        } catch (const FormatException& e) {
            treeError = e.message();
        }
        std::optional<Delta> direct;
        QString directError;
        try {
            direct = deltaFromJsonText(text);
        } catch (const FormatException& e) {
            directError = e.message();
        }
        // Must be an assertion that ends the test, because the comparison below dereferences both
        // results once the tree reader has succeeded.
        ASSERT_EQ(direct.has_value(), tree.has_value()) << text << ": " << directError.toStdString() << " / " << treeError.toStdString();
        if (tree) {
            EXPECT_EQ(direct->operations(), tree->operations()) << text;
        } else {
            EXPECT_EQ(directError, treeError) << text;
        }
    }
}

}  // namespace
}  // namespace kit
