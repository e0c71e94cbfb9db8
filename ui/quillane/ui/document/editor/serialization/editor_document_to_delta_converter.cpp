/*
 * Converts editor nodes to delta operations and back, one line per node, each line closed by an
 * operation that carries the node's id. Encoding runs through `appendLine`, which takes the line's
 * attributes from `lineAttributesOf` and splits formatted text into runs; decoding cuts the
 * operations with `endsLine` and rebuilds each node in `decodeLine`. `EditorDocumentLines` keeps
 * the converted lines between calls, so that `toDelta` converts just the stretch of nodes that
 * differs from last time and patches the kept body. That shortcut rests on comparing node pointers
 * and on the operation counts of the kept lines matching the kept body.
 */
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"

#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_conversion_errors.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/text_node.h"
#include "kit/json/json.h"

#include <limits>
#include <span>
#include <typeinfo>

namespace quillane {

namespace {

namespace keys = delta_keys;
using kit::DeltaAttributes;
using kit::DeltaOperation;
using kit::Json;
using kit::editor::AttributedText;
namespace AttributionIds = kit::editor::AttributionIds;
using kit::editor::NodePtr;

Json text(const QString& value) { return Json(kit::textToJsonString(value)); }

template <class T>
bool is(const kit::editor::DocumentNode& node) {
    // Exact type, not "is a": a class derived from `T` gives false, and so ends in the
    // unsupported-node error of `lineAttributesOf`.
    return typeid(node) == typeid(T);
}

// The delta form of the attributions over one character: bold, italics, strikethrough, link.
void inlineAttributesOf(const kit::editor::AttributionSet& attributions, DeltaAttributes& into) {
    const kit::editor::NamedAttribution bold(AttributionIds::bold);
    const kit::editor::NamedAttribution italics(AttributionIds::italics);
    const kit::editor::NamedAttribution strike(AttributionIds::strikethrough);
    bool hasBold = false, hasItalic = false, hasStrike = false;
    std::optional<QString> link;
    // Flags are collected first, so the keys are set in one fixed order whatever the order of the
    // set. An attribution of another kind has no delta form and is left out; of several links the
    // last one visited stays.
    for (const auto& attribution : attributions) {
        if (attribution->equals(bold)) hasBold = true;
        else if (attribution->equals(italics)) hasItalic = true;
        else if (attribution->equals(strike)) hasStrike = true;
        else if (const auto* l = dynamic_cast<const kit::editor::LinkAttribution*>(attribution.get())) link = l->url();
    }
    if (hasBold) into.set(keys::kBold, true);
    if (hasItalic) into.set(keys::kItalic, true);
    if (hasStrike) into.set(keys::kStrike, true);
    if (link) into.set(keys::kLink, text(*link));
}

// A paragraph or list line: the text runs with their inline attributes and the line's keys, the
// keys that belong to the line (`lineOnlyKeys`) kept on the last operation only.
void appendFormattedLine(kit::Delta& out, const AttributedText& content, const DeltaAttributes& lineAttributes,
                         const QStringList& lineOnlyKeys) {
    std::vector<DeltaOperation> ops;
    auto push = [&ops](QString chunk, DeltaAttributes attributes) {
        // Joins neighbouring runs that differ just in attributions without a delta form, which
        // have equal attributes by now.
        if (!ops.empty() && ops.back().attributes == attributes) {
            ops.back().text += chunk;
        } else {
            ops.push_back(DeltaOperation::insert(std::move(chunk), std::move(attributes)));
        }
    };
    for (const auto& run : content.runs()) {
        DeltaAttributes attributes = lineAttributes;
        inlineAttributesOf(run.attributions, attributes);
        // `run.end` is the last character of the run, inclusive, hence the + 1: a run from 0 to 2
        // takes three characters.
        push(content.text().mid(run.start, run.end - run.start + 1), std::move(attributes));
    }
    // Goes through `push` too, so the newline joins a plain last run: "c" becomes "c\n". After a
    // bold run it stands as an operation of its own.
    push(QStringLiteral("\n"), lineAttributes);
    // A single operation is itself the line's end and keeps its keys. Otherwise the line-only keys
    // come off all but the last: in a heading with a bold "ab" and a plain "c", "ab" keeps the
    // heading and bold but loses the node id, and "c\n" keeps the node id and the heading.
    if (ops.size() > 1) {
        std::vector<DeltaOperation> merged;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            DeltaOperation op = std::move(ops[i]);
            if (i + 1 < ops.size()) {
                for (const auto& key : lineOnlyKeys) op.attributes.remove(key);
            }
            if (!merged.empty() && merged.back().attributes == op.attributes) {
                merged.back().text += op.text;
            } else {
                merged.push_back(std::move(op));
            }
        }
        ops = std::move(merged);
    }
    for (auto& op : ops) out.push(std::move(op));
}

QString listKind(const kit::editor::ListItemNode& item) {
    return item.itemType() == kit::editor::ListItemType::ordered ? QStringLiteral("ordered") : QStringLiteral("unordered");
}

// The attributes of the node's line end.
DeltaAttributes lineAttributesOf(const NodePtr& node) {
    const auto& n = *node;
    // The node id is on each line end; decoding relies on it to find where a line stops.
    DeltaAttributes attributes{{keys::kNodeId, text(n.id())}};
    if (is<TaskItemNode>(n)) {
        attributes.set(keys::kTaskId, text(static_cast<const TaskItemNode&>(n).taskId()));
    } else if (is<kit::editor::ParagraphNode>(n)) {
        const auto blockType = n.blockType();
        const QString type = blockType ? blockType->id() : QString();
        // Another block type, or none, adds no key, and such a line is read back as a plain
        // paragraph.
        if (type == AttributionIds::header1) attributes.set(keys::kHeading, 1);
        else if (type == AttributionIds::header2) attributes.set(keys::kHeading, 2);
        else if (type == AttributionIds::header3) attributes.set(keys::kHeading, 3);
        else if (type == AttributionIds::blockquote) attributes.set(keys::kBlockquote, true);
    } else if (is<kit::editor::ListItemNode>(n)) {
        const auto& item = static_cast<const kit::editor::ListItemNode&>(n);
        attributes.set(keys::kListItem, text(listKind(item)));
        attributes.set(keys::kIndent, item.indent());
    } else if (is<SublistNode>(n)) {
        attributes.set(keys::kSublistId, text(static_cast<const SublistNode&>(n).sublistId()));
    } else if (is<AttachmentNode>(n)) {
        attributes.set(keys::kAttachmentId, text(static_cast<const AttachmentNode&>(n).attachmentId()));
    } else if (is<DividerNode>(n)) {
        const auto& divider = static_cast<const DividerNode&>(n);
        attributes.set(keys::kHorizontalRule, true);
        attributes.set(keys::kDividerColorIndex, divider.colorIndex());
        attributes.set(keys::kDividerVariantIndex, divider.variantIndex());
    } else {
        // Reached before `appendLine` has pushed anything, so `out` does not receive half a line.
        throw UnsupportedDocumentNodeTypeError(node);
    }
    return attributes;
}

void appendLine(kit::Delta& out, const NodePtr& node) {
    const auto& n = *node;
    DeltaAttributes attributes = lineAttributesOf(node);
    if (is<TaskItemNode>(n)) {
        // A task's title goes out as plain text in a single operation, without inline attributes;
        // `isLineOf` counts on this shape.
        out.push(DeltaOperation::insert(static_cast<const TaskItemNode&>(n).text().text() + QLatin1Char('\n'), std::move(attributes)));
    } else if (is<kit::editor::ParagraphNode>(n)) {
        // The heading or quote key is not among the line-only keys, so it stays on each operation
        // of the paragraph. `decodeLine` reads the block type from the line's first text operation
        // and depends on that.
        appendFormattedLine(out, static_cast<const kit::editor::ParagraphNode&>(n).text(), attributes, {keys::kNodeId});
    } else if (is<kit::editor::ListItemNode>(n)) {
        appendFormattedLine(out, static_cast<const kit::editor::ListItemNode&>(n).text(), attributes,
                            {keys::kNodeId, keys::kListItem, keys::kIndent});
    } else {
        // The remaining kinds have no text in the body: a bare newline carries their attributes.
        out.push(DeltaOperation::insert(QStringLiteral("\n"), std::move(attributes)));
    }
}

// ---- decoding

QString requiredText(const DeltaAttributes& attributes, const QString& key) {
    const Json* value = attributes.find(key);
    if (!value || !value->is_string()) {
        // A missing key is reported through the same error, with a default `Json` as the value
        // found.
        throw DeltaAttributeTypeError(key, QStringLiteral("a text"), value ? *value : Json());
    }
    return kit::jsonStringToText(value->get_ref<const std::string&>());
}

// Integers only: a float such as 2.0 or a text such as "2" is the wrong type.
std::optional<int> optionalInteger(const DeltaAttributes& attributes, const QString& key) {
    const Json* value = attributes.find(key);
    if (!value) return std::nullopt;
    if (!value->is_number_integer()) throw DeltaAttributeTypeError(key, QStringLiteral("an integer"), *value);
    // Read in 64 bits first so that the range can be tested before narrowing: 3000000000 fits here
    // but not in an `int`, and is refused instead of becoming some other number.
    const auto wide = value->get<std::int64_t>();
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        throw DeltaAttributeTypeError(key, QStringLiteral("an integer"), *value);
    }
    return int(wide);
}

