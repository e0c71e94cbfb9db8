/*
 * A text field widget that keeps text, selection and composing region in a controller and only the
 * layout, scroll and caret blink in itself. A key runs through an ordered chain of handlers; one
 * may pass it on to be looked up as a named editing command, and a printable key that none takes
 * is typed. Input method events edit the controller directly. The controller notifies the field of
 * changes, and the field then lays out again if needed, scrolls to the caret and repaints, so
 * handlers never have to refresh the widget themselves.
 */
#include "kit/editor/view/attributed_text_field.h"

#include "kit/async/clock.h"
#include "kit/editor/input/text_input_client.h"
#include "kit/editor/model/text_boundaries.h"
#include "kit/editor/view/caret_blink.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLocale>
#include <QPainter>
#include <QTextLine>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kit::editor {

using Result = TextFieldKeyboardHandlerResult;

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Drops the other modifier bits, such as the keypad one, which would otherwise spoil the exact
// comparisons below.
Qt::KeyboardModifiers mods(const QKeyEvent& event) {
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The match is exact: Ctrl+Shift+C is not Ctrl+C.
bool isCommand(const QKeyEvent& event, int key) { return event.key() == key && mods(event) == Qt::ControlModifier; }

// Without a valid selection the caret counts as standing at the end of the text. Layout, painting
// and the input method queries share this rule.
int caretOf(const AttributedTextEditingController& c) {
    const auto& s = c.selection();
    return s.isValid() ? s.extentOffset : c.text().length();
}

// The deletion leaves a collapsed caret at the start of the selection, which is where the
// insertion then goes.
void replaceSelection(AttributedTextEditingController& c, const QString& text) {
    const auto& s = c.selection();
    if (s.isValid() && !s.isCollapsed()) c.deleteText(s.start(), s.end(), TextSelection::collapsed(s.start()));
    c.insertAtCaret(text);
}

}  // namespace

QString pastedTextTooLongMessage() {
    return QStringLiteral("The pasted text is too long for this field: it can hold up to %1 characters.")
        .arg(QLocale().toString(kMaxPastedTextLength));
}

namespace DefaultTextFieldKeyboardHandlers {

// With nothing selected the key stays unhandled. In the default chain no other handler takes it
// then, unless the input method is composing, so it goes on to the parent widgets.
Result copyWhenCmdCIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if (!isCommand(event, Qt::Key_C)) return Result::notHandled;
    const auto& s = context.controller.selection();
    if (!s.isValid() || s.isCollapsed()) return Result::notHandled;
    QApplication::clipboard()->setText(context.controller.text().text().mid(s.start(), s.end() - s.start()));
    return Result::handled;
}

Result pasteWhenCmdVIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if (!isCommand(event, Qt::Key_V)) return Result::notHandled;
    QString text = QApplication::clipboard()->text();
    const auto& s = context.controller.selection();
    const int replaced = s.isValid() ? s.end() - s.start() : 0;
    // The limit applies to the length the field would have afterwards, not to the paste alone: 10
    // characters with 4 selected and 6 pasted make 12. The sum is done in qsizetype, so a huge
    // clipboard cannot overflow an int.
    if (qsizetype(context.controller.text().length()) - replaced + text.size() > kMaxPastedTextLength) {
        // Refused whole, with a word at the caret: more would freeze the window while it is laid
        // out, and a change much larger would not fit the server's bound on one message.
        const QRectF caret = context.field.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        QToolTip::showText(context.field.mapToGlobal(caret.bottomLeft().toPoint()), pastedTextTooLongMessage(), &context.field);
        return Result::handled;
    }
    // One line: line breaks become spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Has to come after the "\r\n" replacement; the other way round a Windows line end would turn
    // into two spaces.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // An empty clipboard leaves the selection alone instead of deleting it, but the key still
    // counts as used.
    if (!text.isEmpty()) replaceSelection(context.controller, text);
    return Result::handled;
}

Result cutTextWhenCmdXIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if (!isCommand(event, Qt::Key_X)) return Result::notHandled;
    const auto s = context.controller.selection();
    if (!s.isValid() || s.isCollapsed()) return Result::notHandled;
    // Copied before the deletion, which takes this text out of the controller.
    QApplication::clipboard()->setText(context.controller.text().text().mid(s.start(), s.end() - s.start()));
    context.controller.deleteText(s.start(), s.end(), TextSelection::collapsed(s.start()));
    return Result::handled;
}

Result selectAllTextFieldWhenCmdAIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if (!isCommand(event, Qt::Key_A)) return Result::notHandled;
    context.controller.setSelection({0, context.controller.text().length()});
    return Result::handled;
}

