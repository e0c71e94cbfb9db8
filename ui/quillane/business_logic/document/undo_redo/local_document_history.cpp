#include "ui/quillane/business_logic/document/undo_redo/local_document_history.h"

#include "ui/quillane/business_logic/document/undo_redo/undo_redo_side_effect_resolver.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"

#include "kit/async/clock.h"

namespace quillane {

namespace {

SideEffectPtr composeSideEffects(const SideEffectPtr& newer, const SideEffectPtr& older) {
    if (!newer) return older;
    if (!older) return newer;
    return newer->compose(older);
}

}  // namespace

HistoryEntry HistoryEntry::invert(const kit::Delta& document) const {
    return HistoryEntry{change.invert(document), sideEffect ? sideEffect->invert() : nullptr};
}

HistoryEntry HistoryEntry::compose(const HistoryEntry& older) const {
    return HistoryEntry{change.compose(older.change), composeSideEffects(sideEffect, older.sideEffect)};
}

QString HistoryEntry::toString() const {
    return QStringLiteral("_HistoryEntry{change: ") + change.toString() + QStringLiteral(", sideEffect: ") + sideEffectText(sideEffect) +
           QLatin1Char('}');
}

LocalDocumentHistory::LocalDocumentHistory(kit::Delta document, std::shared_ptr<const UndoRedoSideEffectResolver> resolver)
    : document_(document.normalized()), resolver_(std::move(resolver)) {}

void LocalDocumentHistory::composeLocalChange(const kit::Delta& change) {
    if (change.isEmpty()) return;
    // The side effects are read from a valid body (the resolver refuses any other): checked
    // whole once, from then on only where each change touches it.
    if (resolver_ && !documentValid_) {
        DeltaDocument::validateDeltaDocument(document_);
        documentValid_ = true;
    }
    // Read from the body before the change, which is changed in place below.
    kit::Delta inverse = change.invert(document_);
    SideEffectPtr sideEffect;
    compose(change, [&](const BodySplice& splice) {
        if (!resolver_) return;
        if (!idCounts_) {
            idCounts_.emplace();
            idCounts_->count(document_.operations(), 0, document_.operations().size(), 1);
        }
        sideEffect = resolver_->createSideEffect(splice, document_, change, &*idCounts_);
    });
    auto entry = prepareHistoryEntry(inverse, std::move(sideEffect));
    // A group that cancels itself out leaves no step, side effects included.
    if (entry.isNotEmpty()) undoStack_.push_back(std::move(entry));
    if (undoStack_.size() > kCapacity) undoStack_.erase(undoStack_.begin());
    redoStack_.clear();
}

void LocalDocumentHistory::compose(const kit::Delta& change, const std::function<void(const BodySplice&)>& also) {
    // The body is kept canonical: taken so, and every compose onto it leaves it so.
    BodySplice splice = composeOntoCanonicalBodyInPlace(document_, change);
    try {
        if (documentValid_) {
            validateSplicedBody(splice, change, document_);
        } else {
            DeltaDocument::validateDeltaDocument(document_);
        }
        if (idCounts_ && splice.previous) {
            idCounts_.reset();
        } else if (idCounts_) {
            idCounts_->count(splice.removed, 0, splice.removed.size(), -1);
            idCounts_->count(document_.operations(), splice.begin, splice.begin + splice.inserted, 1);
        }
        if (also) also(splice);
    } catch (...) {
        undoBodySplice(document_, std::move(splice));
        idCounts_.reset();
        throw;
    }
    documentValid_ = true;
}

HistoryEntry LocalDocumentHistory::prepareHistoryEntry(const kit::Delta& change, SideEffectPtr sideEffect) {
    HistoryEntry entry{change, std::move(sideEffect)};
    const auto now = kit::currentClock().nowMicros();
    // The group start does not move, so a group never lasts longer than the window from its
    // first edit.
    if (groupStartMicros_ && !undoStack_.empty() && now - *groupStartMicros_ <= kMergeWindowMicros) {
        auto top = std::move(undoStack_.back());
        undoStack_.pop_back();
        return entry.compose(top);
    }
    groupStartMicros_ = now;
    return entry;
}

void LocalDocumentHistory::composeRemoteChange(const kit::Delta& change) {
    transformHistory(undoStack_, change);
    transformHistory(redoStack_, change);
    compose(change);
}

void LocalDocumentHistory::transformHistory(std::vector<HistoryEntry>& stack, kit::Delta remote) {
    for (auto it = stack.end(); it != stack.begin();) {
        --it;
        const auto own = it->change;
        // The remote change counts as first: its inserts at a shared position stay before ours.
        auto rebased = remote.transform(own, true);
        remote = own.transform(remote, false);
        if (rebased.isEmpty()) {
            it = stack.erase(it);
        } else {
            it->change = std::move(rebased);
        }
    }
}

kit::Delta LocalDocumentHistory::undo() { return applyChange(undoStack_, redoStack_, QStringLiteral("undo")); }

kit::Delta LocalDocumentHistory::redo() { return applyChange(redoStack_, undoStack_, QStringLiteral("redo")); }

kit::Delta LocalDocumentHistory::applyChange(std::vector<HistoryEntry>& from, std::vector<HistoryEntry>& to, const QString& label) {
    if (from.empty()) return {};
    auto entry = std::move(from.back());
    from.pop_back();
    auto reverse = entry.invert(document_);
    compose(entry.change);
    groupStartMicros_.reset();
    if (reverse.change.isEmpty()) reverse = entry.invert(document_);
    to.push_back(std::move(reverse));
    if (entry.sideEffect && resolver_) resolver_->applySideEffect(*entry.sideEffect, label);
    return entry.change;
}

void LocalDocumentHistory::clear() {
    undoStack_.clear();
    redoStack_.clear();
    groupStartMicros_.reset();
}

}  // namespace quillane
