#include "kit/editor/view/attributed_text_field.h"

#include "kit/async/clock.h"
#include "kit/editor/model/text_boundaries.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace kit::editor {

using Result = TextFieldKeyboardHandlerResult;

namespace {

constexpr auto kBlinkPeriod = std::chrono::milliseconds(500);

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

Qt::KeyboardModifiers mods(const QKeyEvent& event) {
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isCommand(const QKeyEvent& event, int key) { return event.key() == key && mods(event) == Qt::ControlModifier; }

int caretOf(const AttributedTextEditingController& c) {
    const auto& s = c.selection();
    return s.isValid() ? s.extentOffset : c.text().length();
}

void replaceSelection(AttributedTextEditingController& c, const QString& text) {
    const auto& s = c.selection();
    if (s.isValid() && !s.isCollapsed()) c.deleteText(s.start(), s.end(), TextSelection::collapsed(s.start()));
    c.insertAtCaret(text);
}

}  // namespace

namespace DefaultTextFieldKeyboardHandlers {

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
    // One line: line breaks become spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!text.isEmpty()) replaceSelection(context.controller, text);
    return Result::handled;
}

Result cutTextWhenCmdXIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if (!isCommand(event, Qt::Key_X)) return Result::notHandled;
    const auto s = context.controller.selection();
    if (!s.isValid() || s.isCollapsed()) return Result::notHandled;
    QApplication::clipboard()->setText(context.controller.text().text().mid(s.start(), s.end() - s.start()));
    context.controller.deleteText(s.start(), s.end(), TextSelection::collapsed(s.start()));
    return Result::handled;
}

Result selectAllTextFieldWhenCmdAIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if (!isCommand(event, Qt::Key_A)) return Result::notHandled;
    context.controller.setSelection({0, context.controller.text().length()});
    return Result::handled;
}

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
    if (!c.selection().isValid()) c.setSelection(TextSelection::collapsed(c.text().length()));
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        c.moveCaretVertically(expand, key == Qt::Key_Up, context.layout);
        return Result::handled;
    }
    std::optional<MovementModifier> modifier;
    if (event.modifiers() & Qt::ControlModifier) modifier = MovementModifier::word;
    const auto& s = c.selection();
    if (!expand && !s.isCollapsed()) {
        // A selection collapses to the side of the move.
        c.setSelection(TextSelection::collapsed(key == Qt::Key_Left ? s.start() : s.end()));
        return Result::handled;
    }
    c.moveCaretHorizontally(expand, key == Qt::Key_Left, modifier, context.layout);
    return Result::handled;
}

namespace {
Result moveToEdge(const QKeyEvent& event, TextFieldContext& context, int key, bool start) {
    if (event.key() != key || (mods(event) & ~Qt::ShiftModifier)) return Result::notHandled;
    auto& c = context.controller;
    const int target = start ? 0 : c.text().length();
    const bool expand = event.modifiers() & Qt::ShiftModifier;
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
    int start = s.extentOffset;
    while (start > 0 && text.at(start - 1).isSpace()) --start;
    while (start > 0 && !text.at(start - 1).isSpace()) --start;
    if (start < s.extentOffset) c.deleteText(start, s.extentOffset, TextSelection::collapsed(start));
    return Result::handled;
}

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

Result deleteTextWhenBackspaceOrDeleteIsPressed(const QKeyEvent& event, TextFieldContext& context) {
    if ((event.key() != Qt::Key_Backspace && event.key() != Qt::Key_Delete) || (mods(event) & ~Qt::ShiftModifier))
        return Result::notHandled;
    if (!context.controller.selection().isValid()) return Result::handled;
    context.controller.deleteCharacter(event.key() == Qt::Key_Backspace ? TextAffinity::upstream
                                                                       : TextAffinity::downstream);
    return Result::handled;
}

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

std::vector<TextFieldKeyboardHandler> defaults() {
    std::vector<TextFieldKeyboardHandler> all{sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing,
                                              sendToOSWhenEnterIsPressedOnMacAndImeIsComposing};
    for (auto& h : clipboardHandlers()) all.push_back(std::move(h));
    for (auto& h : editingHandlers()) all.push_back(std::move(h));
    return all;
}

}  // namespace DefaultTextFieldKeyboardHandlers

// The one laid-out line, answering the caret-movement queries.
class AttributedTextField::Layout final : public TextLayout {
public:
    QTextLayout layout;
    QString text;

    void build(const QString& t, const QFont& font, const QList<QTextLayout::FormatRange>& formats) {
        text = t;
        layout.clearLayout();
        layout.setText(t);
        layout.setFont(font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) line.setPosition(QPointF(0, 0));
        layout.endLayout();
    }
    double x(int offset) const {
        const QTextLine line = layout.lineAt(0);
        return line.isValid() ? line.cursorToX(std::clamp(offset, 0, int(text.size()))) : 0;
    }