int requiredInteger(const DeltaAttributes& attributes, const QString& key) {
    const auto value = optionalInteger(attributes, key);
    if (!value) throw DeltaAttributeTypeError(key, QStringLiteral("an integer"), Json());
    return *value;
}

// Lenient, unlike the readers above: a missing key, false, 1 or the text "true" all give false and
// nothing is thrown.
bool isTrue(const DeltaAttributes& attributes, const QString& key) {
    const Json* value = attributes.find(key);
    return value && value->is_boolean() && value->get<bool>();
}

// The operation's text with its own inline attributes as attributions over the whole of it.
AttributedText formattedText(const QString& chunk, const DeltaAttributes& attributes) {
    AttributedText result(chunk);
    // An empty text has no last character; `last` would be -1 below.
    if (chunk.isEmpty()) return result;
    // Attribution ends are inclusive: "abc" is covered by 0 to 2.
    const int last = int(chunk.size()) - 1;
    if (isTrue(attributes, keys::kBold)) result.addAttribution(kit::editor::named(AttributionIds::bold), 0, last);
    if (isTrue(attributes, keys::kItalic)) result.addAttribution(kit::editor::named(AttributionIds::italics), 0, last);
    if (isTrue(attributes, keys::kStrike)) result.addAttribution(kit::editor::named(AttributionIds::strikethrough), 0, last);
    if (attributes.contains(keys::kLink)) {
        // A link that is present has to be a text, or the whole reading fails, whereas bad bold,
        // italic or strike values just count as off.
        result.addAttribution(std::make_shared<kit::editor::LinkAttribution>(requiredText(attributes, keys::kLink).trimmed()), 0, last);
    }
    return result;
}

