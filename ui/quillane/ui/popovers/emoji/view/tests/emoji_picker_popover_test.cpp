/*
 * Drives the emoji picker in a real window with simulated keys and clicks, over a small catalogue
 * parsed from text. Each test opens the popover through openEmojiPickerPopover, acts on it and
 * then compares the grid's content, the texts reported to the opener and the recent list. Clicks
 * are aimed with the grid's own cellRect and toneRect, so the drawn positions and the hit-testing
 * are checked against each other. A fake clock is settled after each opening and click, before the
 * outcome is read.
 */
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace emoji_picker_popover_tests {
namespace {

// Three groups are enough for the tab order, and the words in the names feed the searches: "dog"
// and "grin" match one emoji each. The waving hand is followed by two toned forms, which the
// right-click test expects as its tones.
const char* const kFixture = R"(# group: Smileys & Emotion
1F600                                                  ; fully-qualified     # 😀 E1.0 grinning face
1F642                                                  ; fully-qualified     # 🙂 E1.0 slightly smiling face
# group: People & Body
1F44B                                                  ; fully-qualified     # 👋 E0.6 waving hand
1F44B 1F3FB                                            ; fully-qualified     # 👋🏻 E1.0 waving hand: light skin tone
1F44B 1F3FC                                            ; fully-qualified     # 👋🏼 E1.0 waving hand: medium-light skin tone
# group: Animals & Nature
1F436                                                  ; fully-qualified     # 🐶 E0.6 dog face
)";

// The clock is declared first and so destroyed last, after the scope, the window and the task that
// may still use it. The catalogue and the recent list belong to the test, not to the popover, so a
// second opening sees what the first one remembered.
class EmojiPickerTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    testing::PopoverTestWindow w{QSize(500, 500)};
    std::shared_ptr<const EmojiCatalogue> catalogue = std::make_shared<EmojiCatalogue>(EmojiCatalogue::parse(QString::fromUtf8(kFixture)));
    std::shared_ptr<RecentEmoji> recent = std::make_shared<RecentEmoji>(QStringList(), nullptr);
    QStringList chosen;
    std::optional<QCoro::Task<>> task;

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)); }
    EmojiPickerPopover* open() {
        EmojiPickerPopover::Props props;
        props.catalogue = catalogue;
        props.recent = recent;
        props.onEmojiChosen = [this](const QString& e) { chosen << e; };
        // A second opening within a test replaces the task of the first.
        task.emplace(openEmojiPickerPopover(w.opener, std::move(props)));
        testing::PopoverTestWindow::settle(clock);
        return w.visible<EmojiPickerPopover>();
    }
    QLineEdit* search(EmojiPickerPopover* p) { return p->searchField()->findChild<QLineEdit*>(); }
    // Aims at the cell's centre in grid coordinates. This works for tab content and search results
    // alike, since the grid widget itself is what moves.
    void clickCell(EmojiPickerPopover* p, int index, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(p->grid(), button, {}, p->grid()->cellRect(index).center());
        testing::PopoverTestWindow::settle(clock);
    }
};

TEST_F(EmojiPickerTest, OpensOnTheSmileysAndTypingSwitchesToResults) {
    EmojiPickerPopover* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tabNames(), (QStringList{"Recent", "Smileys & Emotion", "People & Body", "Animals & Nature"}));
    // Index 1 is the first group, because "Recent" takes index 0.
    EXPECT_EQ(p->currentTab(), 1);
    EXPECT_EQ(p->shownEmoji(), (QStringList{"😀", "🙂"}));
    EXPECT_EQ(QApplication::focusWidget(), search(p)) << "the search field asks for the keyboard";
    w.grab(QStringLiteral("emoji"), QRect(0, 0, 300, 380));
    QTest::keyClicks(search(p), QStringLiteral("dog"));
    EXPECT_TRUE(p->isSearching());
    EXPECT_EQ(p->shownEmoji(), QStringList{"🐶"});
    w.grab(QStringLiteral("emoji-search"), QRect(0, 0, 300, 380));
    // Selecting the text and deleting it empties the field in one change, after which the tab from
    // before the search must return.
    search(p)->selectAll();
    QTest::keyClick(search(p), Qt::Key_Backspace);
    EXPECT_FALSE(p->isSearching());
    EXPECT_EQ(p->shownEmoji(), (QStringList{"😀", "🙂"}));
}

TEST_F(EmojiPickerTest, APickFromAGroupIsRememberedOneFromSearchIsNot) {
    EmojiPickerPopover* p = open();
    // The recent tab lies behind the search here, so the empty recent list below also shows that
    // the open tab does not decide what is remembered.
    p->showTab(0);
    EXPECT_TRUE(p->showsNoRecents());
    QTest::keyClicks(search(p), QStringLiteral("grin"));
    clickCell(p, 0);
    EXPECT_EQ(chosen, QStringList{"😀"});
    EXPECT_TRUE(recent->emoji().isEmpty());
    EXPECT_EQ(w.visible<EmojiPickerPopover>(), nullptr) << "a pick closes the popover";
    // Opened again: an empty field on the smileys.
    p = open();
    EXPECT_FALSE(p->isSearching());
    EXPECT_EQ(p->currentTab(), 1);
    clickCell(p, 1);
    EXPECT_EQ(recent->emoji(), QStringList{"🙂"});
    p = open();
    p->showTab(0);
    EXPECT_FALSE(p->showsNoRecents());
    EXPECT_EQ(p->shownEmoji(), QStringList{"🙂"});
}

TEST_F(EmojiPickerTest, ARightClickOffersTheSkinTones) {
    EmojiPickerPopover* p = open();
    p->showTab(2);
    clickCell(p, 0, Qt::RightButton);
    EXPECT_EQ(p->grid()->shownTones(), (QStringList{"👋🏻", "👋🏼"}));
    w.grab(QStringLiteral("emoji-tones"), QRect(0, 0, 300, 380));
    // In a grid 260 wide the two tones take 74 pixels and start at the left edge, so the second
    // form covers x 37 to 73, below its emoji.
    QTest::mouseClick(p->grid(), Qt::LeftButton, {}, p->grid()->toneRect(1).center());
    testing::PopoverTestWindow::settle(clock);
    EXPECT_EQ(chosen, QStringList{"👋🏼"});
    // The toned form is remembered, not the plain hand it was chosen from.
    EXPECT_EQ(recent->emoji(), QStringList{"👋🏼"});
}

// At the usual width of 260 a cell is about 37 wide, so the limit of 22 decides. At 140 a cell is
// 140 / 7 = 20, and the cell decides.
TEST_F(EmojiPickerTest, InANarrowPickerTheEmojiShrinkToTheCells) {
    EmojiPickerPopover* p = open();
    EXPECT_DOUBLE_EQ(p->grid()->emojiSize(), 22);
    p->resize(140, 300);
    EXPECT_DOUBLE_EQ(p->grid()->emojiSize(), 20);
}

}  // namespace
}  // namespace emoji_picker_popover_tests
}  // namespace quillane
