/*
 * Pins down how the controller turns typed triggers into composing tokens, and how it guards
 * finished, stable tokens against edits and caret moves. Each test changes the text or selection
 * and compares the outcome with the exact lines recorded by a listener, which hears of the
 * composing token, and by a plugin, which hears of insertions, deletions and selection changes.
 * Offsets come in two kinds: attribution spans include their last character, while selections and
 * deletion ranges stand between characters. A token spanning [2, 5] therefore has caret positions
 * 2 and 6 at its ends.
 */
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"

#include "kit/async/exception.h"
#include "kit/editor/model/monospace_text_layout.h"
#include "kit/editor/model/tests/editor_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillane {
namespace {

using kit::editor::AttributedText;
using kit::editor::MovementModifier;
using kit::editor::MonospaceTextLayout;
using kit::editor::TextAffinity;
using kit::editor::TextRange;
using kit::editor::TextSelection;
using Reason = ComposingTokenCancelReason;

// Records what the controller tells its listener, as lines.
class RecordingListener : public TokenListener {
public:
    std::vector<QString> events;
    // Runs inside the cancellation callback, after the line is recorded, so a test can call back
    // into the controller at that moment.
    std::function<void()> onCancelled;

    void onComposingTokenStarted(const ComposingTokenAttributionPtr&, const QString& trigger, const QString& value,
                                 int start) override {
        events.push_back(QStringLiteral("started %1 '%2' @%3").arg(trigger, value).arg(start));
    }
    void onComposingTokenChanged(const ComposingTokenAttributionPtr&, const QString& trigger, int start,
                                 const QString& value) override {
        // The callback gets start before value, the reverse of the started one; the recorded line
        // keeps the same order for both.
        events.push_back(QStringLiteral("changed %1 '%2' @%3").arg(trigger, value).arg(start));
    }
    void onComposingTokenCancelled(const ComposingTokenAttributionPtr&, const QString& trigger, int start,
                                   ComposingTokenCancelReason reason) override {
        events.push_back(QStringLiteral("cancelled %1 @%2 %3").arg(trigger).arg(start).arg(cancelReasonName(reason)));
        if (onCancelled) onCancelled();
    }
    void onComposingTokenSubmitted() override { events.push_back(QStringLiteral("submitted")); }
};

class RecordingPlugin : public TokenizingZynTextFieldPlugin {
public:
    std::vector<QString> events;
    void onInsertAtCaret(TokenizingAttributedTextEditingController&, const QString& text, const TextSelection& before) override {
        // The offset is the caret before the insertion, so typing "a" after "@" gives "insert 'a'
        // at 1" although the caret is then at 2.
        events.push_back(QStringLiteral("insert '%1' at %2").arg(text).arg(before.extentOffset));
    }
    void onDelete(TokenizingAttributedTextEditingController&, TextRange range) override {
        // The end is exclusive: "delete 2-3" is the single character at offset 2.
        events.push_back(QStringLiteral("delete %1-%2").arg(range.start).arg(range.end));
    }
    void removeDueDateComposingAttributions(TokenizingAttributedTextEditingController&) override {
        // Recorded under this name because a selection change triggers the call. Typing alone
        // leaves no such line, and neither does setting a selection equal to the current one.
        events.push_back(QStringLiteral("selection"));
    }
};

QuillaneStableTokenAttributionPtr stable(const QString& token, TokenType type = TokenType::user) {
    return std::make_shared<const QuillaneStableTokenAttribution>(token, type);
}

// A text with one stable token over [start, start + token length - 1].
AttributedText withToken(const QString& before, const QString& token, const QString& after) {
    AttributedText text(before + token + after);
    // The -1 makes the end inclusive: "a " and "@Bob" give 2 to 2 + 4 - 1 = 5. One more would take
    // in the character after the token, and the span would no longer match the token's text.
    text.addAttribution(stable(token), int(before.size()), int(before.size() + token.size()) - 1);
    return text;
}

// The listener and the plugin come before the controller because it is given pointers to them; in
// this order they also outlive it. The subscription comes last, so it ends before the controller
// and the counter go.
struct Fixture {
    RecordingListener listener;
    RecordingPlugin plugin;
    TokenizingAttributedTextEditingController controller{{"@", "#"}, {&plugin}, {}, &listener};
    int notifications = 0;
    kit::Subscription subscription = controller.addListener([this] { ++notifications; });

