#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"

#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/due_date/due_date_localized_repetition.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QKeyEvent>

#include <algorithm>

namespace quillane {

using kit::editor::TextFieldContext;
using kit::editor::TextFieldKeyboardHandlerResult;

namespace {

constexpr int kMaxWidth = 250;
constexpr int kMaxHeight = 360;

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
    plugin_->composingDueDateNotifier().removeListener(listening_);
    if (popover_) delete popover_.data();
}

QString DueDateZynTextFieldPopover::titleFor(const DueDate& dueDate) const {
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
    item.trailing = QStringLiteral("\u21B5");
    zyn::SelectionPopoverConfig config;
    config.items = {item};
    config.showSearchField = false;
    config.selectionType = zyn::PopoverSelectionType::none;
    config.highlightedIndex = 0;
    const bool repeating = dueDate.repetition.has_value();
    config.iconBuilder = [repeating](const QString&) -> std::optional<zyn::QuillaneIconData> {
        return repeating ? zyn::QuillaneIcons::repeat : zyn::QuillaneIcons::calendar;
    };
    QPointer<DueDateZynTextFieldPopover> self(this);
    config.onSelect = [self](const QString&) {
        if (self) self->accept();
    };
    kit::OverlayHost& overlay = kit::WindowContext::of(anchor_).overlay();
    if (!popover_) {
        popover_ = new zyn::SelectionPopover(std::move(config), &overlay);
        popover_->setObjectName(QStringLiteral("DueDatePopover"));
        popover_->setFocusPolicy(Qt::NoFocus);
        overlay.insertEntry(popover_);
        popover_->show();
    } else {
        popover_->setConfig(std::move(config));
    }
    const QPoint below = anchor_->mapTo(anchor_->window(), QPoint(0, anchor_->height() + 4));
    const QPoint at = overlay.mapFrom(anchor_->window(), below);
    const int width = std::min(kMaxWidth, std::max(200, popover_->sizeHint().width()));
    popover_->setGeometry(at.x(), at.y(), width, std::min(popover_->heightForWidth(width), kMaxHeight));
    overlay.entriesChanged();
}

void DueDateZynTextFieldPopover::hide() {
    if (!popover_) return;
    popover_->hide();
    if (auto* overlay = qobject_cast<kit::OverlayHost*>(popover_->parentWidget())) overlay->removeEntry(popover_);
    popover_.clear();
    if (anchor_) anchor_->setFocus();
}

bool DueDateZynTextFieldPopover::handlePopoverKeyboardInteraction(const QKeyEvent& event) {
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
    QPointer<DueDateZynTextFieldPopover> self(this);
    return [self](const QKeyEvent& event, TextFieldContext&) {
        if (self && self->plugin_->composingDueDate() && isPopupKey(event.key()) &&
            !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return TextFieldKeyboardHandlerResult::blocked;
        return TextFieldKeyboardHandlerResult::notHandled;
    };
}

void DueDateZynTextFieldPopover::accept() {
    const std::optional<DueDate> due = plugin_->composingDueDate();
    if (!due) return;
    if (onDueDateSelected_) onDueDateSelected_(*due);
    plugin_->removeComposingText(*controller_);
}

void DueDateZynTextFieldPopover::decline() { plugin_->cancelDueDateComposing(*controller_); }

}  // namespace quillane
