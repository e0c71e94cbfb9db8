/*
 * Shows the suggestion popup for a plain text field and turns keys into accept or decline. The
 * plugin's notifier drives it: a new offer fills the single row and shows the popup, and the end
 * of an offer hides it. Accepting or declining changes the text through the plugin. Keys meet two
 * parts, handlePopoverKeyboardInteraction, which acts on them, and the handler from blocker, which
 * keeps them from the field.
 */
#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/due_date/due_date_localized_repetition.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/widgets/button/key_combination.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QKeyEvent>

#include <algorithm>

namespace quillane {

// No value leaves the colour to the popup. The only row is set as selected when it is filled, so
// its icon gets the accent colour.
std::optional<QColor> dueDateIconColor(const QString&, bool selected) {
    if (selected) return zyn::accentRed();
    return std::nullopt;
}

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

namespace {

// Has to list the same keys as handlePopoverKeyboardInteraction. A key handled there but absent
// here would also reach the text field and edit it.
bool isPopupKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Escape || key == Qt::Key_Backspace;
}

}  // namespace

DueDateZynTextFieldPopover::DueDateZynTextFieldPopover(QWidget* anchor, TokenizingAttributedTextEditingController* controller,
                                                       DueDateZynTextFieldPlugin* plugin, HourCycle hourCycle,
                                                       std::function<void(const DueDate&)> onDueDateSelected, QObject* parent)
    : QObject(parent), anchor_(anchor), controller_(controller), plugin_(plugin), hourCycle_(hourCycle),
      onDueDateSelected_(std::move(onDueDateSelected)) {
    QPointer<DueDateZynTextFieldPopover> self(this);
    listening_ = plugin_->composingDueDateNotifier().addListener([self] {
        if (self) self->onDueDatesUpdated();
    });
}

DueDateZynTextFieldPopover::~DueDateZynTextFieldPopover() {
    // The plugin is used without a check here and elsewhere, so it must outlive this object.
    plugin_->composingDueDateNotifier().removeListener(listening_);
}

QString DueDateZynTextFieldPopover::titleFor(const DueDate& dueDate) const {
    // Must be tested first, because getLocalizedRepetition throws when there is no repetition.
    if (!dueDate.repetition) return TaskDueFormatter::relativeDueString(dueDate.due);
    return getLocalizedRepetition(dueDate, AppLocalizations::current(), hourCycle_ == HourCycle::twentyFour);
}

void DueDateZynTextFieldPopover::onDueDatesUpdated() {
    if (const auto& due = plugin_->composingDueDate()) {
        show(*due);
    } else {
        hide();
    }
}

void DueDateZynTextFieldPopover::show(const DueDate& dueDate) {
    if (!anchor_) return;
    zyn::PopoverItemValue item;
    item.id = QStringLiteral("id");
    item.title = titleFor(dueDate);
    item.trailingShortcut = zyn::KeyCombination{Qt::Key_Return};
    popupController_.setItems({item});
    popupController_.setSelectedItemIndex(0);
    const bool repeating = dueDate.repetition.has_value();
    // The popup is built once and then reused. Its row was refreshed above, and place is called
    // again because the popup is already laid out for the earlier offer.
    if (popup_) {
        popup_->setShown(true);
        popup_->place();
        return;
    }
    QPointer<DueDateZynTextFieldPopover> self(this);
    SearchResultsPopup::Props props;
    props.controller = &popupController_;
    props.anchor = anchor_;
    props.width = kDueDatePopupMaxWidth;
    props.maxHeight = kDueDatePopupMaxHeight;
    props.leading = [self, repeating](const QString&, bool) -> std::optional<zyn::QuillaneIconData> {
        // The props are not replaced on later offers, so the icon is taken from the live one: a
        // popup built for "tomorrow" must change to the repeat icon for "every friday". The
        // captured flag serves only when no offer stands.
        const bool repeats = self && self->plugin_->composingDueDate() ? self->plugin_->composingDueDate()->repetition.has_value() : repeating;
        return repeats ? zyn::QuillaneIcons::repeat : zyn::QuillaneIcons::calendar;
    };
    props.leadingColor = dueDateIconColor;
    props.onItemSelected = [self](const QString&) {
        if (self) self->accept();
    };
    // A press elsewhere leaves the offer as it is.
    props.onTapOutside = [] {};
    popup_ = std::make_unique<SearchResultsPopup>(std::move(props));
}

void DueDateZynTextFieldPopover::hide() {
    // Leaving early when nothing is shown also keeps the focus where it is; otherwise an update
    // without an offer could pull it into this field.
    if (!popup_ || !popup_->isShown()) return;
    popup_->setShown(false);
    if (anchor_) anchor_->setFocus();
}

bool DueDateZynTextFieldPopover::handlePopoverKeyboardInteraction(const QKeyEvent& event) {
    // Without an offer the keys keep their normal meaning, so Enter and Backspace work as usual in
    // the field.
    if (!plugin_->composingDueDate() || event.type() != QEvent::KeyPress) return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        accept();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        decline();
        return true;
    default: return false;
    }
}

kit::editor::TextFieldKeyboardHandler DueDateZynTextFieldPopover::blocker() {
    // The returned handler can outlive this object. The guarded pointer then turns null and the
    // keys are no longer blocked.
    QPointer<DueDateZynTextFieldPopover> self(this);
    return [self](const QKeyEvent& event, TextFieldContext&) {
        // Checked at the time of the key, so a key stops being blocked once accept or decline has
        // ended the offer. Ctrl, Alt and Meta combinations pass, but Shift is not tested, so
        // Shift+Enter is blocked like Enter.
        if (self && self->plugin_->composingDueDate() && isPopupKey(event.key()) &&
            !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return TextFieldKeyboardHandlerResult::blocked;
        return TextFieldKeyboardHandlerResult::notHandled;
    };
}

void DueDateZynTextFieldPopover::accept() {
    // Copied because removeComposingText ends the offer. Here the callback runs while the words
    // are still in the field, the reverse of the document editor's order.
    const std::optional<DueDate> due = plugin_->composingDueDate();
    if (!due) return;
    if (onDueDateSelected_) onDueDateSelected_(*due);
    plugin_->removeComposingText(*controller_);
}

// The words stay in the text but are marked as cancelled, so they are not offered again while the
// user types on.
void DueDateZynTextFieldPopover::decline() { plugin_->cancelDueDateComposing(*controller_); }

}  // namespace quillane

#include "moc_due_date_zyn_text_field_popover.cpp"
