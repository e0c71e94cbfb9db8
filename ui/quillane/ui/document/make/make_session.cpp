/*
 * Keeps the node list of one generation up to date from the calls of its writer and hands the
 * result on at the end. The list starts with a placeholder; beginNode then appends nodes and
 * appendText grows the last one, always by putting a copy in its place and reporting the change.
 * Two flags govern the ending: ended_ turns later writing calls into no-ops, and writerDisposed_
 * lets the writer be disposed once only. finish and dispose both end the session, but only finish
 * passes nodes to the callback.
 */
#include "ui/quillane/ui/document/make/make_session.h"

#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/make/make_text_colors.h"

#include <qcoro/qcorotask.h>

namespace quillane {

using kit::editor::AttributedText;
using kit::editor::NodeMetadata;
using kit::editor::NodePtr;
namespace ids = kit::editor::AttributionIds;

namespace {

NodeMetadata generatedBlockType(const QString& blockType) {
    return NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(blockType)}, {MakeSession::kGeneratedKey, true}};
}

NodeMetadata generated(NodeMetadata metadata) {
    metadata.set(MakeSession::kGeneratedKey, true);
    return metadata;
}

bool isGenerated(const NodePtr& node) { return node->metadata().value(MakeSession::kGeneratedKey) == kit::editor::MetadataValue(true); }

}  // namespace

MakeSession::MakeSession(QString promptNodeId, QString placeholderText, Callbacks callbacks)
    : promptNodeId_(std::move(promptNodeId)), placeholderText_(std::move(placeholderText)), callbacks_(std::move(callbacks)) {}

MakeSession::~MakeSession() { dispose(); }

void MakeSession::changed() {
    if (callbacks_.onChanged) callbacks_.onChanged();
}

// The placeholder is in the list before the writer starts, so whatever arrives during start()
// finds a node to replace. writer_ is set before start() too, so a finish() from inside that call
// can dispose it. The returned task is not awaited, and a null writer leaves just the placeholder.
void MakeSession::initialize(std::unique_ptr<MakeWriter> writer) {
    nodes_ = {std::make_shared<kit::editor::ParagraphNode>(kPlaceholderId, AttributedText(placeholderText_),
                                                           generatedBlockType(ids::paragraph))};
    changed();
    writer_ = std::move(writer);
    if (writer_) writer_->start();
}

NodePtr MakeSession::cleanNode(const NodePtr& node) {
    NodeMetadata metadata = node->metadata();
    metadata.remove(kGeneratedKey);
    // Text is rebuilt from its plain string, which drops every span; other nodes only get the
    // reduced metadata.
    if (const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get()))
        return text->copyTextNodeWith(std::nullopt, AttributedText(text->text().text()), metadata);
    return node->copyWithMetadata(metadata);
}

void MakeSession::beginNode(MakeNodeType type, QString nodeId) {
    if (ended_) return;
    // The placeholder goes whole, with any text appended to it. Otherwise the node before loses
    // its mark here, so at most the last node in the list carries one.
    if (!nodes_.empty() && nodes_.back()->id() == kPlaceholderId) nodes_.pop_back();
    else if (!nodes_.empty() && isGenerated(nodes_.back())) nodes_.back() = cleanNode(nodes_.back());
    NodePtr node;
    switch (type) {
    case MakeNodeType::paragraph: node = std::make_shared<kit::editor::ParagraphNode>(nodeId, AttributedText(), generatedBlockType(ids::paragraph)); break;
    case MakeNodeType::heading1: node = std::make_shared<kit::editor::ParagraphNode>(nodeId, AttributedText(), generatedBlockType(ids::header1)); break;
    case MakeNodeType::heading2: node = std::make_shared<kit::editor::ParagraphNode>(nodeId, AttributedText(), generatedBlockType(ids::header2)); break;
    case MakeNodeType::heading3: node = std::make_shared<kit::editor::ParagraphNode>(nodeId, AttributedText(), generatedBlockType(ids::header3)); break;
    case MakeNodeType::bulletList:
    case MakeNodeType::numberedList:
        node = std::make_shared<kit::editor::ListItemNode>(
            nodeId, type == MakeNodeType::bulletList ? kit::editor::ListItemType::unordered : kit::editor::ListItemType::ordered,
            AttributedText(), 0, generated({}));
        break;
    case MakeNodeType::task: node = std::make_shared<TaskItemNode>(nodeId, TaskItemFields{.taskId = nodeId}, AttributedText(), generated({})); break;
    case MakeNodeType::divider: {
        const auto divider = DividerNodeGenerator()(nodeId);
        // The mark is added to the metadata the generator gave the divider, not put in its place.
        node = divider->copyWithMetadata(generated(divider->metadata()));
        break;
    }
    }
    nodes_.push_back(std::move(node));
    changed();
}

void MakeSession::appendText(QString text) {
    if (ended_) return;
    // A placeholder is a text node as well, so text that comes before the first beginNode lands
    // there. An empty list throws like a divider does.
    const auto* last = nodes_.empty() ? nullptr : dynamic_cast<const kit::editor::TextNode*>(nodes_.back().get());
    if (!last) throw kit::StateError(QStringLiteral("Only TextNodes supported!"));
    // The whole text is coloured anew, because the last six clusters move with each append.
    nodes_.back() = last->copyTextNodeWith(std::nullopt, MakeTextColors::styled(last->text().text() + text));
    changed();
}

void MakeSession::finish() {
    if (ended_) return;
    // Set before anything is called out to, so a nested finish() returns at once.
    ended_ = true;
    // Trimming works on a copy; nodes() still shows the full list afterwards.
    std::vector<NodePtr> finished = nodes_;
    std::erase_if(finished, [](const NodePtr& node) { return node->id() == kPlaceholderId; });
    // Stops at the first node from the end that is no text or holds more than whitespace: a
    // divider stays, and so do blank nodes above it.
    while (!finished.empty()) {
        const auto* text = dynamic_cast<const kit::editor::TextNode*>(finished.back().get());
        if (!text || !text->text().text().trimmed().isEmpty()) break;
        finished.pop_back();
    }
    if (!finished.empty() && isGenerated(finished.back())) finished.back() = cleanNode(finished.back());
    // The writer goes first: "stop" is sent and nothing more arrives while the nodes are applied.
    // It is kept until the session goes: this may be running inside one of its calls.
    disposeWriter();
    if (callbacks_.onFinished) callbacks_.onFinished(std::move(finished));
}

// The destructor comes through here too. After finish() it changes nothing more, as the writer is
// already disposed.
void MakeSession::dispose() {
    ended_ = true;
    disposeWriter();
}

void MakeSession::disposeWriter() {
    if (!writer_ || writerDisposed_) return;
    writerDisposed_ = true;
    writer_->dispose();
}

}  // namespace quillane
