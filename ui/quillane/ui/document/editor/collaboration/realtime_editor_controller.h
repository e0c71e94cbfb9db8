#pragma once

#include "ui/quillane/business_logic/delta_documents/realtime_document_editor_controller.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/ui/document/editor/collaboration/document_change_log_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"

#include "kit/async/subscription.h"
#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class ErrorReportingService;

inline const QString kRealtimeDocumentEditorControllerCategory = QStringLiteral("RealtimeDocumentEditorController");

// Joins one open editor to the live copy of its body: the user's transactions leave as deltas
// (or as the whole document), the body's remote changes come in through the editor's remote
// update requests with the caret carried across.
//
// The editor takes no edits until the first remote content is in (what was typed before would
// be lost, then overwritten), nor while the latest remote body does not decode: it keeps showing
// the last good content, reports the bad body, and never sends its own content over it. A body
// whose lines carry no node ids is no bad body: its lines show with ids of their own.
class RealtimeEditorController final : public RealtimeDocumentEditorController {
public:
    struct Arguments {
        bool difflessDeltas = false;
        std::shared_ptr<kit::editor::MutableDocument> document;
        kit::editor::Editor* editor = nullptr;
        DocumentIdentifier documentId = DocumentIdentifier::document(QString());
        std::function<bool()> editorHasFocus;
        // The lines shown when the remote content has none (one draft task line).
        std::function<std::vector<kit::editor::NodePtr>()> createFallbackDocument;
        std::function<void(kit::Delta)> onLocalChange;
        std::function<void(kit::Delta)> onLocalReplace;
        // Where the whole body after local edits is handed on (`onLocalReplace`): none, at each
        // edit; else the edits are held back and handed on as one when the given function runs
        // its callback (after the frame that shows them), or at `flushLocalChanges`.
        std::function<void(std::function<void()>)> deferLocalReplace;
        std::function<bool()> onUndo;
        std::function<bool()> onRedo;
        std::shared_ptr<ErrorReportingService> errorReporting;
        // After each whole body the editor was given (none: nothing).
        std::function<void()> onContentsReplaced;
    };

    explicit RealtimeEditorController(Arguments arguments);
    ~RealtimeEditorController() override;

    void changeContents(const kit::Delta& filteredDocument, const kit::Delta& change) override;
    void replaceContents(const kit::Delta& filteredDocument) override;
    void flushLocalChanges() override;
    // Whether local edits wait to be handed on.
    bool holdsLocalChanges() const { return replacePending_; }

    // Undo (Ctrl+Z) and redo (Ctrl+Shift+Z) over the body's history.
    std::vector<kit::editor::KeyboardAction> keyboardActions();
    // The editor's first request handler: refuses every edit while the editor takes none.
    kit::editor::EditRequestHandler editGuard();
    bool acceptsEdits() const { return acceptsEdits_ && !disposed_; }
    // Hands on what is held back, then takes nothing more.
    void dispose();

private:
    void sendWholeBody();
    void onLocalDocumentChanged(const kit::editor::DocumentChangeLog& changes);
    void logChangesWithOrigins(const kit::editor::DocumentChangeLog& changes);
    // Decodes the body; on failure reports it, stops taking edits and answers none.
    std::optional<std::vector<kit::editor::NodePtr>> decode(const kit::Delta& body);
    void applyRemote(const std::function<void()>& run, const QString& breadcrumb);
    void breadcrumb(const QString& message, const QString& type = {});
    void report(std::exception_ptr error);

    Arguments args_;
    QPointer<kit::editor::Editor> editor_;
    DocumentChangeLogToDeltaConverter changeConverter_;
    // The whole document's delta handed on after each local edit, converted line by line.
    EditorDocumentLines documentLines_;
    // Whether the lines converted last are the body the editor shows (none came from the helper
    // since): a local change that leaves them as they were then has nothing to send.
    bool linesAreTheBody_ = false;
    kit::Subscription listening_;
    bool remoteDocumentWasEmpty_ = false;
    bool acceptsEdits_ = false;
    // The body just decoded needed a line end it does not hold: the editor shows it, takes no edits.
    bool refuseEditsOnce_ = false;
    bool applyingRemote_ = false;
    bool disposed_ = false;
    // Local edits made since the whole body was last handed on (deferred hand-on only).
    bool replacePending_ = false;
    // Lets a deferred hand-on that runs after this controller is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillane
