/*
 * Checks the key actions that toggle bold, italics and strikethrough, by calling them directly
 * with made-up key events. A Keys object holds an editor with the one paragraph "hello" and the
 * context the actions work on. With a caret the toggle shows in the composer's typing style, and
 * with a selection it shows in the text's spans.
 */
#include "ui/quillane/ui/document/editor/paragraph_with_hint/text_format_keys.h"

#include "kit/async/exception.h"
#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/tests/editor_fixture.h"

#include <gtest/gtest.h>

namespace quillane {
namespace text_format_keys_test {

using namespace kit::editor;
using namespace kit::editor::testing;

// The declaration order matters: ops is built from fixture and noLayout, and context refers to all
// three. The layout callback throws, so an action that asked for the layout would fail its test.
struct Keys {
    Keys(DocumentSelection selection)
        : fixture({paragraph("p", "hello")}, selection),
          noLayout([]() -> const DocumentLayout& { throw kit::StateError(QStringLiteral("no layout here")); }),
          ops(*fixture.editor, noLayout),
          context{*fixture.editor, *fixture.document, *fixture.composer, noLayout, ops} {}
    ExecutionInstruction press(const KeyboardAction& action, int key, Qt::KeyboardModifiers modifiers, KeyEventType type = KeyEventType::down) {
        KeyEvent event = KeyEvent::down(key, modifiers);
        // The event is built as a key down and then given the wanted type, so releases and repeats
        // differ from it in the type alone.
        event.type = type;
        return action(context, event);
    }
    EditorFixture fixture;
    std::function<const DocumentLayout&()> noLayout;
    CommonEditorOperations ops;
    EditorViewContext context;
};

TEST(TextFormatKeysTest, KeysToggleTheTypingStyleOrTheSelection) {
    Keys caretKeys(caret("p", 2));
    EXPECT_EQ(caretKeys.press(cmdBToToggleBold, Qt::Key_B, Qt::ControlModifier), ExecutionInstruction::haltExecution);
    EXPECT_TRUE(caretKeys.fixture.composer->currentAttributions().contains(*named(AttributionIds::bold)));
    EXPECT_EQ(describeDocument(*caretKeys.fixture.document), QStringLiteral("P p 'hello'"));

    Keys selected(selection("p", 0, "p", 2));
    EXPECT_EQ(selected.press(cmdShiftXToToggleStrikethrough, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier),
              ExecutionInstruction::haltExecution);
    const auto& text = static_cast<const TextNode&>(*selected.fixture.document->nodeById("p")).text();
    // The range given here includes both ends: a selection from 0 to 2 covers the characters 0 and
    // 1, and character 2 stays plain.
    EXPECT_TRUE(text.hasAttributionThroughout(*named(AttributionIds::strikethrough), 0, 1));
    EXPECT_FALSE(text.hasAttributionAt(2, *named(AttributionIds::strikethrough)));
    // The second press finds the whole selection struck through and takes the style away again,
    // leaving no spans.
    selected.press(cmdShiftXToToggleStrikethrough, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(static_cast<const TextNode&>(*selected.fixture.document->nodeById("p")).text().spans().empty());
}

TEST(TextFormatKeysTest, OnlyTheExactCombinationAndItsRepeatsAct) {
    Keys keys(caret("p", 1));
    // Each of these presses has one thing wrong: an extra modifier, a key release or a missing
    // Shift. They must be passed on without touching the typing style.
    EXPECT_EQ(keys.press(cmdBToToggleBold, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier), ExecutionInstruction::continueExecution);
    EXPECT_EQ(keys.press(cmdIToToggleItalics, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier), ExecutionInstruction::continueExecution);
    EXPECT_EQ(keys.press(cmdIToToggleItalics, Qt::Key_I, Qt::ControlModifier, KeyEventType::up), ExecutionInstruction::continueExecution);
    EXPECT_EQ(keys.press(cmdShiftXToToggleStrikethrough, Qt::Key_X, Qt::ControlModifier), ExecutionInstruction::continueExecution);
    EXPECT_TRUE(keys.fixture.composer->currentAttributions().isEmpty());
    keys.press(cmdIToToggleItalics, Qt::Key_I, Qt::ControlModifier);
    // A repeat toggles just as a press does: the press turns italics on, the first repeat off and
    // the second on again.
    keys.press(cmdIToToggleItalics, Qt::Key_I, Qt::ControlModifier, KeyEventType::repeat);
    EXPECT_FALSE(keys.fixture.composer->currentAttributions().contains(*named(AttributionIds::italics)));
    keys.press(cmdIToToggleItalics, Qt::Key_I, Qt::ControlModifier, KeyEventType::repeat);
    EXPECT_TRUE(keys.fixture.composer->currentAttributions().contains(*named(AttributionIds::italics)));
}

}  // namespace text_format_keys_test
}  // namespace quillane
