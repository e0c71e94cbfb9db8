/*
 * Follows numbers from text to value: the extractors cut them out of a phrase, the parser turns a
 * piece into a double and a resolution text, and the formatter fixes how that text looks. The tag
 * in data connects the steps, since it records how the number is written, such as IntegerNum for
 * digits, IntegerEng for words or DoublePow for powers, and the parser cases pass it back in.
 * Extractors are shared instances, which is why one test checks that a caller cannot spoil results
 * memoised during a RecognitionScope.
 */
#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/numbers/base_number_parser.h"
#include "ui/nlp/src/numbers/number_extractors.h"

#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Start and length count UTF-16 units, as QString does.
struct Found {
    qsizetype start;
    qsizetype length;
    const char* tag;
};

// Used for failure messages only; "1,000" gives "[0,5 IntegerNum] ".
std::string describe(const ExtractResults& results) {
    std::string s;
    for (const auto& r : results) {
        s += "[" + std::to_string(r.start) + "," + std::to_string(r.length) + " " + r.data.value_or(QString()).toStdString() + "] ";
    }
    return s;
}

TEST(NumberExtractorTest, IntegersByRunsCoveredByOneMatch) {
    struct Case {
        const char16_t* text;
        std::vector<Found> expected;
    };
    // A minus is a sign at the start of "-5" but a separator in "3-5", which gives two numbers.
    // "1.5m" gives nothing, not even its 1 or 5, because the whole is no integer. A plain space
    // and U+202F may group digits, but U+00A0 splits "1 000" into two numbers. Words match in
    // lower case only, so "Twenty one" yields just "one" at 7.
    const Case cases[] = {
        {u"1,000", {{0, 5, "IntegerNum"}}},
        {u"twenty one", {{0, 10, "IntegerEng"}}},
        {u"twenty-one", {{0, 10, "IntegerEng"}}},
        {u"Twenty one", {{7, 3, "IntegerEng"}}},
        {u"a dozen", {{0, 7, "IntegerEng"}}},
        {u"half a dozen", {{0, 12, "IntegerEng"}}},
        {u"3 dozen", {{0, 7, "IntegerNum"}}},
        {u"2 hundred", {{0, 9, "IntegerNum"}}},
        {u"-5", {{0, 2, "IntegerNum"}}},
        {u"3-5", {{0, 1, "IntegerNum"}, {2, 1, "IntegerNum"}}},
        {u"12k", {{0, 3, "IntegerNum"}}},
        {u"1.5m", {}},
        {u"1 000", {{0, 5, "IntegerNum"}}},
        {u"1\u202F000", {{0, 5, "IntegerNum"}}},
        {u"1\u00A0000", {{0, 1, "IntegerNum"}, {2, 3, "IntegerNum"}}},
        {u"no numbers here", {}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const ExtractResults results = IntegerExtractor::getInstance().extract(text);
        // Stops before the loop, which indexes both lists, and prints what was found instead.
        ASSERT_EQ(results.size(), c.expected.size()) << text.toStdString() << ": " << describe(results);
        for (size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i].start, c.expected[i].start) << text.toStdString();
            EXPECT_EQ(results[i].length, c.expected[i].length) << text.toStdString();
            EXPECT_EQ(results[i].data, QString::fromLatin1(c.expected[i].tag)) << text.toStdString();
            EXPECT_EQ(results[i].type, u"builtin.num.integer"_qs);
        }
    }
}

TEST(NumberExtractorTest, OrdinalsAndCardinals) {
    // The words between the numbers are left out, and "twenty second" stays one ordinal instead of
    // a cardinal and an ordinal.
    auto ordinals = OrdinalExtractor::getInstance().extract(u"the 5th and twenty second"_qs);
    ASSERT_EQ(ordinals.size(), 2u) << describe(ordinals);
    EXPECT_EQ(ordinals[0].text, u"5th"_qs);
    EXPECT_EQ(ordinals[1].text, u"twenty second"_qs);
    EXPECT_TRUE(ordinals[1].metadata.has_value());
    auto cardinals = CardinalExtractor::getInstance().extract(u"2.5 hours or three point five"_qs);
    ASSERT_EQ(cardinals.size(), 2u) << describe(cardinals);
    // The tags tell digits from words: "2.5" is DoubleNum, "three point five" DoubleEng.
    EXPECT_EQ(cardinals[0].data, u"DoubleNum"_qs);
    EXPECT_EQ(cardinals[1].data, u"DoubleEng"_qs);
    // Fixes the number of patterns, so adding or dropping one fails here until the count is
    // changed too.
    EXPECT_EQ(CardinalExtractor::getInstance().regexes().size(), 19u);
}

TEST(NumberExtractorTest, ResultsAreMemoisedWithinOneScopeOnly) {
    // Has to be open across both calls; otherwise the second would say nothing about the memo.
    RecognitionScope scope;
    auto first = IntegerExtractor::getInstance().extract(u"3 days"_qs);
    first.clear();  // a reader's change never reaches the memo
    auto second = IntegerExtractor::getInstance().extract(u"3 days"_qs);
    EXPECT_EQ(second.size(), 1u);
}

