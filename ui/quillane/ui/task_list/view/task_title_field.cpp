/*
 * Assembles a one-title editor from a shared text controller, a text field and up to two popups,
 * and turns what happens in it into the host's callbacks. The constructor does the wiring; key
 * handling is split between the handler list given to the field and the Qt hooks event and
 * eventFilter, which offer key presses to the popups first. Text changes come back through a
 * single controller listener, where lastText_ and settingText_ decide what counts as an edit. The
 * controller and the plugin are used by the field and the popups, so teardown has its own order in
 * the destructor.
 */
#include "ui/quillane/ui/task_list/view/task_title_field.h"

#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"
#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QKeyEvent>
#include <QPointer>

namespace quillane {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

TaskTitleField::TaskTitleField(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskTitleField"));
    plugin_ = std::make_unique<DueDateZynTextFieldPlugin>(DueDateMatchFinder(props_.hourCycle, props_.recognizers));
    controller_ = std::make_unique<TokenizingAttributedTextEditingController>(QStringList{"@", "#"},
                                                                              std::vector<TokenizingZynTextFieldPlugin*>{plugin_.get()});
    if (!props_.text.isEmpty()) controller_->setText(kit::editor::AttributedText(props_.text));
    // The caret starts after the last character: 8 for "call mum", 0 for an empty title.
    controller_->setSelection(kit::editor::TextSelection::collapsed(props_.text.size()));
    // Set before the listener below is attached, so the initial text is never reported as a
    // change.
    lastText_ = props_.text;

    TokenizingZynTextField::Props fieldProps;
    fieldProps.controller = controller_.get();
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent ? parent : this);
    fieldProps.textStyle = props_.textStyle ? props_.textStyle(theme) : theme.textTheme().textContent;
    fieldProps.textStyle.color.reset();
    fieldProps.hintText = props_.hint;
    fieldProps.maxLines = props_.maxLines;
    // Made before the field because its blocker has to be in fieldProps, which is moved into the
    // field; the anchor can only follow once the field exists.
    dueDatePopover_ = new DueDateZynTextFieldPopover(nullptr, controller_.get(), plugin_.get(), props_.hourCycle,
                                                     [this](const DueDate& due) {
                                                         if (props_.onDueDate) props_.onDueDate(due);
                                                     },
                                                     this);
    fieldProps.hostHandlers.push_back(dueDatePopover_->blocker());
    // One search is enough to get the popup; with only labels set, searchUsers is handed over as
    // an empty function.
    if (props_.tokens) {
        TokenSearchPopover::Host host;
        host.controller = controller_.get();
        host.searchUsers = props_.tokens.searchUsers;
        host.searchLabels = props_.tokens.searchLabels;
        // The popup's callbacks hold a guarded pointer and read props_ when a choice comes, so a
        // choice arriving after this widget has gone does nothing.
        QPointer<TaskTitleField> owner(this);
        host.onUserSubmitted = [owner](const User& user) {
            if (owner && owner->props_.onUserChosen) owner->props_.onUserChosen(user);
        };
        host.onLabelSubmitted = [owner](const QString& label) {
            if (owner && owner->props_.onLabelChosen) owner->props_.onLabelChosen(label);
        };
        tokenPopover_ = new TokenSearchPopover(std::move(host), this);
        controller_->setTokenListener(tokenPopover_);
        // While its popup is open, the arrows, Enter, Tab and Escape are the popup's.
        fieldProps.hostHandlers.push_back(tokenPopover_->blocker());
    }
    // The row's keys: Backspace in an empty title, the arrows to the neighbouring titles and
    // whatever the host keeps for itself go up to it.
    QPointer<TaskTitleField> self(this);
    fieldProps.hostHandlers.push_back([self](const QKeyEvent& event, TextFieldContext& context) {
        if (!self) return TextFieldKeyboardHandlerResult::notHandled;
        const Props& props = self->props_;
        // The host is asked before the cases below, so a Backspace or arrow it claims never
        // deletes the row or moves the focus.
        if (props.passesUp && props.passesUp(event)) return TextFieldKeyboardHandlerResult::blocked;
        const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
        if (event.key() == Qt::Key_Backspace && context.controller.text().text().isEmpty() && props.onDeleteEmpty) {
            // Posted: the handler deletes the row that holds this field.
            QMetaObject::invokeMethod(self, [self] {
                if (self && self->props_.onDeleteEmpty) self->props_.onDeleteEmpty();
            }, Qt::QueuedConnection);
            return TextFieldKeyboardHandlerResult::handled;
        }
        // Plain Up calls onMoveFocus(true) and plain Down onMoveFocus(false); Shift+Up falls
        // through as notHandled and stays with the editor.
        if ((event.key() == Qt::Key_Up || event.key() == Qt::Key_Down) && props.onMoveFocus &&
            !(mods & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier))) {
            const bool up = event.key() == Qt::Key_Up;
            // Posted so that the focus moves after this key has been dealt with; the direction is
            // copied because the event does not live that long.
            QMetaObject::invokeMethod(self, [self, up] {
                if (self && self->props_.onMoveFocus) self->props_.onMoveFocus(up);
            }, Qt::QueuedConnection);
            return TextFieldKeyboardHandlerResult::handled;
        }
        return TextFieldKeyboardHandlerResult::notHandled;
    });
    fieldProps.textStyleBuilder = std::make_shared<const kit::editor::InlineTextStyler>(
        [this](const kit::editor::AttributionSet& attributions, QTextCharFormat& format) {
            // field_ is still null while the field's own constructor runs, so styling done that
            // early leaves the due words uncoloured.
            if (field_ && attributions.contains(*dueDateComposing())) format.setForeground(field_->tokenColor());
        });
    // The done action counts as handled even without onSubmit; other actions are declined. The
    // text goes out as typed, untrimmed.
    fieldProps.actionHandler = [this](kit::editor::TextInputAction action) {
        if (action != kit::editor::TextInputAction::done) return false;
        if (props_.onSubmit) props_.onSubmit(controller_->text().text());
        return true;
    };
    field_ = new TokenizingZynTextField(std::move(fieldProps), this);
    field_->setObjectName(QStringLiteral("taskTitle"));
    dueDatePopover_->setAnchor(field_);
    if (tokenPopover_) tokenPopover_->setAnchor(field_);
    // Installed only once field_ is assigned, since eventFilter dereferences it unchecked.
    field_->field().installEventFilter(this);
    listening_ = controller_->addListener([this] {
        if (settingText_) return;
        const QString text = controller_->text().text();
        // A notice that leaves the text as it was stops here. Going from "buy" to "buy m" reports
        // once, and a second notice with "buy m" reports nothing.
        if (text == lastText_) return;
        lastText_ = text;
        if (props_.onChanged) props_.onChanged(text);
    });
    setFocusProxy(field_);
}

