/*
 * Drives the document's text input client the way an input method would and reads the outcome from
 * the document, the selection and the composing region. Each test builds a ViewFixture and puts a
 * client on its operations, so calls run through the real editor and requests. The cases cover
 * composition, clamped replacement offsets, typing over a selection, named commands and a
 * decorator that holds back one action.
 */
#include "kit/editor/input/tests/fake_layout.h"
#include "kit/editor/input/text_input_client.h"

#include <gtest/gtest.h>

namespace kit::editor::testing {
namespace {

// Turns an absent region into the word "none", so that both states can be compared as strings.
QString region(const DocumentComposer& composer) {
    const auto& r = composer.composingRegion();
    return r ? r->describe() : QStringLiteral("none");
}

// The second preedit must replace the first rather than add to it: 'a´b' becomes 'a´eb', and the
// region grows from 1-2 to 1-3. The commit then replaces offsets 1-3 with one character, which
// leaves the caret at 2.
TEST(DocumentTextInputClient, PreeditReplacesTheComposingRegionAndCommitEndsIt) {
    ViewFixture f({paragraph("a", "ab")}, caret("a", 1));
    DocumentTextInputClient client(f.ops);
    client.setComposing(QStringLiteral("´"));
    EXPECT_EQ(f.text(), QStringLiteral("P a 'a´b'"));
    EXPECT_EQ(region(*f.composer), QStringLiteral("range(a:1 - a:2)"));
    client.setComposing(QStringLiteral("´e"));
    EXPECT_EQ(f.text(), QStringLiteral("P a 'a´eb'"));
    EXPECT_EQ(region(*f.composer), QStringLiteral("range(a:1 - a:3)"));
    client.insertText(QStringLiteral("é"));
    EXPECT_EQ(f.text(), QStringLiteral("P a 'aéb'"));
    EXPECT_EQ(region(*f.composer), QStringLiteral("none"));
    EXPECT_EQ(f.selectionText(), QStringLiteral("caret(a:2)"));
}

// An empty preedit deletes the two composed characters and must also drop the region, or later
// text would still be aimed at it.
TEST(DocumentTextInputClient, EmptyPreeditRemovesTheComposition) {
    ViewFixture f({paragraph("a", "ab")}, caret("a", 2));
    DocumentTextInputClient client(f.ops);
    client.setComposing(QStringLiteral("xy"));
    client.setComposing(QString());
    EXPECT_EQ(f.text(), QStringLiteral("P a 'ab'"));
    EXPECT_EQ(region(*f.composer), QStringLiteral("none"));
}

TEST(DocumentTextInputClient, ReplacementOffsetsAreHeldInsideTheNode) {
    ViewFixture f({paragraph("a", "hello"), paragraph("b", "zz")}, caret("a", 5));
    DocumentTextInputClient client(f.ops);
    // In 'hello' the range 3..99 is held to 3..5, so "lo" is replaced and node b stays untouched.
    // Below, -4..1 becomes 0..1 and replaces the 'h'.
    client.insertText(QStringLiteral("X"), TextRange{3, 99});
    EXPECT_EQ(f.text(), QStringLiteral("P a 'helX' | P b 'zz'"));
    client.insertText(QStringLiteral("Y"), TextRange{-4, 1});
    EXPECT_EQ(f.text(), QStringLiteral("P a 'YelX' | P b 'zz'"));
}

TEST(DocumentTextInputClient, TextReplacesTheSelectionAlsoAcrossNodes) {
    ViewFixture f({paragraph("a", "hello"), paragraph("b", "world")}, selection("a", 2, "b", 3));
    DocumentTextInputClient client(f.ops);
    // The selection goes first, which joins "he" and "ld" in node a with the caret at 2; the dash
    // is then inserted there.
    client.insertText(QStringLiteral("-"));
    EXPECT_EQ(f.text(), QStringLiteral("P a 'he-ld'"));
    EXPECT_EQ(f.selectionText(), QStringLiteral("caret(a:3)"));
}

TEST(DocumentTextInputClient, NewlineActionSplitsAndSelectorsEdit) {
    ViewFixture f({paragraph("a", "hello")}, caret("a", 2));
    DocumentTextInputClient client(f.ops);
    client.performAction(TextInputAction::newline);
    ASSERT_EQ(f.document->nodeCount(), 2);
    // The node made by the split has a generated id, so the expected text takes it from the
    // document.
    EXPECT_EQ(f.text(), QStringLiteral("P a 'he' | P %1 'llo'").arg(f.document->nodeAt(1)->id()));
    // After the split the caret is at the start of the second paragraph, where deleting backward
    // joins the two again.
    EXPECT_TRUE(client.performSelector(QStringLiteral("deleteBackward:")));
    EXPECT_EQ(f.text(), QStringLiteral("P a 'hello'"));
    EXPECT_TRUE(client.performSelector(QStringLiteral("moveToEndOfLine:")));
    EXPECT_EQ(f.selectionText(), QStringLiteral("caret(a:5^)"));
    EXPECT_FALSE(client.performSelector(QStringLiteral("noSuchThing:")));
}

// Counts actions and holds back the newline, while its other calls go to the wrapped client.
struct CountingDecorator : TextInputClientDecorator {
    using TextInputClientDecorator::TextInputClientDecorator;
    void performAction(TextInputAction action) override {
        ++actions;
        if (action != TextInputAction::newline) TextInputClientDecorator::performAction(action);
    }
    int actions = 0;
};

TEST(TextInputClientDecorator, PassesThroughWhatItDoesNotChange) {
    ViewFixture f({paragraph("a", "ab")}, caret("a", 1));
    DocumentTextInputClient client(f.ops);
    CountingDecorator decorator(client);
    decorator.insertText(QStringLiteral("x"));
    decorator.performAction(TextInputAction::newline);
    EXPECT_EQ(decorator.actions, 1);
    // The text is still a single paragraph, which proves that the newline did not reach the
    // wrapped client, while the "x" did.
    EXPECT_EQ(f.text(), QStringLiteral("P a 'axb'"));
}

}  // namespace
}  // namespace kit::editor::testing
