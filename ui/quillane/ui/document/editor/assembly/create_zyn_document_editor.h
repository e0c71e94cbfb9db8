#pragma once

// The list and notes editor as one piece: its editables, its request-handler table and its
// reaction list over the page's integrations.

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class ErrorReportingService;
class TaskItemNodeUpdateHandler;

// What the editor's handlers and reactions hold for its whole life.
struct ZynDocumentEditorSetUp {
    std::shared_ptr<ErrorReportingService> errorReportingService;
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
    std::shared_ptr<TaskItemNodeUpdateHandler> taskItemNodeUpdateHandler;
    // True while block-type conversions are blocked (a coachmark waits); none never blocks.
    std::function<bool()> blockNodeConversion;
};

inline const QString kBackspaceOrigin = QStringLiteral("backspace");

// The handler table, asked in order: a backspace at the start of a task line converts it to a
// paragraph before the toolkit's handlers see it; then the toolkit's handlers; then conversions,
// attachment, sublist, remote-content, new-item and task-line requests.
std::vector<kit::editor::EditRequestHandler> zynDocumentEditorRequestHandlers(const ZynDocumentEditorSetUp& setUp);

// The reactions in order: typing styles, task-line selection, attachments, tasks, sublists,
// links, the typed heading, list, task, dash, quote and divider shortcuts.
std::vector<kit::editor::EditReactionPtr> zynDocumentEditorReactions(const ZynDocumentEditorSetUp& setUp);

// A new editor over the document and composer (context keys "document" and "composer"); it
// registers no listener and executes nothing. The caller owns it.
std::unique_ptr<kit::editor::Editor> createZynDocumentEditor(std::shared_ptr<kit::editor::DocumentComposer> composer,
                                                              std::shared_ptr<kit::editor::MutableDocument> document,
                                                              ZynDocumentEditorSetUp setUp);

}  // namespace quillane