// Placed after the clipboard handlers and before the editing ones, so copy and paste still work
// during composition, while arrows and Backspace do not change the text behind the input method's
// back.
Result sendKeyEventToOs(const QKeyEvent&, TextFieldContext& context) {
    // While the input method composes, the keys are its own.
    return context.field.isComposing() ? Result::sentToSystem : Result::notHandled;
}

Result moveCaretWhenArrowKeyIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    const int key = event.key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return Result::notHandled;
    const bool expand = event.modifiers() & Qt::ShiftModifier;
    auto& c = context.controller;
    // The moves below need a caret to start from, so a field without one starts at the end.
    if (!c.selection().isValid()) c.setSelection(TextSelection::collapsed(c.text().length()));
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        c.moveCaretVertically(expand, key == Qt::Key_Up, context.layout);
        return Result::handled;
    }
    std::optional<MovementModifier> modifier;
    if (event.modifiers() & Qt::ControlModifier) modifier = MovementModifier::word;
    const auto& s = c.selection();
    // This press only collapses and does not move any further, with Ctrl too: for a selection from
    // 2 to 6, Left puts the caret at 2 and Right at 6.
    if (!expand && !s.isCollapsed()) {
        // A selection collapses to the side of the move.
        c.setSelection(TextSelection::collapsed(key == Qt::Key_Left ? s.start() : s.end()));
        return Result::handled;
    }
    c.moveCaretHorizontally(expand, key == Qt::Key_Left, modifier, context.layout);
    return Result::handled;
}

namespace {
// The edges are those of the whole text, offset 0 and its length. Ctrl, Alt or Meta leaves the key
// to later handlers. With Shift the base stays put and only the extent jumps.
Result moveToEdge(const QKeyEvent& event, TextFieldContext& context, int key, bool start) {
    if (event.key() != key || (mods(event) & ~Qt::ShiftModifier)) return Result::notHandled;
    auto& c = context.controller;
    const int target = start ? 0 : c.text().length();
    const bool expand = event.modifiers() & Qt::ShiftModifier;
    // Without a selection there is nothing to extend from, so Shift also gives a plain caret at
    // the target.
    const int base = c.selection().isValid() ? c.selection().baseOffset : target;
    c.setSelection(expand ? TextSelection{base, target} : TextSelection::collapsed(target));
    return Result::handled;
}
}  // namespace

Result moveToLineStartWithHome(const QKeyEvent& event, TextFieldContext& context) {
    return moveToEdge(event, context, Qt::Key_Home, true);
}

Result moveToLineEndWithEnd(const QKeyEvent& event, TextFieldContext& context) {
    return moveToEdge(event, context, Qt::Key_End, false);
}

Result deleteWordWhenCtlBackSpaceIsPressedOnWindowsAndLinux(const QKeyEvent& event, TextFieldContext& context) {
    if (!isCommand(event, Qt::Key_Backspace)) return Result::notHandled;
    auto& c = context.controller;
    const auto s = c.selection();
    if (!s.isValid()) return Result::handled;
    if (!s.isCollapsed()) {
        c.deleteText(s.start(), s.end(), TextSelection::collapsed(s.start()));
        return Result::handled;
    }
    const QString& text = c.text().text();
    // Walks back over spaces first and then over the word before them. In "foo bar" followed by
    // two spaces, with the caret at 9, start goes to 7 and then to 4, which leaves "foo ". Words
    // end only at white space, so "a.b" goes as one.
    int start = s.extentOffset;
    while (start > 0 && text.at(start - 1).isSpace()) --start;
    while (start > 0 && !text.at(start - 1).isSpace()) --start;
    if (start < s.extentOffset) c.deleteText(start, s.extentOffset, TextSelection::collapsed(start));
    return Result::handled;
}

// An expanded selection is deleted by itself; the rest of the line before it stays. At the start
// of a line nothing is deleted, but the key is still used up.
Result deleteTextOnLineBeforeCaretWhenShortcutKeyAndBackspaceIsPressed(const QKeyEvent& event,
                                                                     TextFieldContext& context) {
    if (event.key() != Qt::Key_Backspace || mods(event) != (Qt::ControlModifier | Qt::ShiftModifier))
        return Result::notHandled;
    auto& c = context.controller;
    const auto s = c.selection();
    if (!s.isValid()) return Result::handled;
    const int lineStart = context.layout.getPositionAtStartOfLine(s.extentOffset);
    if (!s.isCollapsed())
        c.deleteText(s.start(), s.end(), TextSelection::collapsed(s.start()));
    else if (lineStart < s.extentOffset)
        c.deleteText(lineStart, s.extentOffset, TextSelection::collapsed(lineStart));
    return Result::handled;
}

