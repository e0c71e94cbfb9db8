/*
 * Keeps two sets for the labels popover, the labels found and the labels selected, and reports
 * choices to callbacks. The watch and each successful search replace the found set, while choices
 * touch only the selected one. A change notifies the listeners first and the opener second, so the
 * list is already current when a callback runs.
 */
#include "ui/quillane/ui/popovers/labels/label_selection_view_model.h"

#include "kit/async/exception.h"

namespace quillane {

LabelSelectionViewModel::LabelSelectionViewModel(Services services) : services_(std::move(services)) {}

LabelSelectionViewModel::~LabelSelectionViewModel() { *alive_ = false; }

void LabelSelectionViewModel::initialize(LabelCallback onLabelDeselected, LabelCallback onLabelSelected,
                                         std::function<void()> onLabelsCleared, const QStringList& selectedLabels) {
    if (initialized_) throw kit::StateError(QStringLiteral("LabelSelectionViewModel was already initialized"));
    initialized_ = true;
    onLabelDeselected_ = std::move(onLabelDeselected);
    onLabelSelected_ = std::move(onLabelSelected);
    onLabelsCleared_ = std::move(onLabelsCleared);
    for (const QString& label : selectedLabels) selected_.insert(label);
    // The callbacks and the selection are in place before listening starts, because a stream may
    // deliver its first value at once.
    if (!services_.watchLabels) return;
    std::weak_ptr<bool> alive = alive_;
    labelsSubscription_ = services_.watchLabels().listen([this, alive](const TitleSet& labels) {
        if (alive.expired()) return;
        found_ = labels;
        notifyListeners();
    });
}

QStringList LabelSelectionViewModel::allLabels() const {
    QStringList all = found_.titles();
    for (const QString& label : selected_)
        if (!found_.contains(label)) all << label;
    return all;
}

QCoro::Task<> LabelSelectionViewModel::searchLabels(QString query) {
    if (!services_.searchLabels) co_return;
    std::weak_ptr<bool> alive = alive_;
    TitleSet found;
    try {
        found = co_await services_.searchLabels(std::move(query));
    } catch (...) {
        co_return;
    }
    // The model may be gone after the wait, so the weak pointer is tested before isDisposed
    // touches the object.
    if (alive.expired() || isDisposed()) co_return;
    found_ = std::move(found);
    notifyListeners();
}

void LabelSelectionViewModel::onLabelSelected(const QString& text) {
    const QString label = text.trimmed();
    if (label.isEmpty()) return;
    if (selected_.contains(label)) {
        // The set is rebuilt without the label, which keeps the others in order.
        TitleSet rest;
        for (const QString& other : selected_)
            if (other != label) rest.insert(other);
        selected_ = std::move(rest);
        notifyListeners();
        if (onLabelDeselected_) onLabelDeselected_(label);
        return;
    }
    selected_.insert(label);
    notifyListeners();
    if (onLabelSelected_) onLabelSelected_(label);
}

void LabelSelectionViewModel::addNewLabel(const QString& text) {
    const QString label = text.trimmed();
    if (label.isEmpty()) return;
    selected_.insert(label);
    notifyListeners();
    if (onLabelSelected_) onLabelSelected_(label);
}

void LabelSelectionViewModel::clearSelection() {
    if (selected_.empty()) return;
    // The selection is emptied before reporting, so callbacks already see none selected. An empty
    // selection reports nothing, not even the clearing.
    const TitleSet before = std::exchange(selected_, TitleSet());
    notifyListeners();
    if (onLabelDeselected_)
        for (const QString& label : before) onLabelDeselected_(label);
    if (onLabelsCleared_) onLabelsCleared_();
}

void LabelSelectionViewModel::dispose() {
    labelsSubscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
