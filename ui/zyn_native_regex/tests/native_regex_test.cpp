#include "ui/zyn_native_regex/native_regex.h"
#include "ui/zyn_native_regex/native_regex_memo.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

std::optional<NativeSpan> span(qsizetype start, qsizetype end) {
    return NativeSpan{start, end};
}

TEST(NativeRegexTest, FirstMatchHasGroupSpansAndNames) {
    auto regex = prepareRegex(u"(?<day>\\d+)(st|nd|rd|th)?(?<month> of \\w+)?"_qs);
    auto match = regex->matchFirst(u"on the 21st"_qs);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->text(), u"on the 21st"_qs);
    EXPECT_EQ(match->groupNames(), (std::vector<QString>{u"day"_qs, u"month"_qs}));
    // Group 3 did not take part and lies beyond the highest group that did.
    ASSERT_EQ(match->spans().size(), 3u);
    EXPECT_EQ(match->spans()[0], span(7, 11));
    EXPECT_EQ(match->spans()[1], span(7, 9));
    EXPECT_EQ(match->spans()[2], span(9, 11));
    EXPECT_EQ(match->span(u"day"_qs), span(7, 9));
    EXPECT_EQ(match->span(u"month"_qs), std::nullopt);
    EXPECT_EQ(match->span(u"nothing"_qs), std::nullopt);
}

TEST(NativeRegexTest, PreparedPatternNamesItsGroupsAndTheirNumbers) {
    const QString pattern = u"(?<day>\\d+)(st|nd|rd|th)?(?<month> of \\w+)?"_qs;
    struct Case {
        RegexCaptures captures;
        int monthNumber;  // the unnamed group counts only when every group captures
    };
    for (const Case& c : {Case{RegexCaptures::all, 3}, Case{RegexCaptures::namedOnly, 2}}) {
        auto regex = prepareRegex(pattern, c.captures);
        EXPECT_EQ(regex->groupNames(), (std::vector<QString>{u"day"_qs, u"month"_qs}));
        EXPECT_EQ(regex->groupNumber(u"day"_qs), 1);
        EXPECT_EQ(regex->groupNumber(u"month"_qs), c.monthNumber);
        EXPECT_EQ(regex->groupNumber(u"nothing"_qs), -1);
        EXPECT_EQ(regex->matchFirst(u"the 3rd of may"_qs)->spans()[static_cast<size_t>(c.monthNumber)], span(7, 14));
    }
}

TEST(NativeRegexTest, GroupThatDidNotTakePartInsideTheMatchHasNoSpan) {
    auto regex = prepareRegex(u"(?<a>x)|(?<b>y)(?<c>z)"_qs);
    auto match = regex->matchFirst(u"yz"_qs);
    ASSERT_TRUE(match);
    ASSERT_EQ(match->spans().size(), 4u);
    EXPECT_EQ(match->spans()[1], std::nullopt);
    EXPECT_EQ(match->span(u"a"_qs), std::nullopt);
    EXPECT_EQ(match->span(u"c"_qs), span(1, 2));
}

TEST(NativeRegexTest, OffsetsCountUtf16CodeUnits) {
    auto regex = prepareRegex(u"\\d+"_qs);
    const QString text = u"\U0001F600 é 42"_qs;  // a surrogate pair, then a BMP letter
    auto match = regex->matchFirst(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->spans()[0], span(5, 7));
}

TEST(NativeRegexTest, NoMatchGivesNone) {
    auto regex = prepareRegex(u"\\bnoon\\b"_qs);
    EXPECT_FALSE(regex->matchFirst(u"afternoons"_qs));
    EXPECT_TRUE(regex->matchAll(u"afternoons"_qs).empty());
}

TEST(NativeRegexTest, MatchesAreCaseSensitiveAndAsciiClasses) {
    auto regex = prepareRegex(u"\\w+"_qs);
    auto match = regex->matchFirst(u"ü abc"_qs);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->spans()[0], span(2, 5));
    EXPECT_FALSE(prepareRegex(u"may"_qs)->matchFirst(u"May"_qs));
}

TEST(NativeRegexTest, MatchAllSearchesTheRestAsATextOfItsOwn) {
    // "^" matches at the start and again where the previous match ended.
    auto anchored = prepareRegex(u"^ab"_qs);
    auto matches = anchored->matchAll(u"ababxab"_qs);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0]->spans()[0], span(0, 2));
    EXPECT_EQ(matches[1]->spans()[0], span(2, 4));
    EXPECT_EQ(matches[1]->text(), u"ababxab"_qs);

    // A look-behind does not see the text before the offset.
    auto behind = prepareRegex(u"(?<!a)b"_qs);
    auto bs = behind->matchAll(u"bab"_qs);
    ASSERT_EQ(bs.size(), 1u);
    EXPECT_EQ(bs[0]->spans()[0], span(0, 1));
}

