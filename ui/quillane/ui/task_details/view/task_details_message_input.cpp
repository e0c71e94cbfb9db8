/*
 * Wraps a frameless plain-text editor and a send button in a box that the widget paints itself.
 * Edits run through textChanged(), which updates the empty state and then the height; setHasText()
 * shows or hides the button and tells the page, and place() makes room for it. Keys, focus and
 * hover of the editor are watched by an event filter, which sends on Enter and offers other keys
 * to the page before the editor gets them. A resize or a theme change measures the height again.
 */
#include "ui/quillane/ui/task_details/view/task_details_message_input.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr int kMinHeight = 40;
constexpr int kBoxRadius = 20;
constexpr int kSendSize = 32;
// The text's insets inside the box.
constexpr int kLeft = 16, kRight = 16, kTop = 9, kBottom = 7;

}  // namespace

TaskDetailsMessageInput::TaskDetailsMessageInput(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskDetailsMessageInput"));
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("taskDetailsMessageInputField"));
    editor_->setPlaceholderText(AppLocalizations::current().chatInputFieldHintText());
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Off until fitHeight() finds the text at its line limit.
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next widget instead of typing a tab character.
    editor_->setTabChangesFocus(true);
    // fitHeight() adds up lines and the box's insets alone, so a margin of the document would make
    // the text taller than the box expects.
    editor_->document()->setDocumentMargin(0);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    editor_->installEventFilter(this);
    // Both are watched because keys and focus changes arrive at the editor, but the mouse enters
    // and leaves its viewport.
    editor_->viewport()->installEventFilter(this);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });

    zyn::ZynButton::Props sendProps;
    sendProps.icon = zyn::QuillaneIcons::arrow_up;
    sendProps.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::bright);
    sendProps.fixedSize = QSizeF(kSendSize, kSendSize);
    sendProps.padding = QMarginsF(0, 0, 0, 0);
    sendProps.animationScale = 1.1;
    sendProps.onPressed = [this] { send(true); };
    send_ = new zyn::ZynButton(std::move(sendProps), this);
    send_->setObjectName(QStringLiteral("taskDetailsMessageSend"));
    send_->hide();

    setAttribute(Qt::WA_Hover);
    zyn::QuillaneTheme::depend(this, [this] { style(); });
    // Runs after both children exist: it fits the height, and the resize that follows has place()
    // move the send button too.
    style();
}

bool TaskDetailsMessageInput::hasInputFocus() const { return editor_->hasFocus(); }

void TaskDetailsMessageInput::focusInput() { editor_->setFocus(Qt::OtherFocusReason); }

QRect TaskDetailsMessageInput::boxRect() const {
    // In a widget 800 wide the box is 670 wide and starts at 65; at 500 it fills the width and
    // starts at 0.
    const int width = std::min(this->width(), kMaxWidth);
    return QRect((this->width() - width) / 2, 0, width, height());
}

bool TaskDetailsMessageInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keypad keys carry their own modifier, which would make the test for no modifiers fail.
        // For Enter just Shift matters, so Ctrl+Enter sends as well.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(mods & Qt::ShiftModifier)) {
            // Handled even when nothing is sent: a text of blanks stays as it is.
            send(false);
            return true;
        }
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            if (props_.onEscape) props_.onEscape();
            return true;
        }
        // Asked before the editor sees the key; when the page takes it, the editor never does.
        if (props_.pageKey && props_.pageKey(*key)) return true;
    }
    if ((watched == editor_ || watched == editor_->viewport()) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == editor_->viewport() && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // Kept for paintEvent(), which fills the box more strongly while it is hovered or focused.
        // The event itself goes on to the viewport.
        hovered_ = event->type() == QEvent::Enter;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TaskDetailsMessageInput::send(bool fromButton) {
    const QString text = editor_->toPlainText().trimmed();
    if (!text.isEmpty()) {
        // Clearing emits textChanged at once, so the button is hidden, and onHasTextChanged(false)
        // called, before onSend runs. The text was copied above and is not affected.
        editor_->clear();
        if (props_.onSend) props_.onSend(text);
    }
    // After a real send this changes nothing, as clearing has already reset the state. With three
    // blanks in the box it hides the button though the blanks stay; the next edit that leaves any
    // text shows it again.
    if (fromButton) setHasText(false);
}

void TaskDetailsMessageInput::textChanged() {
    setHasText(!editor_->toPlainText().isEmpty());
    fitHeight();
}

void TaskDetailsMessageInput::setHasText(bool hasText) {
    // The page hears of changes between empty and not empty, not of each keystroke.
    if (hasText == hasText_) return;
    hasText_ = hasText;
    send_->setVisible(hasText);
    place();
    if (props_.onHasTextChanged) props_.onHasTextChanged(hasText);
}

void TaskDetailsMessageInput::fitHeight() {
    const QFontMetricsF metrics(editor_->font());
    const double line = metrics.lineSpacing();
    // The document's own height in lines at the editor's width (wrapped lines count).
    int lines = 0;
    for (QTextBlock block = editor_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // With a line spacing of 20, one line needs 20 + 9 + 7 = 36 and gets the minimum of 40, three
    // lines get 76, and seven count as five and get 116.
    lines = std::clamp(lines, 1, kMaxLines);
    const int height = std::max(kMinHeight, int(std::ceil(lines * line)) + kTop + kBottom);
    // resizeEvent() calls this method again, so the height is set only when it differs; that ends
    // the cycle.
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
        updateGeometry();
    }
    // After the clamp, exactly five lines and more than five look the same, so the editor is left
    // to show the bar when its text overflows.
    editor_->setVerticalScrollBarPolicy(lines >= kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TaskDetailsMessageInput::place() {
    const QRect box = boxRect();
    // While there is text, the button's 32 and a gap of 8 are taken from the editor: in a box of
    // 670 it shrinks from 638 to 598, which can wrap a line.
    const int right = hasText_ ? kSendSize + 8 : 0;
    editor_->setGeometry(box.left() + kLeft, box.top() + kTop, box.width() - kLeft - kRight - right, box.height() - kTop - kBottom);
    // QRect's right() and bottom() are the last pixel inside. In a box 40 high bottom() is 39, so
    // the button covers rows 4 to 35, with four free above and below.
    send_->setGeometry(box.right() - kSendSize - 3, box.bottom() - kSendSize - 3, kSendSize, kSendSize);
}

void TaskDetailsMessageInput::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Must come before fitHeight(): the number of wrapped lines depends on the editor's new width.
    place();
    fitHeight();
}

void TaskDetailsMessageInput::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colours = theme.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pen, so the outline is not cut off at the widget's edge.
    const QRectF box = QRectF(boxRect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, kBoxRadius, kBoxRadius);
    const bool highlighted = hovered_ || editor_->hasFocus();
    painter.fillPath(shape, highlighted ? colours.fill : colours.fillSubtle);
    painter.setPen(QPen(colours.fill, 1.5));
    painter.drawPath(shape);
}

void TaskDetailsMessageInput::style() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    editor_->setFont(theme.textTheme().textMulti.toFont());
    QPalette palette = editor_->palette();
    // The editor must not paint over the rounded box drawn beneath it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.colorScheme().textPrimary);
    palette.setColor(QPalette::PlaceholderText, theme.colorScheme().textSecondary);
    editor_->setPalette(palette);
    // A new font can change the line spacing, and with it the height.
    fitHeight();
    update();
}

}  // namespace quillane
