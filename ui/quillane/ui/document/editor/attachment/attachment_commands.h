#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillane {

// An attachment line for `attachmentId` at `index` (a file dropped onto the editor, once its
// attachment exists).
struct AddNewAttachmentRequest final : kit::editor::EditRequest {
    AddNewAttachmentRequest(QString attachmentId, int index) : attachmentId(std::move(attachmentId)), index(index) {}
    QString describe() const override;
    QString attachmentId;
    int index;
};

// The attachment line goes (the only line of a document becomes an empty paragraph); either
// way its attachment is deleted by `MaybeDeleteAttachmentsReaction`.
struct RemoveAttachmentRequest final : kit::editor::EditRequest {
    explicit RemoveAttachmentRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString describe() const override;
    QString nodeId;
};

// Puts back the line an attachment line replaced (no file chosen, or the upload failed) and
// undeletes what it stood for.
struct RevertConvertNodeToAttachmentNodeRequest final : kit::editor::EditRequest {
    explicit RevertConvertNodeToAttachmentNodeRequest(kit::editor::NodePtr node) : node(std::move(node)) {}
    QString describe() const override;
    kit::editor::NodePtr node;
};

// The handler-table rows of the three requests.
std::vector<kit::editor::EditRequestHandler> attachmentRequestHandlers(std::shared_ptr<const ZynDocumentEditorIntegrations> integrations);

// A new attachment line asks the user for a file (a picture for an image line) and uploads it
// under the line's attachment id. No file, or a failed upload, puts back the line it replaced;
// a line made new stays.
class UploadAttachmentReaction final : public kit::editor::EditReaction {
public:
    explicit UploadAttachmentReaction(std::shared_ptr<const ZynDocumentEditorIntegrations> integrations)
        : integrations_(std::move(integrations)) {}
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher, const kit::editor::EditEvents& changes) override;

private:
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations_;
};

// An attachment line removed by editing or turned into another line deletes its attachment;
// one removed to mirror remote content does not.
class MaybeDeleteAttachmentsReaction final : public kit::editor::EditReaction {
public:
    explicit MaybeDeleteAttachmentsReaction(std::function<void(QString attachmentId)> deleteAttachment)
        : deleteAttachment_(std::move(deleteAttachment)) {}
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher, const kit::editor::EditEvents& changes) override;

private:
    std::function<void(QString attachmentId)> deleteAttachment_;
};

}  // namespace quillane