QString paragraphBlockType(const DeltaAttributes& attributes) {
    QString type = kit::editor::kParagraphBlockType;
    // A heading of 4, or one given as a text, leaves the line a plain paragraph without an error.
    if (const Json* heading = attributes.find(keys::kHeading); heading && heading->is_number_integer()) {
        const auto level = heading->get<std::int64_t>();
        if (level == 1) type = AttributionIds::header1;
        else if (level == 2) type = AttributionIds::header2;
        else if (level == 3) type = AttributionIds::header3;
    }
    // Tested last, so a line with both a heading and a quote becomes a quote.
    if (isTrue(attributes, keys::kBlockquote)) type = AttributionIds::blockquote;
    return type;
}

NodePtr decodeLine(std::span<const DeltaOperation> line) {
    // `line` must hold at least one operation; the caller's slices include the one that ended the
    // line. What kind of node it is gets read from this last operation.
    const DeltaAttributes& last = line.back().attributes;
    const QString nodeId = requiredText(last, keys::kNodeId);
    // The line's text operations, the line end's newline cut off.
    std::vector<std::pair<QString, const DeltaAttributes*>> chunks;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto& op = line[i];
        // An embed adds no text, so a line made of embeds alone leaves `chunks` empty.
        if (op.isEmbed()) continue;
        QString chunk = op.text;
        // Just the newline that closes the line is cut; a newline elsewhere in the line's text
        // stays part of the text.
        if (i + 1 == line.size() && chunk.endsWith(QLatin1Char('\n'))) chunk.chop(1);
        // The pointer refers to the operation's own attributes in the delta, which must outlive
        // this call.
        chunks.emplace_back(std::move(chunk), &op.attributes);
    }
    auto joinedFormatted = [&chunks]() {
        AttributedText result;
        for (const auto& [chunk, attributes] : chunks) result = result.append(formattedText(chunk, *attributes));
        return result;
    };

    // The tests run in a fixed order and the first key present decides, so a line with both a list
    // key and a task key becomes a list item.
    if (last.contains(keys::kListItem)) {
        const Json* kind = last.find(keys::kListItem);
        const bool ordered = kind->is_string() && kind->get_ref<const std::string&>() == "ordered";
        // The one line kind whose extra number is mandatory: without an integer indent the reading
        // fails.
        const int indent = requiredInteger(last, keys::kIndent);
        return std::make_shared<kit::editor::ListItemNode>(
            nodeId, ordered ? kit::editor::ListItemType::ordered : kit::editor::ListItemType::unordered, joinedFormatted(), indent);
    }
    if (last.contains(keys::kHorizontalRule)) {
        const auto color = optionalInteger(last, keys::kDividerColorIndex);
        const auto variant = optionalInteger(last, keys::kDividerVariantIndex);
        // Both indices are needed; with one missing, the generator makes the divider and the other
        // index is not used. An index of 0 is present and counts as given.
        if (!color || !variant) return DividerNodeGenerator()(nodeId);
        return std::make_shared<DividerNode>(nodeId, *color, *variant);
    }
    if (last.contains(keys::kTaskId)) {
        TaskItemFields fields;
        fields.taskId = requiredText(last, keys::kTaskId);
        // The body holds a task's id and title but none of its other fields, so the node is marked
        // as a draft. The title is put together from the plain texts, dropping inline attributes.
        fields.draft = true;
        QString title;
        for (const auto& [chunk, attributes] : chunks) title += chunk;
        return std::make_shared<TaskItemNode>(nodeId, std::move(fields), AttributedText(title));
    }
    if (last.contains(keys::kAttachmentId)) return std::make_shared<AttachmentNode>(nodeId, requiredText(last, keys::kAttachmentId));
    if (last.contains(keys::kSublistId)) return std::make_shared<SublistNode>(nodeId, requiredText(last, keys::kSublistId));

    const QString blockType = chunks.empty() ? kit::editor::kParagraphBlockType : paragraphBlockType(*chunks.front().second);
    return std::make_shared<kit::editor::ParagraphNode>(nodeId, joinedFormatted(),
                                                        kit::editor::NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(blockType)}});
}

