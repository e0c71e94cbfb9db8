// The message box in a themed window, typed into with keys: mentions from "@", what is sent, and
// the box's own keys.
#include "ui/quillane/ui/message/view/message_input_field.h"

#include "kit/async/fake_clock.h"
#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/ui/message/message_input_field_view_model.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/quillane/ui/message/view/message_input_send_button.h"

#include <QApplication>
#include <QHoverEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace message_input_field_tests {
namespace {

User person(const char* id, const char* first, const char* last) {
    User user;
    user.id = id;
    user.firstName = first;
    user.lastName = last;
    return user;
}

class MessageInputFieldTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    MessageInputField* box = nullptr;
    QStringList sent;
    std::vector<bool> hasText;
    int escapes = 0;

    void SetUp() override {
        window.resize(700, 400);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        MessageInputFieldViewModel::Services people;
        people.availableUsers = []() -> QCoro::Task<std::vector<User>> {
            co_return std::vector<User>{person("me", "Alice", "Smith"), person("b", "Bob", "Lee"), person("c", "Bobby", "Tables")};
        };
        MessageInputField::Props props;
        props.viewModel = std::make_shared<MessageInputFieldViewModel>(std::move(people));
        props.onSend = [this](const QString& text, const QStringList& ids) { sent << text + " " + ids.join(","); };
        props.onHasTextChanged = [this](bool has) { hasText.push_back(has); };
        props.onEscape = [this] { ++escapes; };
        box = new MessageInputField(std::move(props), &window);
        box->setGeometry(20, 300, 660, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        box->focusInput();
        settle();
    }
    void TearDown() override {
        delete box;
        clock.elapse(std::chrono::seconds(1));
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            clock.elapse(std::chrono::milliseconds(50));
        }
    }
    QWidget* field() const { return &box->editor(); }
    void type(const QString& text) {
        QTest::keyClicks(field(), text);
        settle();
    }
    // A key as the window delivers it: to the field with the keyboard (the keys it holds back for
    // the people list go on to the box).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : field(), key, modifiers);
        settle();
    }
    QStringList listed() const {
        QStringList ids;
        for (const auto& item : box->mentions()->items()) ids << item.id;
        return ids;
    }
};

// "@" lists the signed-in person first; Enter takes the selected row and sends nothing; the
// chosen name stays as "@<name> "; Enter then sends the markup with the mentioned ids, and the
// next message mentions nobody until someone is chosen again.
TEST_F(MessageInputFieldTest, AMentionChosenWithEnterIsSentAsMarkupWithItsId) {
    type("@");
    EXPECT_TRUE(box->mentions()->isSearching());
    EXPECT_EQ(listed(), (QStringList{"me", "b", "c"}));
    type("bob");
    EXPECT_EQ(listed(), (QStringList{"b", "c"}));
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty()) << "Enter took the person";
    EXPECT_EQ(box->text(), "@Bob Lee ");
    type("see this");
    press(Qt::Key_Return);
    EXPECT_EQ(sent, QStringList{"@[user:b] see this b"});
    EXPECT_EQ(box->text(), "");
    type("again");
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sent.last(), "again ") << "numpad Enter sends; nobody is mentioned any more";
}

