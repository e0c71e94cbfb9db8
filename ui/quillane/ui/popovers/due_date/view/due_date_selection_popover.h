#pragma once

// The due-date popover: one panel whose four views (date, time, reminder, repetition) replace
// one another in place over one view model, which hands each change to the opener at once.
// The views go before the view model: the popover deletes them, then disposes it.

#include "ui/quillane/ui/popovers/due_date/due_date_popover_choices.h"
#include "ui/quillane/ui/popovers/due_date/due_date_selection_view_model.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace kit {
template <class T>
class AnimatedValue;
}

namespace quillane {

class DueDateSelectionPopover final : public QWidget {
    Q_OBJECT
public:
    enum class Content { date, time, repetition, reminder };

    struct Props {
        std::optional<DueDate> dueDate;
        std::optional<ReminderOffset> reminderOffset;
        DueDateSelectionViewModel::DueDateCallback onDueDateChanged;
        DueDateSelectionViewModel::ReminderCallback onReminderChanged;
        // A fresh view model per opening (the container's factory); none: a plain one.
        std::function<std::shared_ptr<DueDateSelectionViewModel>()> makeViewModel;
        HourCycle hourCycle = HourCycle::twentyFour;
    };

    // The width openers give the popover on the desktop.
    static constexpr double popoverWidth = 290;

    explicit DueDateSelectionPopover(Props props, QWidget* parent = nullptr);
    ~DueDateSelectionPopover() override;

    Content content() const { return content_; }
    void showContent(Content content);
    QWidget* currentView() const { return view_; }
    DueDateSelectionViewModel& viewModel() const { return *model_; }
    bool use24HourFormat() const { return props_.hourCycle == HourCycle::twentyFour; }
    // A view changed its height: the panel follows.
    void contentChanged();
    // Closes the popover's route (the view model goes with the popover).
    void close();

private:
    Props props_;
    std::shared_ptr<DueDateSelectionViewModel> model_;
    Content content_ = Content::date;
    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> view_;
    std::unique_ptr<kit::AnimatedValue<double>> fade_;
};

// Opens the popover anchored to `opener` (or to `anchor`, in window coordinates) and waits until
// it has closed.
QCoro::Task<> openDueDateSelectionPopover(QWidget* opener, DueDateSelectionPopover::Props props,
                                          std::optional<QRectF> anchor = std::nullopt);

}  // namespace quillane
