/*
 * Checks the catalogue and the recent list without a window or a settings store. Parsing and
 * search run on a small fixture in the real file's format, so their expected results can be
 * counted by hand, while one test reads the installed file and is skipped where there is none. The
 * recent list's tests pass a callback that records what is saved, which lets them check when a
 * save happens as well as what it holds.
 */
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// A few lines in the file's own form: a toned hand, the index finger whose toned forms drop
// the presentation selector, a two-tone pair, the tone components, an unqualified form.
const char* const kFixture = R"(# group: Smileys & Emotion
# subgroup: face-smiling
1F600                                                  ; fully-qualified     # 😀 E1.0 grinning face
263A FE0F                                              ; fully-qualified     # ☺️ E0.6 smiling face
263A                                                   ; unqualified         # ☺ E0.6 smiling face
# group: People & Body
1F44B                                                  ; fully-qualified     # 👋 E0.6 waving hand
1F44B 1F3FB                                            ; fully-qualified     # 👋🏻 E1.0 waving hand: light skin tone
1F44B 1F3FF                                            ; fully-qualified     # 👋🏿 E1.0 waving hand: dark skin tone
261D FE0F                                              ; fully-qualified     # ☝️ E0.6 index pointing up
261D 1F3FB                                             ; fully-qualified     # ☝🏻 E1.0 index pointing up: light skin tone
1F9D1 200D 1F91D 200D 1F9D1                            ; fully-qualified     # 🧑‍🤝‍🧑 E12.0 people holding hands
1F9D1 1F3FB 200D 1F91D 200D 1F9D1 1F3FC                ; fully-qualified     # 🧑🏻‍🤝‍🧑🏼 E12.1 people holding hands: light skin tone, medium-light skin tone
# group: Component
1F3FB                                                  ; fully-qualified     # 🏻 E1.0 light skin tone
)";

TEST(EmojiCatalogueTest, ReadsGroupsNamesAndSingleToneForms) {
    const EmojiCatalogue catalogue = EmojiCatalogue::parse(QString::fromUtf8(kFixture));
    ASSERT_EQ(catalogue.groups().size(), 2u) << "the components are no group of their own";
    EXPECT_EQ(catalogue.groups()[0].name, QStringLiteral("Smileys & Emotion"));
    const auto& smileys = catalogue.groups()[0].emoji;
    ASSERT_EQ(smileys.size(), 2u) << "unqualified forms are left out";
    EXPECT_EQ(smileys[1].name, QStringLiteral("smiling face"));
    const auto& people = catalogue.groups()[1].emoji;
    // Seven rows stand under this group: three single-tone forms join their bases and one two-tone
    // pair is dropped, which leaves three entries.
    ASSERT_EQ(people.size(), 3u) << "toned forms join their base; two-tone pairs are left out";
    EXPECT_EQ(people[0], (CatalogueEmoji{QStringLiteral("👋"), QStringLiteral("waving hand"), {QStringLiteral("👋🏻"), QStringLiteral("👋🏿")}}));
    // The base has the presentation selector and the toned form does not, so this fails if the two
    // are compared by their full text.
    EXPECT_EQ(people[1].tones, QStringList{QStringLiteral("☝🏻")});
    EXPECT_TRUE(people[2].tones.isEmpty());
    // Compares addresses: a toned form must lead to the very entry in the catalogue, not to an
    // equal copy.
    EXPECT_EQ(catalogue.find(QStringLiteral("👋🏿")), &people[0]);
}

