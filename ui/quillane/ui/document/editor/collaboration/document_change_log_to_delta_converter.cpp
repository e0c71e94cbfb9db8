/*
 * Turns a log of document changes into one delta written against the body as it stood before them.
 * A table of lines keeps each node's old length, offset and attributes; translate() takes
 * positions from it and new content from the document, which must already hold the changes.
 * convert() joins the resulting pieces in body order and only then brings the table up to date,
 * since an earlier refresh would lose the old positions. A log that cannot be translated with
 * certainty makes the result wholeDocument instead of a delta.
 */
#include "ui/quillane/ui/document/editor/collaboration/document_change_log_to_delta_converter.h"

#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"

#include <QSet>

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace quillane {

namespace {

using Converter = EditorDocumentToDeltaConverter;
using kit::DeltaAttributes;
using kit::editor::NodePtr;

const kit::editor::TextNode* asText(const NodePtr& node) { return dynamic_cast<const kit::editor::TextNode*>(node.get()); }

bool isTaskLine(const kit::editor::DocumentNode& node) { return typeid(node) == typeid(TaskItemNode); }

// The operations of `text`'s characters [start, end) with the line's attributes and each run's
// inline attributes.
void appendText(kit::Delta& out, const kit::editor::AttributedText& text, int start, int end, const DeltaAttributes& line) {
    for (const auto& run : text.runs()) {
        // A run's end is its last character, hence the + 1: a run from 0 to 3 cut to [2, 5) gives
        // from = 2 and to = 4, two characters.
        const int from = std::max(run.start, start);
        const int to = std::min(run.end + 1, end);
        if (from >= to) continue;
        // Each run starts from a fresh copy of the line's attributes, so one run's formatting does
        // not leak into the next.
        DeltaAttributes attributes = line;
        Converter::addInlineAttributes(run.attributions, attributes);
        out.insert(text.text().mid(from, to - from), attributes);
    }
}

// The delta form of changed attributions: set (added) or removed (null).
std::optional<DeltaAttributes> attributionChangeAttributes(const kit::editor::AttributionSet& attributions, bool added) {
    DeltaAttributes present;
    Converter::addInlineAttributes(attributions, present);
    int links = 0;
    for (const auto& attribution : attributions) {
        if (dynamic_cast<const kit::editor::LinkAttribution*>(attribution.get())) ++links;
    }
    // A delta has one "link" key, so with several links in the set it cannot say which one is
    // meant; the key is dropped, and with nothing else left the result is nullopt, which
    // translate() passes over.
    if (links > 1) present.remove(QStringLiteral("link"));
    if (present.empty()) return std::nullopt;
    if (added) return present;
    DeltaAttributes removed;
    for (const auto& [key, value] : present.entries()) removed.set(key, kit::Json());
    return removed;
}

// Inline attributes of a text line's characters, as the body holds them.
kit::Delta inlineForm(const kit::editor::AttributedText& text) {
    kit::Delta out;
    appendText(out, text, 0, text.length(), {});
    return out;
}

}  // namespace

// One change placed in the old body: written at `position` after everything before it.
struct DocumentChangeLogToDeltaConverter::Piece {
    // Counted in the old body and not shifted by other pieces of the same log; convert() does the
    // stepping.
    qsizetype position = 0;
    int rank = 0;  // at one position: inserted lines first, then changes of the text there
    int sequence = 0;
    kit::Delta operations;
    qsizetype consumed = 0;  // old characters the operations retain or delete
};

DocumentChangeLogToDeltaConverter::DocumentChangeLogToDeltaConverter(DocumentProvider document) : document_(std::move(document)) {
    // Reads the document at once, so that the first convert() already has an old state to measure
    // against.
    updateInternalDocumentRepresentation();
}

void DocumentChangeLogToDeltaConverter::updateInternalDocumentRepresentation() {
    const kit::editor::Document& document = document_();
    if (refreshInPlace(document)) return;
    // The old table is taken out and used as a store: entries whose node object is unchanged move
    // over, sparing a new read of text and attributes.
    std::vector<NodeInfo> old = std::exchange(lines_, {});
    const QHash<QString, int> oldIndex = std::exchange(indexById_, {});
    lines_.reserve(std::size_t(document.nodeCount()));
    indexById_.reserve(document.nodeCount());
    qsizetype offset = 0;
    for (int i = 0; i < document.nodeCount(); ++i) {
        NodeInfo info;
        info.node = document.nodeAt(i);
        // The same node object as before: what the table read of it still holds.
        const auto before = oldIndex.constFind(info.node->id());
        if (before != oldIndex.constEnd() && old[std::size_t(*before)].node == info.node) {
            info = std::move(old[std::size_t(*before)]);
        } else {
            info.isTextLine = Converter::isTextLine(*info.node);
            // A text line's length leaves out its line end; a line without text counts as one
            // character.
            info.length = info.isTextLine ? asText(info.node)->text().length() : 1;
            info.attributes = Converter::lineAttributes(info.node);
        }
        info.offset = offset;
        // Text lines of 5 and 3 characters take 6 and 4 with their ends, so they start at 0 and 6
        // and the body ends at 10.
        offset += info.lineLength();
        indexById_.insert(info.node->id(), i);
        lines_.push_back(std::move(info));
    }
    bodyLength_ = offset;
}

bool DocumentChangeLogToDeltaConverter::refreshInPlace(const kit::editor::Document& document) {
    // The same ids in the same places (a remote change to some lines' content): the index by id
    // holds, only the lines whose objects changed are read again.
    const int count = document.nodeCount();
    if (count != int(lines_.size())) return false;
    // This pass only checks and collects, so a false return leaves the table as it was.
    std::vector<NodePtr> nodes;
    nodes.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        NodePtr node = document.nodeAt(i);
        const NodePtr& known = lines_[std::size_t(i)].node;
        if (node != known && (!node || !known || node->id() != known->id())) return false;
        nodes.push_back(std::move(node));
    }
    // A changed length moves every line below it, so all offsets are counted again, also for lines
    // whose objects stayed.
    qsizetype offset = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        NodeInfo& info = lines_[i];
        if (nodes[i] != info.node) {
            info.node = std::move(nodes[i]);
            info.isTextLine = Converter::isTextLine(*info.node);
            info.length = info.isTextLine ? asText(info.node)->text().length() : 1;
            info.attributes = Converter::lineAttributes(info.node);
        }
        info.offset = offset;
        offset += info.lineLength();
    }
    bodyLength_ = offset;
    return true;
}

