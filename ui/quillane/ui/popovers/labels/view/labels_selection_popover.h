#pragma once

// The labels popover: every label in use and the task's own, narrowed while typing; a choice
// toggles one label (or makes the typed text a label) and closes; "Clear" removes them all.

#include "ui/quillane/ui/popovers/labels/label_selection_view_model.h"
#include "ui/quillane/ui/popovers/selection_popover_host.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class LabelsSelectionPopover final : public SelectionPopoverHost {
    Q_OBJECT
public:
    struct Props {
        QStringList selectedLabels;
        LabelSelectionViewModel::LabelCallback onLabelSelected, onLabelDeselected;
        std::function<void()> onLabelsCleared;
        // A fresh view model per opening (the container's factory).
        std::function<std::shared_ptr<LabelSelectionViewModel>()> makeViewModel;
    };
    static constexpr double popoverWidth = 220;

    explicit LabelsSelectionPopover(Props props, QWidget* parent = nullptr);
    ~LabelsSelectionPopover() override;

    LabelSelectionViewModel& viewModel() const { return *model_; }

private:
    void rebuild() override;

    std::shared_ptr<LabelSelectionViewModel> model_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

QCoro::Task<> openLabelsSelectionPopover(QWidget* opener, LabelsSelectionPopover::Props props,
                                         std::optional<QRectF> anchor = std::nullopt);

// "Add label", "Edit label", "Edit labels".
QString labelsTooltip(int count);

}  // namespace quillane