    Fixture() {
        controller.setSelection(TextSelection::collapsed(0));
        // Placing the caret is itself a selection change, so its traces are wiped and a test
        // starts from empty records.
        plugin.events.clear();
        notifications = 0;
    }
    void type(const QString& text) {
        for (QChar c : text) controller.insertAtCaret(QString(c));
    }
    void load(const AttributedText& text, int caret) {
        // The text goes in first, since the caret offset refers to it. The caret may still be
        // moved if it falls inside a stable token. The records are cleared last, so that a test
        // sees nothing of the loading.
        controller.setText(text);
        controller.setSelection(TextSelection::collapsed(caret));
        listener.events.clear();
        plugin.events.clear();
        notifications = 0;
    }
    QString plain() const { return controller.text().text(); }
    int caret() const { return controller.selection().extentOffset; }
};

TEST(TokenizingControllerTest, TriggersOfAnotherLengthThanOneFailConstruction) {
    try {
        // The first trigger is valid, so the message must name the one that is not. Catching the
        // error by hand, instead of with EXPECT_THROW, allows the message to be compared.
        TokenizingAttributedTextEditingController controller({"@", "##"});
        FAIL() << "constructed";
    } catch (const kit::ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Triggers must be exactly 1 character - '##'"));
    }
}

// Hosts pass one or two triggers and one plugin; more of each work the same, in the order given.
TEST(TokenizingControllerTest, EveryTriggerStartsATokenAndEveryPluginHearsInOrder) {
    RecordingListener listener;
    std::vector<QString> order;
    struct Named : RecordingPlugin {
        std::vector<QString>* order = nullptr;
        QString name;
        void onInsertAtCaret(TokenizingAttributedTextEditingController& c, const QString& text, const TextSelection& before) override {
            order->push_back(name);
            // Calls the base as well, so the plugin keeps its own record besides adding its name
            // to the shared order.
            RecordingPlugin::onInsertAtCaret(c, text, before);
        }
    };
    Named first, second, third;
    first.order = second.order = third.order = &order;
    first.name = "first";
    second.name = "second";
    third.name = "third";
    TokenizingAttributedTextEditingController controller({"@", "#", "/", "+"}, {&first, &second, &third}, {}, &listener);
    EXPECT_EQ(controller.triggers(), (QStringList{"@", "#", "/", "+"}));
    EXPECT_EQ(controller.plugins(), (std::vector<TokenizingZynTextFieldPlugin*>{&first, &second, &third}));
    controller.setSelection(TextSelection::collapsed(0));
    for (const QString& trigger : {QStringLiteral("+"), QStringLiteral("/"), QStringLiteral("#")}) {
        // Each round starts from an empty text. Otherwise the next trigger would directly follow
        // the last one, which cancels a token instead of starting one. The events are cleared
        // afterwards to drop whatever the reset reported.
        controller.setText(AttributedText());
        controller.setSelection(TextSelection::collapsed(0));
        listener.events.clear();
        controller.insertAtCaret(trigger);
        EXPECT_EQ(listener.events, (std::vector<QString>{"started " + trigger + " '' @0"})) << trigger.toStdString();
    }
    // Three rounds with three plugins each make nine calls, always in the order of construction.
    EXPECT_EQ(order, (std::vector<QString>{"first", "second", "third", "first", "second", "third", "first", "second", "third"}));
    // "+" followed by a trigger is a trigger typed right after one.
    controller.insertAtCaret(QStringLiteral("+"));
    // "#" was the last trigger of the loop, so its token at offset 0 is the one that ends. The "+"
    // does not start a token of its own.
    EXPECT_EQ(listener.events.back(), QStringLiteral("cancelled # @0 contentMeaningChanged"));
    EXPECT_FALSE(controller.activeComposingToken());
}

TEST(TokenizingControllerTest, TypingATriggerStartsATokenThatGrowsWithEachCharacter) {
    Fixture f;
    f.type("@an");
    EXPECT_EQ(f.listener.events, (std::vector<QString>{"started @ '' @0", "changed @ 'a' @0", "changed @ 'an' @0"}));
    ASSERT_TRUE(f.controller.activeComposingToken());
    EXPECT_EQ(f.controller.activeComposingToken()->value, QStringLiteral("an"));
    // The range includes the trigger and its last offset, so "@an" is 0 to 2, while the value
    // leaves the trigger out.
    EXPECT_EQ(f.controller.activeComposingToken()->range, (kit::editor::SpanRange{0, 2}));
    // One notification per typed character, however many changes each made inside.
    EXPECT_EQ(f.notifications, 3);
    EXPECT_EQ(f.plugin.events, (std::vector<QString>{"insert '@' at 0", "insert 'a' at 1", "insert 'n' at 2"}));
}

TEST(TokenizingControllerTest, InsertionRulesDecideWhetherATokenStartsOrEnds) {
    struct Case {
        const char* typed;
        std::vector<QString> events;
        bool activeAfter;
    };
    // A trigger counts at the start or after a space, not inside a word: "me@x" starts nothing,
    // "me @x" starts at 3. A second trigger or a space directly after a trigger cancels the token
    // and starts none. After a value, a space joins the token, as in "@Anna ", so names of several
    // words can be searched. A trigger after that space ends the old token first and then starts a
    // new one, at 3 in "@a #".
    const std::vector<Case> cases = {
        {"me@x", {}, false},
        {"me @x", {"started @ '' @3", "changed @ 'x' @3"}, true},
        {"@@", {"started @ '' @0", "cancelled @ @0 contentMeaningChanged"}, false},
        {"#@", {"started # '' @0", "cancelled # @0 contentMeaningChanged"}, false},
        {"@ ", {"started @ '' @0", "cancelled @ @0 contentMeaningChanged"}, false},
        {"@Anna ", {"started @ '' @0", "changed @ 'A' @0", "changed @ 'An' @0", "changed @ 'Ann' @0", "changed @ 'Anna' @0",
                    "changed @ 'Anna ' @0"}, true},
        {"@a #", {"started @ '' @0", "changed @ 'a' @0", "changed @ 'a ' @0", "cancelled @ @0 contentMeaningChanged",
                  "started # '' @3"}, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(f.listener.events, c.events) << c.typed;
        EXPECT_EQ(f.controller.activeComposingToken().has_value(), c.activeAfter) << c.typed;
        EXPECT_EQ(f.plain(), QString::fromUtf8(c.typed)) << "the typed text stays";
    }
}

TEST(TokenizingControllerTest, APastedTriggerTextStartsATokenWithItsValue) {
    Fixture f;
    // A single insertion gives a single event that already carries the whole value; no changed
    // events follow, unlike when the same text is typed.
    f.controller.insertAtCaret(QStringLiteral("@bob"));
    EXPECT_EQ(f.listener.events, (std::vector<QString>{"started @ 'bob' @0"}));
}

TEST(TokenizingControllerTest, SelectionOutsideTheTokenCancelsIt) {
    struct Case {
        int caret;
        bool cancelled;
    };
    // "@an" has its ends at 0 and 3. At 3, right behind the text, the token stays active, as it
    // must while typing; at 0, before the trigger, it is cancelled.
    for (const Case& c : {Case{1, false}, Case{3, false}, Case{0, true}}) {
        Fixture f;
        f.type("@an");
        f.listener.events.clear();
        f.controller.setSelection(TextSelection::collapsed(c.caret));
        EXPECT_EQ(!f.listener.events.empty() && f.listener.events.back() == "cancelled @ @0 caretMovement", c.cancelled)
            << c.caret;
        EXPECT_EQ(f.controller.activeComposingToken().has_value(), !c.cancelled);
    }
}

TEST(TokenizingControllerTest, BackspaceOverALoneTriggerCancelsWithDeletion) {
    Fixture f;
    f.type("x @");
    f.controller.deleteCharacter(TextAffinity::upstream);
    // The caret moves from 3 to 2 as well, but the reason reported is the deletion and not a caret
    // movement.
    EXPECT_EQ(f.listener.events.back(), QStringLiteral("cancelled @ @2 deletion"));
    EXPECT_EQ(f.plain(), QStringLiteral("x "));
    EXPECT_EQ(f.plugin.events.back(), QStringLiteral("delete 2-3"));
}

TEST(TokenizingControllerTest, SubmittingReplacesTheComposingTokenByAStableToken) {
    Fixture f;
    f.type("@an");
    f.listener.events.clear();
    f.controller.submitComposingToken(stable("@Anna Smith"));
    // The cancellation comes first and its reason tells a listener that the token was replaced,
    // not given up; the submission follows.
    EXPECT_EQ(f.listener.events, (std::vector<QString>{"cancelled @ @0 replaceWithStable", "submitted"}));
    EXPECT_EQ(f.plain(), QStringLiteral("@Anna Smith"));
    EXPECT_EQ(f.caret(), 11);
    ASSERT_EQ(f.controller.findStableTokens().size(), 1u);
    // "@Anna Smith" has 11 characters: the span ends at 10, inclusive, and the caret stands behind
    // it at 11.
    EXPECT_EQ(f.controller.findStableTokens()[0].range, (kit::editor::SpanRange{0, 10}));
    // Text typed after it does not join it.
    f.controller.insertAtCaret(QStringLiteral(" "));
    // The space went in at 11, right at the edge of the span. Had the span grown over it, its text
    // would no longer equal the token's.
    EXPECT_EQ(f.controller.findStableTokens()[0].text, QStringLiteral("@Anna Smith"));
    EXPECT_FALSE(f.controller.activeComposingToken());
}

TEST(TokenizingControllerTest, TokenOperationsWithoutAnActiveTokenDoNothing) {
    Fixture f;
    f.type("abc");
    f.listener.events.clear();
    // No trigger was typed, so there is no composing token: all three calls must return without an
    // event and without touching the text.
    f.controller.clearComposingToken(Reason::clientRequest);
    f.controller.deleteComposingToken();
    f.controller.submitComposingToken(stable("@x"));
    EXPECT_TRUE(f.listener.events.empty());
    EXPECT_EQ(f.plain(), QStringLiteral("abc"));
}

TEST(TokenizingControllerTest, DeletingTheComposingTokenRemovesItsText) {
    Fixture f;
    f.type("fix #wo");
    f.controller.deleteComposingToken();
    EXPECT_EQ(f.plain(), QStringLiteral("fix "));
    // The "#" stands at 4, so removing "#wo" brings the caret from 7 back to 4, and the space
    // before the trigger stays.
    EXPECT_EQ(f.caret(), 4);
    EXPECT_EQ(f.listener.events.back(), QStringLiteral("cancelled # @4 deletion"));
}

TEST(TokenizingControllerTest, ACaretInsideAStableTokenMovesToItsNearerEnd) {
    // The token covers [10, 13].
    const AttributedText text = withToken("0123456789", "@Bob", " x");
    // The caret may stand at 10 or 14. 11 is one step from 10 and three from 14, so it goes back;
    // 13 goes forward. 12 is two steps from both, and the tie goes to the end. 10 and 14 are
    // outside the token and stay as they are.
    for (const auto& [placed, expected] : std::vector<std::pair<int, int>>{{11, 10}, {12, 14}, {13, 14}, {10, 10}, {14, 14}}) {
        Fixture f;
        f.load(text, 0);
        f.controller.setSelection(TextSelection::collapsed(placed));
        EXPECT_EQ(f.caret(), expected) << placed;
        EXPECT_TRUE(f.controller.selection().isCollapsed());
    }
}

TEST(TokenizingControllerTest, BackspaceAndDeleteRemoveAStableTokenWhole) {
    Fixture f;
    f.load(withToken("a ", "@Bob", " c"), 6);
    // The caret at 6 touches the end of the token [2, 5], so one Backspace takes all four
    // characters and leaves the caret at 2, between the two spaces.
    f.controller.deleteCharacter(TextAffinity::upstream);
    EXPECT_EQ(f.plain(), QStringLiteral("a  c"));
    EXPECT_EQ(f.caret(), 2);
    // Removing a whole stable token is not reported to the plugins as a deletion, unlike the
    // ordinary character further down.
    EXPECT_TRUE(f.plugin.events.empty() || std::none_of(f.plugin.events.begin(), f.plugin.events.end(),
                                                        [](const QString& e) { return e.startsWith("delete"); }));
    // Text and caret both change, yet listeners are notified once.
    EXPECT_EQ(f.notifications, 1);

    f.load(withToken("a ", "@Bob", " c"), 2);
    f.controller.deleteCharacter(TextAffinity::downstream);
    EXPECT_EQ(f.plain(), QStringLiteral("a  c"));
    EXPECT_EQ(f.caret(), 2);

    // An ordinary character goes through delete, which the plugins hear of.
    f.load(AttributedText(QStringLiteral("abc")), 3);
    f.controller.deleteCharacter(TextAffinity::upstream);
    EXPECT_EQ(f.plugin.events, (std::vector<QString>{"delete 2-3"}));

    // At the ends nothing happens and nobody is told.
    f.load(AttributedText(QStringLiteral("abc")), 0);
    f.controller.deleteCharacter(TextAffinity::upstream);
    f.controller.setSelection(TextSelection::collapsed(3));
    // Moving the caret to 3 notified too, so the count starts again before the call under test.
    f.notifications = 0;
    f.controller.deleteCharacter(TextAffinity::downstream);
    EXPECT_EQ(f.plain(), QStringLiteral("abc"));
    EXPECT_EQ(f.notifications, 0);
}

TEST(TokenizingControllerTest, DamagedStableTokensAreRemovedWhole) {
    Fixture f;
    // The span covers "@Ann" while its token is "@Anna".
    AttributedText damaged(QStringLiteral("hi @Ann and @Bo"));
    damaged.addAttribution(stable("@Anna"), 3, 6);
    damaged.addAttribution(stable("@Bo"), 12, 14);
    // Setting the text already checks the tokens: the characters under a span must equal its
    // token. "@Ann" at [3, 6] does not equal "@Anna" and is removed, which leaves two spaces;
    // "@Bo" matches and survives.
    f.controller.setText(damaged);
    EXPECT_EQ(f.plain(), QStringLiteral("hi  and @Bo"));
    ASSERT_EQ(f.controller.findStableTokens().size(), 1u);

    // A deletion that cuts into a token (a word deleted at its end) takes the rest of it too,
    // and a caret behind it stays behind the same text.
    f.load(withToken("", "@Bob Smith", " x"), 12);
    // Cuts "Smith" out of the token [0, 9]. The remaining "@Bob " no longer matches and goes too,
    // so ten characters in all disappear before the caret: 12 becomes 2, still behind the "x".
    f.controller.deleteText(5, 10);
    EXPECT_EQ(f.plain(), QStringLiteral(" x"));
    EXPECT_EQ(f.caret(), 2);
}

TEST(TokenizingControllerTest, JumpingOverStableTokens) {
    struct Case {
        TextSelection from;
        TextAffinity affinity;
        bool expand;
        bool jumped;
        TextSelection to;
    };
    // "a @Bob c": the token covers [2, 5].
    const std::vector<Case> cases = {
        {TextSelection::collapsed(2), TextAffinity::downstream, false, true, TextSelection::collapsed(6)},
        {TextSelection::collapsed(2), TextAffinity::downstream, true, true, TextSelection{2, 6}},
        {TextSelection::collapsed(6), TextAffinity::upstream, false, true, TextSelection::collapsed(2)},
        {TextSelection::collapsed(6), TextAffinity::upstream, true, true, TextSelection{6, 2}},
        {TextSelection::collapsed(1), TextAffinity::downstream, false, false, TextSelection::collapsed(1)},
        {TextSelection{0, 2}, TextAffinity::downstream, false, false, TextSelection{0, 2}},
        {TextSelection{0, 2}, TextAffinity::downstream, true, true, TextSelection{0, 6}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.load(withToken("a ", "@Bob", " c"), 0);
        f.controller.setSelection(c.from);
        EXPECT_EQ(f.controller.jumpToken(c.affinity, c.expand), c.jumped) << c.from.describe().toStdString();
        EXPECT_EQ(f.controller.selection(), c.to) << c.from.describe().toStdString();
    }
}

TEST(TokenizingControllerTest, WordAndLineMovesStopAtSpacesAndTokens) {
    struct Case {
        QString text;
        TextSelection from;
        bool left;
        bool expand;
        MovementModifier modifier;
        TextSelection to;
    };
    // A word move first passes the spaces next to the caret and then runs to the far end of the
    // word: in "foo bar", left from 4 gives 0 and right from 3 gives 7. At either end of the text
    // the caret stays. A line move stops beside the line break: in "ab\ncd", left from 4 gives 3
    // and right from 1 gives 2.
    const std::vector<Case> cases = {
        {"foo bar", TextSelection::collapsed(6), true, false, MovementModifier::word, TextSelection::collapsed(4)},
        {"foo bar", TextSelection::collapsed(4), true, false, MovementModifier::word, TextSelection::collapsed(0)},
        {"foo bar", TextSelection::collapsed(1), false, false, MovementModifier::word, TextSelection::collapsed(3)},
        {"foo bar", TextSelection::collapsed(3), false, false, MovementModifier::word, TextSelection::collapsed(7)},
        {"foo-bar baz", TextSelection::collapsed(11), true, false, MovementModifier::word, TextSelection::collapsed(8)},
        {"foo bar", TextSelection::collapsed(0), true, false, MovementModifier::word, TextSelection::collapsed(0)},
        {"foo bar", TextSelection::collapsed(7), false, false, MovementModifier::word, TextSelection::collapsed(7)},
        // An expanded selection whose extent is at an end stays inside the text.
        {"foo bar", TextSelection{5, 0}, true, true, MovementModifier::word, TextSelection{5, 0}},
        {"foo bar", TextSelection{2, 7}, false, true, MovementModifier::word, TextSelection{2, 7}},
        // An expanded selection collapses at its side when not expanding.
        {"foo bar", TextSelection{1, 5}, true, false, MovementModifier::word, TextSelection::collapsed(1)},
        {"ab\ncd", TextSelection::collapsed(4), true, false, MovementModifier::line, TextSelection::collapsed(3)},
        {"ab\ncd", TextSelection::collapsed(1), false, false, MovementModifier::line, TextSelection::collapsed(2)},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.load(AttributedText(c.text), 0);
        f.controller.setSelection(c.from);
        // At 80 columns none of these texts wraps, so a line ends only at a line break.
        f.controller.moveCaretHorizontally(c.expand, c.left, c.modifier, MonospaceTextLayout(c.text, 80));
        EXPECT_EQ(f.controller.selection(), c.to) << c.text.toStdString() << " from " << c.from.describe().toStdString();
    }
    // A token covering the target moves it to the token's edge.
    Fixture f;
    const AttributedText text = withToken("x ", "@Bob Smith", " y");
    f.load(text, 14);
    f.controller.moveCaretHorizontally(false, true, MovementModifier::word, MonospaceTextLayout(text.text(), 80));
    EXPECT_EQ(f.caret(), 13);
    // The token covers [2, 11]. A word move from 13 would stop before "Smith" at 7, inside the
    // token, so it goes on to the token's start at 2. The move back to the right ends behind the
    // token, at 12.
    f.controller.moveCaretHorizontally(false, true, MovementModifier::word, MonospaceTextLayout(text.text(), 80));
    EXPECT_EQ(f.caret(), 2);
    f.controller.moveCaretHorizontally(false, false, MovementModifier::word, MonospaceTextLayout(text.text(), 80));
    EXPECT_EQ(f.caret(), 12);
}

TEST(TokenizingControllerTest, AParagraphMoveFails) {
    Fixture f;
    f.load(AttributedText(QStringLiteral("abc")), 1);
    try {
        // Horizontal moves accept the word and line modifiers tried above, but a paragraph is
        // refused with an error that names it.
        f.controller.moveCaretHorizontally(false, true, MovementModifier::paragraph, MonospaceTextLayout("abc", 80));
        FAIL() << "moved";
    } catch (const kit::ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid movement modifier: paragraph"));
    }
}

TEST(TokenizingControllerTest, VerticalMovesLeaveTheCaretOutsideTokens) {
    Fixture f;
    // Two lines of eight columns: "ab @Bob " and "cd".
    const AttributedText text = withToken("ab ", "@Bob", " cd efg");
    f.load(text, 13);
    // The caret at 13 is in column 5 of the second line, which begins at 8. Column 5 of the first
    // line is inside the token [3, 6], so the upward move ends at the token's start, 3. Moving
    // down from column 3 gives 8 + 3 = 11.
    f.controller.moveCaretVertically(false, true, MonospaceTextLayout(text.text(), 8));
    EXPECT_EQ(f.caret(), 3);
    f.controller.moveCaretVertically(false, false, MonospaceTextLayout(text.text(), 8));
    EXPECT_EQ(f.caret(), 11);
}

TEST(TokenizingControllerTest, NestedTransactionsNotifyOnceAtTheOuterEnd) {
    Fixture f;
    f.load(AttributedText(QStringLiteral("abc")), 3);
    // The returned number is the nesting depth, so each start needs its own end.
    EXPECT_EQ(f.controller.startTransaction(), 1);
    EXPECT_EQ(f.controller.startTransaction(), 2);
    f.controller.insertAtCaret(QStringLiteral("d"));
    f.controller.setSelection(TextSelection::collapsed(0));
    f.controller.endTransaction(true);
    // The inner end must stay silent: two changes are pending, but the outer transaction is still
    // open.
    EXPECT_EQ(f.notifications, 0);
    f.controller.endTransaction(true);
    EXPECT_EQ(f.notifications, 1);
}

TEST(TokenizingControllerTest, AListenerThatClearsFromItsCancellationFindsNoToken) {
    Fixture f;
    int cancellations = 0;
    f.listener.onCancelled = [&] {
        ++cancellations;
        // The token must be gone before the listener is told. If it were still active, this call
        // would cancel it again and call back here without end.
        f.controller.clearComposingToken(Reason::clientRequest);
    };
    f.type("@a");
    f.controller.clearComposingToken(Reason::clientRequest);
    EXPECT_EQ(cancellations, 1);
    // The typed text stays as plain text.
    EXPECT_EQ(f.plain(), QStringLiteral("@a"));
    // The attribution that marked the composing token is removed with it, so no span is left over
    // the text.
    EXPECT_TRUE(f.controller.text().spans().empty());
}

TEST(TokenizingControllerTest, SelectionChangesReachThePluginsAndDropStableAttributionsFromTheComposer) {
    Fixture f;
    f.load(AttributedText(QStringLiteral("abc")), 3);
    // One attribution of each kind: the move of the caret must drop the stable token, so that it
    // does not carry over to text typed elsewhere, but keep the bold.
    f.controller.addComposingAttributions({stable("@x"), kit::editor::named("bold")});
    f.controller.setSelection(TextSelection::collapsed(1));
    EXPECT_EQ(f.plugin.events, (std::vector<QString>{"selection"}));
    EXPECT_EQ(f.controller.composingAttributions(), (kit::editor::AttributionSet{kit::editor::named("bold")}));
    // An equal selection changes nothing.
    f.controller.setSelection(TextSelection::collapsed(1));
    EXPECT_EQ(f.plugin.events.size(), 1u);
}

TEST(TokenizingControllerTest, AttributionEquality) {
    EXPECT_TRUE(ComposingTokenAttribution("@").equals(ComposingTokenAttribution("@")));
    EXPECT_FALSE(ComposingTokenAttribution("@").equals(ComposingTokenAttribution("#")));
    EXPECT_TRUE(QuillaneStableTokenAttribution("@a", TokenType::user).equals(QuillaneStableTokenAttribution("@a", TokenType::user)));
    // The type counts as well as the text: a user and a label token that read the same are
    // different.
    EXPECT_FALSE(QuillaneStableTokenAttribution("@a", TokenType::user).equals(QuillaneStableTokenAttribution("@a", TokenType::label)));
    // Compared in both directions, because the two classes each have their own idea of equality
    // and the answer must not depend on which side is asked.
    EXPECT_FALSE(StableTokenAttribution("@a").equals(QuillaneStableTokenAttribution("@a", TokenType::user)));
    EXPECT_FALSE(QuillaneStableTokenAttribution("@a", TokenType::user).equals(StableTokenAttribution("@a")));
    // Equal attributions must have equal hashes, or a hashed container would fail to find one by
    // the other.
    EXPECT_EQ(QuillaneStableTokenAttribution("@a", TokenType::user).hash(), QuillaneStableTokenAttribution("@a", TokenType::user).hash());
}

}  // namespace
}  // namespace quillane
