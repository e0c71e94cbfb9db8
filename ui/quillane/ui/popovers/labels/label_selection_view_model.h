#pragma once

// What the labels popover lists and which of its labels the task has. It writes nothing: each
// choice goes to the opener's callbacks, which apply it.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class LabelSelectionViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    struct Services {
        // Every label in use, again whenever that set changes.
        std::function<kit::Stream<TitleSet>()> watchLabels;
        // The used labels matching a query (all of them for a blank one).
        std::function<QCoro::Task<TitleSet>(QString query)> searchLabels;
    };
    using LabelCallback = std::function<void(const QString& label)>;

    explicit LabelSelectionViewModel(Services services);
    ~LabelSelectionViewModel() override;

    // Once per instance: a second call fails with StateError.
    void initialize(LabelCallback onLabelDeselected, LabelCallback onLabelSelected, std::function<void()> onLabelsCleared,
                    const QStringList& selectedLabels);

    // The found labels in their order, then the selected ones not among them.
    QStringList allLabels() const;
    QStringList selectedLabels() const { return selected_.titles(); }
    bool isSelected(const QString& label) const { return selected_.contains(label); }

    // A failed search leaves the found labels as they were.
    QCoro::Task<> searchLabels(QString query);
    // Toggles a label (trimmed; a blank one does nothing).
    void onLabelSelected(const QString& label);
    // Selects a typed label (trimmed; a blank one does nothing), reporting it even when it was
    // selected already.
    void addNewLabel(const QString& label);
    // Reports every formerly selected label as deselected, in order, then the clearing.
    void clearSelection();

    void dispose() override;

private:
    Services services_;
    bool initialized_ = false;
    TitleSet found_;
    TitleSet selected_;
    LabelCallback onLabelSelected_, onLabelDeselected_;
    std::function<void()> onLabelsCleared_;
    kit::Subscription labelsSubscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
