/*
 * Tests small value helpers: fuzzy text matching, conversion of native maps, the version name and
 * change notifiers. The cases share no state, and most compare a result with a literal written out
 * in full.
 */
#include "ui/quillane/utils/change_notifier.h"
#include "ui/quillane/utils/fuzzy_value.h"
#include "ui/quillane/utils/native_interface_map_utils.h"
#include "ui/quillane/utils/package_info_extensions.h"

#include "kit/async/exception.h"

#include <QSet>
#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(FuzzyValueTest, NormalisesCaseBlanksAndDiacritics) {
    // Letters such as ł, æ, œ, ð, ħ and ı have no canonical decomposition in Unicode, so stripping
    // combining marks alone would leave them as they are. Marks that follow their letter as
    // separate code points must go too.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"  Crème Brûlée \t", u"creme brulee"},
        {u"", u""},
        {u"   ", u""},
        {u"ĄĆĘŁŃÓŚŹŻ", u"acelnoszz"},
        {u"Æsir Œuvre ĳs", u"aesir oeuvre ijs"},
        {u"İstanbul ığdır", u"istanbul igdir"},
        {u"c\u0306k\u0306m\u0306 C\u0306", u"ckm c"},
        {u"Cre\u0300me", u"creme"},  // decomposed è
        {u"naïve ÿ ð ħ", u"naive y d h"},
        {u"日本語 😀", u"日本語 😀"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(FuzzyValue::normalize(QString::fromUtf16(input)), QString::fromUtf16(expected))
            << QString::fromUtf16(input).toStdString();
    }
}

TEST(FuzzyValueTest, FindsNormalisedQueries) {
    const FuzzyValue value(QStringLiteral("  Crème Brûlée  "));
    // A query may run across a word break, as "me br" does. An empty or blank one matches as well.
    for (const char16_t* query : {u"brulee", u"CREME", u"me br", u"Brûlée", u"", u"   ", u"crème brûlée"}) {
        EXPECT_TRUE(value.matches(QString::fromUtf16(query))) << QString::fromUtf16(query).toStdString();
    }
    // Blanks inside a text are not collapsed, so the query with two of them is not found.
    for (const char16_t* query : {u"creme  brulee", u"brulees", u"x"}) {
        EXPECT_FALSE(value.matches(QString::fromUtf16(query))) << QString::fromUtf16(query).toStdString();
    }
    // An absent query doesn't match, unlike an empty one.
    EXPECT_FALSE(value.matches(std::nullopt));
    EXPECT_TRUE(value.matchesStart(QStringLiteral("CRE")));
    EXPECT_FALSE(value.matchesStart(QStringLiteral("brulee")));

    // Positions count in the normalised text "creme brulee", with the end exclusive: "brulee" runs
    // from 6 to 12. In the original text, with its two leading blanks, it would start at 8.
    EXPECT_EQ(value.findMatch(QStringLiteral("Brûlée")), (FuzzyValueMatchResult{true, 6, 12}));
    EXPECT_EQ(value.findMatch(QStringLiteral("creme brulee")), (FuzzyValueMatchResult{true, 0, 12}));
    EXPECT_EQ(value.findMatch(QStringLiteral("x")), FuzzyValueMatchResult::noMatch());
}

TEST(FuzzyValueTest, MatchResultTextAndHash) {
    EXPECT_EQ((FuzzyValueMatchResult{true, 0, 5}).toString(),
              QStringLiteral("FuzzyValueResult{hasMatch: true, matchStart: 0, matchEnd: 5}"));
    EXPECT_EQ(FuzzyValueMatchResult::noMatch().toString(),
              QStringLiteral("FuzzyValueResult{hasMatch: false, matchStart: null, matchEnd: null}"));
    // Equality and hash must agree for the repeated entry to collapse, which leaves three of the
    // four.
    const QSet<FuzzyValueMatchResult> set{{true, 0, 5}, {true, 0, 5}, {true, 1, 5}, {}};
    EXPECT_EQ(set.size(), 3);
}

TEST(NativeInterfaceMapUtilsTest, CopiesTextKeyedEntriesAndSkipsAbsentKeys) {
    const QVariantMap inner{{QStringLiteral("b"), 2}};
    // The entry with a null key is dropped, while a null value under a text key is kept.
    const NativeMap map{{QVariant(), 1}, {QStringLiteral("a"), inner}, {QStringLiteral("c"), QVariant()}};
    const QVariantMap result = NativeInterfaceMapUtils::toJsonMap(map);
    EXPECT_EQ(result, (QVariantMap{{QStringLiteral("a"), inner}, {QStringLiteral("c"), QVariant()}}));
    EXPECT_TRUE(NativeInterfaceMapUtils::toJsonMap(std::nullopt).isEmpty());
    // Only a null key is skipped; a key of another type, here the number 5, throws.
    EXPECT_THROW(NativeInterfaceMapUtils::toJsonMap(NativeMap{{QVariant(5), 1}}), kit::ArgumentError);
}

TEST(PackageInfoExtensionsTest, VersionNameJoinsVersionAndBuildNumber) {
    // Adjacent literals are joined at compile time, so both macros must expand to string literals.
    EXPECT_EQ(PackageInfoExtensions::versionName(),
              QStringLiteral(TEST_PROJECT_VERSION "+" TEST_BUILD_NUMBER));
    EXPECT_TRUE(PackageInfoExtensions::versionName().contains(QLatin1Char('+')));
}

TEST(ChangeNotifierTest, DisposeAwareNotifierIgnoresNotificationsAfterDispose) {
    DisposeAwareChangeNotifier notifier;
    int calls = 0;
    notifier.addListener([&] { ++calls; });
    notifier.notifyListeners();
    EXPECT_EQ(calls, 1);
    notifier.dispose();
    EXPECT_TRUE(notifier.isDisposed());
    EXPECT_FALSE(notifier.hasListeners());
    EXPECT_NO_THROW(notifier.notifyListeners());
    EXPECT_EQ(calls, 1);
}

TEST(ChangeNotifierTest, ListenersChangedDuringANotificationTakeEffectAsDocumented) {
    SimpleNotifier notifier;
    QStringList calls;
    // Declared ahead of the first listener, which captures it by reference; the real id is stored
    // before the first `notify` reads it.
    ChangeNotifier::ListenerId second = 0;
    notifier.addListener([&] {
        calls.append(QStringLiteral("first"));
        notifier.removeListener(second);
        notifier.addListener([&] { calls.append(QStringLiteral("added")); });
    });
    second = notifier.addListener([&] { calls.append(QStringLiteral("second")); });
    notifier.notify();
    // A listener removed during a round is not called even if its turn was still to come, and one
    // added during a round waits for the next.
    EXPECT_EQ(calls, QStringList{QStringLiteral("first")});
    calls.clear();
    notifier.notify();
    // The first listener adds another one in this round too, but only the earlier addition runs,
    // so "added" appears once.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("added")}));
}

}  // namespace
}  // namespace quillane
