/*
 * Wraps the toolkit's attributed text field in a themed widget whose controller tracks tokens, and
 * supplies the key handlers that make tokens behave as units. Props and theme flow through
 * fieldProps(), which builds a complete set of field properties at construction and again on each
 * build(). Keys run down one ordered handler chain, where notHandled leaves the key to the next
 * handler, so the order of the chain decides who gets a key. Handlers and text actions work on the
 * shared controller held in the props.
 */
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"

#include "kit/async/exception.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <typeinfo>

namespace quillane {

using kit::editor::AttributedTextField;
using kit::editor::TextAffinity;
using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandler;
using kit::editor::TextFieldKeyboardHandlerResult;
using kit::editor::TextSelection;
namespace Defaults = kit::editor::DefaultTextFieldKeyboardHandlers;

namespace TokenKeyboardHandlers {

namespace {

// Casting the address makes a wrong controller give null instead of std::bad_cast, so the error
// can name the actual type. The handlers below call this before looking at the key, so a mismatch
// shows on whichever key reaches them first.
TokenizingAttributedTextEditingController& tokenizerOf(TextFieldContext& context) {
    auto* tokenizer = dynamic_cast<TokenizingAttributedTextEditingController*>(&context.controller);
    if (!tokenizer)
        throw kit::StateError(
            QStringLiteral("Tokenizing keyboard handlers require a TokenizingAttributedTextEditingController. Actual controller: %1")
                .arg(QString::fromLatin1(typeid(context.controller).name())));
    return *tokenizer;
}

}  // namespace

// Returns notHandled even after clearing the token, so the arrow key still reaches the handlers
// behind it.
TextFieldKeyboardHandlerResult onRightArrowCancelComposingToken(const QKeyEvent& event, TextFieldContext& context) {
    auto& tokenizer = tokenizerOf(context);
    if (event.key() != Qt::Key_Right) return TextFieldKeyboardHandlerResult::notHandled;
    const TextSelection& selection = tokenizer.selection();
    // With the text "@ann" (length 4), a collapsed caret at 4 ends the token, while at 3 the key
    // leaves it active. An expanded selection never ends it here.
    if (selection.isCollapsed() && selection.extentOffset >= tokenizer.text().length())
        tokenizer.clearComposingToken(ComposingTokenCancelReason::caretMovement);
    return TextFieldKeyboardHandlerResult::notHandled;
}

TextFieldKeyboardHandlerResult onLeftOrRightArrowJumpOverStableTokens(const QKeyEvent& event, TextFieldContext& context) {
    auto& tokenizer = tokenizerOf(context);
    if (event.key() != Qt::Key_Left && event.key() != Qt::Key_Right) return TextFieldKeyboardHandlerResult::notHandled;
    const bool expand = event.modifiers() & Qt::ShiftModifier;
    const bool jumped = tokenizer.jumpToken(event.key() == Qt::Key_Right ? TextAffinity::downstream : TextAffinity::upstream, expand);
    // With no stable token beside the caret the key stays unclaimed and goes on down the chain.
    return jumped ? TextFieldKeyboardHandlerResult::handled : TextFieldKeyboardHandlerResult::notHandled;
}

// Does one step per press: first collapses an expanded selection, then cancels the composing
// token, and with neither present returns blocked. Escape therefore never leaves here as
// notHandled.
TextFieldKeyboardHandlerResult onEscapeKey(const QKeyEvent& event, TextFieldContext& context) {
    auto& tokenizer = tokenizerOf(context);
    if (event.key() != Qt::Key_Escape) return TextFieldKeyboardHandlerResult::notHandled;
    const TextSelection selection = context.controller.selection();
    if (selection.isValid() && !selection.isCollapsed()) {
        // The caret lands on the moving end: a selection dragged from 5 back to 2 collapses at 2.
        context.controller.setSelection(TextSelection::collapsed(selection.extentOffset));
        return TextFieldKeyboardHandlerResult::handled;
    }
    if (tokenizer.activeComposingToken()) {
        tokenizer.clearComposingToken(ComposingTokenCancelReason::clientRequest);
        return TextFieldKeyboardHandlerResult::handled;
    }
    return TextFieldKeyboardHandlerResult::blocked;
}

TextFieldKeyboardHandlerResult sendImeKeyEventsToSystem(const QKeyEvent& event, TextFieldContext& context) {
    // Called only for its type check; the result is not needed.
    tokenizerOf(context);
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return TextFieldKeyboardHandlerResult::sentToSystem;
    default: return TextFieldKeyboardHandlerResult::notHandled;
    }
}

// The order matters. sendImeKeyEventsToSystem claims the arrows and Escape unconditionally, so it
// must stay last or the token handlers would not get them.
std::vector<TextFieldKeyboardHandler> all() {
    return {&onRightArrowCancelComposingToken, &onLeftOrRightArrowJumpOverStableTokens, &onEscapeKey, &sendImeKeyEventsToSystem};
}

}  // namespace TokenKeyboardHandlers