TEST(NativeRegexTest, MatchAllMovesOnAfterEmptyMatches) {
    auto regex = prepareRegex(u"x*"_qs);
    auto matches = regex->matchAll(u"axxb"_qs);
    std::vector<NativeSpan> spans;
    for (const auto& m : matches) {
        spans.push_back(*m->spans()[0]);
    }
    EXPECT_EQ(spans, (std::vector<NativeSpan>{{0, 0}, {1, 3}, {3, 3}}));
}

TEST(NativeRegexTest, LookbehindRepetitionsAreBoundedBeforeCompiling) {
    // Unbounded look-behind: refused by PCRE2 as written, accepted after the rewrite.
    auto regex = prepareRegex(u"(?<=\\bon\\s+)\\d+"_qs);
    EXPECT_EQ(regex->pattern(), u"(?<=\\bon\\s+)\\d+"_qs);
    auto match = regex->matchFirst(u"due on   15"_qs);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->spans()[0], span(9, 11));
}

TEST(NativeRegexTest, RejectedPatternReportsMessageAndOffset) {
    try {
        prepareRegex(u"ab(c"_qs);
        FAIL() << "expected a pattern error";
    } catch (const NativeRegexPatternException& e) {
        EXPECT_EQ(e.offset(), 4);
        EXPECT_EQ(std::string(e.what()),
                  "NativeRegexPatternException: missing closing parenthesis at 4");
    }
}

TEST(NativeRegexTest, RunawayBacktrackingEndsAsNoMatch) {
    auto regex = prepareRegex(u"(a+)+b"_qs);
    const QString text = QString(40, u'a') + u'c';
    EXPECT_FALSE(regex->matchFirst(text));
    EXPECT_TRUE(regex->matchAll(text).empty());
    // The pattern still works on text it can decide.
    EXPECT_TRUE(regex->matchFirst(u"aab"_qs));
}

TEST(NativeRegexTest, TooManyGroupsIsAMatchError) {
    QString pattern;
    for (int i = 0; i < 1100; ++i) {
        pattern += u"(a)";
    }
    auto regex = prepareRegex(pattern);
    try {
        regex->matchFirst(QString(1100, u'a'));
        FAIL() << "expected a match error";
    } catch (const NativeRegexException& e) {
        EXPECT_EQ(std::string(e.what()), "NativeRegexException: The number of captured substrings is too large");
    }
}

// Look-behinds whose length varies and whose branches end in a word-boundary test are where the
// compiled (JIT) form of a pattern and the interpreter disagree; every answer here is the
// interpreter's.
TEST(NativeRegexTest, VariableLookbehindsEndingInABoundaryMatchAsTheInterpreterDoes) {
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        std::optional<NativeSpan> whole;
    };
    const Case cases[] = {
        {u"(?<=(\\d|\\b))t", u"21st", std::nullopt},
        {u"(?<=(\\d|\\b))t", u"x t", span(2, 3)},
        {u"(?<!(\\d|\\b))t", u"21st", span(3, 4)},
        {u"(?<=(?:\\d|\\b))t", u"21st", std::nullopt},
        {u"(?<=\\s{0,2}\\b)t", u"x t", span(2, 3)},
        {u"(?<=(\\s|\\d\\d)\\b)t", u"x t", span(2, 3)},
        {u"(?<=(\\s|\\d\\d)\\b)t", u"12t", std::nullopt},
        // Boundaries inside a varying look-behind, with more of it after them.
        {u"(?<=\\b(next|this)\\b\\s{1,10})t", u"this t", span(5, 6)},
        {u"(?<=\\b(next|this)\\b\\s{1,10})t", u"xthis t", std::nullopt},
        {u"(?<=(next|\\bthis\\b)\\s+)t", u"next t", span(5, 6)},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        const QString text = QString::fromUtf16(c.text);
        auto match = prepareRegex(pattern)->matchFirst(text);
        const std::optional<NativeSpan> whole = match ? match->spans()[0] : std::nullopt;
        EXPECT_EQ(whole, c.whole) << pattern.toStdString() << " on \"" << text.toStdString() << '"';
    }
}

