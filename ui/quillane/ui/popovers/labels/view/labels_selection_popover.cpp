/*
 * Connects the label view model to the generic selection popover. The constructor initializes the
 * model, listens to it and builds the first list; later notifications ask for a rebuild, which
 * makes a complete new config from the model's state. Choices run the other way: the config's
 * callbacks change the model, which reports to the opener, and then close the popover.
 */
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QPointer>

namespace quillane {

LabelsSelectionPopover::LabelsSelectionPopover(Props props, QWidget* parent) : SelectionPopoverHost(parent) {
    setObjectName(QStringLiteral("labelsSelectionPopover"));
    model_ = props.makeViewModel ? props.makeViewModel() : nullptr;
    // Without a factory, or when it returns null, a model without services is used: it lists just
    // the selected labels and searches find nothing new.
    if (!model_) model_ = std::make_shared<LabelSelectionViewModel>(LabelSelectionViewModel::Services{});
    model_->initialize(std::move(props.onLabelDeselected), std::move(props.onLabelSelected), std::move(props.onLabelsCleared),
                       props.selectedLabels);
    QPointer<LabelsSelectionPopover> self(this);
    listener_ = model_->addListener([self] {
        if (self) self->requestRebuild();
    });
    // What initialize announced came before the listener was added, so the first list is built
    // here.
    rebuild();
}

LabelsSelectionPopover::~LabelsSelectionPopover() {
    // The list goes before its view model.
    deleteSelection();
    model_->removeListener(listener_);
    model_->dispose();
}

void LabelsSelectionPopover::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::current();
    // The callbacks share ownership of the model and do not refer to the popover's own member.
    std::shared_ptr<LabelSelectionViewModel> model = model_;
    const std::function<void()> close = closer();
    zyn::SelectionPopoverConfig config;
    for (const QString& label : model->allLabels()) {
        zyn::PopoverItemValue item;
        item.id = label;
        item.title = label;
        item.isSelected = model->isSelected(label);
        config.items.push_back(std::move(item));
    }
    config.selectionType = zyn::PopoverSelectionType::multiple;
    config.searchHint = l10n.labelSearchHint();
    config.iconBuilder = [](const QString&) -> std::optional<zyn::QuillaneIconData> { return zyn::QuillaneIcons::label; };
    config.canClear = true;
    config.onSearchChanged = [model](const QString& text) { kit::startDetached(model->searchLabels(text)); };
    config.onSelect = [model, close](const QString& label) {
        model->onLabelSelected(label);
        close();
    };
    // Typed text is added, never toggled: typing the name of a selected label keeps it selected.
    const auto addTyped = [model, close](const QString& text) {
        model->addNewLabel(text);
        close();
    };
    config.onAddNewItem = addTyped;
    // Enter with nothing highlighted takes the typed text; a blank one only closes.
    config.onSubmit = addTyped;
    config.onClear = [model, close] {
        model->clearSelection();
        close();
    };
    setConfig(std::move(config));
}

QCoro::Task<> openLabelsSelectionPopover(QWidget* opener, LabelsSelectionPopover::Props props, std::optional<QRectF> anchor) {
    // The constructor moves the callbacks out of its props, so each build works on a copy.
    auto shared = std::make_shared<LabelsSelectionPopover::Props>(std::move(props));
    std::function<QWidget*()> build = [shared]() -> QWidget* { return new LabelsSelectionPopover(*shared); };
    co_await openHostedPopover(opener, LabelsSelectionPopover::popoverWidth, anchor, std::move(build));
}

QString labelsTooltip(int count) { return AppLocalizations::current().generalMetadataLabelsTooltip(double(count)); }

}  // namespace quillane

#include "moc_labels_selection_popover.cpp"
