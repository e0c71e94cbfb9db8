#include "ui/quillane/ui/message/view/message_input_field.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/message/message_input_field_view_model.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/quillane/ui/message/view/message_input_send_button.h"

#include <QApplication>
#include <QEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace quillane {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

namespace {

constexpr int kMinHeight = 40;
constexpr int kBoxRadius = 20;
constexpr int kSendSize = MessageInputSendButton::kSize;
constexpr int kSendInset = 4;
// The text's insets inside the box.
constexpr int kLeft = 16, kRight = 16, kTop = 9, kBottom = 7;

bool isEnter(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }
Qt::KeyboardModifiers modifiersOf(const QKeyEvent& event) { return event.modifiers() & ~Qt::KeypadModifier; }

}  // namespace

MessageInputField::MessageInputField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskDetailsMessageInput"));
    controller_ = std::make_unique<TokenizingAttributedTextEditingController>(QStringList{QStringLiteral("@")});
    controller_->setSelection(kit::editor::TextSelection::collapsed(0));

    QPointer<MessageInputField> self(this);
    TokenSearchPopover::Host host;
    host.controller = controller_.get();
    std::weak_ptr<MessageInputFieldViewModel> people = props_.viewModel;
    host.searchUsers = [people](QString term) -> QCoro::Task<std::vector<User>> {
        const auto vm = people.lock();
        co_return vm ? vm->searchUsers(term) : std::vector<User>{};
    };
    host.onUserSubmitted = [people](const User& user) {
        if (const auto vm = people.lock()) vm->addSelectedUser(user);
    };
    host.keepChosenItems = true;
    popover_ = new TokenSearchPopover(std::move(host), this);
    controller_->setTokenListener(popover_);

    TokenizingZynTextField::Props field;
    field.controller = controller_.get();
    field.hintText = AppLocalizations::current().chatInputFieldHintText();
    // Body text; its colour follows the theme (the field picks it at every build).
    field.textStyle = zyn::QuillaneTheme::of(parent ? parent : this).textTheme().textMulti;
    field.textStyle.color.reset();
    field.minLines = 1;
    field.maxLines = kMaxLines;
    field.caretWidth = 1.5;
    field.caretRadius = 0;
    // While the people list shows, its keys are held back from the text (the list takes them).
    field.hostHandlers.push_back(popover_->blocker());
    field.hostHandlers.push_back([self](const QKeyEvent& event, TextFieldContext& context) {
        if (!self) return TextFieldKeyboardHandlerResult::notHandled;
        const Qt::KeyboardModifiers mods = modifiersOf(event);
        if (isEnter(event) && (mods & Qt::ShiftModifier)) {
            context.controller.insertAtCaret(QStringLiteral("\n"));
            return TextFieldKeyboardHandlerResult::handled;
        }
        if (isEnter(event)) {
            // Handled even when nothing is sent: a text of blanks stays as it is.
            self->send(false);
            return TextFieldKeyboardHandlerResult::handled;
        }
        if (event.key() == Qt::Key_Escape && mods == Qt::NoModifier && !self->controller_->activeComposingToken() &&
            context.controller.selection().isCollapsed()) {
            if (self->props_.onEscape) self->props_.onEscape();
            return TextFieldKeyboardHandlerResult::handled;
        }
        if (self->props_.pageKey && self->props_.pageKey(event)) return TextFieldKeyboardHandlerResult::handled;
        return TextFieldKeyboardHandlerResult::notHandled;
    });
    field.actionHandler = [self](kit::editor::TextInputAction action) {
        if (self && action == kit::editor::TextInputAction::done) {
            // The input method's submit while the people list shows only ends the search.
            if (self->popover_->isSearching()) self->popover_->cancelSearch();
            else self->send(true);
        }
        return true;
    };
    field_ = new TokenizingZynTextField(std::move(field), this);
    field_->setObjectName(QStringLiteral("taskDetailsMessageInputField"));
    field_->field().setObjectName(QStringLiteral("taskDetailsMessageInputText"));
    connect(qApp, &QApplication::focusChanged, this, [this] { focusChanged(); });
    popover_->setAnchor(this);
    setFocusProxy(field_);
    listening_ = controller_->addListener([self] {
        if (self) self->textChanged();
    });

    send_ = new MessageInputSendButton([self] {
        if (self) self->send(true);
    }, this);
    send_->setObjectName(QStringLiteral("taskDetailsMessageSend"));
    send_->hide();

    setAttribute(Qt::WA_Hover);
    zyn::QuillaneTheme::depend(this, [this] { style(); });
    style();
    if (props_.viewModel) props_.viewModel->initialize();
}

MessageInputField::~MessageInputField() {
    qApp->removeEventFilter(this);
    listening_ = {};
    controller_->setTokenListener(nullptr);
    // The field and the popover use the controller, which goes with the members.
    delete field_;
    delete popover_;
    if (props_.viewModel) props_.viewModel->dispose();
}

