#include "ui/zyn_native_regex/literal_prefilter.h"

#include "ui/zyn_native_regex/native_regex.h"
#include "ui/zyn_native_regex/native_regex_memo.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace zyn {
namespace {

struct DerivationCase {
    const char16_t* pattern;
    const char16_t* requirement;  // LiteralPrefilter::describe(); empty for none
};

// What each construct adds, and the constructs that must give up or add nothing.
TEST(LiteralPrefilterTest, DerivesWhatEveryMatchContains) {
    const DerivationCase cases[] = {
        {u"next week", u"\"next week\""},
        // A quantified unit ends the run it belongs to; an optional one is left out.
        {u"ab+c", u"\"ab\" & \"c\""},
        {u"colou?r", u"\"colo\" & \"r\""},
        {u"days*", u"\"day\""},
        {u"x{2,3}yz", u"\"yz\" & \"x\""},
        {u"x{0,3}yz", u"\"yz\""},
        {u"(?:ab){1}c", u"\"ab\" & \"c\""},
        // Alternations need one atom of each branch's best clause; a branch needing nothing
        // makes the group need nothing.
        {u"\\b(mon|tues?|wed)day\\b", u"\"day\" & (\"mon\"|\"tue\"|\"wed\")"},
        {u"(?<unit>hour|minute)s", u"(\"hour\"|\"minute\") & \"s\""},
        {u"(a|)b", u"\"b\""},
        {u"(?:sun|mon)?day", u"\"day\""},
        {u"year|\\d+", u"(\"year\"|[0-9\u2026])"},
        // Digit sets and classes without spaces or lower-case letters count; others do not.
        {u"\\d{1,2}:\\d\\d", u"[0-9\u2026] & \":\""},
        {u"[0-5]\\d", u"[0-5] & [0-9\u2026]"},
        {u"[$\u20ac]\\d", u"[$\u2026] & [0-9\u2026]"},
        {u"[-/.]", u"[-./]"},
        {u"\\s+at\\s+", u"\"at\""},
        {u"[a-z]+", u""},
        {u"[^a-z]x", u"\"x\""},
        {u"\\w+", u""},
        // Look-arounds read text outside the match or only test it.
        {u"(?<!\\d)(?<=on )(?=\\s)(?!x)pm", u"\"pm\""},
        {u"(?<![$])am\\b", u"\"am\""},
        // Escaped punctuation is literal; property escapes match one unit of anything.
        {u"a\\.m\\.", u"\"a.m.\""},
        {u"(?!\\p{L})x\\p{L}y", u"\"x\" & \"y\""},
        // Anything not read for certain gives no requirement at all.
        {u"(?i)next", u""},
        {u"(a)\\1", u""},
        {u"\\x41b", u""},
        {u"\\Qa.b\\E", u""},
        {u"(?(1)a|b)c", u""},
        {u"(?|a|b)c", u""},
        {u"(*UCP)\\d", u""},
        {u"[[:digit:]]x", u""},
        {u"a)", u""},
        {u"(a", u""},
        {u"", u""},
    };
    for (const DerivationCase& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        const LiteralPrefilter prefilter = LiteralPrefilter::derive(pattern);
        EXPECT_EQ(prefilter.describe(), QString::fromUtf16(c.requirement)) << pattern.toStdString();
        EXPECT_EQ(prefilter.restricts(), *c.requirement != u'\0') << pattern.toStdString();
    }
}

struct AdmissionCase {
    const char16_t* pattern;
    const char16_t* text;
    bool admitted;
};

TEST(LiteralPrefilterTest, RulesOutOnlyTextsWithoutARequiredAtom) {
    const AdmissionCase cases[] = {
        {u"next week", u"meet next week", true},
        {u"next week", u"next  week", false},
        {u"next week", u"week next", false},  // every unit present, not side by side
        {u"abc", u"ab bc", false},            // every pair of neighbours present, not the run
        {u"\\d+\\s*(am|pm)", u"at 5pm", true},
        {u"\\d+\\s*(am|pm)", u"at five pm", false},
        {u"\\d+\\s*(am|pm)", u"at 5 o'clock", false},
        {u"\\d+", u"\u0663", true},  // non-ASCII units pass a widened set
        {u"\u2014|--", u"a \u2014 b", true},
        {u"\u2014|--", u"a \u2013 b", false},
        {u"\u2014|--", u"a - b", false},
        {u"(?i)next", u"NEXT", true},
        {u"", u"", true},
    };
    for (const AdmissionCase& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(LiteralPrefilter::derive(pattern).admits(text), c.admitted)
            << pattern.toStdString() << " on " << text.toStdString();
    }
}

// Random texts over each pattern's own units: whenever the prefilter rules a text out, PCRE2
// finds no match in it either (and each pattern sees texts of both kinds).
TEST(LiteralPrefilterTest, NeverRulesOutATextTheEngineMatches) {
    const char16_t* patterns[] = {
        u"\\b(?<weekday>(?:sun|mon|tues?|thurs?|fri)(day)?|thu|wedn(esday)?|weds?|sat(urday)?)s?\\b",
        u"(the\\s*)?(?<!(\\d:|\\$)\\s*|\\d)(?<day>(?:3[0-1]|[1-2]\\d|0?[1-9])(?:th|nd|rd|st)?)(?=\\b|t)",
        u"\\b(?<![$])(?<year>((1\\d|20)\\d{2})|2100)(?!\\.0\\b)\\b",
        u"(am\\b|a\\s*\\.\\s*m\\s*\\.|a[\\.]?\\s*m\\b)",
        u"(?<oclock>o\\s*((\u2019|\u2018|')\\s*)?clock|sharp)",
        u"([^a-z]{1,}|\\b)(?<unit>(h(ou)?r|min(ute)?|sec(ond)?)(?<plural>s)?|h)\\b",
        u"(?<hour>2[0-4]|[0-1]?\\d):(?<min>[0-5]\\d)(\\s*(a|p)\\.?m)?",
        u"\\b(in|after)\\s+(?<num>\\d+)\\s+(days?|weeks?)\\b",
        u"x{2,}y|z+w?v{0,2}",
        u"(--|-|\u2014|~)",
    };
    // Texts of a few tokens: single units and pieces of the patterns' words.
    const QStringList tokens = {
        u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"7"_qs, u"12"_qs, u"31"_qs, u"2024"_qs, u"1999"_qs, u" "_qs, u"  "_qs,
        u":"_qs, u"."_qs, u"$"_qs, u"'"_qs, u"\u2019"_qs, u"-"_qs, u"\u2014"_qs, u"~"_qs, u"a"_qs, u"m"_qs, u"p"_qs,
        u"o"_qs, u"h"_qs, u"s"_qs, u"x"_qs, u"y"_qs, u"z"_qs, u"w"_qs, u"v"_qs, u"D"_qs, u"the"_qs, u"th"_qs,
        u"st"_qs, u"mon"_qs, u"day"_qs, u"tue"_qs, u"sat"_qs, u"wed"_qs, u"am"_qs, u"pm"_qs, u"clock"_qs,
        u"sharp"_qs, u"5:30"_qs, u"in 2 days"_qs, u"hour"_qs, u"min"_qs, u"sec"_qs, u"in"_qs, u"after"_qs, u"days"_qs, u"week"_qs, u"ute"_qs,
    };
    std::mt19937 random(36);
    for (const char16_t* raw : patterns) {
        const QString pattern = QString::fromUtf16(raw);
        const LiteralPrefilter prefilter = LiteralPrefilter::derive(pattern);
        ASSERT_TRUE(prefilter.restricts()) << pattern.toStdString();
        const auto regex = prepareRegex(pattern);
        int ruledOut = 0;
        int matched = 0;
        for (int round = 0; round < 4000; ++round) {
            QString text;
            const int length = static_cast<int>(random() % 7);
            for (int k = 0; k < length; ++k) {
                text += tokens[static_cast<qsizetype>(random() % tokens.size())];
            }
            const bool found = regex->matchFirst(text) != nullptr;
            matched += found ? 1 : 0;
            if (!prefilter.admits(text)) {
                ++ruledOut;
                EXPECT_FALSE(found) << pattern.toStdString() << " on \"" << text.toStdString() << '"';
            }
        }
        EXPECT_GT(ruledOut, 0) << pattern.toStdString();
        EXPECT_GT(matched, 0) << pattern.toStdString();
    }
}

TEST(LiteralPrefilterTest, AnAuditRunsTheSearchesThePrefilterAnswers) {
    auto regex = prepareRegex(u"\\d+ days"_qs);
    const quint64 before = nativeSearchCount();
    PrefilterAuditScope audit;
    EXPECT_FALSE(regex->matchFirst(u"in two days"_qs));
    EXPECT_TRUE(regex->matchAll(u"in 2 days"_qs).size() == 1);
    EXPECT_EQ(audit.ruledOut(), 1u);
    EXPECT_TRUE(audit.misses().empty());
    // Both calls count as searches, the one the prefilter answered too.
    EXPECT_EQ(nativeSearchCount() - before, 2u);
    audit.note(u"p"_qs, u"t"_qs, true);
    ASSERT_EQ(audit.misses().size(), 1u);
    EXPECT_EQ(audit.misses().front().text, u"t"_qs);
}

}  // namespace
}  // namespace zyn

namespace zyn {
namespace {

// Within a memo scope a text's units are worked out once and found again by its buffer; a text
// written in place afterwards, or one on a borrowed buffer that changes, is read anew.
TEST(LiteralPrefilterTest, AScopeReadsAChangedTextAnew) {
    auto regex = prepareRegex(u"\\d"_qs);
    NativeRegexMemoScope scope;
    QString owned = u"in "_qs + u"5 days"_qs;
    EXPECT_TRUE(regex->mayMatch(owned));
    owned[3] = u'x';
    EXPECT_FALSE(regex->mayMatch(owned));
    owned[3] = u'7';
    EXPECT_TRUE(regex->mayMatch(owned));

    char16_t units[] = u"in 5 days";
    const QString borrowed = QString::fromRawData(reinterpret_cast<const QChar*>(units), 9);
    EXPECT_TRUE(regex->mayMatch(borrowed));
    units[3] = u'x';
    EXPECT_FALSE(regex->mayMatch(borrowed));
}

}  // namespace
}  // namespace zyn
