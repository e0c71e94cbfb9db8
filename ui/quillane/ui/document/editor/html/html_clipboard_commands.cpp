/*
 * Moves document content between the editor and the clipboard. Copying turns the normalized
 * selection into node parts and hands them to copyNodeParts; cutting does that first and then
 * starts the confirmed deletion. Pasting awaits a ClipboardOffer, turns it into nodes and submits
 * a PasteNodesRequest, whose command edits the document and queues the hooks for tasks and
 * attachments. Copy-and-paste coroutines that edit hold the editor through a QPointer and test it
 * again after an await, because it may be destroyed meanwhile. In both clipboard readers a file
 * wins over HTML and text.
 */
#include "ui/quillane/ui/document/editor/html/html_clipboard_commands.h"

#include "ui/quillane/business_logic/attachments/attachment_values.h"

#include <QFile>
#include <QFileInfo>

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/newline_requests.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/ui/document/editor/html/html_copy.h"
#include "ui/zyn_clipboard/clipboard_reader.h"
#include "ui/zyn_clipboard/data_format.h"

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

// Counted in QString units (UTF-16), as the text offsets are. A node without text counts as 0, so
// the clamps in copyDocumentSelection give it the range 0 to 0.
int textLength(const NodePtr& node) {
    const auto* text = dynamic_cast<const TextNode*>(node.get());
    return text ? int(text->text().text().size()) : 0;
}

int offsetOr(const DocumentPosition& position, int fallback) { return position.textOffset().value_or(fallback); }

// An attachment goes on the clipboard as its picture: an image with an address, else nothing.
NodePtr copiedForm(const NodePtr& node, const AttachmentLookup& attachments) {
    if (typeid(*node) != typeid(AttachmentNode)) return node;
    const auto& attachment = static_cast<const AttachmentNode&>(*node);
    const auto found = attachments ? attachments(attachment.attachmentId()) : std::nullopt;
    if (!found || !found->url || found->url->isEmpty()) return nullptr;
    // An empty MIME type counts as unknown and is let through; a stated type that does not begin
    // with "image", such as application/pdf, drops the node.
    if (!found->mimeType.isEmpty() && !found->mimeType.startsWith(QLatin1String("image"))) return nullptr;
    return std::make_shared<ImageNode>(node->id(), *found->url);
}

DocumentPosition endOf(const NodePtr& node) {
    if (dynamic_cast<const TextNode*>(node.get())) return textPosition(node->id(), textLength(node));
    return downstreamPosition(node->id());
}

// Headings, quotes and code blocks are ParagraphNodes with another block type, so an empty one
// does not match here and keeps its block type when text is pasted into it.
bool isEmptyPlainParagraph(const NodePtr& node) {
    if (typeid(*node) != typeid(ParagraphNode)) return false;
    const auto type = node->blockType();
    return type && type->id() == AttributionIds::paragraph && textLength(node) == 0;
}

}  // namespace

std::optional<zyn::CopiedData> copyDocumentSelection(Editor& editor, const AttachmentLookup& attachments) {
    const auto& selection = editor.composer().selection();
    if (!selection || selection->isCollapsed()) return std::nullopt;
    const kit::editor::Document& document = editor.document();
    const auto range = document.normalizedRange(selection->base, selection->extent);
    if (!range) return std::nullopt;
    const std::vector<NodePtr> nodes = document.nodesInside(range->start, range->end);
    std::vector<CopiedNodePart> parts;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodePtr node = copiedForm(nodes[i], attachments);
        if (!node) continue;
        const int length = textLength(node);
        // Selecting from offset 2 in "Hello" to offset 3 in "World" gives the ranges 2 to 5 and 0
        // to 3. The index counts the selected nodes, not the parts, so an attachment dropped at
        // either end does not shift the cut onto its neighbour.
        const int start = i == 0 ? offsetOr(range->start, 0) : 0;
        const int end = i + 1 == nodes.size() ? offsetOr(range->end, length) : length;
        parts.push_back({node, std::clamp(start, 0, length), std::clamp(end, 0, length)});
    }
    return copyNodeParts(parts);
}