TEST(NumberParserTest, ReadsDigitsWordsAndPowers) {
    struct Case {
        const char16_t* text;
        const char* tag;  // nullptr: chosen from the text
        double value;
        const char* resolution;
    };
    // Words combine by multiplying and adding: "two thousand and five" is 2 * 1000 + 5, "hundred
    // thousand" 100 * 1000. After "point" both styles work: "two five" is read digit by digit,
    // "twenty five" as one number, and each gives .25. A comma groups thousands in "1,000" but is
    // a decimal comma in "1,50" and "12,5", which carry the DoubleNum tag.
    const Case cases[] = {
        {u"twenty one", "IntegerEng", 21, "21"},
        {u"twenty-one", "IntegerEng", 21, "21"},
        {u"one hundred twenty three", "IntegerEng", 123, "123"},
        {u"two thousand and five", "IntegerEng", 2005, "2005"},
        {u"a hundred", "IntegerEng", 100, "100"},
        {u"hundred thousand", "IntegerEng", 100000, "100000"},
        {u"a dozen", "IntegerEng", 12, "12"},
        {u"half a dozen", "IntegerEng", 6, "6"},
        {u"3 dozen", "IntegerNum", 36, "36"},
        {u"12k", "IntegerNum", 12000, "12000"},
        {u"2 hundred", "IntegerNum", 200, "200"},
        {u"three point five", "DoubleEng", 3.5, "3.5"},
        {u"two point twenty five", "DoubleEng", 2.25, "2.25"},
        {u"one point two five", "DoubleEng", 1.25, "1.25"},
        {u"1,000", "IntegerNum", 1000, "1000"},
        {u"1,000,000", "IntegerNum", 1000000, "1000000"},
        {u"1,50", "DoubleNum", 1.5, "1.5"},
        {u"12,5", "DoubleNum", 12.5, "12.5"},
        {u"1 000", "IntegerNum", 1000, "1000"},
        {u"-5", "IntegerNum", -5, "-5"},
        {u"minus three", "IntegerEng", -3, "-3"},
        {u"1.5e3", "DoublePow", 1500, "1500"},
        {u"2^3", "DoublePow", 8, "8"},
        {u"1e-7", "DoublePow", 1e-7, "1E-07"},
        {u"7", nullptr, 7, "7"},
    };
    BaseNumberParser parser;
    for (const auto& c : cases) {
        ExtractResult er;
        er.text = QString::fromUtf16(c.text);
        er.length = er.text.size();
        er.type = u"builtin.num.integer"_qs;
        // Without a tag the field stays unset, which is not the same as an empty string.
        if (c.tag) {
            er.data = QString::fromLatin1(c.tag);
        }
        const ParseResult result = parser.parse(er);
        ASSERT_TRUE(result.value) << er.text.toStdString();
        // The small tolerance allows for rounding in binary fractions. The resolution text on the
        // next line is compared exactly.
        EXPECT_NEAR(*result.value, c.value, 1e-12) << er.text.toStdString();
        EXPECT_EQ(result.resolutionStr, QString::fromLatin1(c.resolution)) << er.text.toStdString();
    }
}

TEST(NumberParserTest, OrdinalsCarryTheirOffset) {
    BaseNumberParser parser;
    // The metadata goes in empty; the parser fills in the offset and what it is relative to.
    ExtractResult er{0, 13, u"builtin.num.ordinal"_qs, u"twenty first"_qs, u"OrdinalEng"_qs, Metadata{}};
    const ParseResult result = parser.parse(er);
    ASSERT_TRUE(result.value);
    EXPECT_EQ(*result.value, 21);
    ASSERT_TRUE(result.metadata);
    // The offset is the number as text, counted from the start: "twenty first" is 21.
    EXPECT_EQ(result.metadata->offset, u"21"_qs);
    EXPECT_EQ(result.metadata->relativeTo, u"start"_qs);
    // 2.5 becomes 2, not 3. The type "x" does not matter here; the tag decides how the text is
    // read.
    EXPECT_EQ(ParseToInt(parser, ExtractResult{0, 14, u"x"_qs, u"two point five"_qs, u"DoubleEng"_qs, {}}), 2);
}

TEST(NumberFormatTest, CanonicalTexts) {
    // Whole values have no decimal point. Very large and very small ones use a capital E with a
    // sign and at least two exponent digits, hence 1E-07. The parser's resolution for "1e-7" has
    // the same form, so a change here shows up there as well.
    EXPECT_EQ(NumberFormatUtility::format(3.0), u"3"_qs);
    EXPECT_EQ(NumberFormatUtility::format(0.5), u"0.5"_qs);
    EXPECT_EQ(NumberFormatUtility::format(1e21), u"1E+21"_qs);
    EXPECT_EQ(NumberFormatUtility::format(1.5e21), u"1.5E+21"_qs);
    EXPECT_EQ(NumberFormatUtility::format(1e-7), u"1E-07"_qs);
}

}  // namespace
}  // namespace nlp