    int getPositionAtStartOfLine(int) const override { return 0; }
    int getPositionAtEndOfLine(int) const override { return int(text.size()); }
    std::optional<int> getPositionOneLineUp(int) const override { return std::nullopt; }
    std::optional<int> getPositionOneLineDown(int) const override { return std::nullopt; }
    TextRange getWordSelectionAt(int offset) const override { return wordAt(text, offset); }
    QList<QRectF> getBoxesForSelection(TextRange range) const override {
        if (!range.isValid() || range.isCollapsed()) return {};
        const QTextLine line = layout.lineAt(0);
        const double h = line.isValid() ? line.height() : 0;
        return {QRectF(QPointF(x(range.start), 0), QPointF(x(range.end), h))};
    }
    QList<TextLayoutLine> lines() const override {
        const QTextLine line = layout.lineAt(0);
        if (!line.isValid() || text.isEmpty()) return {};
        return {TextLayoutLine{0, int(text.size()), line.naturalTextRect()}};
    }
    qreal intrinsicWidth() const override {
        const QTextLine line = layout.lineAt(0);
        return line.isValid() ? line.naturalTextWidth() : 0;
    }
    QRectF caretRect(int offset) const override {
        const QTextLine line = layout.lineAt(0);
        const double h = line.isValid() ? line.height() : QFontMetricsF(layout.font()).height();
        return QRectF(x(offset), 0, 0, h);
    }
};

AttributedTextField::AttributedTextField(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), layout_(std::make_unique<Layout>()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    setProperty("tapRegionGroupId", props_.tapRegionGroupId);
    attach();
}

AttributedTextField::~AttributedTextField() { stopBlink(); }

void AttributedTextField::setProps(Props props) {
    const bool newController = props.controller != props_.controller;
    props_ = std::move(props);
    setProperty("tapRegionGroupId", props_.tapRegionGroupId);
    // attach() lays the text out for the new controller.
    if (newController) attach();
    else relayout();
    updateGeometry();
}

void AttributedTextField::attach() {
    subscription_ = {};
    if (!props_.controller) return;
    subscription_ = props_.controller->addListener([this] {
        relayout();
        if (hasFocus()) restartBlink();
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

QRectF AttributedTextField::textRect() const {
    return QRectF(rect()).marginsRemoved(props_.padding);
}

void AttributedTextField::relayout() {
    if (!props_.controller) return;
    QList<QTextLayout::FormatRange> formats;
    if (isComposing()) {
        const auto region = *props_.controller->composingRegion();
        QTextLayout::FormatRange range;
        range.start = region.start;
        range.length = region.length();
        range.format.setFontUnderline(true);
        formats.append(range);
    }
    layout_->build(props_.controller->text().text(), props_.textStyle.toFont(), formats);
    // Keep the caret in view: the line scrolls sideways.
    const double width = std::max(0.0, textRect().width() - props_.caretWidth);
    const double caretX = layout_->x(caretOf(*props_.controller));
    if (caretX - scroll_ > width) scroll_ = caretX - width;
    if (caretX - scroll_ < 0) scroll_ = caretX;
    scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, layout_->intrinsicWidth() - width));
    update();
}

void AttributedTextField::restartBlink() {
    stopBlink();
    caretVisible_ = true;
    update();
    if (!props_.blinkCaret) return;
    QPointer<AttributedTextField> self(this);
    blink_ = kit::WindowContext::of(this).timers().startPeriodic(kBlinkPeriod, [self] {
        if (!self) return;
        self->caretVisible_ = !self->caretVisible_;
        self->update();
    });
}

void AttributedTextField::stopBlink() {
    if (blink_) blink_->cancel();
    blink_.reset();
}

QSize AttributedTextField::sizeHint() const {
    return QSize(int(std::ceil(std::max(100.0, layout_->intrinsicWidth()) + props_.padding.left() +
                               props_.padding.right() + props_.caretWidth)),
                 int(std::ceil(lineHeight() + props_.padding.top() + props_.padding.bottom())));
}

QSize AttributedTextField::minimumSizeHint() const {
    return QSize(int(std::ceil(props_.padding.left() + props_.padding.right() + props_.caretWidth)),
                 sizeHint().height());
}

void AttributedTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = textRect();
    painter.setClipRect(area.adjusted(0, -props_.padding.top(), props_.caretWidth, props_.padding.bottom()));
    const QFont font = props_.textStyle.toFont();
    const QFontMetricsF metrics(font);
    // The line box of the line height, the glyphs centred in it.
    const double lh = lineHeight();
    const double lineTop = area.top() + (area.height() - lh) / 2;
    const double glyphTop = lineTop + (lh - metrics.height()) / 2;
    const QPointF origin(area.left() - scroll_, glyphTop);

    const auto& controller = *props_.controller;
    const auto& s = controller.selection();
    if (s.isValid() && !s.isCollapsed()) {
        for (const QRectF& box : layout_->getBoxesForSelection({s.start(), s.end()}))
            painter.fillRect(QRectF(origin.x() + box.left(), lineTop, box.width(), lh), props_.selectionColor);
    }
    if (controller.text().isEmpty() && !props_.hintText.isEmpty()) {
        const kit::TextStyle hint = props_.hintStyle.value_or(props_.textStyle);
        const QFont hintFont = hint.toFont();
        painter.setFont(hintFont);
        painter.setPen(hint.color.value_or(Qt::gray));
        const QFontMetricsF hm(hintFont);
        painter.drawText(QPointF(area.left(), lineTop + (lh - hm.height()) / 2 + hm.ascent()),
                         hm.elidedText(props_.hintText, Qt::ElideRight, area.width()));
    }
    painter.setPen(props_.textStyle.color.value_or(Qt::black));
    layout_->layout.draw(&painter, origin);
    if (hasFocus() && caretVisible_) {
        const double x = std::round(origin.x() + layout_->x(caretOf(controller)));
        painter.fillRect(QRectF(x, lineTop, props_.caretWidth, lh), props_.caretColor);
    }
}