bool endsLine(const DeltaOperation& op) {
    // A newline without a node id does not end a line: its operation is taken into the line that a
    // later node id closes.
    if (!op.attributes.contains(keys::kNodeId)) return false;
    return op.isEmbed() || op.text.endsWith(QLatin1Char('\n'));
}

}  // namespace

kit::DeltaAttributes EditorDocumentToDeltaConverter::lineAttributes(const NodePtr& node) {
    return lineAttributesOf(node);
}

void EditorDocumentToDeltaConverter::addInlineAttributes(const kit::editor::AttributionSet& attributions, DeltaAttributes& into) {
    inlineAttributesOf(attributions, into);
}

bool EditorDocumentToDeltaConverter::isTextLine(const kit::editor::DocumentNode& node) {
    return dynamic_cast<const kit::editor::TextNode*>(&node) != nullptr;
}

kit::Delta EditorDocumentToDeltaConverter::editorDocumentToDelta(const kit::editor::Document& document) {
    return nodesToDelta(document.nodes());
}

kit::Delta EditorDocumentToDeltaConverter::nodesToDelta(const std::vector<NodePtr>& nodes) {
    kit::Delta out;
    // An unsupported node throws out of here, and the lines converted before it are dropped with
    // `out`.
    for (const auto& node : nodes) appendLine(out, node);
    return out;
}