TaskTitleField::~TaskTitleField() {
    // The subscription goes first, so nothing the teardown does to the controller can reach
    // onChanged.
    listening_ = {};
    // The field and the popups use the controller and the plugin, which go with the members.
    if (tokenPopover_) controller_->setTokenListener(nullptr);
    // Deleted by hand because QWidget's destructor removes children only after this class's
    // members are destroyed. Without searches tokenPopover_ is null and its delete does nothing.
    delete field_;
    delete dueDatePopover_;
    delete tokenPopover_;
}

kit::editor::AttributedTextField& TaskTitleField::editor() const { return field_->field(); }

QSize TaskTitleField::sizeHint() const { return field_->sizeHint(); }

// Replaces the title without calling onChanged and puts the caret at its end. Text equal to the
// current one returns early, which leaves the caret where it is.
void TaskTitleField::setText(const QString& text) {
    if (controller_->text().text() == text) return;
    // Stays up across both the text and the selection change, as either may notify the listener.
    settingText_ = true;
    if (text.isEmpty()) controller_->clear();
    else controller_->setText(kit::editor::AttributedText(text));
    controller_->setSelection(kit::editor::TextSelection::collapsed(text.size()));
    settingText_ = false;
    // The listener skipped this change, so the baseline is moved here. If it stayed at "a" after
    // setText("b"), a user typing "a" again would go unreported.
    lastText_ = text;
}

QString TaskTitleField::text() const { return controller_->text().text(); }

void TaskTitleField::focusTitle() {
    controller_->setSelection(kit::editor::TextSelection::collapsed(controller_->text().text().size()));
    field_->field().setFocus(Qt::OtherFocusReason);
}

bool TaskTitleField::hasTitleFocus() const { return field_->field().hasFocus(); }

// There is no layout: the field is stretched over the whole widget here.
void TaskTitleField::resizeEvent(QResizeEvent*) { field_->setGeometry(rect()); }

// Handles key presses that arrive at this widget itself; those sent to the inner editor are
// offered to the popups in eventFilter.
bool TaskTitleField::event(QEvent* event) {
    // The due-date popup takes its keys (Tab included) before the focus chain sees them.
    if (event->type() == QEvent::KeyPress && dueDatePopover_->handlePopoverKeyboardInteraction(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && tokenPopover_ && tokenPopover_->handlePopoverKeyboardInteraction(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::event(event);
}

bool TaskTitleField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &field_->field()) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // Focus changes are only reported, not consumed: the event still goes on to the
            // editor.
            if (props_.onFocusChanged) props_.onFocusChanged(event->type() == QEvent::FocusIn);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (dueDatePopover_->handlePopoverKeyboardInteraction(*key)) return true;
            if (tokenPopover_ && tokenPopover_->handlePopoverKeyboardInteraction(*key)) return true;
            // Reached only when neither popup took the key, so an Escape that closes a popup does
            // not also leave the title. Without onEscape the key goes on to the editor.
            if (key->key() == Qt::Key_Escape && props_.onEscape) {
                props_.onEscape();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillane

#include "moc_task_title_field.cpp"
