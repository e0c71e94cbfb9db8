/*
 * Keeps a full body and a filtered one without the hidden task lines in step, translating a change
 * of one into a change of the other. Two deltas link them: removal() leads from the full body to
 * the filtered one, and inverseRemoval() leads back. These and the filtered body are built when
 * first needed and dropped when the full body or the hidden ids are replaced. A change is composed
 * in place, then checked, and undone if the check throws, so a failed call leaves both bodies as
 * they were.
 */
#include "ui/quillane/business_logic/delta_documents/delta_filterer.h"

#include "kit/delta/delta_iterator.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"

#include <vector>

namespace quillane {

namespace {

// An embed counts as a line of its own; empty text ends nothing.
bool endsALine(const kit::DeltaOperation& operation) {
    return operation.isEmbed() || (!operation.text.isEmpty() && operation.text.back() == QLatin1Char('\n'));
}

}  // namespace

void DeltaFilterer::setFullDocument(kit::Delta document) {
    // Kept canonical, as every compose onto it leaves it, so that a change is composed onto it
    // where it touches the body alone.
    full_ = document.normalized();
    // The new body has not been checked yet, so the next change has it validated in whole.
    fullValid_ = false;
    filtered_.reset();
    dropRemovals();
}

void DeltaFilterer::setHiddenTaskIds(QSet<QString> taskIds) {
    if (taskIds == hidden_) return;
    hidden_ = std::move(taskIds);
    filtered_.reset();
    dropRemovals();
}

void DeltaFilterer::dropRemovals() {
    removal_.reset();
    inverseRemoval_.reset();
}

bool DeltaFilterer::isHidden(const kit::DeltaOperation& operation) const {
    if (hidden_.isEmpty()) return false;
    const kit::Json* taskId = operation.attributes.find(delta_keys::kTaskId);
    return taskId && taskId->is_string() && hidden_.contains(QString::fromStdString(taskId->get<std::string>()));
}

// Take three lines A, B and C of two characters each, line end included, with B hidden: the result
// is retain 2, delete 2, and trim drops the closing retain 2.
const kit::Delta& DeltaFilterer::removal() {
    if (!removal_) {
        kit::Delta removal;
        for (const auto& operation : full_.operations()) {
            const qsizetype length = operation.length();
            if (length == 0) continue;
            if (isHidden(operation)) {
                removal.remove(length);
            } else {
                removal.retain(length);
            }
        }
        removal_ = removal.trim();
    }
    return *removal_;
}

const kit::Delta& DeltaFilterer::inverseRemoval() {
    // Inverting reads the text and attributes of the hidden lines from the full body, so full_
    // must still be the one removal() describes. With line B hidden as above, this gives retain 2,
    // insert line B.
    if (!inverseRemoval_) inverseRemoval_ = removal().invert(full_);
    return *inverseRemoval_;
}

const kit::Delta& DeltaFilterer::filteredDocument() {
    if (!filtered_) filtered_ = full_.compose(removal());
    return *filtered_;
}

void DeltaFilterer::validate(const BodySplice& splice, const kit::Delta& change, const kit::Delta& after) const {
    if (fullValid_) {
        validateSplicedBody(splice, change, after);
    } else {
        DeltaDocument::validateDeltaDocument(after);
    }
}

kit::Delta DeltaFilterer::composeChangeOnFullDocument(const kit::Delta& change) {
    // A copy, because dropRemovals() empties the cached delta, and the rebase below needs the
    // hidden lines as they stood before the change.
    const kit::Delta before = removal();
    // Both bodies are changed in place: the full body first, put back when it is not valid.
    BodySplice splice = composeOntoCanonicalBodyInPlace(full_, change);
    try {
        validate(splice, change, full_);
    } catch (...) {
        // The filtered body and the cached removals are still untouched here, so putting the full
        // body back is enough.
        undoBodySplice(full_, std::move(splice));
        throw;
    }
    fullValid_ = true;
    dropRemovals();
    // Positions lose the hidden lines in front of them: with line B hidden, retain 4, insert x
    // becomes retain 2, insert x.
    const kit::Delta rebased = before.transform(change, true);
    kit::Delta result;
    for (const auto& operation : rebased.operations()) {
        // A hidden task's line that the change brings stays out of the filtered body.
        if (operation.isInsert() && isHidden(operation)) continue;
        result.push(operation);
    }
    result.trim();
    // With no cached filtered body there is nothing to update; filteredDocument() builds it later
    // from the new full body.
    if (filtered_) composeOntoCanonicalBodyInPlace(*filtered_, result);
    return result;
}

kit::Delta DeltaFilterer::mapToFullDocument(const kit::Delta& filteredChange) {
    using kit::delta_detail::DeltaIterator;
    DeltaIterator change(filteredChange.operations());
    DeltaIterator hiddenLines(inverseRemoval().operations());
    kit::Delta mapped;
    while (change.hasNext()) {
        // An insert is taken before a hidden line at the same position, so new text lands in front
        // of it. With line B hidden, retain 2, insert x stays as it is, while retain 2, delete 1
        // becomes retain 4, delete 1 and so hits line C, not B.
        if (change.peekKind() == kit::DeltaOperation::Kind::Insert) {
            mapped.push(change.next());
        } else if (hiddenLines.peekKind() == kit::DeltaOperation::Kind::Insert) {
            // A hidden line stands here in the full body: pass over it.
            mapped.retain(hiddenLines.next().length());
        } else {
            const qsizetype length = std::min(change.peekLength(), hiddenLines.peekLength());
            hiddenLines.next(length);
            mapped.push(change.next(length));
        }
    }
    return mapped.trim();
}

// If x is typed in front of C while B is hidden, mapping gives the lines A, xB, C, with B inside a
// line. The fix is retain 3, insert line C, retain 2, delete 2, which makes them A, xC, B. The
// filtered body reads A, xC either way.
std::optional<kit::Delta> DeltaFilterer::fixUp() const {
    std::optional<kit::Delta> fix;
    if (hidden_.isEmpty()) return fix;
    std::vector<const kit::DeltaOperation*> held;
    // counted is the length to retain before the next repair; moved is the length of visible text
    // already inserted in front of the held lines.
    qsizetype counted = 0;
    qsizetype moved = 0;
    bool atLineStart = true;
    for (const auto& operation : full_.operations()) {
        const bool hidden = isHidden(operation);
        const qsizetype length = operation.length();
        if (held.empty()) {
            if (!hidden) {
                counted += length;
                atLineStart = endsALine(operation);
            } else if (atLineStart) {
                counted += length;
            } else {
                if (!fix) fix.emplace();
                fix->retain(counted);
                held.push_back(&operation);
            }
            continue;
        }
        if (hidden) {
            held.push_back(&operation);
            continue;
        }
        // Visible text after hidden lines that stand inside a line moves in front of them, up to
        // and including its line end.
        if (operation.isEmbed()) {
            fix->insertEmbed(*operation.embed, operation.attributes);
        } else {
            fix->insert(operation.text, operation.attributes);
        }
        moved += length;
        if (endsALine(operation)) {
            // Steps over the held lines and deletes the originals of the text inserted before
            // them. The next repair counts from this point.
            for (const auto* line : held) fix->retain(line->length());
            fix->remove(moved);
            held.clear();
            counted = 0;
            moved = 0;
            atLineStart = true;
        }
    }
    if (fix) fix->trim();
    if (fix && fix->isEmpty()) return std::nullopt;
    return fix;
}

kit::Delta DeltaFilterer::composeChangeOnFilteredDocument(const kit::Delta& change, const kit::Delta* result) {
    filteredDocument();
    // Both bodies are changed in place, and put back as they were when either is not valid.
    BodySplice filteredSplice = composeOntoCanonicalBodyInPlace(*filtered_, change);
    std::optional<BodySplice> fullSplice;
    std::optional<kit::Delta> previousFull;
    kit::Delta mapped;
    std::optional<kit::Delta> fix;
    try {
        validate(filteredSplice, change, *filtered_);
        // The mapping depends on where the hidden lines stand in the full body, so it has to be
        // made before that body changes.
        mapped = mapToFullDocument(change);
        fullSplice = composeOntoCanonicalBodyInPlace(full_, mapped);
        fix = fixUp();
        if (fix) {
            // Rare (hidden lines standing inside a line): checked against the whole body before.
            previousFull = full_;
            undoBodySplice(*previousFull, BodySplice(*fullSplice));
            // Folded into one change, so the returned delta leads from the old full body to the
            // repaired one.
            mapped = mapped.compose(*fix);
            full_ = full_.compose(*fix);
            if (fullValid_) {
                DeltaDocument::validateChangedDocument(*previousFull, mapped, full_);
            } else {
                DeltaDocument::validateDeltaDocument(full_);
            }
        } else {
            validate(*fullSplice, mapped, full_);
        }
    } catch (...) {
        // Once the fix is composed, the splice no longer describes full_, so the saved body is put
        // back instead.
        if (previousFull) {
            full_ = std::move(*previousFull);
        } else if (fullSplice) {
            undoBodySplice(full_, std::move(*fullSplice));
        }
        undoBodySplice(*filtered_, std::move(filteredSplice));
        throw;
    }
    fullValid_ = true;
    if (result) shareOperationsWith(*result);
    // A fix moves hidden lines, so the removals are rebuilt later; otherwise rebasing them is
    // enough. The flag puts the change first at a shared position, as mapToFullDocument() does: a
    // two-character line inserted at 2 turns retain 2, insert line B into retain 4, insert line B.
    if (fix) {
        dropRemovals();
    } else {
        if (removal_) removal_ = mapped.transform(*removal_, true);
        if (inverseRemoval_) inverseRemoval_ = change.transform(*inverseRemoval_, true);
    }
    return mapped;
}

void DeltaFilterer::shareOperationsWith(const kit::Delta& body) {
    const auto& mine = filtered_->operations();
    const auto& theirs = body.operations();
    // Operations are paired by index, so bodies with different operation counts are left alone.
    if (body.sharesOperationsWith(*filtered_) || mine.size() != theirs.size()) return;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const kit::DeltaOperation& own = mine[i];
        const kit::DeltaOperation& other = theirs[i];
        if (own.kind != other.kind || own.isEmbed() || other.isEmbed()) continue;
        // Comparing addresses spares reading text that is already shared. The size is checked as
        // well, since equal addresses alone do not prove equal length.
        const bool sharedText = own.text.constData() == other.text.constData() && own.text.size() == other.text.size();
        if (sharedText && &own.attributes.entries() == &other.attributes.entries()) continue;
        // In place: the body is this filterer's alone, and only the one operation is put in.
        if (own == other) filtered_->replaceOperations(i, i + 1, {other});
    }
}

}  // namespace quillane