kit::editor::AttributedTextField& MessageInputField::editor() const { return field_->field(); }

QString MessageInputField::text() const { return controller_->text().text(); }

void MessageInputField::clear() {
    controller_->clear();
    controller_->setSelection(kit::editor::TextSelection::collapsed(0));
}

bool MessageInputField::hasInputFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == field_ || field_->isAncestorOf(focus));
}

void MessageInputField::focusInput() { field_->field().setFocus(Qt::OtherFocusReason); }

QRect MessageInputField::boxRect() const {
    const int width = std::min(this->width(), kMaxWidth);
    return QRect((this->width() - width) / 2, 0, width, height());
}

bool MessageInputField::event(QEvent* event) {
    // The keys the field held back for the people list reach the box; the list takes them.
    if (event->type() == QEvent::KeyPress && popover_->handlePopoverKeyboardInteraction(*static_cast<QKeyEvent*>(event))) return true;
    // The pointer over the box (its padding and the send button too) highlights it.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove || event->type() == QEvent::HoverLeave) {
        const bool over = event->type() != QEvent::HoverLeave && boxRect().contains(static_cast<QHoverEvent*>(event)->position().toPoint());
        // Only a change counts: a move inside the box after the keyboard left keeps it plain.
        if (over != hovered_) {
            hovered_ = over;
            setHighlighted(over);
        }
    }
    return QWidget::event(event);
}

bool MessageInputField::eventFilter(QObject* watched, QEvent* event) {
    // The application's filter sees each press with the widget it goes to.
    if (watchingPresses_ && event->type() == QEvent::MouseButtonPress) pressedAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return QWidget::eventFilter(watched, event);
}

void MessageInputField::focusChanged() {
    // Presses elsewhere are watched only while the box has the keyboard (the text field is made
    // again with the theme, so the keyboard's place is asked of the application).
    const bool focused = hasInputFocus();
    if (focused == watchingPresses_) return;
    watchingPresses_ = focused;
    if (focused) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
    setHighlighted(focused);
}

void MessageInputField::setHighlighted(bool highlighted) {
    // The pointer's and the keyboard's comings and goings: the last one decides.
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

void MessageInputField::pressedAt(QPoint globalPosition) {
    if (!hasInputFocus()) return;
    const auto inside = [&](const QWidget* widget) { return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(globalPosition)); };
    // A press that goes up from widget to widget is seen at each: one hand-back.
    if (handingBack_ || inside(this) || inside(popover_->popover())) return;
    handingBack_ = true;
    // After the press has reached what it was meant for.
    QPointer<MessageInputField> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self) return;
        self->handingBack_ = false;
        if (self->hasInputFocus() && self->props_.onEscape) self->props_.onEscape();
    }, Qt::QueuedConnection);
}

void MessageInputField::send(bool fromButton) {
    if (popover_->isSearching()) return;
    const QString text = controller_->text().text().trimmed();
    if (!text.isEmpty()) {
        QString message = text;
        QStringList ids;
        if (props_.viewModel) {
            message = props_.viewModel->generateMessageToSend(text);
            ids = props_.viewModel->mentionedUuids();
            props_.viewModel->clearSelectedUsers();
        }
        clear();
        if (props_.onSend) props_.onSend(message, ids);
    }
    if (fromButton) setHasText(false);
}

void MessageInputField::textChanged() {
    setHasText(!controller_->text().text().isEmpty());
    fitHeight();
}

void MessageInputField::setHasText(bool hasText) {
    if (hasText == hasText_) return;
    hasText_ = hasText;
    send_->setVisible(hasText);
    place();
    if (props_.onHasTextChanged) props_.onHasTextChanged(hasText);
}

void MessageInputField::fitHeight() {
    const int text = field_->field().sizeHint().height();
    const int height = std::max(kMinHeight, text + kTop + kBottom);
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
        updateGeometry();
    }
}

void MessageInputField::place() {
    const QRect box = boxRect();
    const int right = hasText_ ? kSendSize + kSendInset : 0;
    field_->setGeometry(box.left() + kLeft, box.top() + kTop, std::max(0, box.width() - kLeft - kRight - right),
                        std::max(0, box.height() - kTop - kBottom));
    send_->setGeometry(box.right() - kSendSize - kSendInset + 1, box.bottom() - kSendSize - kSendInset + 1, kSendSize, kSendSize);
}

void MessageInputField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
    fitHeight();
}

void MessageInputField::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colours = theme.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(boxRect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, kBoxRadius, kBoxRadius);
    painter.fillPath(shape, highlighted_ ? colours.fill : colours.fillSubtle);
    painter.setPen(QPen(colours.fill, 1.5));
    painter.drawPath(shape);
}

void MessageInputField::style() {
    fitHeight();
    update();
}

}  // namespace quillane

#include "moc_message_input_field.cpp"