// Takes the keys with no modifier or with Shift alone. The two Backspace handlers above want
// exactly Ctrl and exactly Ctrl+Shift, so no key press fits more than one of the three.
Result deleteTextWhenBackspaceOrDeleteIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if ((event.key() != Qt::Key_Backspace && event.key() != Qt::Key_Delete) || (mods(event) & ~Qt::ShiftModifier))
        return Result::notHandled;
    if (!context.controller.selection().isValid()) return Result::handled;
    context.controller.deleteCharacter(event.key() == Qt::Key_Backspace ? TextAffinity::upstream
                                                                       : TextAffinity::downstream);
    return Result::handled;
}

// Tests only for composition, not for the platform. The result makes keyPressEvent accept the key
// without running a command, so an Enter that confirms a composition does not also submit the
// field or break the line.
Result sendToOSWhenEnterIsPressedOnMacAndImeIsComposing(const QKeyEvent& event, TextFieldContext& context) {
    if (!isEnter(event.key())) return Result::notHandled;
    return context.field.isComposing() ? Result::sentToSystem : Result::notHandled;
}

Result sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing(const QKeyEvent& event, TextFieldContext& context) {
    if (event.key() != Qt::Key_Escape) return Result::notHandled;
    return context.field.isComposing() ? Result::sentToSystem : Result::notHandled;
}

std::vector<TextFieldKeyboardHandler> clipboardHandlers() {
    return {copyWhenCmdCIsPressed, pasteWhenCmdVIsPressed, cutTextWhenCmdXIsPressed,
            selectAllTextFieldWhenCmdAIsPressed, sendKeyEventToOs};
}

std::vector<TextFieldKeyboardHandler> editingHandlers() {
    return {moveCaretWhenArrowKeyIsPressed,
            moveToLineStartWithHome,
            moveToLineEndWithEnd,
            deleteWordWhenCtlBackSpaceIsPressedOnWindowsAndLinux,
            deleteTextOnLineBeforeCaretWhenShortcutKeyAndBackspaceIsPressed,
            deleteTextWhenBackspaceOrDeleteIsPressed};
}

// A single-line field leaves Enter unhandled here. Its text is not printable, so keyPressEvent
// does not type it either and the parents receive it.
Result sendEnterToSystemInMultilineField(const QKeyEvent& event, TextFieldContext& context) {
    if (!isEnter(event.key()) || (mods(event) & ~Qt::ShiftModifier) || !context.field.isMultiline()) return Result::notHandled;
    return Result::sentToSystem;
}

// The first handler that returns anything but notHandled ends the chain, so the order is part of
// the behaviour. The composition checks for Escape and Enter come first, and Enter as a line break
// comes last.
std::vector<TextFieldKeyboardHandler> defaults() {
    std::vector<TextFieldKeyboardHandler> all{sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing,
                                              sendToOSWhenEnterIsPressedOnMacAndImeIsComposing};
    for (auto& h : clipboardHandlers()) all.push_back(std::move(h));
    for (auto& h : editingHandlers()) all.push_back(std::move(h));
    all.push_back(sendEnterToSystemInMultilineField);
    return all;
}

}  // namespace DefaultTextFieldKeyboardHandlers

namespace {

// Unlike the arrow key handler, this passes an expanded selection to the controller as it is,
// without collapsing it first.
void moveHorizontally(TextFieldContext& c, bool expand, bool left, std::optional<MovementModifier> modifier) {
    auto& controller = c.controller;
    if (!controller.selection().isValid()) controller.setSelection(TextSelection::collapsed(controller.text().length()));
    controller.moveCaretHorizontally(expand, left, modifier, c.layout);
}

// An expanded selection is deleted whatever the modifier says. Otherwise no modifier means one
// character, and the rest delete from the caret to an edge that is worked out first.
void deleteBy(TextFieldContext& c, bool upstream, std::optional<MovementModifier> modifier) {
    auto& controller = c.controller;
    const auto s = controller.selection();
    if (!s.isValid()) return;
    if (!s.isCollapsed()) {
        controller.deleteText(s.start(), s.end(), TextSelection::collapsed(s.start()));
        return;
    }
    if (!modifier) {
        controller.deleteCharacter(upstream ? TextAffinity::upstream : TextAffinity::downstream);
        return;
    }
    const int caret = s.extentOffset;
    int other = caret;
    if (*modifier == MovementModifier::line) {
        other = upstream ? c.layout.getPositionAtStartOfLine(caret) : c.layout.getPositionAtEndOfLine(caret);
    } else {
        const QString& text = controller.text().text();
        // Both directions skip white space first and then the word. Forward from 3 in "one two",
        // other goes to 4 and then to 7, so " two" is deleted and "one" remains.
        if (upstream) {
            while (other > 0 && text.at(other - 1).isSpace()) --other;
            while (other > 0 && !text.at(other - 1).isSpace()) --other;
        } else {
            while (other < text.size() && text.at(other).isSpace()) ++other;
            while (other < text.size() && !text.at(other).isSpace()) ++other;
        }
    }
    // The edge found lies before or behind the caret depending on the direction, so the two are
    // sorted. They are equal when there is nothing left to delete on that side.
    const int a = std::min(caret, other);
    const int b = std::max(caret, other);
    if (a < b) controller.deleteText(a, b, TextSelection::collapsed(a));
}

}  // namespace

