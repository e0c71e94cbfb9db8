#pragma once

#include "kit/async/subscription.h"
#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace kit::editor {
class DocumentComposer;
class DocumentEditorView;
class Editor;
class MutableDocument;
}  // namespace kit::editor

namespace quillane {

class ErrorReportingService;
class RealtimeEditorController;
class TaskItemNodeUpdateHandler;
struct ZynDocumentEditorIntegrations;

// How a body window joins its body and its page.
struct BodyEditorSetup {
    DocumentIdentifier documentId = DocumentIdentifier::document(QString());
    bool difflessDeltas = false;
    // A local edit as the delta it made; unset: every edit goes on as the whole body.
    std::function<void(kit::Delta change)> changed;
    std::function<bool()> undo;
    std::function<bool()> redo;
    // The page behind the editor (tasks created, deleted, moved; attachments, sublists).
    std::shared_ptr<ZynDocumentEditorIntegrations> page;
    std::shared_ptr<TaskItemNodeUpdateHandler> taskUpdateHandler;
    std::shared_ptr<ErrorReportingService> errorReporting;
};

// A real window over an open body for the cross-process tests: the list and notes editor with
// the application's lines (task lines, dividers, lists, quotes, sublists, attachments), joined to
// the body by the realtime editor controller, and whoever else has it open. The user's edits go
// on as deltas (with `difflessDeltas`) or as the whole new body; what arrives from elsewhere comes
// in through the editor's remote updates, keeping the caret and every task line.
class BodyEditorWindow final : public QWidget {
public:
    using Setup = BodyEditorSetup;

    // `edited` gets the body after each of the user's edits that goes on whole; `title` names
    // the window, `heading` stands above the body.
    BodyEditorWindow(QString title, QString heading, std::function<void(kit::Delta)> edited, bool dark, Setup setup = {});
    ~BodyEditorWindow() override;

    // The body as it is now (from the store or another device); `change` (from the body shown
    // before) is applied as a change, keeping the caret with its text, else the body replaces
    // what is shown.
    void show(const kit::Delta& body, const std::optional<kit::Delta>& change = std::nullopt);
    void setPresent(const QStringList& userIds);
    void setDark(bool dark);
    // The window as it looks now, without the caret.
    QImage grabWithoutCaret();
    // The body the editor shows.
    kit::Delta body() const;
    QWidget* editorView() const;
    // Where the line shows, in the window's coordinates (none while it does not show).
    std::optional<QRect> lineRect(const QString& nodeId) const;
    // Whether the editor takes edits (only once a body decoded).
    bool acceptsEdits() const;

private:
    void build(bool dark);

    std::function<void(kit::Delta)> edited_;
    Setup setup_;
    std::shared_ptr<kit::editor::MutableDocument> document_;
    std::shared_ptr<kit::editor::DocumentComposer> composer_;
    std::unique_ptr<kit::editor::Editor> editor_;
    std::unique_ptr<RealtimeEditorController> controller_;
    kit::editor::DocumentEditorView* view_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* present_ = nullptr;
};

}  // namespace quillane
