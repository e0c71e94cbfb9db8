#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/text_style.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
}

namespace kit::editor {

class AttributedTextField;

// What a key handler of a text field answers: handled (the key is used), blocked (the key is
// used up without effect), sentToSystem (left to the input method, which acts on it; no
// further handler sees it) or notHandled (the next handler is asked; after the last, a key with
// text types it and any other key goes on to the field's parents).
enum class TextFieldKeyboardHandlerResult { handled, blocked, sentToSystem, notHandled };

// What a handler works on.
struct TextFieldContext {
    AttributedTextField& field;
    AttributedTextEditingController& controller;
    const TextLayout& layout;
};

using TextFieldKeyboardHandler = std::function<TextFieldKeyboardHandlerResult(const QKeyEvent&, TextFieldContext&)>;

// The toolkit's key handlers. On Linux the command key is Ctrl; Ctrl+Backspace deletes a word,
// so deleting the text before the caret on the line takes Ctrl+Shift+Backspace.
namespace DefaultTextFieldKeyboardHandlers {
TextFieldKeyboardHandlerResult copyWhenCmdCIsPressed(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult pasteWhenCmdVIsPressed(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult cutTextWhenCmdXIsPressed(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult selectAllTextFieldWhenCmdAIsPressed(const QKeyEvent&, TextFieldContext&);
// Keys with Ctrl that no handler took go on to the parents (their shortcuts).
TextFieldKeyboardHandlerResult sendKeyEventToOs(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult moveCaretWhenArrowKeyIsPressed(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult moveToLineStartWithHome(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult moveToLineEndWithEnd(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult deleteWordWhenCtlBackSpaceIsPressedOnWindowsAndLinux(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult deleteTextOnLineBeforeCaretWhenShortcutKeyAndBackspaceIsPressed(const QKeyEvent&,
                                                                                            TextFieldContext&);
TextFieldKeyboardHandlerResult deleteTextWhenBackspaceOrDeleteIsPressed(const QKeyEvent&, TextFieldContext&);
// Enter (or numpad Enter) and Escape while the input method composes: left to it (it commits
// or cancels the composition).
TextFieldKeyboardHandlerResult sendToOSWhenEnterIsPressedOnMacAndImeIsComposing(const QKeyEvent&, TextFieldContext&);
TextFieldKeyboardHandlerResult sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing(const QKeyEvent&, TextFieldContext&);

// copy, paste, cut, select all, send to the OS.
std::vector<TextFieldKeyboardHandler> clipboardHandlers();
// caret movement, Home, End, word deletion, line-start deletion, Backspace and Delete.
std::vector<TextFieldKeyboardHandler> editingHandlers();
// Composing Enter and Escape, then the two lists above.
std::vector<TextFieldKeyboardHandler> defaults();
}  // namespace DefaultTextFieldKeyboardHandlers

// The toolkit's single-line rich-text field (its least form): one QTextLayout line scrolled
// sideways, a hint until text is entered, a blinking caret on the window context's timers,
// the input method through inputMethodEvent (its preedit is the controller's composing region),
// and key-down and repeat events through an ordered handler chain.
class AttributedTextField final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        AttributedTextEditingController* controller = nullptr;  // required; the caller's
        kit::TextStyle textStyle;
        QString hintText;
        std::optional<kit::TextStyle> hintStyle;
        QColor caretColor = Qt::black;
        QColor selectionColor = QColor(0xCA, 0xCA, 0xDD);
        double caretWidth = 2;
        std::optional<double> lineHeight;  // else the style's
        QMarginsF padding;
        std::vector<TextFieldKeyboardHandler> keyboardHandlers = DefaultTextFieldKeyboardHandlers::defaults();
        QString tapRegionGroupId;
        bool blinkCaret = true;
    };

    explicit AttributedTextField(Props props, QWidget* parent = nullptr);
    ~AttributedTextField() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    AttributedTextEditingController& controller() const { return *props_.controller; }
    const TextLayout& textLayout() const;
    bool isComposing() const;
    bool caretShown() const { return caretVisible_; }
    double scrollOffset() const { return scroll_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Layout;
    void attach();
    void relayout();
    void restartBlink();
    void stopBlink();
    int offsetAt(QPointF position) const;
    double lineHeight() const;
    QRectF textRect() const;

    Props props_;
    std::unique_ptr<Layout> layout_;
    kit::Subscription subscription_;
    std::shared_ptr<kit::Timer> blink_;
    bool caretVisible_ = false;
    double scroll_ = 0;
};

}  // namespace kit::editor