bool htmlCopy(Editor& editor, const AttachmentLookup& attachments, const EditorClipboard& clipboard) {
    auto copied = copyDocumentSelection(editor, attachments);
    if (!copied) return false;
    if (clipboard.write) clipboard.write(std::move(*copied));
    return true;
}

bool htmlCut(Editor& editor, ConfirmDeleteNodes confirm, const AttachmentLookup& attachments, const EditorClipboard& clipboard) {
    if (!htmlCopy(editor, attachments, clipboard)) return false;
    // The deletion runs on its own, so true means that the copy was made, not that the text is
    // gone. If the user declines, the copy stays on the clipboard.
    kit::startDetached(deleteSelectionAfterConfirmation(QPointer<Editor>(&editor), std::move(confirm)));
    return true;
}

QCoro::Task<bool> deleteSelectionAfterConfirmation(QPointer<Editor> editor, ConfirmDeleteNodes confirm) {
    if (!editor) co_return false;
    // Taken by value: the question may stay open for a long time, and the composer's selection can
    // change meanwhile.
    const auto selection = editor->composer().selection();
    if (!selection) co_return false;
    bool agreed = true;
    if (confirm) {
        std::vector<NodePtr> nodes = editor->document().nodesInside(selection->base, selection->extent);
        QCoro::Task<bool> asking = confirm(std::move(nodes));
        agreed = co_await std::move(asking);
    }
    // An agreed answer is returned even when the editor is gone and nothing was deleted, so a
    // caller must test its editor again, as htmlPaste does.
    if (!agreed || !editor) co_return agreed;
    // The selection request comes first because DeleteSelectionRequest is given no range of its
    // own; it acts on what is selected.
    editor->execute(EditRequests{std::make_shared<ChangeSelectionRequest>(*selection, SelectionChangeType::expandSelection,
                                                                          SelectionReason::userInteraction),
                                 std::make_shared<DeleteSelectionRequest>(TextAffinity::downstream)});
    co_return true;
}

QCoro::Task<> htmlPaste(QPointer<Editor> editor, std::optional<ClipboardOffer> offer, ConfirmDeleteNodes confirm,
                        HtmlParser::CurrentUserId currentUserId, EditorClipboard clipboard) {
    if (!editor) co_return;
    // The caret's place before the clipboard is read: edits made meanwhile do not move it.
    const auto before = editor->composer().selection();
    if (!offer && clipboard.read) {
        QCoro::Task<std::optional<ClipboardOffer>> reading = clipboard.read();
        offer = co_await std::move(reading);
    }
    if (!offer || !editor) co_return;
    const AutoStyleTextPatterns patterns;
    // Linking is tried before the ordinary paste, since the deletion below would remove the very
    // text that the link is meant for.
    if (pasteLinkOverSelection(*editor, offer->link, patterns)) co_return;
    // Read again after the await, because the selection may have changed; this one decides between
    // inserting at a caret and replacing a range.
    const auto selection = editor->composer().selection();
    if (!selection) co_return;
    std::optional<DocumentPosition> at;
    if (selection->isCollapsed()) {
        // The old caret counts only if there was a caret at the start. If a range was selected
        // then and has collapsed since, the present caret is taken.
        at = before && before->isCollapsed() ? before->extent : selection->extent;
    } else {
        QCoro::Task<bool> deleting = deleteSelectionAfterConfirmation(editor, confirm);
        const bool agreed = co_await std::move(deleting);
        if (!agreed || !editor) co_return;
        const auto after = editor->composer().selection();
        if (after) at = after->extent;
    }
    if (!at) co_return;
    std::vector<NodePtr> nodes = nodesFromClipboardContent(offer->content, currentUserId, [] { return Editor::newNodeId(); });
    if (nodes.empty()) co_return;
    editor->execute(EditRequests{std::make_shared<PasteNodesRequest>(std::move(nodes), *at)});
}

QString PasteNodesRequest::describe() const {
    return QStringLiteral("PasteNodesRequest{nodes: %1, pastePosition: %2}").arg(nodes.size()).arg(pastePosition.describe());
}