// Shift+Enter breaks the line; blanks are never sent (Enter keeps them, the button goes); Escape
// with nothing to cancel hands the keyboard back; Escape in a search cancels it only.
TEST_F(MessageInputFieldTest, TheBoxesOwnKeys) {
    type("first");
    press(Qt::Key_Return, Qt::ShiftModifier);
    type("second");
    EXPECT_EQ(box->text(), "first\nsecond");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(box->sendButton()->isVisible());
    // Ctrl+Backspace deletes a word, Ctrl+Shift+Backspace the line before the caret.
    type(" word");
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "first\nsecond ");
    press(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->text(), "first\n");
    // Alt+N (the global new-task key) types nothing here.
    press(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(box->text(), "first\n");
    box->clear();
    settle();
    EXPECT_FALSE(box->sendButton()->isVisible());

    type("   ");
    EXPECT_EQ(hasText.back(), true) << "blanks count as text";
    press(Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(box->text(), "   ");
    QTest::mouseClick(box->sendButton(), Qt::LeftButton, {}, box->sendButton()->rect().center());
    settle();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(box->sendButton()->isVisible()) << "the button goes, the blanks stay";
    EXPECT_EQ(box->text(), "   ");

    box->clear();
    type("@bo");
    ASSERT_TRUE(box->mentions()->isSearching());
    press(Qt::Key_Escape);
    EXPECT_FALSE(box->mentions()->isSearching());
    EXPECT_EQ(escapes, 0) << "the search was cancelled, the keyboard stays";
    press(Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
}

// A press outside the box (and its people list) while it has the keyboard hands the keyboard
// back; a press inside, or in the list, does not.
TEST_F(MessageInputFieldTest, APressOutsideTheBoxHandsTheKeyboardBack) {
    auto* elsewhere = new QWidget(&window);
    elsewhere->setGeometry(20, 20, 200, 100);
    elsewhere->show();
    type("@bo");
    ASSERT_NE(box->mentions()->popover(), nullptr);
    QWidget* list = box->mentions()->popover();
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    QTest::mouseClick(field(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(escapes, 0);
    EXPECT_TRUE(box->hasInputFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
    settle();
    EXPECT_EQ(escapes, 1);
    // Without the keyboard, presses elsewhere are not its business.
    box->clearFocus();
    QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
    settle();
    EXPECT_EQ(escapes, 1);
}

// Highlighted by the pointer's or the keyboard's coming, whichever came last: the keyboard going
// while the pointer stays over the box leaves it plain.
TEST_F(MessageInputFieldTest, TheLastOfThePointerAndTheKeyboardDecidesTheHighlight) {
    EXPECT_TRUE(box->highlighted()) << "the keyboard came";
    const QPointF inside(100, 20);
    QHoverEvent enter(QEvent::HoverEnter, inside, inside, QPointF(-1, -1));
    QApplication::sendEvent(box, &enter);
    EXPECT_TRUE(box->highlighted());
    box->clearFocus();
    settle();
    EXPECT_FALSE(box->highlighted()) << "the keyboard left last";
    QHoverEvent move(QEvent::HoverMove, inside + QPointF(5, 0), inside + QPointF(5, 0), inside);
    QApplication::sendEvent(box, &move);
    EXPECT_FALSE(box->highlighted()) << "a move is no coming";
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), inside);
    QApplication::sendEvent(box, &leave);
    QApplication::sendEvent(box, &enter);
    EXPECT_TRUE(box->highlighted()) << "the pointer came last";
}

// The send button grows to 110 % over 60 ms under the pointer and shrinks back over 10 ms.
TEST_F(MessageInputFieldTest, TheSendButtonGrowsUnderThePointer) {
    type("x");
    MessageInputSendButton* send = box->sendButton();
    ASSERT_TRUE(send->isVisible());
    EXPECT_DOUBLE_EQ(send->shownScale(), 1.0);
    QHoverEvent enter(QEvent::HoverEnter, QPointF(16, 16), QPointF(16, 16), QPointF(-1, -1));
    QApplication::sendEvent(send, &enter);
    clock.elapse(std::chrono::milliseconds(30));
    EXPECT_GT(send->shownScale(), 1.0);
    EXPECT_LT(send->shownScale(), 1.1);
    clock.elapse(std::chrono::milliseconds(40));
    EXPECT_DOUBLE_EQ(send->shownScale(), 1.1);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(16, 16));
    QApplication::sendEvent(send, &leave);
    // Back within a frame or two (its 10 ms start on the next frame).
    clock.elapse(std::chrono::milliseconds(20));
    QApplication::processEvents();
    clock.elapse(std::chrono::milliseconds(20));
    EXPECT_DOUBLE_EQ(send->shownScale(), 1.0);
}

}  // namespace
}  // namespace message_input_field_tests
}  // namespace quillane