bool AttributedTextField::event(QEvent* event) {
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

void AttributedTextField::keyPressEvent(QKeyEvent* event) {
    TextFieldContext context{*this, *props_.controller, *layout_};
    for (const auto& handler : props_.keyboardHandlers) {
        Result result = Result::notHandled;
        try {
            result = handler(*event, context);
        } catch (...) {
            kit::WindowContext::of(this).reportError(std::current_exception());
            result = Result::handled;
        }
        if (result != Result::notHandled) {
            event->accept();
            return;
        }
    }
    const auto m = mods(*event);
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(m & (Qt::ControlModifier | Qt::MetaModifier))) {
        replaceSelection(*props_.controller, text);
        event->accept();
        return;
    }
    event->ignore();
}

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
    const QString commit = event->commitString();
    const QString preedit = event->preeditString();
    const QString inserted = commit + preedit;
    const int caret = start + int(inserted.size());
    std::optional<TextRange> composing;
    if (!preedit.isEmpty()) composing = TextRange{start + int(commit.size()), caret};
    if (end > start) c.deleteText(start, end, TextSelection::collapsed(start), std::nullopt);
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
            const QRectF caret = layout_->caretRect(caretOf(c));
            const QRectF area = textRect();
            return QRectF(area.left() - scroll_ + caret.left(), area.top(), props_.caretWidth, lineHeight());
        }
        case Qt::ImFont: return props_.textStyle.toFont();
        case Qt::ImSurroundingText: return c.text().text();
        case Qt::ImCursorPosition: return caretOf(c);
        case Qt::ImAnchorPosition: return c.selection().isValid() ? c.selection().baseOffset : caretOf(c);
        case Qt::ImCurrentSelection: {
            const auto& s = c.selection();
            return s.isValid() ? c.text().text().mid(s.start(), s.end() - s.start()) : QString();
        }
        case Qt::ImHints: return int(Qt::ImhNone);
        default: return QWidget::inputMethodQuery(query);
    }
}

int AttributedTextField::offsetAt(QPointF position) const {
    const QTextLine line = layout_->layout.lineAt(0);
    if (!line.isValid()) return 0;
    return line.xToCursor(position.x() - textRect().left() + scroll_);
}

void AttributedTextField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    auto& c = *props_.controller;
    const int offset = offsetAt(event->position());
    if ((event->modifiers() & Qt::ShiftModifier) && c.selection().isValid())
        c.setSelection({c.selection().baseOffset, offset});
    else
        c.setSelection(TextSelection::collapsed(offset));
}

void AttributedTextField::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    auto& c = *props_.controller;
    if (c.selection().isValid()) c.setSelection({c.selection().baseOffset, offsetAt(event->position())});
}

void AttributedTextField::mouseDoubleClickEvent(QMouseEvent* event) {
    const TextRange word = layout_->getWordSelectionAt(offsetAt(event->position()));
    props_.controller->setSelection({word.start, word.end});
}

void AttributedTextField::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    auto& c = *props_.controller;
    if (!c.selection().isValid()) c.setSelection(TextSelection::collapsed(c.text().length()));
    restartBlink();
}

void AttributedTextField::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    stopBlink();
    caretVisible_ = false;
    update();
}

void AttributedTextField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

}  // namespace kit::editor