std::map<QString, TextFieldSelectorHandler> defaultTextFieldSelectorHandlers() {
    using M = std::optional<MovementModifier>;
    std::map<QString, TextFieldSelectorHandler> table;
    auto add = [&](const char* name, TextFieldSelectorHandler handler) { table[QString::fromLatin1(name)] = std::move(handler); };
    // Registers each movement twice, for instance "moveWordLeft:" and
    // "moveWordLeftAndModifySelection:". The lambdas copy expand, since the loop variable is gone
    // by the time they run.
    for (const bool expand : {false, true}) {
        const char* suffix = expand ? "AndModifySelection:" : ":";
        auto named = [&](const char* base) { return QByteArray(base) + suffix; };
        add(named("moveLeft").constData(), [expand](auto& c) { moveHorizontally(c, expand, true, M()); });
        add(named("moveRight").constData(), [expand](auto& c) { moveHorizontally(c, expand, false, M()); });
        add(named("moveWordLeft").constData(), [expand](auto& c) { moveHorizontally(c, expand, true, MovementModifier::word); });
        add(named("moveWordRight").constData(), [expand](auto& c) { moveHorizontally(c, expand, false, MovementModifier::word); });
        add(named("moveToBeginningOfLine").constData(), [expand](auto& c) { moveHorizontally(c, expand, true, MovementModifier::line); });
        add(named("moveToEndOfLine").constData(), [expand](auto& c) { moveHorizontally(c, expand, false, MovementModifier::line); });
        add(named("moveUp").constData(), [expand](auto& c) { c.controller.moveCaretVertically(expand, true, c.layout); });
        add(named("moveDown").constData(), [expand](auto& c) { c.controller.moveCaretVertically(expand, false, c.layout); });
    }
    add("deleteBackward:", [](auto& c) { deleteBy(c, true, M()); });
    add("deleteForward:", [](auto& c) { deleteBy(c, false, M()); });
    add("deleteWordBackward:", [](auto& c) { deleteBy(c, true, MovementModifier::word); });
    add("deleteWordForward:", [](auto& c) { deleteBy(c, false, MovementModifier::word); });
    add("deleteToBeginningOfLine:", [](auto& c) { deleteBy(c, true, MovementModifier::line); });
    add("deleteToEndOfLine:", [](auto& c) { deleteBy(c, false, MovementModifier::line); });
    add("selectAll:", [](auto& c) { c.controller.setSelection({0, c.controller.text().length()}); });
    // Breaks the line only in a multi-line field whose action is newline; in every other case
    // Enter performs the field's action.
    add("insertNewline:", [](auto& c) {
        const auto action = c.field.props().textInputAction;
        if (!c.field.isMultiline() || action != TextInputAction::newline) c.field.performAction(action);
        else replaceSelection(c.controller, QStringLiteral("\n"));
    });
    // In a single-line field this does nothing, yet the command still counts as performed.
    add("insertLineBreak:", [](auto& c) {
        if (c.field.isMultiline()) replaceSelection(c.controller, QStringLiteral("\n"));
    });
    // An empty entry differs from a missing one: performSelector finds it and returns true.
    add("cancelOperation:", [](auto&) {});
    return table;
}

AttributedTextField::AttributedTextField(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), layout_(std::make_unique<LaidOutText>()) {
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the widget no input method events, and composed text could
    // not be entered.
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    setProperty("tapRegionGroupId", props_.tapRegionGroupId);
    attach();
}

AttributedTextField::~AttributedTextField() { stopBlink(); }

void AttributedTextField::setProps(Props props) {
    // Has to be compared before props_ is overwritten.
    const bool newController = props.controller != props_.controller;
    props_ = std::move(props);
    setProperty("tapRegionGroupId", props_.tapRegionGroupId);
    // attach() lays the text out for the new controller.
    if (newController) attach();
    else relayout();
    updateGeometry();
}