TEST(NativeRegexTest, NamedOnlyCapturesKeepTheMatchAndTheNamedGroups) {
    const QString pattern = u"(?<day>\\d+)(st|nd|rd|th)?(?<month> of (\\w+))?"_qs;
    const QString text = u"on the 21st of may"_qs;
    auto all = prepareRegex(pattern)->matchFirst(text);
    auto named = prepareRegex(pattern, RegexCaptures::namedOnly)->matchFirst(text);
    ASSERT_TRUE(all);
    ASSERT_TRUE(named);
    EXPECT_EQ(all->spans().size(), 5u);
    // The whole match, then the two named groups, numbered among themselves.
    EXPECT_EQ(named->spans(), (std::vector<std::optional<NativeSpan>>{span(7, 18), span(7, 9), span(11, 18)}));
    EXPECT_EQ(named->groupNames(), all->groupNames());
    for (const QString& name : {u"day"_qs, u"month"_qs}) {
        EXPECT_EQ(named->span(name), all->span(name)) << name.toStdString();
    }
    EXPECT_EQ(named->spans()[0], all->spans()[0]);
    EXPECT_EQ(compileRegexVerbatim(pattern, RegexCaptures::namedOnly)->matchFirst(text)->spans(), named->spans());
}

TEST(NativeRegexMemoTest, SearchesOncePerPatternTextAndKindWithinAScope) {
    auto regex = prepareRegex(u"\\d+"_qs);
    const QString text = u"in 3 days"_qs;
    const quint64 before = nativeSearchCount();
    {
        NativeRegexMemoScope scope;
        auto a = matchFirst(*regex, text);
        auto b = matchFirst(*regex, text);
        EXPECT_EQ(a, b);
        EXPECT_EQ(nativeSearchCount() - before, 1u);
        // A miss is memoised as none.
        EXPECT_FALSE(matchFirst(*regex, u"none"_qs));
        EXPECT_FALSE(matchFirst(*regex, u"none"_qs));
        EXPECT_EQ(nativeSearchCount() - before, 2u);
        // matchAll has its own table; a nested scope shares the outer memo.
        const quint64 beforeAll = nativeSearchCount();
        EXPECT_EQ(matchAll(*regex, text).size(), 1u);
        const quint64 oneRun = nativeSearchCount() - beforeAll;
        {
            NativeRegexMemoScope nested;
            EXPECT_EQ(matchAll(*regex, text).size(), 1u);
        }
        EXPECT_EQ(matchAll(*regex, text).size(), 1u);
        EXPECT_EQ(nativeSearchCount() - beforeAll, oneRun);
    }
    // After the scope the memo is gone and the next call searches again.
    const quint64 after = nativeSearchCount();
    EXPECT_TRUE(matchFirst(*regex, text));
    EXPECT_EQ(nativeSearchCount() - after, 1u);
}

TEST(NativeRegexMemoTest, APatternReleasedInAScopeLeavesNoResultsToTheNextOne) {
    // The memo knows patterns by their object; one released in the scope must not hand its
    // results to a later pattern (the allocator readily gives the new one the same address).
    const QString text = u"in 3 days"_qs;
    NativeRegexMemoScope scope;
    for (const auto& [pattern, expected] : std::vector<std::pair<QString, std::optional<NativeSpan>>>{
             {u"\\d+"_qs, span(3, 4)}, {u"days"_qs, span(5, 9)}, {u"weeks"_qs, std::nullopt}, {u"in"_qs, span(0, 2)}}) {
        auto regex = prepareRegex(pattern);
        auto match = matchFirst(*regex, text);
        EXPECT_EQ(match ? match->spans()[0] : std::nullopt, expected) << pattern.toStdString();
        EXPECT_EQ(matchAll(*regex, text).size(), expected ? 1u : 0u) << pattern.toStdString();
    }
}

}  // namespace
}  // namespace zyn

namespace zyn {
namespace {

TEST(NativeRegexTest, WholeTextScanLetsLookbehindsSeeEarlierText) {
    auto regex = prepareRegex(u"(?<!\\d)-?\\d+"_qs);
    auto matches = regex->matchAllInWholeText(u"3-5 -7"_qs);
    std::vector<NativeSpan> spans;
    for (const auto& m : matches) {
        spans.push_back(*m->spans()[0]);
    }
    EXPECT_EQ(spans, (std::vector<NativeSpan>{{0, 1}, {2, 3}, {4, 6}}));
    // The rest-as-own-text scan sees "-5" without the digit before it.
    EXPECT_EQ(*regex->matchAll(u"3-5"_qs)[1]->spans()[0], (NativeSpan{1, 3}));
    EXPECT_EQ(prepareRegex(u"^ab"_qs)->matchAllInWholeText(u"abab"_qs).size(), 1u);
}

}  // namespace
}  // namespace zyn
