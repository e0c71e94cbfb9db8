#pragma once

#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"
#include "ui/quillane/utils/hour_cycle.h"

#include "ui/quillane/ui/popovers/search/search_popup_controller.h"
#include "ui/quillane/ui/popovers/search/search_results_popup.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <memory>

class QKeyEvent;

namespace quillane {

class TokenizingAttributedTextEditingController;

// The room the due-date popups take at most.
inline constexpr int kDueDatePopupMaxWidth = 250;
inline constexpr int kDueDatePopupMaxHeight = 360;

// The due-date popups' icon: the accent red (0xFFF84F39) on the selected row, else the rows' own.
std::optional<QColor> dueDateIconColor(const QString& id, bool selected);

// The popup under a title field while its plugin offers a due date: one row ("Tomorrow", or the
// repetition in words) with the calendar or repeat icon and the Enter key's chip. Enter and Tab
// accept it (the host is told and the offered text leaves the title), Escape and Backspace
// decline it. It is asked for keys before the token popover: the field's blocker() holds those
// keys back while a due date is offered, and the host's enclosing handler hands them here.
class DueDateZynTextFieldPopover final : public QObject {
    Q_OBJECT
public:
    DueDateZynTextFieldPopover(QWidget* anchor, TokenizingAttributedTextEditingController* controller,
                               DueDateZynTextFieldPlugin* plugin, HourCycle hourCycle,
                               std::function<void(const DueDate&)> onDueDateSelected, QObject* parent = nullptr);
    ~DueDateZynTextFieldPopover() override;

    void setAnchor(QWidget* anchor) { anchor_ = anchor; }
    bool isShown() const { return popup_ && popup_->isShown(); }
    zyn::SelectionPopover* popover() const { return isShown() ? popup_->popover() : nullptr; }
    // The row's title for a due date.
    QString titleFor(const DueDate& dueDate) const;

    bool handlePopoverKeyboardInteraction(const QKeyEvent& event);
    kit::editor::TextFieldKeyboardHandler blocker();

    void accept();
    void decline();

private:
    void onDueDatesUpdated();
    void show(const DueDate& dueDate);
    void hide();

    QPointer<QWidget> anchor_;
    TokenizingAttributedTextEditingController* controller_;
    DueDateZynTextFieldPlugin* plugin_;
    HourCycle hourCycle_;
    std::function<void(const DueDate&)> onDueDateSelected_;
    zyn::ChangeNotifier::ListenerId listening_ = 0;
    SearchPopupController popupController_;
    std::unique_ptr<SearchResultsPopup> popup_;
};

}  // namespace quillane