// Dropping the old subscription first keeps the previous controller from driving this field. The
// listener runs only on later changes, so the first layout is done by hand at the end.
void AttributedTextField::attach() {
    subscription_ = {};
    if (!props_.controller) return;
    subscription_ = props_.controller->addListener([this] {
        relayout();
        // Every change starts the blink anew with the caret shown, so it stays visible while the
        // user types or moves it.
        if (hasFocus()) restartBlink();
        // Makes the platform ask again for the caret rectangle, the text and the selection;
        // otherwise a candidate window could stay at the old place.
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    });
    relayout();
}

const TextLayout& AttributedTextField::textLayout() const { return *layout_; }

bool AttributedTextField::isComposing() const {
    const auto& region = props_.controller->composingRegion();
    return region && region->start >= 0 && region->end >= 0;
}

double AttributedTextField::lineHeight() const {
    return props_.lineHeight.value_or(props_.textStyle.lineHeight());
}

// Empty text has no laid-out lines but still takes up the height of one.
int AttributedTextField::lineCount() const { return std::max<int>(1, int(layout_->lines().size())); }

// With minLines 2 and maxLines 5, one line of text shows as 2 and eight lines show as 5. The
// maximum is applied last, so it wins over a larger minimum.
int AttributedTextField::visibleLines() const {
    int lines = std::max(props_.minLines, lineCount());
    if (props_.maxLines) lines = std::min(lines, std::max(1, *props_.maxLines));
    return std::max(1, lines);
}

QRectF AttributedTextField::textRect() const {
    return QRectF(rect()).marginsRemoved(props_.padding);
}

// Where the laid-out text's (0, 0) stands in the widget: a single line is centred in the box.
QPointF AttributedTextField::textOrigin() const {
    const QRectF area = textRect();
    const double top = isMultiline() ? area.top() : area.top() + (area.height() - lineHeight()) / 2;
    return QPointF(area.left() - scroll_, top - vscroll_);
}

// Runs on every controller change, property change and resize. The layout has to be current before
// the caret is measured, and the scroll offsets follow from the caret.
void AttributedTextField::relayout() {
    if (!props_.controller) return;
    TextLayoutInput input;
    input.text = props_.controller->text();
    input.style = props_.textStyle;
    // The style takes its height as a multiple of the font size: a line height of 24 at size 16
    // becomes 1.5.
    if (props_.lineHeight && input.style.size > 0) input.style.height = *props_.lineHeight / input.style.size;
    input.styler = props_.textStyleBuilder;
    if (isComposing()) {
        const auto region = *props_.controller->composingRegion();
        input.composingRegion = TextRange{region.start, region.end};
        input.showComposingUnderline = true;
        input.composingUnderline.color = props_.textStyle.color.value_or(Qt::black);
    }
    // Keeps room for the caret behind the last character. The lower bound of 1 covers a field
    // narrower than its padding.
    const double width = std::max(1.0, textRect().width() - props_.caretWidth);
    // One line never wraps, however long a paste: it scrolls sideways instead.
    input.wraps = isMultiline();
    const double layoutWidth = isMultiline() ? width : 1e6;
    // A change of the selection alone (a click, an arrow key, Ctrl+A) keeps the laid-out text:
    // only the caret and the scroll move. Laying a long pasted line out again took most of a
    // paste's time.
    if (!laidOut_ || layout_->width() != layoutWidth || !(layout_->input() == input)) {
        layout_->layout(input, layoutWidth);
        laidOut_ = true;
    }
    const QRectF caret = layout_->caretRect(caretOf(*props_.controller));
    if (isMultiline()) {
        scroll_ = 0;
        // Past the maximum lines the text scrolls to keep the caret's line in view.
        const double shown = visibleLines() * lineHeight();
        // Scrolls only as far as needed. With 60 shown and the caret's bottom at 100, vscroll_
        // becomes 40; a caret above the view pulls it back to the caret's top.
        if (caret.bottom() - vscroll_ > shown) vscroll_ = caret.bottom() - shown;
        if (caret.top() - vscroll_ < 0) vscroll_ = caret.top();
        // Also brings the view back after text was deleted, so that no empty space remains below a
        // shorter text.
        vscroll_ = std::clamp(vscroll_, 0.0, std::max(0.0, layout_->height() - shown));
    } else {
        vscroll_ = 0;
        const double caretX = caret.left();
        // The same rule sideways: with a width of 200 and the caret at 250, scroll_ becomes 50.
        // The clamp below then limits it to what the text's full width allows.
        if (caretX - scroll_ > width) scroll_ = caretX - width;
        if (caretX - scroll_ < 0) scroll_ = caretX;
        scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, layout_->intrinsicWidth() - width));
    }
    // The height hint follows the number of lines, so the surrounding layout has to ask for it
    // again.
    if (isMultiline()) updateGeometry();
    update();
}