namespace {

// Whether Delta::push would join the insert `op` onto `last`: two text inserts of equal attributes.
bool joins(const kit::DeltaOperation& last, const kit::DeltaOperation& op) {
    return last.isInsert() && op.isInsert() && !last.isEmbed() && !op.isEmbed() && last.attributes == op.attributes;
}

}  // namespace

kit::Delta EditorDocumentLines::toDelta(const kit::editor::Document& document, bool* unchanged) {
    const std::size_t count = static_cast<std::size_t>(document.nodeCount());
    const std::vector<NodePtr>* inOrder = document.nodesInOrder();
    const auto nodeAt = [&document](std::size_t i) { return document.nodeAt(static_cast<int>(i)); };
    // The nodes at both ends that are still the ones converted last keep their lines (compared in
    // place where the document keeps its nodes in order: this runs after every key).
    const auto same = [&](std::size_t line, std::size_t index) {
        // Compares pointers, not content: an edited line is noticed because the document then
        // holds another node object. A node changed in place would keep its old operations.
        return inOrder ? lines_[line].node == (*inOrder)[index] : lines_[line].node == nodeAt(index);
    };
    const std::size_t known = lines_.size();
    // `head` and `tail` count the unchanged lines at the two ends. When A B C becomes A B X C,
    // `head` is 2 and `tail` is 1, so X alone is converted and no old line is replaced.
    std::size_t head = 0;
    while (head < count && head < known && same(head, head)) ++head;
    // The bounds leave out what `head` has taken, so the two stretches cannot overlap and the
    // subtractions below cannot go under zero. If A A becomes A, `head` is 1 and `tail` stays 0,
    // although the ends are equal.
    std::size_t tail = 0;
    while (tail < count - head && tail < known - head && same(known - 1 - tail, count - 1 - tail)) ++tail;
    // Converted before the kept lines move, so that a node the body cannot hold leaves them.
    std::vector<Line> converted;
    converted.reserve(count - head - tail);
    for (std::size_t i = head; i < count - tail; ++i) {
        kit::Delta line;
        NodePtr node = nodeAt(i);
        appendLine(line, node);
        converted.push_back(Line{std::move(node), line.operations()});
    }
    // Where the replaced lines' operations stand in the body of the last time.
    std::size_t firstOperation = 0;
    // Must be counted before `lines_` is altered. With lines of 1, 2 and 1 operations and the
    // middle one edited, the first operation is 1 and two operations are replaced.
    for (std::size_t i = 0; i < head; ++i) firstOperation += lines_[i].operations.size();
    std::size_t replacedOperations = 0;
    for (std::size_t i = head; i < known - tail; ++i) replacedOperations += lines_[i].operations.size();
    std::vector<kit::DeltaOperation> replacement;
    // Copied rather than moved, since the converted lines keep their operations in `lines_` for
    // the next call.
    for (const auto& line : converted) replacement.insert(replacement.end(), line.operations.begin(), line.operations.end());
    if (unchanged) {
        *unchanged = count == known;
        // Compares with the old lines and so has to run before they are overwritten. A new node
        // object with the same operations counts as unchanged; a different number of lines never
        // does.
        for (std::size_t i = 0; *unchanged && i < converted.size(); ++i) *unchanged = converted[i].operations == lines_[head + i].operations;
    }
    if (count == known) {
        // As many lines as before (a line edited): the new ones take the places of the old.
        for (std::size_t i = 0; i < converted.size(); ++i) lines_[head + i] = std::move(converted[i]);
    } else {
        std::vector<Line> lines;
        lines.reserve(count);
        // The kept lines are moved, so from here the old `lines_` is spent until the new list
        // takes its place. Order is kept head, converted lines, kept tail.
        for (std::size_t i = 0; i < head; ++i) lines.push_back(std::move(lines_[i]));
        for (auto& line : converted) lines.push_back(std::move(line));
        for (std::size_t i = known - tail; i < known; ++i) lines.push_back(std::move(lines_[i]));
        lines_ = std::move(lines);
    }
    // Only a line that is new, or that follows a new one, may join its neighbour otherwise.
    bool anyJoins = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i >= head && i <= count - tail) {
            lines_[i].joinsPrevious = false;
            if (i > 0 && !lines_[i - 1].operations.empty() && !lines_[i].operations.empty()) {
                lines_[i].joinsPrevious = joins(lines_[i - 1].operations.back(), lines_[i].operations.front());
            }
        }
        anyJoins = anyJoins || lines_[i].joinsPrevious;
    }
    // Joined lines share an operation, so the counts per line no longer give positions in the
    // body. The kept body is given up and the delta pushed together afresh, on each call until no
    // two lines join.
    if (anyJoins) {
        body_ = {};
        bodyInStep_ = false;
        kit::Delta out;
        for (const auto& line : lines_) {
            for (const auto& op : line.operations) out.push(op);
        }
        return out;
    }
    // Each line is already in the form Delta::push leaves, and no two lines join: the lines'
    // operations one after another are the delta. The body of the last time is kept and only
    // the replaced lines' operations are put in it, in place while no one else holds it.
    if (bodyInStep_) {
        // Puts the new operations in the place of the old range. An empty range makes this an
        // insertion, and an empty replacement a removal.
        body_.replaceOperations(firstOperation, firstOperation + replacedOperations, std::move(replacement));
        return body_;
    }
    // The body is put together from all lines when there is none in step: on the first call, after
    // `adopt`, or after lines had joined. Later calls can then patch it.
    std::size_t total = 0;
    for (const auto& line : lines_) total += line.operations.size();
    std::vector<kit::DeltaOperation> ops;
    ops.reserve(total);
    for (const auto& line : lines_) ops.insert(ops.end(), line.operations.begin(), line.operations.end());
    body_ = kit::Delta(std::move(ops));
    bodyInStep_ = true;
    return body_;
}