ChangeLogConversion DocumentChangeLogToDeltaConverter::convert(const kit::editor::DocumentChangeLog& changes) {
    ChangeLogConversion result;
    const auto pieces = translate(changes);
    if (!pieces) {
        result.kind = ChangeLogConversion::Kind::wholeDocument;
    } else {
        // cursor counts the old characters already covered. A piece at 3 consuming 2 and one at 9
        // give retain 3, the first operations, retain 4, the second operations.
        qsizetype cursor = 0;
        for (const auto& piece : *pieces) {
            if (piece.position < cursor) {
                result.kind = ChangeLogConversion::Kind::wholeDocument;
                break;
            }
            result.delta.retain(piece.position - cursor);
            for (const auto& op : piece.operations.operations()) result.delta.push(op);
            cursor = piece.position + piece.consumed;
        }
        if (result.kind != ChangeLogConversion::Kind::wholeDocument) {
            result.delta.trim();
            result.kind = result.delta.isEmpty() ? ChangeLogConversion::Kind::none : ChangeLogConversion::Kind::delta;
        }
    }
    // The loop may have stopped halfway, so a delta begun but not finished is thrown away.
    if (result.kind != ChangeLogConversion::Kind::delta) result.delta = kit::Delta();
    // The table is renewed whatever the result, because the next log starts from the document as
    // it is now.
    if (!refreshChangedLines(changes)) updateInternalDocumentRepresentation();
    return result;
}

// Reads again only the lines the log names, so it relies on the log naming each changed line. The
// checks come first, and a false return leaves the table untouched for the full update.
bool DocumentChangeLogToDeltaConverter::refreshChangedLines(const kit::editor::DocumentChangeLog& changes) {
    const kit::editor::Document& document = document_();
    if (document.nodeCount() != int(lines_.size())) return false;
    int first = int(lines_.size());
    for (const auto& change : changes) {
        const auto* c = change.get();
        if (dynamic_cast<const kit::editor::NodeInsertedEvent*>(c) || dynamic_cast<const kit::editor::NodeRemovedEvent*>(c) ||
            dynamic_cast<const kit::editor::NodeMovedEvent*>(c))
            return false;
        const auto it = indexById_.find(c->nodeId());
        if (it == indexById_.end()) return false;
        const NodePtr node = document.nodeById(c->nodeId());
        if (!node || document.indexOfNode(node->id()) != *it) return false;
        first = std::min(first, *it);
    }
    QSet<int> refreshed;
    for (const auto& change : changes) {
        const int index = indexById_.value(change->nodeId());
        // The document already holds the final state, so a line named twice needs one read.
        if (refreshed.contains(index)) continue;
        refreshed.insert(index);
        NodeInfo& info = lines_[std::size_t(index)];
        info.node = document.nodeAt(index);
        info.isTextLine = Converter::isTextLine(*info.node);
        info.length = info.isTextLine ? asText(info.node)->text().length() : 1;
        info.attributes = Converter::lineAttributes(info.node);
    }
    // Lines above the first changed one keep their offsets, and so does that line itself, since a
    // change of length shifts only what follows.
    qsizetype offset = first < int(lines_.size()) ? lines_[std::size_t(first)].offset : bodyLength_;
    for (std::size_t i = std::size_t(first); i < lines_.size(); ++i) {
        lines_[i].offset = offset;
        offset += lines_[i].lineLength();
    }
    bodyLength_ = offset;
    return true;
}