namespace {

// Alt+N is the global new-task key; inside a text field it does nothing.
TextFieldKeyboardHandlerResult swallowNewTaskKey(const QKeyEvent& event, TextFieldContext&) {
    // Masking drops flags such as the keypad one, while the exact comparison lets Alt+Shift+N
    // through as a different key.
    const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event.key() == Qt::Key_N && mods == Qt::AltModifier) return TextFieldKeyboardHandlerResult::handled;
    return TextFieldKeyboardHandlerResult::notHandled;
}

bool isTokenAttribution(const kit::editor::Attribution& a) {
    return dynamic_cast<const ComposingTokenAttribution*>(&a) || dynamic_cast<const QuillaneStableTokenAttribution*>(&a);
}

}  // namespace

// The controller must not be null, since the key handlers and onTextInputAction() work on it. The
// theme callback is registered last because build() dereferences field_.
TokenizingZynTextField::TokenizingZynTextField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    Q_ASSERT(props_.controller);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    field_ = new AttributedTextField(fieldProps(), this);
    layout->addWidget(field_);
    setFocusProxy(field_);
    zyn::QuillaneTheme::depend(this, [this] { build(); });
}

TokenizingZynTextField::~TokenizingZynTextField() = default;

QColor TokenizingZynTextField::tokenColor() const { return zyn::QuillaneTheme::of(this).colorScheme().blue; }

void TokenizingZynTextField::build() { field_->setProps(fieldProps()); }

// Builds everything afresh from props_ and the current theme, and keeps no state between calls.
AttributedTextField::Props TokenizingZynTextField::fieldProps() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    AttributedTextField::Props p;
    p.controller = props_.controller;
    p.textStyle = props_.textStyle;
    // A colour set by the host wins over the theme. This runs before the hint style is derived,
    // which keeps the rest of the text style but always takes the secondary colour.
    if (!p.textStyle.color) p.textStyle.color = theme.colorScheme().textPrimary;
    p.hintText = props_.hintText;
    p.hintStyle = p.textStyle.withColor(theme.colorScheme().textSecondary);
    p.caretColor = props_.caretColor.value_or(theme.colorScheme().textPrimary);
    p.caretWidth = props_.caretWidth;
    p.caretRadius = props_.caretRadius;
    p.selectionColor = theme.colorScheme().selection;
    p.minLines = props_.minLines;
    p.maxLines = props_.maxLines;
    p.textInputAction = props_.textInputAction;
    p.tapRegionGroupId = QString::fromLatin1(kTapRegionGroup);
    p.selectorHandlers = props_.selectorHandlers;
    p.onPerformAction = [this](kit::editor::TextInputAction action) { onTextInputAction(action); };

    std::vector<TextFieldKeyboardHandler> chain = {&Defaults::sendToOSWhenEnterIsPressedOnMacAndImeIsComposing,
                                                   &Defaults::sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing,
                                                   &swallowNewTaskKey};
    // Host handlers come before the clipboard, token and editing ones, so a host can claim Enter,
    // arrows or Escape first, but not Alt+N or the keys taken during Mac IME composing.
    chain.insert(chain.end(), props_.hostHandlers.begin(), props_.hostHandlers.end());
    for (auto& h : Defaults::clipboardHandlers()) chain.push_back(std::move(h));
    for (auto& h : TokenKeyboardHandlers::all()) chain.push_back(std::move(h));
    for (auto& h : Defaults::editingHandlers()) chain.push_back(std::move(h));
    if (props_.maxLines != 1) chain.push_back(&Defaults::sendEnterToSystemInMultilineField);
    p.keyboardHandlers = std::move(chain);

    // The colour and the host's styler are captured by value, so the lambda does not reach back
    // into this widget; a new theme colour arrives only through another build().
    const QColor token = theme.colorScheme().blue;
    const auto host = props_.textStyleBuilder;
    p.textStyleBuilder = std::make_shared<const kit::editor::InlineTextStyler>(
        [host, token](const kit::editor::AttributionSet& attributions, QTextCharFormat& format) {
            // The host styles first, so the token colour overrides its foreground while its other
            // formatting stays.
            if (host && *host) (*host)(attributions, format);
            for (const auto& a : attributions) {
                if (isTokenAttribution(*a)) {
                    format.setForeground(token);
                    break;
                }
            }
        });
    return p;
}

// The host's handler sees every action first and ends the matter by returning true. Otherwise only
// done has an effect: the text is submitted, if there is a callback, before focus is dropped.
void TokenizingZynTextField::onTextInputAction(kit::editor::TextInputAction action) {
    if (props_.actionHandler && props_.actionHandler(action)) return;
    if (action != kit::editor::TextInputAction::done) return;
    if (props_.onSubmit) props_.onSubmit(props_.controller->text().text());
    field_->clearFocus();
}

}  // namespace quillane

#include "moc_tokenizing_zyn_text_field.cpp"
