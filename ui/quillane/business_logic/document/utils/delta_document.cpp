/*
 * Checks, searches and edits a stored body kept as one kit::Delta. Lookups scan its operations
 * directly, while insertions and deletions first cut it into nodes at embeds and at line ends that
 * carry "node_id". Each edit builds a complete new delta and passes it to updateContents, which
 * diffs it against the contents, composes, validates and then stores. The check for changed bodies
 * reads the touched lines first and hands over to the full check when it finds something it cannot
 * clear, so the error is built in one place.
 */
#include "ui/quillane/business_logic/document/utils/delta_document.h"

#include "ui/quillane/business_logic/document/utils/changed_lines.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"

#include <string>
#include <vector>

namespace quillane {

using namespace delta_keys;
using kit::Delta;
using kit::DeltaOperation;

namespace {

// A value that is not text, such as a number or a JSON null, counts as absent, so callers need no
// type check of their own.
std::optional<QString> textAttribute(const DeltaOperation& op, const QString& key) {
    const kit::Json* value = op.attributes.find(key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

bool endsWithNewLine(const DeltaOperation& op) { return op.isInsert() && !op.embed && op.text.endsWith(QLatin1Char('\n')); }

// Wraps this one operation, not its whole line: if formatting splits a line into "Buy " and
// "milk\n", the node made from its end holds "milk\n" alone.
DeltaDocumentNode nodeOf(const DeltaOperation& op) {
    Delta delta;
    delta.push(op);
    return DeltaDocumentNode(std::move(delta));
}

}  // namespace

DeltaDocument::DeltaDocument(kit::Delta contents) : contents_(std::move(contents)) { validateDeltaDocument(contents_); }

void DeltaDocument::validateDeltaDocument(const kit::Delta& delta) {
    // Offending operations and ids are gathered to the end instead of stopping at the first, so
    // that the error carries all of them.
    std::vector<DeltaOperation> nonInserts;
    QSet<QString> seen;
    QSet<QString> duplicates;
    for (const auto& op : delta.operations()) {
        if (!op.isInsert()) {
            nonInserts.push_back(op);
            continue;
        }
        if (op.embed) continue;
        const kit::Json* id = op.attributes.find(kNodeId);
        if (id == nullptr || id->is_null()) continue;
        // Only the insert that closes a line counts, because the pieces of one formatted line may
        // repeat its id: "Buy " and "milk\n", both under "a", are one use of "a".
        if (!op.text.endsWith(QLatin1Char('\n'))) continue;
        // An id that is not text is compared by its JSON form, so it can still be found twice.
        const QString text = id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString::fromStdString(kit::dumpJson(*id));
        if (seen.contains(text)) {
            duplicates.insert(text);
        } else {
            seen.insert(text);
        }
    }
    if (!nonInserts.empty() || !duplicates.isEmpty()) throw InvalidDeltaDocumentError(delta, std::move(nonInserts), std::move(duplicates));
}

namespace {

// The node id of a line end, as text; null for any other operation; `*odd` set for an id that is
// not text.
const std::string* lineEndId(const DeltaOperation& op, bool* odd) {
    if (!op.isInsert() || op.embed || !op.text.endsWith(QLatin1Char('\n'))) return nullptr;
    const kit::Json* id = op.attributes.find(kNodeId);
    if (id == nullptr || id->is_null()) return nullptr;
    if (!id->is_string()) {
        *odd = true;
        return nullptr;
    }
    // Points into the operation's own attributes, so it stays usable only while that delta lives
    // unchanged.
    return &id->get_ref<const std::string&>();
}

// Compares the strings and not the pointers, since equal ids from the two bodies live at different
// addresses.
bool holds(const std::vector<const std::string*>& ids, const std::string& id) {
    for (const auto* held : ids) {
        if (*held == id) return true;
    }
    return false;
}

}  // namespace

void DeltaDocument::validateChangedDocument(const kit::Delta& before, const kit::Delta& change, const kit::Delta& after) {
    if (change.isEmpty()) return;
    const auto lines = changedLinesOf(before, change, after);
    // Without a range of touched lines there is nothing to narrow the check to, so the whole body
    // is read.
    if (!lines) return validateDeltaDocument(after);
    const auto& ops = before.operations();
    validateChangedLines(ops.data() + lines->beforeBegin, ops.data() + lines->beforeEnd, after, lines->afterBegin, lines->afterEnd);
}

void DeltaDocument::validateChangedLines(const DeltaOperation* beforeBegin, const DeltaOperation* beforeEnd, const kit::Delta& after,
                                         std::size_t afterBegin, std::size_t afterEnd) {
    bool odd = false;
    std::vector<const std::string*> previous;
    for (const DeltaOperation* op = beforeBegin; op != beforeEnd; ++op) {
        if (const auto* id = lineEndId(*op, &odd)) previous.push_back(id);
    }
    // The touched lines: inserts only, each id once, and the ids they did not hold before
    // nowhere else in the body.
    std::vector<const std::string*> touched, added;
    const auto& ops = after.operations();
    for (std::size_t i = afterBegin; i < afterEnd; ++i) {
        // The full check starts over on the whole body, so its error lists every offender and not
        // just the one met here.
        if (!ops[i].isInsert()) return validateDeltaDocument(after);
        const auto* id = lineEndId(ops[i], &odd);
        if (id == nullptr) continue;
        if (holds(touched, *id)) return validateDeltaDocument(after);
        touched.push_back(id);
        // An id the touched lines already held was unique in the valid body before, and the other
        // lines have not changed, so it needs no search. If "b" among lines a, b, c becomes b and
        // d, only "d" is looked for in a and c.
        if (!holds(previous, *id)) added.push_back(id);
    }
    // lineEndId gives no text for such an id, so it is in none of the lists above; the full check
    // compares it by its JSON form.
    if (odd) return validateDeltaDocument(after);
    // Typing inside a line brings no new id, so the usual edit ends here without reading the rest
    // of the body.
    if (added.empty()) return;
    const auto heldElsewhere = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const auto* id = lineEndId(ops[i], &odd);
            if (id != nullptr && holds(added, *id)) return true;
        }
        return false;
    };
    // The touched range is left out of the search, as it holds the added ids itself and was
    // checked for repeats above.
    if (heldElsewhere(0, afterBegin) || heldElsewhere(afterEnd, ops.size())) validateDeltaDocument(after);
}

bool DeltaDocument::isEmbedOrEndOfANode(const DeltaOperation& op) {
    if (!op.isInsert()) return false;
    // The key's presence is enough, whatever its value. A "\n" without the key does not close a
    // node: "x\n" without an id followed by "y\n" with one form a single node.
    return op.embed.has_value() || (op.text.endsWith(QLatin1Char('\n')) && op.attributes.contains(kNodeId));
}

std::vector<DeltaDocumentNode> DeltaDocument::asNodes() const {
    std::vector<DeltaDocumentNode> nodes;
    std::vector<DeltaOperation> current;
    for (const auto& op : contents_.operations()) {
        current.push_back(op);
        if (isEmbedOrEndOfANode(op)) {
            nodes.emplace_back(Delta(std::move(current)));
            current.clear();
        }
    }
    // Operations after the last closing one form no node and are not returned, which keeps the
    // size equal to nodeCount(); insertNodeAtEnd relies on that.
    return nodes;
}

int DeltaDocument::nodeCount() const {
    int count = 0;
    for (const auto& op : contents_.operations()) count += isEmbedOrEndOfANode(op) ? 1 : 0;
    return count;
}

std::vector<DeltaDocumentNode> DeltaDocument::tasks() const {
    std::vector<DeltaDocumentNode> out;
    for (const auto& op : contents_.operations()) {
        // Here the key may hold any value, while taskIds() lists text values only.
        if (endsWithNewLine(op) && op.attributes.contains(kTaskId)) out.push_back(nodeOf(op));
    }
    return out;
}

// Gives one entry for each insert with a text id, in body order, with repeats kept.
QStringList DeltaDocument::taskIds() const {
    QStringList out;
    for (const auto& op : contents_.operations()) {
        if (auto id = textAttribute(op, kTaskId); id && op.isInsert()) out << *id;
    }
    return out;
}

QStringList DeltaDocument::sublistIds() const {
    QStringList out;
    for (const auto& op : contents_.operations()) {
        if (auto id = textAttribute(op, kSublistId); id && op.isInsert()) out << *id;
    }
    return out;
}

QStringList DeltaDocument::attachmentIds() const {
    QStringList out;
    for (const auto& op : contents_.operations()) {
        if (auto id = textAttribute(op, kAttachmentId); id && op.isInsert()) out << *id;
    }
    return out;
}

std::optional<DeltaDocumentNode> DeltaDocument::getTaskById(const QString& taskId) const {
    for (const auto& op : contents_.operations()) {
        // An absent attribute equals no id, not even an empty taskId, so plain lines never match.
        if (endsWithNewLine(op) && textAttribute(op, kTaskId) == taskId) return nodeOf(op);
    }
    return std::nullopt;
}

std::optional<DeltaDocumentNode> DeltaDocument::getSublistById(const QString& sublistId) const {
    for (const auto& op : contents_.operations()) {
        // The text must be the bare line break, as DeltaDocumentNode::sublist builds it; a line
        // with words in it is passed over even if it carries the id.
        if (op.isInsert() && !op.embed && op.text == QStringLiteral("\n") && textAttribute(op, kSublistId) == sublistId) return nodeOf(op);
    }
    return std::nullopt;
}

std::optional<DeltaDocumentNode> DeltaDocument::getNodeById(const QString& nodeId) const {
    for (const auto& op : contents_.operations()) {
        // Embeds match too, and where several pieces of a line carry the id, the first piece is
        // the one returned.
        if (op.isInsert() && textAttribute(op, kNodeId) == nodeId) return nodeOf(op);
    }
    return std::nullopt;
}

bool DeltaDocument::containsNodeWithId(const QString& nodeId) const { return getNodeById(nodeId).has_value(); }

bool DeltaDocument::hasContent() const {
    for (const auto& op : contents_.operations()) {
        if (!op.isInsert()) continue;
        // Blank lines are not content, nor is a lone divider or sublist line, whose text is just
        // "\n"; an attachment line has the same text and counts through its key.
        if (op.embed || !op.text.trimmed().isEmpty() || op.attributes.contains(kAttachmentId)) return true;
    }
    return false;
}

void DeltaDocument::insertNodeAtIndex(int index, const DeltaDocumentNode& node) {
    Delta rebuilt;
    const auto nodes = asNodes();
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        if (i == index) node.insertTo(rebuilt);
        nodes[static_cast<std::size_t>(i)].insertTo(rebuilt);
    }
    // The loop stops before this index, so appending is done here, which also covers index 0 in a
    // body without nodes. An index below 0 or above the node count inserts nothing.
    if (index == static_cast<int>(nodes.size())) node.insertTo(rebuilt);
    updateContents(rebuilt);
}

