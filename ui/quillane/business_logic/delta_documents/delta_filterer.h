#pragma once

#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/utils/changed_lines.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quillane {

// The body an editor shows: the full body without the lines of the tasks the page hides
// (completed tasks), with every change mapped between the two. A task line of a stored body is
// one insert carrying its "task_id", so leaving out that operation leaves out the whole line.
class DeltaFilterer {
public:
    const kit::Delta& fullDocument() const { return full_; }
    void setFullDocument(kit::Delta document);
    const QSet<QString>& hiddenTaskIds() const { return hidden_; }
    // The same ids as before change nothing.
    void setHiddenTaskIds(QSet<QString> taskIds);

    const kit::Delta& filteredDocument();

    // A change of the full body (remote changes, undo, redo) composed onto it; returns the same
    // change on the filtered body, in which the lines of hidden tasks never appear. Throws
    // InvalidDeltaDocumentError when the full body would not be valid.
    kit::Delta composeChangeOnFullDocument(const kit::Delta& change);
    // A change of the filtered body (the user's edits) composed onto it; returns the change of the
    // full body, which leaves every hidden task line whole and at the start of a line. Throws
    // InvalidDeltaDocumentError when either body would not be valid.
    // `result`, when given, is the filtered body the change leads to as its maker holds it: where
    // the composed body holds an operation equal to the maker's at the same place, it takes the
    // maker's (its text and attributes shared), so that the next comparison with the maker's
    // body passes over the unchanged operations without reading them.
    kit::Delta composeChangeOnFilteredDocument(const kit::Delta& change, const kit::Delta* result = nullptr);

private:
    void shareOperationsWith(const kit::Delta& body);
    bool isHidden(const kit::DeltaOperation& operation) const;
    // Deletes the hidden task lines of the full body, retains the rest.
    const kit::Delta& removal();
    // Applied to the filtered body, puts the hidden task lines back.
    const kit::Delta& inverseRemoval();
    void dropRemovals();
    kit::Delta mapToFullDocument(const kit::Delta& filteredChange);
    // Moves visible text that follows hidden lines standing inside a line in front of them.
    std::optional<kit::Delta> fixUp() const;

    // Checks `after`, made in place by `splice` of `change`: in whole until a full body was found
    // valid, then only where the change touched it.
    void validate(const BodySplice& splice, const kit::Delta& change, const kit::Delta& after) const;

    kit::Delta full_;
    // The full body was checked, and so its filtered body is valid too.
    bool fullValid_ = false;
    QSet<QString> hidden_;
    std::optional<kit::Delta> filtered_;
    std::optional<kit::Delta> removal_;
    std::optional<kit::Delta> inverseRemoval_;
};

}  // namespace quillane