// Cancels the running timer first, so there is never more than one toggling the caret. With
// blinking turned off the caret simply stays visible.
void AttributedTextField::restartBlink() {
    stopBlink();
    caretVisible_ = true;
    update();
    if (!props_.blinkCaret) return;
    // The timer belongs to the window context and not to this widget, so the callback checks that
    // the field still exists.
    QPointer<AttributedTextField> self(this);
    blink_ = kit::WindowContext::of(this).timers().startPeriodic(kCaretBlinkPeriod, [self] {
        if (!self) return;
        self->caretVisible_ = !self->caretVisible_;
        self->update();
    });
}

void AttributedTextField::stopBlink() {
    if (blink_) blink_->cancel();
    blink_.reset();
}

// A multi-line field asks for a fixed 100 plus padding and caret, since its text wraps. A single
// line asks for its text's full width, but no less than 100. Rounding up keeps fractional sizes
// from cutting off the last pixel.
QSize AttributedTextField::sizeHint() const {
    const double lines = isMultiline() ? visibleLines() : 1;
    return QSize(int(std::ceil(std::max(100.0, isMultiline() ? 100.0 : layout_->intrinsicWidth()) + props_.padding.left() +
                               props_.padding.right() + props_.caretWidth)),
                 int(std::ceil(lines * lineHeight() + props_.padding.top() + props_.padding.bottom())));
}

// The width can shrink until no text shows, but the height cannot go below that of the visible
// lines.
QSize AttributedTextField::minimumSizeHint() const {
    return QSize(int(std::ceil(props_.padding.left() + props_.padding.right() + props_.caretWidth)),
                 sizeHint().height());
}

void AttributedTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = textRect();
    // The extra width on the right lets a caret at the very end show. Multi-line text is cut at
    // the text area, so scrolled lines do not run into the padding; a single line may use the
    // vertical padding.
    painter.setClipRect(area.adjusted(0, isMultiline() ? 0 : -props_.padding.top(), props_.caretWidth,
                                      isMultiline() ? 0 : props_.padding.bottom()));
    const QPointF origin = textOrigin();
    const auto& controller = *props_.controller;
    const auto& s = controller.selection();
    // Filled before the text is painted, so the characters stand on top of the selection colour.
    // The caret comes last, over both.
    if (s.isValid() && !s.isCollapsed()) {
        for (const QRectF& box : layout_->getBoxesForSelection({s.start(), s.end()}))
            painter.fillRect(box.translated(origin), props_.selectionColor);
    }
    if (controller.text().isEmpty() && !props_.hintText.isEmpty()) {
        const kit::TextStyle hint = props_.hintStyle.value_or(props_.textStyle);
        const QFont hintFont = hint.toFont();
        painter.setFont(hintFont);
        painter.setPen(hint.color.value_or(Qt::gray));
        const QFontMetricsF hm(hintFont);
        const double lh = lineHeight();
        // drawText takes the baseline, not the top. With a line height of 24, a font height of 18
        // and an ascent of 14, it lies 3 + 14 = 17 below the origin.
        painter.drawText(QPointF(area.left(), origin.y() + (lh - hm.height()) / 2 + hm.ascent()),
                         hm.elidedText(props_.hintText, Qt::ElideRight, area.width()));
    }
    layout_->paint(painter, origin);
    if (hasFocus() && caretVisible_) {
        const QRectF caret = layout_->caretRect(caretOf(controller)).translated(origin);
        // The left edge is rounded because antialiasing would smear a thin bar over two columns at
        // a fractional position.
        const QRectF bar(std::round(caret.left()), caret.top(), props_.caretWidth, caret.height());
        if (props_.caretRadius > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(props_.caretColor);
            painter.drawRoundedRect(bar, props_.caretRadius, props_.caretRadius);
        } else {
            painter.fillRect(bar, props_.caretColor);
        }
    }
}

