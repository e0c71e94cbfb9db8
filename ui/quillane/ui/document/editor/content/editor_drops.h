#pragma once

// What lands on the list editor when something is dropped on it: a line of this very list moved
// to the drop place, a task, list or line of elsewhere moved or copied in through the page,
// files uploaded as attachment lines, or a new line of a chosen block type. Where it lands: the
// insertion point among the laid-out lines, with a boundary just above the first line and one
// just below the last.

#include "kit/editor/input/document_layout.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/editor.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_list_model.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ErrorReportingService;

// The boundaries of the document's drop places: one above the first line's top, one below the
// last line's bottom (each none when that line has no rectangle); an empty document has both at 0.
struct DropAnchorSentinels {
    std::optional<qreal> top;
    std::optional<qreal> bottom;
    friend bool operator==(const DropAnchorSentinels&, const DropAnchorSentinels&) = default;
};
DropAnchorSentinels dropAnchorSentinels(const kit::editor::Document& document, const kit::editor::DocumentLayout& layout);

// The anchors among which a drop finds its place, in document coordinates: the top boundary, each
// laid-out line (`isLaidOut`) by its rectangle, the bottom boundary (left out when it is where
// the top one is).
std::vector<DropAnchorGeometry> editorDropAnchors(const kit::editor::Document& document, const kit::editor::DocumentLayout& layout,
                                                  const std::function<bool(const QString& nodeId)>& isLaidOut);

// Whether a drag may land on the editor of `documentId`: never a task on its own notes, a list
// on itself or a list on a task's notes; files and links from other programs, new lines, lines,
// lists and tasks of the application may; anything else may not.
bool canDropOnEditor(const DropData& data, const DocumentIdentifier& documentId);

// Whether the drag comes from this very document (a line of it, a task line of it, a sublist of
// it); such a drop reorders.
bool dragComesFromDocument(const LocalDragData& data, const DocumentIdentifier& documentId);

// The line that stands for the drag in the document: the first sublist of the dragged list, the
// first task line of the dragged task, the dragged line itself; none otherwise.
std::optional<QString> nodeStandingForDrag(const kit::editor::Document& document, const LocalDragData& data);

// Where a drop after `anchor` (none: the top) inserts: 0 at the top, else after the anchor.
int dropTargetIndex(const kit::editor::Document& document, const std::optional<QString>& anchor);

// The index a line at `currentIndex` moves to when dropped at `targetIndex`: its own place is
// freed first, so a line moved down lands one higher.
int reorderedIndex(int currentIndex, int targetIndex);

inline const QString kCannotReorderMessage =
    QStringLiteral("Cannot re-arrange a document node within a document, that cannot be found in the same document.");

// What a drop needs of the editor around it.
struct EditorDropContext {
    DocumentIdentifier documentId = DocumentIdentifier::document(QString());
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
    QPointer<kit::editor::Editor> editor;
    std::shared_ptr<ErrorReportingService> errorReporting;
    // A "Make:" prompt at a line index (a new make line dropped).
    std::function<void(int index)> insertMakeNode;
    std::function<void()> requestFocus;
    // Whether the editor still shows (a new line waits 100 ms before it is made).
    std::function<bool()> isShown;
    // Runs after `milliseconds` on the window's timers.
    std::function<void(int milliseconds, std::function<void()>)> runLater;
    std::function<QString()> newNodeId;
};

// A new line of `type` after `anchor` (none: before the first line; nothing in an empty
// document), the caret in it when it takes text; a make line as a "Make:" prompt there. Talk lines
// are not made.
void addNewLine(const EditorDropContext& context, BlockType type, const std::optional<QString>& anchor);

// Carries out a drop of `data` after `anchor` (none: at the top).
void performEditorDrop(const EditorDropContext& context, const DropData& data, DropOperation operation, const std::optional<QString>& anchor);

}  // namespace quillane