void PasteNodesCommand::execute(EditContext& context, CommandExecutor& executor) const {
    MutableDocument& document = context.document();
    // Works on a copy of the list: a node that replaces the target or merges into it is taken off
    // the front, and the loop places what remains. anchorId is the node beside which the next one
    // goes, and caret is where the selection will end.
    std::vector<NodePtr> nodes = request_.nodes;
    const NodePtr target = document.nodeById(request_.pastePosition.nodeId);
    if (nodes.empty()) return;
    std::vector<NodePtr> placed;
    QString anchorId = request_.pastePosition.nodeId;
    DocumentPosition caret = request_.pastePosition;
    bool firstAfterAnchor = true;

    if (target && isEmptyPlainParagraph(target)) {
        const NodePtr first = nodes.front();
        executor.executeCommand(commandOf(ReplaceNodeRequest(target->id(), first)));
        placed.push_back(first);
        anchorId = first->id();
        caret = endOf(first);
        nodes.erase(nodes.begin());
    } else if (target && dynamic_cast<const TextNode*>(target.get())) {
        const int at = offsetOr(request_.pastePosition, 0);
        const int lengthBefore = textLength(target);
        const auto* firstText = dynamic_cast<const TextNode*>(nodes.front().get());
        // Pasting "XY" and an image at offset 2 of "Hello" gives offset 4: the text becomes
        // "HeXYllo", is split into "HeXY" and "llo", and the image lands between them.
        const int offset = at + (firstText ? int(firstText->text().text().size()) : 0);
        if (firstText) {
            executor.executeCommand(commandOf(InsertAttributedTextRequest(textPosition(target->id(), at), firstText->text())));
            caret = textPosition(target->id(), offset);
            // A merged node is not added to placed: just its text enters the document, so a merged
            // task line does not reach createTask.
            nodes.erase(nodes.begin());
        }
        // With the caret at the end there is no text to move below the pasted nodes, and a split
        // would leave an empty paragraph after them. The length from before the insertion is
        // compared, since the merged text has made the target longer.
        if (!nodes.empty() && at < lengthBefore)
            executor.executeCommand(commandOf(SplitParagraphRequest(target->id(), offset, Editor::newNodeId(), false)));
    }
    // A target that was already missing took neither branch above, so the command fails here
    // before it has changed the document.
    if (!document.nodeById(anchorId)) throw kit::StateError(kPasteTargetVanishedMessage);

    for (const NodePtr& node : nodes) {
        const auto* edge = std::get_if<UpstreamDownstreamNodePosition>(&caret.nodePosition);
        // Pasting A and B on the upstream edge of a block gives A, B, block: the first goes before
        // the anchor, and B then follows A, which has become the anchor.
        if (firstAfterAnchor && caret.nodeId == anchorId && edge && edge->isUpstream()) document.insertNodeBefore(anchorId, node);
        else document.insertNodeAfter(anchorId, node);
        firstAfterAnchor = false;
        // These nodes are put into the document directly, not through a sub-command, so the change
        // is logged by hand. The index is read after the insertion and is therefore the node's new
        // place.
        auto inserted = std::make_shared<NodeInsertedEvent>(node->id(), document.indexOfNode(node->id()));
        inserted->setOrigin(kPasteNodesCommandOrigin);
        executor.logChange(std::make_shared<DocumentEdit>(std::move(inserted)));
        placed.push_back(node);
        caret = endOf(node);
        anchorId = node->id();
    }
    executor.executeCommand(std::make_shared<ChangeSelectionCommand>(DocumentSelection::collapsed(caret), SelectionChangeType::collapseSelection,
                                                                     SelectionReason::userInteraction));

    // Tasks and uploads run once the edit is in: they may edit the document themselves.
    const PasteNodesHooks hooks = hooks_;
    const QPointer<Editor> editor = editor_;
    const auto afterwards = [hooks, placed, editor] {
        for (const NodePtr& node : placed) {
            if (typeid(*node) == typeid(TaskItemNode) && hooks.createTask) hooks.createTask(std::static_pointer_cast<const TaskItemNode>(node));
            if (typeid(*node) == typeid(AttachmentNode) && hooks.handOverAttachment)
                hooks.handOverAttachment(std::static_pointer_cast<const AttachmentNode>(node), editor);
        }
    };
    if (editor_) editor_->runAfterReactions(afterwards);
    else afterwards();
}

