/*
 * Builds the kinds of line a body can be given and reads ids and text back out of a node. The
 * factories all end in one helper that adds the closing line break, and the kind of a line lies
 * only in its attributes. Lookups go through findTextAttribute, and insertTo copies a node into a
 * delta that is being rebuilt.
 */
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"

#include "kit/async/exception.h"

namespace quillane {

using namespace delta_keys;

namespace {

// Adds the closing break itself, so callers pass the text without one; "milk" is stored as the
// single insert "milk\n".
DeltaDocumentNode line(const QString& text, kit::DeltaAttributes attributes) {
    kit::Delta delta;
    delta.insert(text + QLatin1Char('\n'), std::move(attributes));
    return DeltaDocumentNode(std::move(delta));
}

DeltaDocumentNode heading(const QString& nodeId, const QString& text, int level) {
    return line(text, {{kNodeId, nodeId}, {kHeading, level}});
}

}  // namespace

DeltaDocumentNode DeltaDocumentNode::paragraph(const QString& nodeId, const QString& text) { return line(text, {{kNodeId, nodeId}}); }
DeltaDocumentNode DeltaDocumentNode::header1(const QString& nodeId, const QString& text) { return heading(nodeId, text, 1); }
DeltaDocumentNode DeltaDocumentNode::header2(const QString& nodeId, const QString& text) { return heading(nodeId, text, 2); }
DeltaDocumentNode DeltaDocumentNode::header3(const QString& nodeId, const QString& text) { return heading(nodeId, text, 3); }

DeltaDocumentNode DeltaDocumentNode::orderedListItem(const QString& nodeId, const QString& text) {
    return line(text, {{kNodeId, nodeId}, {kListItem, "ordered"}, {kIndent, 0}});
}

DeltaDocumentNode DeltaDocumentNode::unorderedListItem(const QString& nodeId, const QString& text) {
    return line(text, {{kNodeId, nodeId}, {kListItem, "unordered"}, {kIndent, 0}});
}

DeltaDocumentNode DeltaDocumentNode::task(const QString& nodeId, const QString& taskId, const QString& title) {
    return line(title, {{kNodeId, nodeId}, {kTaskId, taskId}});
}

DeltaDocumentNode DeltaDocumentNode::attachment(const QString& attachmentId, const QString& nodeId) {
    // The empty text leaves just "\n" as the line, with the attachment known by its attribute
    // alone.
    return line({}, {{kNodeId, nodeId}, {kAttachmentId, attachmentId}});
}

DeltaDocumentNode DeltaDocumentNode::sublist(const QString& nodeId, const QString& sublistId) {
    return line({}, {{kNodeId, nodeId}, {kSublistId, sublistId}});
}

DeltaDocumentNode DeltaDocumentNode::divider(int colorIndex, const QString& nodeId, int variantIndex) {
    return line({}, {{kNodeId, nodeId}, {kHorizontalRule, true}, {kDividerColorIndex, colorIndex}, {kDividerVariantIndex, variantIndex}});
}

std::optional<QString> DeltaDocumentNode::findTextAttribute(const QString& key) const {
    for (const auto& op : delta_.operations()) {
        if (!op.isInsert()) continue;
        // A value that is not text does not end the search, so a null in the first insert cannot
        // hide a text value in a later one.
        if (const kit::Json* value = op.attributes.find(key); value != nullptr && value->is_string()) {
            return QString::fromStdString(value->get<std::string>());
        }
    }
    return std::nullopt;
}

QString DeltaDocumentNode::id() const {
    auto id = findTextAttribute(kNodeId);
    // The whole node goes into the message, since without an id there is no shorter way to tell
    // which one failed.
    if (!id) throw kit::StateError(QStringLiteral("Required attribute \"node_id\" missing in node ") + toString());
    return *id;
}

bool DeltaDocumentNode::isTask() const { return findTextAttribute(kTaskId).has_value(); }

QString DeltaDocumentNode::valueAsString() const {
    QString text;
    for (const auto& op : delta_.operations()) {
        if (op.isInsert() && !op.embed) text += op.text;
    }
    // Takes off the closing break, so "milk\n" gives "milk"; a node that is a lone embed has
    // collected no text and stays empty.
    text.chop(1);
    return text;
}

void DeltaDocumentNode::insertTo(kit::Delta& delta) const {
    for (const auto& op : delta_.operations()) {
        // The embed test is needed because an embed is content even when its text is empty.
        if (op.isInsert() && !op.embed && op.text.isEmpty()) continue;
        delta.push(op);
    }
}

QString DeltaDocumentNode::toString() const { return QStringLiteral("DeltaDocumentNode{_delta: ") + delta_.toString() + QLatin1Char('}'); }

}  // namespace quillane
