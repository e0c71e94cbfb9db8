/*
 * Drives a text input through keys, clicks, input method events and its own setters, with real Qt
 * focus in a shown window. The fixture places buttons around the field so that focus has somewhere
 * to go, and a handler on the window notes the keys that reach it. That handler and the field's
 * callbacks write to one list, which shows who took a key and in what order. Set up doesn't build
 * the field: a test first passes its props to makeField, which also focuses it, while the form
 * field test builds its own widget.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/key_handling.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/form/form_input_field.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"

#include <QLabel>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using kit::editor::AttributedText;
using kit::editor::TextSelection;

class InputFieldTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Declared before the window, so that the window's children are destroyed while the fake clock
    // is still in place.
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QPushButton* left = nullptr;
    QPushButton* right = nullptr;
    QPushButton* up = nullptr;
    // Null until makeField has run. The window owns it as its parent, so a test that deletes it
    // early does so in place of the window.
    InputField* field = nullptr;
    QStringList calls;

    void SetUp() override {
        window.resize(420, 220);
        QuillaneTheme::provide(&window, QuillaneThemeData());
        // The field will span x 50 to 370 at y 90, with left and right in the same row and up
        // above it. Nothing stands below, and the Down case of KeyChain relies on that.
        left = button({0, 90, 40, 40});
        right = button({380, 90, 40, 40});
        up = button({180, 0, 40, 40});
        kit::KeyHandlers::on(&window).addHandler([this](QKeyEvent& e) {
            // Bare modifier presses bubble up too; they are not what the tests look at.
            if (e.key() == Qt::Key_Control || e.key() == Qt::Key_Shift) return kit::KeyResult::ignored;
            calls << "window " + QKeySequence(e.key()).toString();
            // Returning handled ends the key's way here, after it has been noted.
            return kit::KeyResult::handled;
        });
    }
    QPushButton* button(QRect r) {
        auto* b = new QPushButton(&window);
        b->setGeometry(r);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    }
    void makeField(InputField::Props props) {
        field = new InputField(std::move(props), &window);
        field->setGeometry(50, 90, 320, 40);
        window.show();
        // Qt has a focus widget only in the active window. Without this, focusWidget() could be
        // null and the key clicks would have no target.
        QApplication::setActiveWindow(&window);
        field->focusNode().requestFocus();
    }
    InputField::Props recordingProps() {
        InputField::Props props;
        props.onSubmitted = [this](auto&, kit::FocusNode&) { calls << "submitted"; };
        props.onDismissed = [this](auto&, kit::FocusNode&) { calls << "dismissed"; };
        return props;
    }
    void setText(const QString& text, int caret) {
        // The text goes in before the caret, because the caret is an offset into it.
        field->controller().setText(AttributedText(text));
        field->controller().setSelection(TextSelection::collapsed(caret));
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
};

TEST_F(InputFieldTest, KeyChain) {
    makeField(recordingProps());
    // One row per key press, all run on the same field. The caret is checked even where focus
    // leaves, since moving focus must not move the caret as well: Up from 1 leaves it at 1, while
    // Down finds no neighbour and ends at 3, the end of "abc".
    struct Case {
        const char* name;
        QString text;
        int caret;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool leftFocusable;
        const char* focusAfter;  // "field", "left", "right", "up"
        int caretAfter;
        QStringList calls;
    } cases[] = {
        {"Left inside the text moves the caret", "abc", 2, Qt::Key_Left, {}, true, "field", 1, {}},
        {"Left at 0 moves focus left", "abc", 0, Qt::Key_Left, {}, true, "left", 0, {}},
        {"Left at 0 with nothing there falls through to the caret", "abc", 0, Qt::Key_Left, {}, false, "field", 0, {}},
        {"Right inside the text moves the caret", "abc", 1, Qt::Key_Right, {}, true, "field", 2, {}},
        {"Right at the end moves focus right", "abc", 3, Qt::Key_Right, {}, true, "right", 3, {}},
        {"Up always tries to move focus", "abc", 1, Qt::Key_Up, {}, true, "up", 1, {}},
        {"Down with nothing below: the caret handler", "abc", 1, Qt::Key_Down, {}, true, "field", 3, {}},
        {"Enter submits", "abc", 1, Qt::Key_Return, {}, true, "field", 1, {"submitted"}},
        {"Escape dismisses", "abc", 1, Qt::Key_Escape, {}, true, "field", 1, {"dismissed"}},
    };
    for (const auto& c : cases) {
        // Set for each row, as the policy would otherwise carry over from the row before.
        left->setFocusPolicy(c.leftFocusable ? Qt::StrongFocus : Qt::NoFocus);
        // The row before may have left the focus on one of the buttons.
        field->focusNode().requestFocus();
        setText(c.text, c.caret);
        // Cleared last, so the list holds only what the key itself causes.
        calls.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key), c.modifiers);
        const QString where = QString(c.focusAfter);
        QWidget* expected = where == "left" ? left : where == "right" ? right : where == "up" ? static_cast<QWidget*>(up)
                                                                                             : &field->textField();
        EXPECT_EQ(focused(), expected) << c.name;
        EXPECT_EQ(field->controller().selection().extentOffset, c.caretAfter) << c.name;
        // An empty list also proves that the key didn't travel on to the window, whose handler
        // would have noted it.
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST_F(InputFieldTest, EnterWithoutOnSubmittedReachesTheParentsAndTheDefaultsUnfocus) {
    auto props = recordingProps();
    // Null differs from the default: with no callback the field leaves Return to its parents,
    // while the callbacks of a default Props, used further down, take the focus away.
    props.onSubmitted = nullptr;
    makeField(std::move(props));
    QTest::keyClick(&field->textField(), Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{"window Return"});
    InputField::Props defaults;
    field->setProps(defaults);
    field->focusNode().requestFocus();
    QTest::keyClick(&field->textField(), Qt::Key_Return);
    EXPECT_FALSE(field->hasFocus());
    // The Return before has removed the focus, so Escape needs it back to show an effect of its
    // own.
    field->focusNode().requestFocus();
    QTest::keyClick(&field->textField(), Qt::Key_Escape);
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(InputFieldTest, ClipboardKeys) {
    makeField(recordingProps());
    setText("hello world", 0);
    QWidget* f = &field->textField();
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->controller().selection(), (TextSelection{0, 11}));
    QTest::keyClick(f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "hello world");
    // Covers the six characters of "hello " with its trailing space, which is why the paste at
    // offset 5 later gives "worldhello ".
    field->controller().setSelection({0, 6});
    QTest::keyClick(f, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->controller().text().text(), "world");
    EXPECT_EQ(QApplication::clipboard()->text(), "hello ");
    field->controller().setSelection(TextSelection::collapsed(5));
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->controller().text().text(), "worldhello ");
    // None of the shortcuts got as far as the window. The Control presses that go with them don't
    // count, as its handler ignores bare modifiers.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(InputFieldTest, ComposingLeavesEnterAndEscapeAlone) {
    makeField(recordingProps());
    setText("ab", 2);
    QInputMethodEvent preedit("ka", {});
    QApplication::sendEvent(&field->textField(), &preedit);
    // Without a running composition the two keys below would be ordinary ones, and the checks on
    // them would prove nothing.
    ASSERT_TRUE(field->textField().isComposing());
    QTest::keyClick(&field->textField(), Qt::Key_Return);
    QTest::keyClick(&field->textField(), Qt::Key_Escape);
    EXPECT_TRUE(calls.isEmpty());
    // The text being composed is already part of the controller's text: "ab" and then "ka".
    EXPECT_EQ(field->controller().text().text(), "abka");
    EXPECT_TRUE(field->hasFocus());
    QInputMethodEvent commit;
    // The commit replaces the composed "ka" instead of adding to it, so the text ends as "abK".
    commit.setCommitString("K");
    QApplication::sendEvent(&field->textField(), &commit);
    QTest::keyClick(&field->textField(), Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{"submitted"});
    EXPECT_EQ(field->controller().text().text(), "abK");
}

TEST_F(InputFieldTest, ChangesReportTextOnlyAndTheHiddenClearButtonStillClears) {
    QStringList changes;
    auto props = recordingProps();
    props.onChanged = [&](const QString& text) { changes << text; };
    makeField(std::move(props));
    QTest::keyClick(&field->textField(), Qt::Key_Q);
    // Moves only the caret, which must not count as a change of text.
    field->controller().setSelection(TextSelection::collapsed(0));
    EXPECT_EQ(changes, QStringList{"q"});
    auto* clear = field->findChild<InputFieldClearButton*>();
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isShown());  // text and focus
    left->setFocus();
    EXPECT_FALSE(clear->isShown());
    // Hidden, it keeps its place and a tap there still clears.
    QWidget* button = clear->button();
    // A button with no width would have lost its place in the layout, and the click would have
    // nothing to land on.
    ASSERT_GT(button->width(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(field->controller().text().text(), "");
    // Clearing is reported like typing, with the empty text as the new value.
    EXPECT_EQ(changes, (QStringList{"q", ""}));
}

TEST_F(InputFieldTest, ColoursByStateAndDisabling) {
    makeField(recordingProps());
    const auto& c = QuillaneThemeData().colorScheme();
    EXPECT_EQ(field->shownBackground(), c.fill);  // focused
    EXPECT_EQ(field->shownBorder(), c.fillStrong);
    left->setFocus();
    EXPECT_EQ(field->shownBackground(), c.fillSubtle);
    EXPECT_EQ(field->shownBorder(), c.fill);
    field->focusNode().requestFocus();
    // Starts from a copy of the current props, so the enabled flag is the only thing that changes.
    auto props = field->props();
    props.decoration.isEnabled = false;
    field->setProps(props);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->shownBorder(), c.fillSubtle);
    // While disabled, the field also turns down a direct request, beyond giving up the focus it
    // had.
    field->focusNode().requestFocus();
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(InputFieldTest, APressOutsideRunsOnTapOutsideAPressInsideDoesNot) {
    auto props = recordingProps();
    props.onTapOutside = [this](auto&, kit::FocusNode&) { calls << "outside"; };
    makeField(std::move(props));
    QTest::mouseClick(&field->textField(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(calls.isEmpty());
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{"outside"});
    // The default removes focus (the pressed button takes none).
    field->setProps(InputField::Props{});
    // A button that took focus on the click would pull it from the field anyway, and the check
    // would pass without the default callback.
    up->setFocusPolicy(Qt::NoFocus);
    field->focusNode().requestFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(InputFieldTest, TheInputMethodsDoneActionSubmitsAndKeepsItsConfiguration) {
    makeField(recordingProps());
    field->inputMethod().performAction(kit::editor::TextInputAction::done);
    field->inputMethod().performAction(kit::editor::TextInputAction::next);
    // Two actions but a single entry: done submits, next does not.
    EXPECT_EQ(calls, QStringList{"submitted"});
    EXPECT_EQ(field->inputMethod().configuration().action, kit::editor::TextInputAction::done);
    EXPECT_EQ(field->inputMethod().configuration().capitalization, kit::editor::TextCapitalization::sentences);
}

// A field removed while it has focus (its screen closes): its text field gives up focus while
// the field is being destroyed, and nothing of the field is reached then.
TEST_F(InputFieldTest, AFocusedFieldCanBeDestroyed) {
    makeField(recordingProps());
    int changes = 0;
    QObject::connect(field, &InputField::changed, [&] { ++changes; });
    // Destruction has to start from a focused field, or the path under test isn't taken.
    ASSERT_TRUE(field->focusNode().hasFocus());
    delete field;
    field = nullptr;
    EXPECT_EQ(changes, 0);
    // The focus goes to no other widget in the window when its holder is destroyed.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// A form field turned to another variant in place keeps its text, caret and focus, and shows the
// variant's message, colours and status icon; turned disabled, it gives the focus up.
TEST_F(InputFieldTest, AFormFieldChangesItsVariantInPlace) {
    AttributedTextEditingController controller;
    FormInputField::Props props;
    props.controller = &controller;
    props.primaryLabel = "Last name";
    auto* form = new FormInputField(std::move(props), &window);
    form->setGeometry(50, 60, 320, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    // Kept to compare addresses later: a variant change has to alter this very field, as a rebuilt
    // one would lose its focus.
    InputField* inner = &form->field();
    inner->focusNode().requestFocus();
    controller.setText(AttributedText("Lid"));
    // In the middle of "Lid", so that a caret reset to the start or the end would be noticed.
    controller.setSelection(TextSelection::collapsed(2));
    // Hidden labels remain children of the form, so visibility has to be asked for. The field's
    // own label is left out by its text, and the first visible label after that counts as the
    // message.
    const auto shownMessage = [form]() -> QString {
        for (QLabel* label : form->findChildren<QLabel*>())
            if (label->isVisibleTo(form) && label->text() != "Last name") return label->text();
        return "(none)";
    };
    const auto statusIcon = [form]() -> const QuillaneIcon* {
        for (QuillaneIcon* icon : form->findChildren<QuillaneIcon*>()) {
            // Only the two status icons count; any other icon inside the form is passed over.
            const QuillaneIconData shown = icon->props().icon;
            if (icon->isVisibleTo(form) && (shown == QuillaneIcons::error || shown == QuillaneIcons::check)) return icon;
        }
        return nullptr;
    };
    EXPECT_EQ(shownMessage(), "(none)");
    EXPECT_EQ(statusIcon(), nullptr);
    struct Case {
        const char* name;
        FormInputFieldVariant variant;
        QString message;
        bool icon;
        bool focused;
    } cases[] = {
        {"error", FormInputFieldVariant::error, "Please enter a name", true, true},
        {"back to normal", FormInputFieldVariant::normal, QString(), false, true},
        {"success with a note", FormInputFieldVariant::success, "Saved", true, true},
        {"disabled", FormInputFieldVariant::disabled, QString(), false, false},
    };
    // The rows build on each other, as one form goes through all of them. Disabled has to come
    // last: it drops the focus, and nothing in the loop asks for it again.
    for (const auto& c : cases) {
        form->setVariant(c.variant, c.message);
        EXPECT_EQ(&form->field(), inner) << c.name << ": the same field";
        EXPECT_EQ(form->variant(), c.variant) << c.name;
        // A row with no message expects the label to be gone, so the "Please enter a name" of the
        // first row must not linger in the second.
        EXPECT_EQ(shownMessage(), c.message.isEmpty() ? QString("(none)") : c.message) << c.name;
        EXPECT_EQ(statusIcon() != nullptr, c.icon) << c.name;
        EXPECT_EQ(inner->hasFocus(), c.focused) << c.name;
        EXPECT_EQ(controller.text().text(), "Lid") << c.name;
        EXPECT_EQ(controller.selection().extentOffset, 2) << c.name;
        const QuillaneThemeData theme = QuillaneTheme::of(form);
        // The expected colour comes from formFieldBorder itself, so this checks that the field
        // passes on its variant, enabled state and focus, not which colour results. Hover is read
        // from the field, as the test doesn't control where the pointer is.
        EXPECT_EQ(inner->shownBorder(), formFieldBorder(c.variant, theme, c.variant != FormInputFieldVariant::disabled, inner->isHovered(), c.focused))
            << c.name;
    }
}

}  // namespace
}  // namespace zyn
