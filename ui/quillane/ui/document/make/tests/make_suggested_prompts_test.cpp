// The suggested prompt of an empty "Make:" line: one of the 20 localised ones, the same for a
// node on every ask, drawn from the injected random source.
#include "ui/quillane/ui/document/make/make_suggested_prompts.h"

#include "kit/async/random.h"
#include "ui/quillane/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QSet>

namespace quillane {
namespace {

TEST(MakeSuggestedPromptsTest, PicksOneOfTheLocalisedSuggestionsOncePerNode) {
    const AppLocalizations& english = AppLocalizations::english();
    QSet<QString> all;
    for (int i = 1; i <= MakeSuggestedPrompts::kCount; ++i)
        all << english.lookup(QStringLiteral("makeSuggestedPrompt%1").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_EQ(all.size(), MakeSuggestedPrompts::kCount);
    EXPECT_TRUE(all.contains(QStringLiteral("An issue tracker")));

    kit::SeededRandom random(7);
    MakeSuggestedPrompts prompts(english, random);
    QSet<QString> seen;
    for (int node = 0; node < 200; ++node) {
        const QString id = QStringLiteral("n%1").arg(node);
        const QString first = prompts.forNode(id);
        EXPECT_TRUE(all.contains(first)) << first.toStdString();
        EXPECT_EQ(prompts.forNode(id), first);
        seen << first;
    }
    // 200 uniform draws over 20 miss one with probability below 1e-7 (and the seed is fixed).
    EXPECT_EQ(seen.size(), MakeSuggestedPrompts::kCount);

    kit::SeededRandom same(7);
    MakeSuggestedPrompts again(english, same);
    EXPECT_EQ(again.forNode(QStringLiteral("n0")), prompts.forNode(QStringLiteral("n0")));
}

}  // namespace
}  // namespace quillane