EditRequestHandler pasteNodesRequestHandler(PasteNodesHooks hooks) {
    return handlerFor<PasteNodesRequest>([hooks](Editor& editor, const PasteNodesRequest& request) {
        return std::make_shared<PasteNodesCommand>(request, hooks, QPointer<Editor>(&editor));
    });
}

QCoro::Task<> handOverPastedAttachment(std::shared_ptr<const AttachmentNode> node, PastedAttachmentHandOver handOver,
                                       std::function<void()> onFailed) {
    if (!node || !handOver.download || !handOver.upload) co_return;
    // The reference stays valid across the awaits because the coroutine's own node parameter keeps
    // the node alive.
    const NodeMetadata& metadata = node->metadata();
    const auto text = [&metadata](const char* key) {
        const auto value = metadata.value(QString::fromLatin1(key));
        const auto* found = value ? std::get_if<QString>(&*value) : nullptr;
        return found ? *found : QString();
    };
    const auto bytes = metadata.value(QStringLiteral("bytes"));
    std::optional<AttachmentType> type;
    // The address has priority over stored bytes, and a refused address ends the hand-over without
    // falling back to them.
    if (const QString url = text("url"); !url.isEmpty()) {
        const QUrl parsed(url);
        if (!pastedImageUrlMayBeDownloaded(parsed)) co_return;
        type = AttachmentUri{parsed};
    } else if (const auto* content = bytes ? std::get_if<QByteArray>(&*bytes) : nullptr) {
        const QString name = text("fileName");
        type = AttachmentBytes{std::make_shared<const QByteArray>(*content), name.isEmpty() ? std::nullopt : std::optional(name)};
    }
    if (!type) co_return;
    QCoro::Task<std::optional<AttachmentFileInfo>> fetching = handOver.download(*type);
    const std::optional<AttachmentFileInfo> file = co_await std::move(fetching);
    // The reported size and the real byte count are both checked. Bytes that copiedLocalFile cut
    // off at one past the limit fail this test instead of being uploaded in part.
    if (!file || !file->bytes || file->size > kMaxUploadBytes || file->bytes->size() > kMaxUploadBytes) co_return;
    auto source = std::make_shared<AttachmentSource>(file->fileName, std::int64_t(file->bytes->size()), std::function<void()>{},
                                                     kit::Stream<QByteArray>::value(*file->bytes));
    // onFailed goes to the upload alone; the returns above end quietly without calling it.
    QCoro::Task<> uploading = handOver.upload(std::move(source), node->attachmentId(), std::move(onFailed));
    co_await std::move(uploading);
}

namespace {

// The file a copied local address names, read up to just past what an upload may hold (the
// upload refuses a bigger one); none for another address or a file that cannot be read.
std::optional<PastedFile> copiedLocalFile(const QUrl& uri) {
    if (!uri.isLocalFile()) return std::nullopt;
    const QFileInfo info(uri.toLocalFile());
    QFile file(info.absoluteFilePath());
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return PastedFile{info.fileName(), file.read(kMaxUploadBytes + 1)};
}

}  // namespace

