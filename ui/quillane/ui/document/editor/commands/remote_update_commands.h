#pragma once

#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include "kit/delta/delta.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/mutable_document.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class ErrorReportingService;

inline const QString kUpdateDocumentCommandOrigin = QStringLiteral("UpdateDocumentCommand");
inline const QString kReplaceDocumentCommandOrigin = QStringLiteral("ReplaceDocumentCommand");

// Remote content after a change: the editor's lines become those of `newDocument` (never
// without nodes), keeping the lines that still show the same tasks, and the caret follows
// `change` when the editor had focus.
struct UpdateDocumentRequest : kit::editor::EditRequest {
    UpdateDocumentRequest(DocumentIdentifier documentId, kit::Delta change, std::shared_ptr<const kit::editor::Document> newDocument,
                          bool hadFocus)
        : documentId(std::move(documentId)), change(std::move(change)), newDocument(std::move(newDocument)), hadFocus(hadFocus) {}
    QString describe() const override { return QStringLiteral("UpdateDocumentRequest"); }

    DocumentIdentifier documentId;
    kit::Delta change;
    std::shared_ptr<const kit::editor::Document> newDocument;
    bool hadFocus;
};

// Remote content as a whole: every line goes (without side effects) and `nodes` come in.
struct ReplaceDocumentRequest : kit::editor::EditRequest {
    explicit ReplaceDocumentRequest(std::vector<kit::editor::NodePtr> nodes) : nodes(std::move(nodes)) {}
    QString describe() const override { return QStringLiteral("ReplaceDocumentRequest"); }
    std::vector<kit::editor::NodePtr> nodes;
};

// Every removal is logged as a NodeRemovedWithoutSideEffectsEvent, every change carries the
// origin "UpdateDocumentCommand".
//
// A new document that shows one task on two lines is applied anyway: the first line keeps the
// task's existing line, the later ones come in as new lines; a breadcrumb and a report say so.
// A selection outside its node's text is clamped into it before it is carried across.
class UpdateDocumentCommand : public kit::editor::EditCommand {
public:
    UpdateDocumentCommand(UpdateDocumentRequest request, std::shared_ptr<ErrorReportingService> errorReportingService)
        : request_(std::move(request)), errorReportingService_(std::move(errorReportingService)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    void reportDuplicates(const QStringList& duplicates, const kit::editor::Document& current) const;

    UpdateDocumentRequest request_;
    std::shared_ptr<ErrorReportingService> errorReportingService_;
};

class ReplaceDocumentCommand : public kit::editor::EditCommand {
public:
    explicit ReplaceDocumentCommand(ReplaceDocumentRequest request) : request_(std::move(request)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    ReplaceDocumentRequest request_;
};

// The request handlers of both, for the editor's handler table.
std::vector<kit::editor::EditRequestHandler> remoteUpdateRequestHandlers(std::shared_ptr<ErrorReportingService> errorReportingService);

// The short form of a document for breadcrumbs: task lines with id, task and title, other
// nodes in their printed form.
QString shorterToStringForDocumentNodes(const kit::editor::Document& document);

}  // namespace quillane