namespace {

bool sameText(const std::string& utf8, const QString& text) {
    // Compares across the two encodings without first converting the UTF-8 text to a `QString`.
    return QAnyStringView::equal(QAnyStringView(QUtf8StringView(utf8.data(), qsizetype(utf8.size()))), QAnyStringView(text));
}

// Whether `op` is the line the task node converts to: its title and a newline, with exactly its
// node id and task id.
bool isLineOf(const kit::DeltaOperation& op, const TaskItemNode& task) {
    // Exactly two attributes, and both ids are looked up below, so a line with an additional key
    // is not taken as it stands.
    if (!op.isInsert() || op.isEmbed() || op.attributes.size() != 2) return false;
    const QString& title = task.text().text();
    // The length test comes first, since `first` needs a text at least as long as the title.
    if (op.text.size() != title.size() + 1 || !op.text.endsWith(QLatin1Char('\n')) || QStringView(op.text).first(title.size()) != title) return false;
    const Json* nodeId = op.attributes.find(keys::kNodeId);
    const Json* taskId = op.attributes.find(keys::kTaskId);
    return nodeId && taskId && nodeId->is_string() && taskId->is_string() && sameText(nodeId->get_ref<const std::string&>(), task.id()) &&
           sameText(taskId->get_ref<const std::string&>(), task.taskId());
}

}  // namespace

void EditorDocumentLines::adopt(const std::vector<NodePtr>& nodes, const kit::Delta& body) {
    // Emptied before converting anything: should a node below throw, no lines are kept and the
    // next `toDelta` converts the whole document.
    lines_.clear();
    body_ = {};
    bodyInStep_ = false;
    const auto& ops = body.operations();
    std::vector<Line> lines;
    lines.reserve(nodes.size());
    std::size_t next = 0;
    for (const NodePtr& node : nodes) {
        // The body's operations of this node's line.
        const std::size_t start = next;
        while (next < ops.size() && !DeltaDocument::isEmbedOrEndOfANode(ops[next])) ++next;
        // Steps over the closing operation, so the next node starts behind it. This runs for nodes
        // that are converted anew as well, to keep the position in step with the nodes.
        if (next < ops.size()) ++next;
        Line line{node, {}};
        // A task line that already reads as the node would be written is taken over without
        // converting it. The test for one operation also guards `ops[start]`: with the body used
        // up, `next` equals `start` and the node is converted instead.
        if (is<TaskItemNode>(*node) && next == start + 1 && isLineOf(ops[start], static_cast<const TaskItemNode&>(*node))) {
            line.operations.push_back(ops[start]);
        } else {
            kit::Delta converted;
            // Other lines come from the node and not from the body, so what is kept is what
            // `toDelta` would have produced, even where the body differs.
            appendLine(converted, node);
            line.operations = converted.operations();
        }
        lines.push_back(std::move(line));
    }
    // The flags have to be right here: when the document still holds these nodes, `toDelta` finds
    // no new line and tests none of them again.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        lines[i].joinsPrevious = !lines[i - 1].operations.empty() && !lines[i].operations.empty() &&
                                 joins(lines[i - 1].operations.back(), lines[i].operations.front());
    }
    lines_ = std::move(lines);
}