TEST(EmojiCatalogueTest, SearchMatchesTheStartsOfNameWords) {
    const EmojiCatalogue catalogue = EmojiCatalogue::parse(QString::fromUtf8(kFixture));
    // The cases cover a prefix, ignored case with results in catalogue order, words in another
    // order than the name's, a match inside a word ("and" in "hand"), which must not count, and a
    // blank query.
    const struct {
        const char* query;
        QStringList found;
    } cases[] = {
        {"smil", {"☺️"}},
        {"FACE", {"😀", "☺️"}},
        {"hand wav", {"👋"}},
        {"and", {}},
        {"  ", {}},
    };
    for (const auto& c : cases) {
        // Names the query in a failure message, as the cases share one expectation.
        SCOPED_TRACE(c.query);
        QStringList texts;
        for (const auto& e : catalogue.search(QString::fromUtf8(c.query))) texts << e.text;
        EXPECT_EQ(texts, c.found);
    }
}

TEST(EmojiCatalogueTest, TheInstalledFileHasTheUsualGroups) {
    if (!QFile::exists(EmojiCatalogue::defaultPath())) GTEST_SKIP() << "unicode-data is not installed (scripts/install-deps)";
    const EmojiCatalogue catalogue = EmojiCatalogue::load();
    // A fatal check, because front() below must not be called on an empty list. The bound is a
    // minimum, so a file with more groups still passes.
    ASSERT_GE(catalogue.groups().size(), 8u);
    EXPECT_EQ(catalogue.groups().front().name, QStringLiteral("Smileys & Emotion"));
    EXPECT_EQ(catalogue.groups().front().emoji.front().text, QStringLiteral("😀"));
    // A path that cannot be opened gives an empty catalogue, not an error.
    EXPECT_TRUE(EmojiCatalogue::load(QStringLiteral("/nonexistent/emoji-test.txt")).empty());
}

TEST(RecentEmojiTest, NewestFirstWithoutRepeatsAtMostTwentyEight) {
    QStringList saved;
    // The callback holds a reference to saved, which is therefore declared first and outlives the
    // list. The repeated a is dropped on construction, where the first of the two stays.
    RecentEmoji recent({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}, [&](const QStringList& e) { saved = e; });
    EXPECT_EQ(recent.emoji(), (QStringList{"a", "b"}));
    recent.add(QStringLiteral("b"));
    EXPECT_EQ(saved, (QStringList{"b", "a"}));
    // Forty new picks push out both a and b: the 28 left are 39 down to 12.
    for (int i = 0; i < 40; ++i) recent.add(QString::number(i));
    EXPECT_EQ(recent.emoji().size(), RecentEmoji::kLimit);
    EXPECT_EQ(recent.emoji().front(), QStringLiteral("39"));
}

// The stored list arrives after the picker came up: picks made meanwhile stay first and the merged
// list is saved; with none there is nothing to save.
TEST(RecentEmojiTest, TheStoredListFollowsPicksMadeBeforeItArrived) {
    std::vector<QStringList> saved;
    RecentEmoji recent({}, [&](const QStringList& e) { saved.push_back(e); });
    // Nothing was picked yet, so the stored list is taken over as it is and the callback must stay
    // silent.
    recent.restore({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(recent.emoji(), (QStringList{"a", "b"}));
    EXPECT_TRUE(saved.empty());

    RecentEmoji picked({}, [&](const QStringList& e) { saved.push_back(e); });
    picked.add(QStringLiteral("b"));
    QStringList stored;
    for (int i = 0; i < RecentEmoji::kLimit; ++i) stored << QString::number(i);
    // The stored list has b in place of 3, so it shares one entry with the pick made above.
    stored[3] = QStringLiteral("b");
    picked.restore(stored);
    // One save comes from add and one from restore. The first list added none, though it records
    // into the same vector.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back(), picked.emoji());
    EXPECT_EQ(picked.emoji().size(), RecentEmoji::kLimit);
    EXPECT_EQ(picked.emoji().mid(0, 4), (QStringList{"b", "0", "1", "2"}));
    // The pick and 28 stored entries make 29, and dropping the second b brings them to exactly 28.
    // Nothing is cut, so the last stored entry, 27, is still at the end. Trimming before removing
    // repeats would lose it.
    EXPECT_EQ(picked.emoji().back(), QString::number(RecentEmoji::kLimit - 1));
}

}  // namespace
}  // namespace quillane
