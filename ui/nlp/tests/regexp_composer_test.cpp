/*
 * Checks the layer between the pattern tables and the regex engines: group names are rewritten
 * before compiling and restored when a match is read, look-behinds are bounded for the core
 * engine, and the tables' patterns are composed by name. The first tests use small patterns made
 * for one rule each, the later ones the real tables.
 */
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/numbers/english_numeric.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"
#include "ui/zyn_native_regex/native_regex.h"

#include "kit/testing/qstring_printer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nlp {
namespace {

TEST(RegExpComposerTest, SanitizesAndRestoresGroupNames) {
    // Each named group gets "iii" and a number that runs on across all names, so the two "year"
    // groups become 0 and 2 with suffix_num as 1 between them. An underscore turns into "ii".
    EXPECT_EQ(RegExpComposer::sanitizeGroups(uR"((?<year>\d{4})|(?<suffix_num>\d)|(?<year>\d{2}))"_qs),
              uR"((?<yeariii0>\d{4})|(?<suffixiinumiii1>\d)|(?<yeariii2>\d{2}))"_qs);
    // Look-behinds also open with "(?<" and must not be taken for named groups.
    EXPECT_EQ(RegExpComposer::sanitizeGroups(uR"((?<!\d)(?<=\s)x)"_qs), uR"((?<!\d)(?<=\s)x)"_qs);
    EXPECT_EQ(RegExpComposer::restoreGroupName(u"yeariii2"_qs), u"year"_qs);
    EXPECT_EQ(RegExpComposer::restoreGroupName(u"suffixiinumiii1"_qs), u"suffix_num"_qs);
}

TEST(RegExpComposerTest, RepeatedNamesMergeIntoTheLastNonEmptyCapture) {
    auto both = RegExpComposer::sanitizeGroupsAndCompile(uR"((?<year>\d)(?<year>\d))"_qs);
    auto m = RegExpComposer::firstMatch(*both, u"12"_qs);
    ASSERT_TRUE(m);
    const NlpMatchGroup year = m->getGroup(u"year"_qs);
    // Both groups match, "1" and then "2". The merged group reports the later one with its index,
    // while captures keeps both in order.
    EXPECT_EQ(year.value, u"2"_qs);
    EXPECT_EQ(year.index, 1);
    ASSERT_EQ(year.captures.size(), 2u);
    EXPECT_EQ(year.captures[0].value, u"1"_qs);

    auto second = RegExpComposer::sanitizeGroupsAndCompile(uR"((?<year>\d{4})|x(?<year>\d{2}))"_qs);
    m = RegExpComposer::firstMatch(*second, u"x24"_qs);
    ASSERT_TRUE(m);
    // The first "year" takes no part in matching "x24". It must neither add a second group nor
    // leave an empty capture behind.
    ASSERT_EQ(m->groups.size(), 1u);
    EXPECT_EQ(m->getGroup(u"year"_qs).value, u"24"_qs);
    EXPECT_EQ(m->getGroup(u"year"_qs).captures.size(), 1u);

    auto empty = RegExpComposer::sanitizeGroupsAndCompile(uR"(a(?<gap>x*)b)"_qs);
    m = RegExpComposer::firstMatch(*empty, u"ab"_qs);
    ASSERT_TRUE(m);
    // "gap" takes part but matches zero characters, and this counts as no success. The group is
    // still listed, and asking for a name the pattern lacks gives a failed group, not an error.
    EXPECT_FALSE(m->getGroup(u"gap"_qs).success());
    EXPECT_TRUE(m->getGroup(u"gap"_qs).captures.empty());
    EXPECT_FALSE(m->getGroup(u"weekday"_qs).success());
    EXPECT_EQ(m->groups.size(), 1u);
}

TEST(RegExpComposerTest, EdgeTests) {
    auto at = RegExpComposer::compile(uR"(\bat\b)"_qs);
    EXPECT_TRUE(NlpRegExp::matchBegin(*at, u"  at 5"_qs));
    EXPECT_FALSE(NlpRegExp::matchBegin(*at, u"meet at 5"_qs));
    auto after = RegExpComposer::compile(uR"(\bafter\b)"_qs);
    auto end = NlpRegExp::matchEnd(*after, u"after 5 or after"_qs);
    ASSERT_TRUE(end);
    // The first "after" stands at 0, but only the one at 11 reaches the end of the text.
    EXPECT_EQ(end->start, 11);
    EXPECT_FALSE(NlpRegExp::matchEnd(*after, u"after 5"_qs));
    auto may = RegExpComposer::compile(u"may"_qs);
    // The last argument decides whether surrounding spaces are ignored. RegExpComposer::matchExact
    // has no such switch and ignores them.
    EXPECT_TRUE(NlpRegExp::matchExact(*may, u"  may "_qs, true));
    EXPECT_FALSE(NlpRegExp::matchExact(*may, u"  may "_qs, false));
    EXPECT_TRUE(RegExpComposer::matchExact(*may, u"  may  "_qs));
    EXPECT_FALSE(RegExpComposer::matchExact(*may, u"may 5"_qs));
}

TEST(RegExpComposerTest, CoreEngineBoundsNestedLookbehinds) {
    // Inside a look-behind, b+ becomes b{1,10} and c* becomes c{0,10}, so longer runs are no
    // longer covered there. The d+ outside, character classes and escaped signs stay as they are.
    EXPECT_EQ(boundLookbehindsForCore(uR"((?<=a(?<!b+)c*)d+[*+])"_qs), uR"((?<=a(?<!b{1,10})c{0,10})d+[*+])"_qs);
    EXPECT_EQ(boundLookbehindsForCore(uR"((?<=[+*]\+)x)"_qs), uR"((?<=[+*]\+)x)"_qs);
}

// Every composed pattern compiles on the path it runs on, so that no pattern error reaches a user.
TEST(RegExpComposerTest, EveryDefinitionCompilesOnBothEngines) {
    const QString coreOnly = u"RelativeDurationUnitRegex"_qs;
    // An ASSERT in here leaves only the lambda, so one missing pattern does not keep the rest from
    // being checked.
    auto check = [&](const QString& name, const Regex& regex) {
        ASSERT_TRUE(regex) << name.toStdString();
        EXPECT_NO_THROW(regex->firstMatch(u"next week at 5pm"_qs)) << name.toStdString();
        if (regex->source().contains(u"(?<=") || regex->source().contains(u"(?<!")) {
            // Prepared lazily for the native engine; the one pattern with a nested look-behind
            // only ever runs on the core engine.
            if (name == coreOnly) {
                // The throw is expected, not just tolerated: if this pattern becomes usable
                // natively, the test fails and the exception can go.
                EXPECT_THROW(regex->prepared(), std::out_of_range);
                return;
            }
        }
        EXPECT_NO_THROW(RegExpComposer::getMatchesSimple(*regex, u"next week at 5pm"_qs)) << name.toStdString();
    };
    for (const QString& name : EnglishDateTime::definitionNames()) {
        check(name, EnglishDateTime::regex(name));
    }
    for (const QString& name : EnglishNumeric::definitionNames()) {
        check(name, EnglishNumeric::regex(name));
    }
    // Without a lower bound, an empty table would let the loops pass with nothing checked.
    EXPECT_GT(EnglishDateTime::definitionNames().size(), 150);
}

TEST(RegExpComposerTest, ComposesTemplatesByName) {
    // The closing (?!\p{L}) keeps a short form from matching the start of a longer word, as "mar"
    // in "marble".
    EXPECT_EQ(EnglishDateTime::definition(u"MonthRegex"_qs),
              uR"(\b(?<month>apr(il)?|aug(ust)?|dec(ember)?|feb(ruary)?|jan(uary)?|july?|june?|mar(ch)?|may|nov(ember)?|oct(ober)?|sept(ember)?|sep)(?!\p{L}))"_qs);
    EXPECT_EQ(EnglishDateTime::definition(u"PmDescRegex"_qs), uR"((:?(pm\b|p\s*\.\s*m\s*\.|p[\.]?\s*m\b)))"_qs);
    EXPECT_THROW(EnglishDateTime::definition(u"NoSuchRegex"_qs), std::out_of_range);
}

}  // namespace
}  // namespace nlp