bool AttributedTextField::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Tab goes through the handler chain like any key (QWidget::event would move the focus
        // first); one no handler takes goes on to the parents, whose focus chain moves on.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(mods(*key) & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            // Returning false for an ignored key tells Qt that it was not used here, and it then
            // goes to the parent.
            return key->isAccepted();
        }
    }
    // Accepting this event makes Qt deliver the key as an ordinary press instead of firing a
    // matching shortcut. Editing keys are claimed with any modifiers, clipboard keys only with
    // Ctrl alone. Up and Down are not claimed, so a shortcut on them still fires.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the field uses are not shortcuts of the windows around it.
        auto* key = static_cast<QKeyEvent*>(event);
        const auto m = mods(*key);
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                            !(m & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
        const int k = key->key();
        const bool editing = k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Left ||
                             k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End;
        const bool clipboard = m == Qt::ControlModifier && (k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X || k == Qt::Key_A);
        if (typing || editing || clipboard) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Returns false only when the table has no entry of that name; a handler that changes nothing
// still counts as performed.
bool AttributedTextField::performSelector(const QString& selector) {
    const auto it = props_.selectorHandlers.find(selector);
    if (it == props_.selectorHandlers.end()) return false;
    TextFieldContext context{*this, *props_.controller, *layout_};
    it->second(context);
    return true;
}

void AttributedTextField::performAction(TextInputAction action) {
    if (props_.onPerformAction) kit::WindowContext::of(this).call([&] { props_.onPerformAction(action); });
}

// Each way out decides who gets the key: accept keeps it in the field, ignore passes it to the
// parents. Typing is reached only when every handler has returned notHandled.
void AttributedTextField::keyPressEvent(QKeyEvent* event) {
    TextFieldContext context{*this, *props_.controller, *layout_};
    for (const auto& handler : props_.keyboardHandlers) {
        Result result = Result::notHandled;
        try {
            result = handler(*event, context);
        } catch (...) {
            kit::WindowContext::of(this).reportError(std::current_exception());
            // A handler that throws counts as having used the key, so the error is reported once
            // and the key is not also typed.
            result = Result::handled;
        }
        if (result == Result::notHandled) continue;
        // Blocked stops the remaining handlers and the typing below, but leaves the key to the
        // parents.
        if (result == Result::blocked) return event->ignore();
        // During composition the lookup is skipped and the key is just accepted, so no editing
        // command touches the text being composed.
        if (result == Result::sentToSystem && !isComposing()) {
            // No system text engine on Linux: its key bindings are ours.
            const auto selector = TextInputBindings::selectorFor(KeyEvent::fromQKeyEvent(*event));
            bool performed = false;
            if (selector) {
                try {
                    performed = performSelector(*selector);
                } catch (...) {
                    kit::WindowContext::of(this).reportError(std::current_exception());
                    performed = true;
                }
            }
            // A Tab the field has no use for moves the keyboard on to the next control, as the
            // window's own Tab does: the field's parents take it on.
            if (!performed && selector && (*selector == u"insertTab:" || *selector == u"insertBacktab:")) return event->ignore();
        }
        event->accept();
        return;
    }
    const auto m = mods(*event);
    const QString text = event->text();
    // Control characters, such as the text of Enter or Backspace, are not printable and fall
    // through to ignore. Alt is not ruled out here, so a character produced with it is typed.
    if (!text.isEmpty() && text.at(0).isPrint() && !(m & (Qt::ControlModifier | Qt::MetaModifier))) {
        replaceSelection(*props_.controller, text);
        event->accept();
        return;
    }
    event->ignore();
}

// The uncommitted text is stored in the controller like any other, marked by the composing region.
// Each event therefore replaces the previous preedit with the committed text plus the new one.
// Without a composition the selection is replaced, and without a selection the text goes at the
// end.
void AttributedTextField::inputMethodEvent(QInputMethodEvent* event) {
    auto& c = *props_.controller;
    int start = c.text().length();
    int end = start;
    if (const auto& region = c.composingRegion(); region && region->isValid()) {
        start = region->start;
        end = region->end;
    } else if (c.selection().isValid()) {
        start = c.selection().start();
        end = c.selection().end();
    }
    // An explicit replacement overrides the range chosen above. With the caret at 5, a start of -2
    // and a length of 2 replace 3 to 5.
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        // Relative to the caret; held inside the text.
        const int caret = caretOf(c);
        start = std::clamp(caret + event->replacementStart(), 0, c.text().length());
        end = std::clamp(caret + event->replacementStart() + event->replacementLength(), start, c.text().length());
    }
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    const QString inserted = commit + preedit;
    const int caret = start + int(inserted.size());
    std::optional<TextRange> composing;
    // Only the preedit part is marked as composing. With start 4, commit "ab" and preedit "cde",
    // the new text fills 4 to 9, the region is 6 to 9 and the caret stands at 9.
    if (!preedit.isEmpty()) composing = TextRange{start + int(commit.size()), caret};
    if (end > start) c.deleteText(start, end, TextSelection::collapsed(start), std::nullopt);
    // An event with neither commit nor preedit ends a composition, so a region that is still set
    // has to be cleared on its own.
    if (!inserted.isEmpty())
        c.insert(AttributedText(inserted), start, TextSelection::collapsed(caret), composing);
    else if (c.composingRegion())
        c.setComposingRegion(std::nullopt);
    event->accept();
}

