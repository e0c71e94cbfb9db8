#pragma once

// The metadata button of a target list: "Inbox" with the inbox icon in a dashed outline while no
// list is chosen, "Today" for the today target, else the list's (or task's) title behind its
// emoji. A press opens "Choose a list"; a choice hands the list back, Clear hands back none.

#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/quillane/ui/popovers/metadata/metadata_buttons.h"

#include <Qt>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class DocumentMetadataButton final : public PopoverMetadataButton {
    Q_OBJECT
public:
    struct Props {
        std::optional<DocumentStub> document;
        std::function<void(const std::optional<DocumentStub>&)> onDocumentSelected;
        std::function<void()> onPopoverClosed;
        // How a long title is cut (none: an ellipsis at the end).
        std::optional<Qt::TextElideMode> labelOverflow;
        bool enabled = true;
        std::function<std::shared_ptr<DocumentSelectionViewModel>()> makeViewModel;
    };

    // The today target: id "today", no title, the calendar emoji.
    static DocumentStub todayStub();
    // A task as the target of dictated content: its id and title behind "☑️".
    static DocumentStub taskStub(QString taskId, QString title);

    explicit DocumentMetadataButton(Props props, QWidget* parent = nullptr);
    void setValue(std::optional<DocumentStub> document);
    void open() override;

private:
    void rebuild();
    Props props_;
};

}  // namespace quillane
