#pragma once

// The list picker: "Move to list" (the moved item's lists left out, no Clear) or "Choose a list"
// (the current list marked, with Clear). Each list shows behind its emoji; a choice hands the
// list back and closes. Enter with nothing highlighted takes the first list once something is
// typed.

#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/quillane/ui/popovers/selection_popover_host.h"

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class DocumentSelectionPopover final : public SelectionPopoverHost {
    Q_OBJECT
public:
    struct Props {
        QString title;
        QString searchHint;
        QSet<QString> selectedIds;
        std::optional<DocumentIdentifier> excludeParentsOf;
        std::function<void(const DocumentStub& list)> onSelected;
        // None: no Clear.
        std::function<void()> onClear;
        std::function<std::shared_ptr<DocumentSelectionViewModel>()> makeViewModel;
    };
    static constexpr double popoverWidth = 280;

    // The move configuration for a task.
    static Props moveToList(QString taskId, std::function<void(const DocumentStub& list)> onSelected);

    explicit DocumentSelectionPopover(Props props, QWidget* parent = nullptr);
    ~DocumentSelectionPopover() override;

    DocumentSelectionViewModel& viewModel() const { return *model_; }

private:
    void rebuild() override;
    void choose(const QString& id);

    Props props_;
    std::shared_ptr<DocumentSelectionViewModel> model_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

QCoro::Task<> openDocumentSelectionPopover(QWidget* opener, DocumentSelectionPopover::Props props,
                                           std::optional<QRectF> anchor = std::nullopt);

}  // namespace quillane
