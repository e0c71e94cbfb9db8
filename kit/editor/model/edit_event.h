/*
 * Defines the entries of a transaction's change list: document edits, selection changes, composing
 * region changes and intention markers. They share one base and travel as pointers to const, so
 * several readers can hold the same event without one altering it for the others. A reader finds
 * the concrete kind with a dynamic_cast, as documentChangesOf does to extract the document
 * changes.
 */
#pragma once

#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_position.h"

#include <memory>
#include <optional>
#include <vector>

namespace kit::editor {

// One entry of a transaction's change list.
class EditEvent {
public:
    virtual ~EditEvent() = default;
    virtual QString describe() const = 0;
};

using EditEventPtr = std::shared_ptr<const EditEvent>;
using EditEvents = std::vector<EditEventPtr>;

// A change of the document.
class DocumentEdit : public EditEvent {
public:
    // The change must not be null, because describe dereferences it without a test.
    explicit DocumentEdit(DocumentChangePtr change) : change_(std::move(change)) {}
    const DocumentChangePtr& change() const { return change_; }
    QString describe() const override { return QStringLiteral("DocumentEdit -> ") + change_->describe(); }

private:
    DocumentChangePtr change_;
};

// Returns the base pointer type, so the result can go straight into an EditEvents list or to
// logChange.
inline EditEventPtr documentEdit(DocumentChangePtr change) { return std::make_shared<DocumentEdit>(std::move(change)); }

// A new enumerator also needs a case in selectionChangeTypeName, or it prints as an empty name.
enum class SelectionChangeType {
    placeCaret,
    pushCaret,
    expandSelection,
    collapseSelection,
    insertContent,
    deleteContent,
    clearSelection,
    alteredContent,
};

QString selectionChangeTypeName(SelectionChangeType type);

namespace SelectionReason {
// Reasons are plain strings, not an enum, so an event can carry one that is not listed here.
inline const QString userInteraction = QStringLiteral("userInteraction");
inline const QString contentChange = QStringLiteral("contentChange");
}  // namespace SelectionReason

// Holds both selections by value, so the event still tells what changed after the selection has
// moved on. An empty optional stands for no selection, on either side.
class SelectionChangeEvent : public EditEvent {
public:
    SelectionChangeEvent(std::optional<DocumentSelection> oldSelection, std::optional<DocumentSelection> newSelection,
                         SelectionChangeType changeType, QString reason)
        : oldSelection_(std::move(oldSelection)), newSelection_(std::move(newSelection)), changeType_(changeType),
          reason_(std::move(reason)) {}
    const std::optional<DocumentSelection>& oldSelection() const { return oldSelection_; }
    const std::optional<DocumentSelection>& newSelection() const { return newSelection_; }
    SelectionChangeType changeType() const { return changeType_; }
    const QString& reason() const { return reason_; }
    QString describe() const override;

private:
    std::optional<DocumentSelection> oldSelection_;
    std::optional<DocumentSelection> newSelection_;
    SelectionChangeType changeType_;
    QString reason_;
};

// An empty region means nothing is being composed: empty to a range is the start of composing, a
// range to empty its end.
class ComposingRegionChangeEvent : public EditEvent {
public:
    ComposingRegionChangeEvent(std::optional<DocumentRange> oldRegion, std::optional<DocumentRange> newRegion)
        : oldRegion_(std::move(oldRegion)), newRegion_(std::move(newRegion)) {}
    const std::optional<DocumentRange>& oldRegion() const { return oldRegion_; }
    const std::optional<DocumentRange>& newRegion() const { return newRegion_; }
    QString describe() const override;

private:
    std::optional<DocumentRange> oldRegion_;
    std::optional<DocumentRange> newRegion_;
};

// A new kind needs its own case in Intention::describe.
enum class IntentionKind { splitParagraph, splitListItem, splitTask };

// Brackets the changes of one user intention (a split) so reactions can see them as one.
class Intention : public EditEvent {
public:
    // One event marks one side only, so a split is logged as a pair of the same kind, with isStart
    // true before its changes and false after them.
    Intention(IntentionKind kind, bool isStart) : kind_(kind), isStart_(isStart) {}
    IntentionKind kind() const { return kind_; }
    bool isStart() const { return isStart_; }
    bool isEnd() const { return !isStart_; }
    QString describe() const override;

private:
    IntentionKind kind_;
    // The single flag serves both sides, so isStart and isEnd can never agree.
    bool isStart_;
};

// The document changes of a change list, in order.
DocumentChangeLog documentChangesOf(const EditEvents& events);

}  // namespace kit::editor
