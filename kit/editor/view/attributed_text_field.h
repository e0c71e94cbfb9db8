#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/input/key_event.h"
#include "kit/editor/input/text_input_types.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/laid_out_text.h"
#include "kit/widgets/text_style.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
}

namespace kit::editor {

class AttributedTextField;

// What a key handler of a text field answers: handled (the key is used), blocked (the field's
// other handlers are skipped and the key goes on to the parents, never typed), sentToSystem
// (no further handler sees it: the Linux key bindings turn it into an editing selector, such
// as "moveLeft:" or "insertNewline:", that the field's selector handlers carry out; while the
// input method composes the key is its own) or notHandled (the next handler is asked; after the
// last, a key with text types it and any other key goes on to the field's parents).
enum class TextFieldKeyboardHandlerResult { handled, blocked, sentToSystem, notHandled };

// What a handler works on.
struct TextFieldContext {
    AttributedTextField& field;
    AttributedTextEditingController& controller;
    const TextLayout& layout;
};

using TextFieldKeyboardHandler = std::function<TextFieldKeyboardHandlerResult(const QKeyEvent&, TextFieldContext&)>;

// The most characters a paste may leave in a field (1 MiB of them). A paste that would leave
// more is refused whole, and the field says so beside its caret (pastedTextTooLongMessage()).
inline constexpr int kMaxPastedTextLength = 1 << 20;
QString pastedTextTooLongMessage();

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
// Enter in a field of more than one line: to the system, whose "insertNewline:" types "\n".
TextFieldKeyboardHandlerResult sendEnterToSystemInMultilineField(const QKeyEvent&, TextFieldContext&);

// copy, paste, cut, select all, send to the OS.
std::vector<TextFieldKeyboardHandler> clipboardHandlers();
// caret movement, Home, End, word deletion, line-start deletion, Backspace and Delete.
std::vector<TextFieldKeyboardHandler> editingHandlers();
// Composing Enter and Escape, then the two lists above, then Enter in a multi-line field.
std::vector<TextFieldKeyboardHandler> defaults();
}  // namespace DefaultTextFieldKeyboardHandlers

// Carries out an editing selector on the field.
using TextFieldSelectorHandler = std::function<void(TextFieldContext&)>;
// The toolkit's selector handlers: caret moves, deletions, select all, "insertNewline:" (the
// input action in a one-line field or when the action is not newline, else "\n"),
// "cancelOperation:" (nothing).
std::map<QString, TextFieldSelectorHandler> defaultTextFieldSelectorHandlers();

// The toolkit's one-paragraph rich-text field: the text (attributions drawn through the text
// style builder) wraps between the minimum and maximum number of lines and scrolls beyond
// them; with a maximum of one line it never wraps and scrolls sideways to keep the caret in
// view. A hint shows until text is entered, the caret blinks on the window context's timers,
// the input method comes through inputMethodEvent (its preedit is the controller's composing
// region), and key-down and repeat events go through an ordered handler chain. With
// `hitTestWordsOnly` a press beside the text is not the field's and reaches its parent.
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
        double caretRadius = 0;  // corner radius of the caret (square by default)
        std::optional<double> lineHeight;  // else the style's
        QMarginsF padding;
        std::vector<TextFieldKeyboardHandler> keyboardHandlers = DefaultTextFieldKeyboardHandlers::defaults();
        QString tapRegionGroupId;
        bool blinkCaret = true;
        std::shared_ptr<const InlineTextStyler> textStyleBuilder;  // none: attributions not drawn
        int minLines = 1;
        std::optional<int> maxLines = 1;  // none: grows without limit
        TextInputAction textInputAction = TextInputAction::done;
        // The input action ("done", or "newline" in a one-line field); the field's input-method
        // controller is told through it.
        std::function<void(TextInputAction)> onPerformAction;
        std::map<QString, TextFieldSelectorHandler> selectorHandlers = defaultTextFieldSelectorHandlers();
        bool hitTestWordsOnly = false;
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
    double verticalScrollOffset() const { return vscroll_; }
    int lineCount() const;
    bool isMultiline() const { return props_.maxLines != 1; }
    // Carries out an editing selector (false when the field has no handler for it).
    bool performSelector(const QString& selector);
    void performAction(TextInputAction action);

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
    void attach();
    void relayout();
    void restartBlink();
    void stopBlink();
    std::optional<int> offsetAt(QPointF position, bool wordsOnly) const;
    double lineHeight() const;
    QRectF textRect() const;
    QPointF textOrigin() const;
    int visibleLines() const;

    Props props_;
    std::unique_ptr<LaidOutText> layout_;
    bool laidOut_ = false;
    kit::Subscription subscription_;
    std::shared_ptr<kit::Timer> blink_;
    bool caretVisible_ = false;
    double scroll_ = 0;
    double vscroll_ = 0;
};

}  // namespace kit::editor