QVariant AttributedTextField::inputMethodQuery(Qt::InputMethodQuery query) const {
    const auto& c = *props_.controller;
    switch (query) {
        case Qt::ImEnabled: return true;
        case Qt::ImCursorRectangle: {
            // Given in widget coordinates, with scrolling included. The paste handler also uses
            // this to place its message.
            const QRectF caret = layout_->caretRect(caretOf(c)).translated(textOrigin());
            return QRectF(caret.left(), caret.top(), props_.caretWidth, caret.height());
        }
        case Qt::ImFont: return props_.textStyle.toFont();
        // The whole text is reported, so the cursor and anchor positions below are plain offsets
        // into it.
        case Qt::ImSurroundingText: return c.text().text();
        case Qt::ImCursorPosition: return caretOf(c);
        case Qt::ImAnchorPosition: return c.selection().isValid() ? c.selection().baseOffset : caretOf(c);
        case Qt::ImCurrentSelection: {
            const auto& s = c.selection();
            return s.isValid() ? c.text().text().mid(s.start(), s.end() - s.start()) : QString();
        }
        case Qt::ImTextBeforeCursor: return c.text().text().left(caretOf(c));
        case Qt::ImTextAfterCursor: return c.text().text().mid(caretOf(c));
        case Qt::ImHints: return int(isMultiline() ? Qt::ImhMultiLine : Qt::ImhNone);
        case Qt::ImEnterKeyType: return int(props_.textInputAction == TextInputAction::newline ? Qt::EnterKeyReturn : Qt::EnterKeyDone);
        default: return QWidget::inputMethodQuery(query);
    }
}

// With wordsOnly false there is always a result, and a point outside the text gets the nearest
// line. With it true, a miss or an empty text gives none.
std::optional<int> AttributedTextField::offsetAt(QPointF position, bool wordsOnly) const {
    const QPointF p = position - textOrigin();
    const auto lines = layout_->lines();
    if (lines.isEmpty()) {
        if (wordsOnly) return std::nullopt;
        return 0;
    }
    int index = 0;
    while (index + 1 < lines.size() && p.y() >= lines[index].rect.bottom()) ++index;
    const auto& line = lines[index];
    if (wordsOnly) {
        // Only a press on the text's own characters hits.
        if (p.y() < line.rect.top() || p.y() >= line.rect.bottom() || p.x() < line.rect.left() || p.x() > line.rect.right())
            return std::nullopt;
    }
    return layout_->offsetAt(line, p.x());
}

void AttributedTextField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const auto offset = offsetAt(event->position(), props_.hitTestWordsOnly);
    // A press that misses the text neither takes the focus nor moves the caret; it goes on to the
    // parent.
    if (!offset) return event->ignore();
    // Done before the selection is set, because focusInEvent puts the caret at the end when there
    // is none; the clicked offset then replaces that.
    setFocus(Qt::MouseFocusReason);
    auto& c = *props_.controller;
    if ((event->modifiers() & Qt::ShiftModifier) && c.selection().isValid())
        c.setSelection({c.selection().baseOffset, *offset});
    else
        c.setSelection(TextSelection::collapsed(*offset));
}

void AttributedTextField::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    auto& c = *props_.controller;
    // The result can be dereferenced unchecked because wordsOnly is false. Dragging outside the
    // text therefore keeps extending the selection along the nearest line.
    if (c.selection().isValid()) c.setSelection({c.selection().baseOffset, *offsetAt(event->position(), false)});
}

void AttributedTextField::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto offset = offsetAt(event->position(), props_.hitTestWordsOnly);
    if (!offset) return event->ignore();
    const TextRange word = layout_->getWordSelectionAt(*offset);
    // The base goes to the word's start and the extent to its end, so a drag that follows extends
    // from the start.
    props_.controller->setSelection({word.start, word.end});
}

void AttributedTextField::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    auto& c = *props_.controller;
    // A selection from an earlier visit is kept; only a field that never had one gets a caret at
    // the end.
    if (!c.selection().isValid()) c.setSelection(TextSelection::collapsed(c.text().length()));
    restartBlink();
}

void AttributedTextField::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    stopBlink();
    // The controller's listener restarts the blink only with focus, so the caret stays hidden
    // while the text changes from elsewhere. The selection is kept and still painted.
    caretVisible_ = false;
    update();
}

void AttributedTextField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can wrap multi-line text differently. A single line keeps its layout, whose
    // width is fixed, and only its scroll offset is worked out again.
    relayout();
}

}  // namespace kit::editor

#include "moc_attributed_text_field.cpp"