kit::Delta EditorDocumentToDeltaConverter::nodeToDelta(const NodePtr& node) {
    kit::Delta out;
    appendLine(out, node);
    return out;
}

std::vector<NodePtr> EditorDocumentToDeltaConverter::deltaToNodes(const kit::Delta& delta) {
    // Runs before any line is read, so a delta it refuses yields no nodes.
    DeltaDocument::validateDeltaDocument(delta);
    std::vector<NodePtr> nodes;
    // Each line read where it stands in the body, its operations not copied.
    const std::vector<DeltaOperation>& ops = delta.operations();
    std::size_t start = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (!endsLine(ops[i])) continue;
        // Takes the operations from the previous line's end up to and including this one: with
        // ends at 1 and 2, the slices are 0 to 1 and then 2 alone.
        nodes.push_back(decodeLine(std::span(ops).subspan(start, i + 1 - start)));
        start = i + 1;
    }
    // Operations behind the last line end belong to no node; they are reported instead of dropped.
    if (start < ops.size()) throw OrphanedOperationsError(std::vector<DeltaOperation>(ops.begin() + std::ptrdiff_t(start), ops.end()));
    return nodes;
}

std::vector<NodePtr> EditorDocumentToDeltaConverter::deltaToNodesReadingBareLines(const kit::Delta& delta, bool* addedLineEnd) {
    // Draws a new id at each call. Lines sharing an id could have equal attributes, and `push`
    // would then join them into one operation.
    const auto withId = [](DeltaAttributes attributes) {
        attributes.set(keys::kNodeId, text(kit::editor::Editor::newNodeId()));
        return attributes;
    };
    kit::Delta lines;
    bool open = false;
    for (const auto& op : delta.operations()) {
        // An operation that has a node id keeps it and is passed on whole, even with further
        // newlines in its text.
        if (!op.isInsert() || op.attributes.contains(keys::kNodeId)) {
            lines.push(op);
            open = !endsLine(op);
            continue;
        }
        if (op.isEmbed()) {
            // An embed without an id becomes a line of its own, also closing text left open before
            // it.
            lines.push(DeltaOperation::insertEmbed(*op.embed, withId(op.attributes)));
            open = false;
            continue;
        }
        qsizetype from = 0;
        // One operation may hold several lines: "a\nb\nc" gives "a\n" and "b\n", each with a new
        // id, and leaves "c" over.
        for (qsizetype end = op.text.indexOf(QLatin1Char('\n')); end >= 0; end = op.text.indexOf(QLatin1Char('\n'), from)) {
            lines.push(DeltaOperation::insert(op.text.mid(from, end + 1 - from), withId(op.attributes)));
            from = end + 1;
        }
        // The rest gets no id, as its line is not closed yet; the next line end closes it together
        // with what follows.
        if (from < op.text.size()) lines.push(DeltaOperation::insert(op.text.mid(from), op.attributes));
        // An empty text changes nothing here, so a line left open by an earlier operation remains
        // open.
        if (from < op.text.size()) open = true;
        else if (from > 0) open = false;
    }
    if (addedLineEnd) *addedLineEnd = open;
    // `deltaToNodes` would report an unclosed rest as orphaned, so a newline is added;
    // `addedLineEnd` tells the caller that the nodes now hold a line end the delta lacked. An
    // empty delta is not open and gets none.
    if (open) lines.push(DeltaOperation::insert(QStringLiteral("\n"), withId({})));
    return deltaToNodes(lines);
}

std::unique_ptr<kit::editor::MutableDocument> EditorDocumentToDeltaConverter::deltaToEditorDocument(const kit::Delta& delta) {
    return std::make_unique<kit::editor::MutableDocument>(deltaToNodes(delta));
}

}  // namespace quillane
