/*
 * Draws a title as plain text and lays a line field over it for as long as an edit lasts.
 * startEditing() creates the field on first use and puts an event filter on the whole application;
 * Enter or a press outside leads to commit(), Escape to dismiss(). Both go through finish(), which
 * takes the filter away, hides the field and calls onEditingDone before onSubmit or onDismiss.
 * `editing_` guards both ends, so an edit is started and ended once.
 */
#include "ui/quillane/ui/sidebar/widgets/editable_label.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace quillane {

EditableLabel::EditableLabel(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The callback holds a bare `this`, which is why the destructor has to take it off the
    // notifier, as that may outlive the label.
    if (props_.editRequest) requestListener_ = props_.editRequest->addListener([this] { startEditing(); });
    if (props_.startEditing) startEditing();
}

// The field exists only once an edit starts: a sidebar shows hundreds of titles.
QLineEdit* EditableLabel::field() {
    if (edit_) return edit_;
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    edit_->setFont(props_.font);
    edit_->setPlaceholderText(props_.hint);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, props_.color);
    palette.setColor(QPalette::PlaceholderText, props_.hintColor);
    edit_->setPalette(palette);
    edit_->setTextMargins(0, 0, 0, 0);
    edit_->setContentsMargins(0, 0, 0, 0);
    edit_->setGeometry(rect());
    edit_->hide();
    edit_->installEventFilter(this);
    // Only Enter commits from the keyboard: editingFinished also fires on every focus loss.
    connect(edit_, &QLineEdit::returnPressed, this, [this] { commit(); });
    return edit_;
}

EditableLabel::~EditableLabel() {
    if (editing_) qApp->removeEventFilter(this);
    if (props_.editRequest) props_.editRequest->removeListener(requestListener_);
}

void EditableLabel::startEditing() {
    if (editing_) return;
    editing_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // From here on edit_ is set. commit(), finish() and the event filter use it without a null
    // check and rely on editing_ for that.
    field();
    edit_->setText(props_.text);
    edit_->selectAll();
    edit_->show();
    edit_->setFocus(Qt::OtherFocusReason);
    // A press outside lands on some other widget, so only a filter on the application gets to see
    // it.
    qApp->installEventFilter(this);
    update();
}

void EditableLabel::setText(QString text) {
    if (text == props_.text) return;
    props_.text = std::move(text);
    updateGeometry();
    update();
}

void EditableLabel::finish() {
    editing_ = false;
    qApp->removeEventFilter(this);
    // The field lets the keyboard go before it hides: hidden with it, it would hand the keyboard
    // to whatever control comes next in the window's chain.
    if (edit_->hasFocus()) edit_->clearFocus();
    edit_->hide();
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    update();
    if (props_.onEditingDone) props_.onEditingDone();
}

void EditableLabel::commit() {
    if (!editing_) return;
    const QString text = edit_->text();
    // An unchanged text is no rename: nothing is submitted.
    const bool changed = text != props_.text;
    // Stored before finish(), so an onEditingDone that reads text() gets the new title.
    props_.text = text;
    // finish() runs onEditingDone, in which the owner may drop this label. What follows uses only
    // local copies and no member.
    auto submit = props_.onSubmit;
    finish();
    if (changed && submit) submit(text);
}

void EditableLabel::dismiss() {
    if (!editing_) return;
    auto onDismiss = props_.onDismiss;
    finish();
    if (onDismiss) onDismiss();
}

bool EditableLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    // The same press is also sent to the window object, which is no widget and is passed over. The
    // press is not consumed, so it still reaches what was clicked.
    if (editing_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Compared in screen coordinates, since the press's local position belongs to whichever
        // widget received it.
        const QRect field(edit_->mapToGlobal(QPoint(0, 0)), edit_->size());
        if (!field.contains(press->globalPosition().toPoint())) commit();
    }
    return QWidget::eventFilter(watched, event);
}

void EditableLabel::resizeEvent(QResizeEvent*) {
    if (edit_) edit_->setGeometry(rect());
}

void EditableLabel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An edit started before the label was on screen takes the focus once it is.
    if (editing_ && edit_) edit_->setFocus(Qt::OtherFocusReason);
}

QSize EditableLabel::sizeHint() const {
    const QFontMetrics metrics(props_.font);
    return {metrics.horizontalAdvance(props_.text.isEmpty() ? props_.hint : props_.text) + 4, metrics.height() + 8};
}

// No minimum width: a layout may squeeze the label, and paintEvent() shortens the text with an
// ellipsis.
QSize EditableLabel::minimumSizeHint() const { return {0, QFontMetrics(props_.font).height() + 8}; }

void EditableLabel::paintEvent(QPaintEvent*) {
    // The field has a transparent background, so text painted here would show through it.
    if (editing_) return;
    QPainter painter(this);
    painter.setFont(props_.font);
    const bool empty = props_.text.isEmpty();
    painter.setPen(empty ? props_.hintColor : props_.color);
    const QString shown = painter.fontMetrics().elidedText(empty ? props_.hint : props_.text, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace quillane
