/*
 * Builds the printed forms of document changes and edit events, and picks the document changes out
 * of an event list. The printed forms give ids, offsets and lengths but not the inserted or
 * deleted text. Optional parts, such as a missing selection or composing region, print as "none".
 */
#include "kit/editor/model/edit_event.h"

namespace kit::editor {

namespace {

QString describeRange(const std::optional<DocumentRange>& range) { return range ? range->describe() : QStringLiteral("none"); }

QString attributionChangeName(AttributionChange change) {
    return change == AttributionChange::added ? QStringLiteral("added") : QStringLiteral("removed");
}

}  // namespace

QString NodeInsertedEvent::describe() const {
    return QStringLiteral("NodeInsertedEvent(%1 at %2)").arg(nodeId()).arg(insertionIndex_);
}

QString NodeRemovedEvent::describe() const {
    // The removed node may be null, so it is tested before its own describe is called.
    return QStringLiteral("NodeRemovedEvent(%1: %2)").arg(nodeId(), removedNode_ ? removedNode_->describe() : QStringLiteral("none"));
}

QString NodeMovedEvent::describe() const { return QStringLiteral("NodeMovedEvent(%1: %2 -> %3)").arg(nodeId()).arg(from_).arg(to_); }

QString NodeChangeEvent::describe() const { return QStringLiteral("NodeChangeEvent(%1)").arg(nodeId()); }

// Inserting "abc" at offset 2 of node n1 prints as "TextInsertionEvent(n1 at 2, length 3)".
QString TextInsertionEvent::describe() const {
    return QStringLiteral("TextInsertionEvent(%1 at %2, length %3)").arg(nodeId()).arg(offset_).arg(text_.length());
}

QString TextDeletedEvent::describe() const {
    return QStringLiteral("TextDeletedEvent(%1 at %2, length %3)").arg(nodeId()).arg(offset_).arg(deletedText_.length());
}

QString AttributionChangeEvent::describe() const {
    return QStringLiteral("AttributionChangeEvent(%1 %2 %3 over %4..%5)")
        .arg(nodeId(), attributionChangeName(change_), attributions_.describe())
        .arg(range_.start)
        .arg(range_.end);
}

QString selectionChangeTypeName(SelectionChangeType type) {
    // There is no default case, so compilers that check switches over enums can point out an
    // enumerator added without a name.
    switch (type) {
    case SelectionChangeType::placeCaret: return QStringLiteral("placeCaret");
    case SelectionChangeType::pushCaret: return QStringLiteral("pushCaret");
    case SelectionChangeType::expandSelection: return QStringLiteral("expandSelection");
    case SelectionChangeType::collapseSelection: return QStringLiteral("collapseSelection");
    case SelectionChangeType::insertContent: return QStringLiteral("insertContent");
    case SelectionChangeType::deleteContent: return QStringLiteral("deleteContent");
    case SelectionChangeType::clearSelection: return QStringLiteral("clearSelection");
    case SelectionChangeType::alteredContent: return QStringLiteral("alteredContent");
    }
    // Reached only by a value outside the enumerators, which then prints as an empty name.
    return {};
}

QString SelectionChangeEvent::describe() const {
    // The four strings go into one arg call, which fills the places in a single pass; chained
    // calls would also replace a place marker occurring inside an earlier argument.
    return QStringLiteral("SelectionChangeEvent(%1, %2 -> %3, %4)")
        .arg(selectionChangeTypeName(changeType_), describeSelection(oldSelection_), describeSelection(newSelection_), reason_);
}

QString ComposingRegionChangeEvent::describe() const {
    return QStringLiteral("ComposingRegionChangeEvent(%1 -> %2)").arg(describeRange(oldRegion_), describeRange(newRegion_));
}

QString Intention::describe() const {
    // Stays empty if the kind matches no case below.
    QString kind;
    switch (kind_) {
    case IntentionKind::splitParagraph: kind = QStringLiteral("splitParagraph"); break;
    case IntentionKind::splitListItem: kind = QStringLiteral("splitListItem"); break;
    case IntentionKind::splitTask: kind = QStringLiteral("splitTask"); break;
    }
    return QStringLiteral("Intention(%1, %2)").arg(kind, isStart_ ? QStringLiteral("start") : QStringLiteral("end"));
}

// Selection, composing and intention events are skipped, as is a null entry, since dynamic_cast
// turns null into null. The order of the list is kept, which matters because a later change can
// build on the positions left by an earlier one.
DocumentChangeLog documentChangesOf(const EditEvents& events) {
    DocumentChangeLog out;
    for (const auto& e : events)
        if (const auto* edit = dynamic_cast<const DocumentEdit*>(e.get())) out.push_back(edit->change());
    return out;
}

}  // namespace kit::editor
