#pragma once

// The editor's copy, cut and paste in the app's HTML clipboard format, shared by the keys and
// the context menu, and the paste's edit request.

#include "kit/editor/model/document_position.h"
#include "kit/editor/model/edit_pipeline.h"
#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/html/html_paste.h"
#include "ui/quillane/ui/document/editor/html/paste_link.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/zyn_clipboard/clipboard_reader.h"
#include "ui/zyn_clipboard/clipboard_writer.h"

#include <QMimeData>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace kit::editor {
class Editor;
}

namespace quillane {

// The current attachment of an id, or none.
using AttachmentLookup = std::function<std::optional<ZynAttachment>(const QString& attachmentId)>;
// Asks whether the given nodes may go.
using ConfirmDeleteNodes = std::function<QCoro::Task<bool>(std::vector<kit::editor::NodePtr> nodes)>;

// The selection (not collapsed) as the clipboard's HTML and text: the nodes from base to extent
// in document order, the first and last cut at the selection. An attachment is copied as its
// picture when it is an image with an address, else left out.
std::optional<zyn::CopiedData> copyDocumentSelection(kit::editor::Editor& editor, const AttachmentLookup& attachments);

// What the clipboard held when a paste read it.
struct ClipboardOffer {
    ClipboardContent content;
    ClipboardLinkOffer link;
};

// Where the editor's copy goes and where its paste comes from (the desktop clipboard in the app).
struct EditorClipboard {
    std::function<void(zyn::CopiedData data)> write;
    // None when the clipboard cannot be read.
    std::function<QCoro::Task<std::optional<ClipboardOffer>>()> read;
};

// Copies the selection to the clipboard; false when nothing was copied.
bool htmlCopy(kit::editor::Editor& editor, const AttachmentLookup& attachments, const EditorClipboard& clipboard);
// Copies, then (only when something was copied) starts the confirmed deletion of the selection.
bool htmlCut(kit::editor::Editor& editor, ConfirmDeleteNodes confirm, const AttachmentLookup& attachments, const EditorClipboard& clipboard);

// Asks `confirm` with the selected nodes in document order; when it agrees the same range is
// selected again and deleted. Without a selection: false.
QCoro::Task<bool> deleteSelectionAfterConfirmation(QPointer<kit::editor::Editor> editor, ConfirmDeleteNodes confirm);

// Pastes what the clipboard holds (read here when `offer` is none): a URL over a selection inside
// one paragraph or list item links it; else at a caret the nodes go in; over an expanded
// selection they go in once its deletion was confirmed. Nothing without a selection.
QCoro::Task<> htmlPaste(QPointer<kit::editor::Editor> editor, std::optional<ClipboardOffer> offer, ConfirmDeleteNodes confirm,
                        HtmlParser::CurrentUserId currentUserId, EditorClipboard clipboard);

// The nodes a paste inserts at a document position (the selection's extent when it began).
struct PasteNodesRequest : kit::editor::EditRequest {
    PasteNodesRequest(std::vector<kit::editor::NodePtr> nodes, kit::editor::DocumentPosition pastePosition)
        : nodes(std::move(nodes)), pastePosition(std::move(pastePosition)) {}
    QString describe() const override;
    std::vector<kit::editor::NodePtr> nodes;
    kit::editor::DocumentPosition pastePosition;
};

inline const QString kPasteNodesCommandOrigin = QStringLiteral("PasteNodesCommand");
inline const QString kPasteTargetVanishedMessage =
    QStringLiteral("Failed to complete paste process because the node being pasted into disappeared from the document unexpectedly.");

// What a paste does beside the document: the pasted task lines' tasks are created, the pasted
// attachments' files fetched and uploaded (both run after the paste's edit).
struct PasteNodesHooks {
    std::function<void(TaskItemNodePtr line)> createTask;
    std::function<void(std::shared_ptr<const AttachmentNode> node, QPointer<kit::editor::Editor> editor)> handOverAttachment;
};

// Into an empty plain paragraph the first node goes in its place; into other text the first
// text node's styled text merges at the position and the rest follow a split; after a block the
// nodes follow it (before it when the caret stands on its upstream edge). The caret ends after
// the last node. A target gone from the document fails with kPasteTargetVanishedMessage.
class PasteNodesCommand final : public kit::editor::EditCommand {
public:
    PasteNodesCommand(PasteNodesRequest request, PasteNodesHooks hooks, QPointer<kit::editor::Editor> editor)
        : request_(std::move(request)), hooks_(std::move(hooks)), editor_(std::move(editor)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    PasteNodesRequest request_;
    PasteNodesHooks hooks_;
    QPointer<kit::editor::Editor> editor_;
};

kit::editor::EditRequestHandler pasteNodesRequestHandler(PasteNodesHooks hooks);

// Where a pasted attachment's file comes from and goes.
struct PastedAttachmentHandOver {
    std::function<QCoro::Task<std::optional<AttachmentFileInfo>>(AttachmentType type)> download;
    std::function<QCoro::Task<>(std::shared_ptr<AttachmentSource> source, QString attachmentId, std::function<void()> onFailed)> upload;
};

// A pasted attachment's file: an HTML image's "url" (http, https and data only: a "file" address
// from some web page's HTML must not upload a private file), else the clipboard file's "bytes"
// and "fileName", fetched, then uploaded as one chunk unless it is over the upload limit.
// Nothing fetched: the node stays without a file.
QCoro::Task<> handOverPastedAttachment(std::shared_ptr<const AttachmentNode> node, PastedAttachmentHandOver handOver,
                                       std::function<void()> onFailed);

// The clipboard offer of the engine's desktop clipboard reader: the first file of the formats'
// priority order that any item offers (only one file), the HTML, the plain text, and what a
// link over the selection needs.
QCoro::Task<ClipboardOffer> readClipboardOffer(std::shared_ptr<zyn::ClipboardReader> reader);

// The same offer from Qt's clipboard data (the file formats by their MIME types), and the copy
// as Qt's clipboard data ("text/html" and "text/plain").
ClipboardOffer mimeDataClipboardOffer(const QMimeData& data);
std::unique_ptr<QMimeData> copiedMimeData(const zyn::CopiedData& copied);

// The engine's desktop clipboard: the copy written as one item, the paste read through the
// engine's clipboard reader.
EditorClipboard engineEditorClipboard(kit::EngineInstance& engine);

}  // namespace quillane