QCoro::Task<ClipboardOffer> readClipboardOffer(std::shared_ptr<zyn::ClipboardReader> reader) {
    ClipboardOffer offer;
    if (!reader) co_return offer;
    for (const zyn::SimpleFileFormat& format : zyn::Formats::fileFormats()) {
        if (!reader->canProvide(format)) continue;
        // Only the first format any item offers is read, and only one file.
        auto found = std::make_shared<kit::Completer<std::shared_ptr<zyn::DataReaderFile>>>();
        // getFile answers through callbacks. The shared completer turns the answer into a future
        // to await, and it lives as long as a callback still holds it.
        auto progress = reader->getFile(
            format, [found](std::shared_ptr<zyn::DataReaderFile> file) { found->complete(std::move(file)); },
            [found](std::exception_ptr error) { found->completeError(error); });
        if (!progress) break;
        std::shared_ptr<zyn::DataReaderFile> file;
        try {
            file = co_await found->future();
        } catch (...) {
            file = nullptr;
        }
        if (!file) co_return offer;  // a file that cannot be read pastes nothing
        PastedFile pasted{file->fileName().value_or(QString()), {}};
        for (;;) {
            QByteArray chunk = co_await file->readAll();
            if (chunk.isEmpty()) break;
            pasted.bytes += chunk;
        }
        file->close();
        offer.content.file = std::move(pasted);
        co_return offer;
    }
    // A file copied in a file manager is its address (text/uri-list) with its name as text: the
    // file is pasted.
    if (reader->canProvide(zyn::Formats::uri())) {
        const std::optional<zyn::NamedUri> copied = co_await reader->readValue(zyn::Formats::uri());
        if (copied) offer.content.file = copiedLocalFile(copied->uri);
        // A web address or an unreadable file leaves the field empty, and reading goes on with the
        // HTML and the text.
        if (offer.content.file) co_return offer;
    }
    if (reader->canProvide(zyn::Formats::htmlText())) offer.content.html = co_await reader->readValue(zyn::Formats::htmlText());
    const bool text = reader->canProvide(zyn::Formats::plainText());
    if (text) offer.content.plainText = co_await reader->readValue(zyn::Formats::plainText());
    offer.link.providesUriAndText = text && reader->canProvide(zyn::Formats::uri());
    if (offer.link.providesUriAndText) {
        const std::optional<zyn::NamedUri> uri = co_await reader->readValue(zyn::Formats::uri());
        if (uri) offer.link.uri = uri->uri;
    }
    offer.link.plainText = offer.content.plainText;
    co_return offer;
}

ClipboardOffer mimeDataClipboardOffer(const QMimeData& data) {
    ClipboardOffer offer;
    for (const zyn::SimpleFileFormat& format : zyn::Formats::fileFormats()) {
        for (const QString& type : format.receiverFormats(zyn::FormatPlatform::freedesktop)) {
            if (!type.contains(QLatin1Char('/')) || !data.hasFormat(type)) continue;
            offer.content.file = PastedFile{QString(), data.data(type)};
            return offer;
        }
    }
    // A file copied in a file manager: its address, with its name as text.
    if (data.hasUrls() && !data.urls().isEmpty()) offer.content.file = copiedLocalFile(data.urls().constFirst());
    if (offer.content.file) return offer;
    if (data.hasHtml()) offer.content.html = data.html();
    if (data.hasText()) offer.content.plainText = data.text();
    offer.link.providesUriAndText = data.hasText() && data.hasUrls();
    if (offer.link.providesUriAndText && !data.urls().isEmpty()) offer.link.uri = data.urls().constFirst();
    offer.link.plainText = offer.content.plainText;
    return offer;
}

std::unique_ptr<QMimeData> copiedMimeData(const zyn::CopiedData& copied) {
    auto data = std::make_unique<QMimeData>();
    data->setHtml(copied.html);
    data->setText(copied.plainText);
    return data;
}

EditorClipboard engineEditorClipboard(kit::EngineInstance& engine) {
    // Both functions keep this bare pointer, so the engine must outlive the clipboard object and a
    // write that is still running.
    kit::EngineInstance* owner = &engine;
    EditorClipboard clipboard;
    clipboard.write = [owner](zyn::CopiedData data) {
        // The coroutine takes its data as parameters, which are kept in its frame. Captures would
        // live in the temporary lambda, which is gone before a suspended write resumes.
        kit::startDetached([](kit::EngineInstance* engine, zyn::CopiedData copied) -> QCoro::Task<> {
            co_await copied.writeToClipboard(*engine);
        }(owner, std::move(data)));
    };
    clipboard.read = [owner]() -> QCoro::Task<std::optional<ClipboardOffer>> {
        std::shared_ptr<zyn::ClipboardReader> reader = co_await zyn::SystemClipboard::of(*owner).read();
        // Without a reader the result is none, which htmlPaste treats as nothing to paste; a
        // reader with nothing to give yields an offer with empty fields.
        if (!reader) co_return std::nullopt;
        ClipboardOffer offer = co_await readClipboardOffer(reader);
        co_return offer;
    };
    return clipboard;
}

}  // namespace quillane