// Drops every node that matches and returns the last of them, or nothing if none did. A throw from
// updateContents leaves the body as it was.
template <class Matches>
std::optional<DeltaDocumentNode> DeltaDocument::deleteNodesWhere(Matches matches) {
    Delta rebuilt;
    std::optional<DeltaDocumentNode> removed;
    for (const auto& node : asNodes()) {
        if (matches(node)) {
            removed = node;
        } else {
            node.insertTo(rebuilt);
        }
    }
    updateContents(rebuilt);
    return removed;
}

std::optional<DeltaDocumentNode> DeltaDocument::deleteNodeById(const QString& nodeId) {
    // id() throws for a node without a text id, even when another node is sought; this happens
    // before anything is stored.
    return deleteNodesWhere([&](const DeltaDocumentNode& node) { return node.id() == nodeId; });
}

std::optional<DeltaDocumentNode> DeltaDocument::deleteTaskById(const QString& taskId) {
    return deleteNodesWhere([&](const DeltaDocumentNode& node) { return node.findTextAttribute(kTaskId) == taskId; });
}

std::optional<DeltaDocumentNode> DeltaDocument::deleteSublistById(const QString& sublistId) {
    return deleteNodesWhere([&](const DeltaDocumentNode& node) { return node.findTextAttribute(kSublistId) == sublistId; });
}

void DeltaDocument::updateTaskTitle(const QString& newTitle, const QString& taskId) {
    QString title = newTitle;
    // A break inside the title would put two lines into one insert, so "Buy\nmilk" becomes
    // "Buymilk\n" with the single closing break added below.
    title.remove(QLatin1Char('\n'));
    title += QLatin1Char('\n');
    Delta rebuilt;
    for (const auto& op : contents_.operations()) {
        if (op.isInsert() && !op.embed && textAttribute(op, kTaskId) == taskId) {
            // Reusing the attributes keeps the line's node id and task id under the new text.
            rebuilt.push(DeltaOperation::insert(title, op.attributes));
        } else if (!(op.isInsert() && !op.embed && op.text.isEmpty())) {
            rebuilt.push(op);
        }
    }
    updateContents(rebuilt);
}

void DeltaDocument::updateContents(const kit::Delta& newDelta) {
    Delta result = contents_.compose(CleanDeltaDiff::diff(contents_, newDelta));
    // Must come before the move: apart from the constructor, this is the only place that writes
    // contents_, so the promise of valid contents rests on this order.
    validateDeltaDocument(result);
    contents_ = std::move(result);
}

}  // namespace quillane
