#pragma once

#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect.h"
#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"

#include "kit/delta/delta.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class UndoRedoSideEffectResolver;

// One undo (or redo) step: the change that, applied to the body while the entry is on top of its
// stack, undoes (redoes) the edit, and what must happen outside the body with it.
struct HistoryEntry {
    kit::Delta change;
    SideEffectPtr sideEffect;

    bool isNotEmpty() const { return !change.isEmpty(); }
    // The entry of the opposite direction; `document` is the body `change` applies to.
    HistoryEntry invert(const kit::Delta& document) const;
    // One entry that does this one, then `older`.
    HistoryEntry compose(const HistoryEntry& older) const;
    // "_HistoryEntry{change: <delta>, sideEffect: <side effect or null>}".
    QString toString() const;
};

// The undo and redo stacks of one window's own edits of one body. Edits within one second of the
// first edit of a group are one step; remote changes are transformed into both stacks, so an undo
// leaves other people's changes in place. Time comes from kit::currentClock().
class LocalDocumentHistory {
public:
    static constexpr std::int64_t kMergeWindowMicros = 1'000'000;
    static constexpr std::size_t kCapacity = 100;

    LocalDocumentHistory(kit::Delta document, std::shared_ptr<const UndoRedoSideEffectResolver> resolver);

    // Records a local edit of the full body. An edit that does not give a valid body throws
    // InvalidDeltaDocumentError and changes nothing.
    void composeLocalChange(const kit::Delta& change);
    // Takes in a change that did not come from this window's edits.
    void composeRemoteChange(const kit::Delta& change);
    // The change the caller must apply to the body; empty when there is nothing to undo (redo).
    kit::Delta undo();
    kit::Delta redo();
    // Empties both stacks and forgets the group start; the body stays.
    void clear();

    const kit::Delta& document() const { return document_; }
    const std::vector<HistoryEntry>& undoStack() const { return undoStack_; }
    const std::vector<HistoryEntry>& redoStack() const { return redoStack_; }

private:
    HistoryEntry prepareHistoryEntry(const kit::Delta& change, SideEffectPtr sideEffect);
    kit::Delta applyChange(std::vector<HistoryEntry>& from, std::vector<HistoryEntry>& to, const QString& label);
    static void transformHistory(std::vector<HistoryEntry>& stack, kit::Delta remote);

    // Composes `change` onto the body in place and checks the result: in whole the first time,
    // then only where the change touched it, the body being known valid. A body found invalid
    // is put back and the error thrown; `also`, when given, runs after the check and is undone
    // the same way when it throws.
    void compose(const kit::Delta& change, const std::function<void(const BodySplice&)>& also = {});

    kit::Delta document_;
    bool documentValid_ = false;
    // The body's task, sublist and attachment ids, counted at the first local change and kept
    // from then on.
    std::optional<EmbeddedIdCounts> idCounts_;
    std::optional<std::int64_t> groupStartMicros_;
    std::vector<HistoryEntry> undoStack_;  // oldest first
    std::vector<HistoryEntry> redoStack_;  // oldest first
    std::shared_ptr<const UndoRedoSideEffectResolver> resolver_;
};

}  // namespace quillane
