#pragma once

#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// The key handlers that make tokens behave as units from the keyboard; each fails with
// "Tokenizing keyboard handlers require a TokenizingAttributedTextEditingController. Actual
// controller: <controller>" on a field of another controller.
namespace TokenKeyboardHandlers {
using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;
// Right Arrow at the end of the text ends a composing token (the caret cannot move there, so the
// selection rule would not); the key goes on.
TextFieldKeyboardHandlerResult onRightArrowCancelComposingToken(const QKeyEvent&, TextFieldContext&);
// Left and Right jump over a stable token beside the caret (Shift expands the selection).
TextFieldKeyboardHandlerResult onLeftOrRightArrowJumpOverStableTokens(const QKeyEvent&, TextFieldContext&);
// Escape collapses a selection, else cancels a composing token, else goes to enclosing handlers.
TextFieldKeyboardHandlerResult onEscapeKey(const QKeyEvent&, TextFieldContext&);
// Arrows, Tab, Enter and Escape become the system's editing selectors.
TextFieldKeyboardHandlerResult sendImeKeyEventsToSystem(const QKeyEvent&, TextFieldContext&);
// The four, in that order.
std::vector<kit::editor::TextFieldKeyboardHandler> all();
}  // namespace TokenKeyboardHandlers

// The app's one-paragraph input over a tokenizing controller: the toolkit's field with the
// handler chain in order (the input method's composing Enter and Escape, the field's own Alt+N
// swallow so the global new-task key does nothing here, the host's handlers, the clipboard keys,
// the token handlers, then movement and deletion), composing and stable tokens drawn in the
// theme's blue, and "done" submitting the plain text. Keys a handler blocks go on to the parent
// widget, where a host's popovers take them.
class TokenizingZynTextField final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTapRegionGroup = "QuillaneTextField";

    struct Props {
        TokenizingAttributedTextEditingController* controller = nullptr;  // required; the host's
        kit::TextStyle textStyle;
        QString hintText;
        // The host's styling of attributions; token colours are laid over it.
        std::shared_ptr<const kit::editor::InlineTextStyler> textStyleBuilder;
        std::vector<kit::editor::TextFieldKeyboardHandler> hostHandlers;
        std::map<QString, kit::editor::TextFieldSelectorHandler> selectorHandlers =
            kit::editor::defaultTextFieldSelectorHandlers();
        int minLines = 1;
        std::optional<int> maxLines = 1;
        kit::editor::TextInputAction textInputAction = kit::editor::TextInputAction::done;
        // Answers true to halt the action's own handling.
        std::function<bool(kit::editor::TextInputAction)> actionHandler;
        std::function<void(const QString& text)> onSubmit;
        std::optional<QColor> caretColor;
        double caretWidth = 2;
        double caretRadius = 1;
    };

    explicit TokenizingZynTextField(Props props, QWidget* parent = nullptr);
    ~TokenizingZynTextField() override;

    kit::editor::AttributedTextField& field() const { return *field_; }
    TokenizingAttributedTextEditingController& controller() const { return *props_.controller; }
    // The colour tokens are drawn in (the theme's third slot).
    QColor tokenColor() const;

protected:
    // A Tab the field passed on goes on to the host (its popovers), not into this wrapper's
    // focus chain.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void build();
    kit::editor::AttributedTextField::Props fieldProps();
    void onTextInputAction(kit::editor::TextInputAction action);

    Props props_;
    kit::editor::AttributedTextField* field_ = nullptr;
};

}  // namespace quillane