// Returns the pieces in body order, or nullopt as soon as one entry cannot be expressed. Positions
// refer to the old table, content to the document after the whole log, so the checks below make
// sure that one entry alone explains the difference in its line.
std::optional<std::vector<DocumentChangeLogToDeltaConverter::Piece>> DocumentChangeLogToDeltaConverter::translate(
    const kit::editor::DocumentChangeLog& changes) const {
    const kit::editor::Document& document = document_();
    std::vector<Piece> pieces;
    QSet<QString> touched;       // existing lines changed by the log: one change each
    QSet<QString> insertedIds;   // lines the log inserted
    std::optional<int> runStart; // the insertion index of the first inserted line
    int runLength = 0;
    bool removed = false;
    int sequence = 0;

    // Finds only lines of the old body: a text change to a line inserted by the same log gets null
    // here and ends the translation.
    auto lineOf = [this](const QString& id) -> const NodeInfo* {
        const auto it = indexById_.find(id);
        return it == indexById_.end() ? nullptr : &lines_[std::size_t(*it)];
    };
    // A second change of one existing line is written against text the first one changed:
    // not translated.
    auto touch = [&touched](const QString& id) {
        if (touched.contains(id)) return false;
        touched.insert(id);
        return true;
    };

    for (const auto& change : changes) {
        const QString& id = change->nodeId();
        if (const auto* insertion = dynamic_cast<const kit::editor::NodeInsertedEvent*>(change.get())) {
            const NodePtr node = document.nodeById(id);
            // The node must still be in the document, be new to the table and be inserted only
            // once; one inserted and removed again in the same log fails here.
            if (!node || lineOf(id) || insertedIds.contains(id)) return std::nullopt;
            // One run of consecutive insertions: they all stand before the same old line.
            if (!runStart) runStart = insertion->insertionIndex();
            else if (insertion->insertionIndex() != *runStart + runLength) return std::nullopt;
            ++runLength;
            insertedIds.insert(id);
            Piece piece;
            const int oldIndex = *runStart;
            piece.position = oldIndex >= int(lines_.size()) ? bodyLength_ : lines_[std::size_t(oldIndex)].offset;
            piece.rank = 0;
            piece.sequence = sequence++;
            piece.operations = Converter::nodeToDelta(node);
            pieces.push_back(std::move(piece));
        } else if (dynamic_cast<const kit::editor::NodeRemovedEvent*>(change.get())) {
            const NodeInfo* line = lineOf(id);
            if (!line || !touch(id)) return std::nullopt;
            removed = true;
            Piece piece;
            piece.position = line->offset;
            piece.rank = 1;
            piece.sequence = sequence++;
            piece.operations.remove(line->lineLength());
            piece.consumed = line->lineLength();
            pieces.push_back(std::move(piece));
        } else if (const auto* inserted = dynamic_cast<const kit::editor::TextInsertionEvent*>(change.get())) {
            const NodeInfo* line = lineOf(id);
            const NodePtr node = document.nodeById(id);
            const auto* now = asText(node);
            const int length = inserted->text().length();
            if (!line || !line->isTextLine || !now || !touch(id)) return std::nullopt;
            // A newline inside a line would end it in the body.
            if (inserted->text().text().contains(QLatin1Char('\n'))) return std::nullopt;
            // The line must have grown by just this text: 5 old characters and 2 inserted need 7
            // now, with the offset from 0 to 5. Another sum means that something else changed too.
            if (now->text().length() != line->length + length || inserted->offset() < 0 || inserted->offset() > line->length) {
                return std::nullopt;
            }
            if (Converter::lineAttributes(node) != line->attributes) return std::nullopt;
            Piece piece;
            piece.position = line->offset + inserted->offset();
            piece.rank = 1;
            piece.sequence = sequence++;
            if (isTaskLine(*node)) {
                // A task's title travels without its formatting.
                piece.operations.insert(inserted->text().text(), line->attributes);
            } else {
                // Taken from the current text and not from the event, so the characters carry the
                // formatting they have now.
                appendText(piece.operations, now->text(), inserted->offset(), inserted->offset() + length, line->attributes);
            }
            pieces.push_back(std::move(piece));
        } else if (const auto* deleted = dynamic_cast<const kit::editor::TextDeletedEvent*>(change.get())) {
            const NodeInfo* line = lineOf(id);
            const auto* now = asText(document.nodeById(id));
            const int length = deleted->deletedText().length();
            if (!line || !line->isTextLine || !now || !touch(id)) return std::nullopt;
            // The line must have shrunk by just this text: 5 old characters less 2 deleted leave
            // 3, and the offset is then at most 3.
            if (now->text().length() != line->length - length || deleted->offset() < 0 || deleted->offset() + length > line->length) {
                return std::nullopt;
            }
            if (Converter::lineAttributes(document.nodeById(id)) != line->attributes) return std::nullopt;
            Piece piece;
            piece.position = line->offset + deleted->offset();
            piece.rank = 1;
            piece.sequence = sequence++;
            piece.operations.remove(length);
            piece.consumed = length;
            pieces.push_back(std::move(piece));
        } else if (const auto* attributed = dynamic_cast<const kit::editor::AttributionChangeEvent*>(change.get())) {
            const auto attributes =
                attributionChangeAttributes(attributed->attributions(), attributed->change() == kit::editor::AttributionChange::added);
            const NodeInfo* line = lineOf(id);
            // Skipped before touch(), so formatting with no delta form, or on a task title, does
            // not use up the line's one allowed change.
            if (!attributes || (line && isTaskLine(*line->node))) continue;
            const auto range = attributed->range();
            if (!line || !line->isTextLine || !touch(id)) return std::nullopt;
            // range.end is the last character itself: 2 to 4 retains 3 characters, and the end
            // must stay below the length, which keeps the line end out.
            if (range.start < 0 || range.end < range.start || range.end >= line->length) return std::nullopt;
            Piece piece;
            piece.position = line->offset + range.start;
            piece.rank = 1;
            piece.sequence = sequence++;
            piece.operations.retain(range.end - range.start + 1, *attributes);
            piece.consumed = range.end - range.start + 1;
            pieces.push_back(std::move(piece));
        } else if (dynamic_cast<const kit::editor::NodeChangeEvent*>(change.get())) {
            const NodeInfo* line = lineOf(id);
            const NodePtr node = document.nodeById(id);
            if (!line || !node || !touch(id)) return std::nullopt;
            // Only the line's own attributes may change this way; a changed text (a split's
            // first half, a merge, a retitled task) or kind is not translated.
            if (Converter::isTextLine(*node) != line->isTextLine) return std::nullopt;
            if (line->isTextLine) {
                const auto& before = asText(line->node)->text();
                const auto& after = asText(node)->text();
                if (before.text() != after.text()) return std::nullopt;
                if (!isTaskLine(*node) && inlineForm(before) != inlineForm(after)) return std::nullopt;
            }
            const DeltaAttributes now = Converter::lineAttributes(node);
            const DeltaAttributes difference = DeltaAttributes::diff(line->attributes, now);
            // The line is already marked as touched, so another translated change of it in this
            // log still counts as a second one.
            if (difference.empty()) continue;
            Piece piece;
            piece.rank = 1;
            piece.sequence = sequence++;
            if (line->isTextLine) {
                // Header and quote keys stand on every operation of the line, the rest on its end.
                DeltaAttributes everywhere;
                for (const auto& key : {QStringLiteral("heading"), QStringLiteral("blockquote")}) {
                    if (const auto* value = difference.find(key)) everywhere.set(key, *value);
                }
                // For a line of 5 characters that becomes a heading: retain 5 with the heading
                // key, then retain 1 over the line end with the whole difference, 6 characters
                // consumed.
                piece.operations.retain(line->length, everywhere);
                piece.operations.retain(1, difference);
            } else {
                piece.operations.retain(1, difference);
            }
            piece.position = line->offset;
            piece.consumed = line->lineLength();
            pieces.push_back(std::move(piece));
        } else if (dynamic_cast<const kit::editor::NodeMovedEvent*>(change.get())) {
            return std::nullopt;
        }
        // Other entries (the application's own events) change nothing the body holds.
    }
    // Removals shift the indices insertions are given in.
    if (removed && runStart) return std::nullopt;
    // The log's order need not be the body's order, and convert() can only step forwards. New
    // lines come before changes at the same position, since they stand in front of that old line.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (a.position != b.position) return a.position < b.position;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.sequence < b.sequence;
    });
    return pieces;
}

}  // namespace quillane
