#pragma once

// Which floating action bar suits the editor's selection. Pages that host an action-bar overlay
// take one bar along their bottom edge; on this desktop the overlay shows none, but the choice and
// the hiding still run after every edit.

#include "kit/editor/model/document.h"
#include "kit/editor/model/document_position.h"
#include "ui/quillane/business_logic/document/models/block_type.h"

#include <functional>
#include <optional>

namespace quillane {

enum class ActionBarKind {
    // No selection: the overlay's bar goes and link editing ends.
    hide,
    // Nothing changes (a selection over lines none of which takes text styles).
    keep,
    task,
    attachment,
    document,
    empty,
};

struct ActionBarChoice {
    ActionBarKind kind = ActionBarKind::keep;
    // The line's type for the bar's leading icon; none for a bar over several lines.
    std::optional<BlockType> leadingType;
    // The document bar opens in link editing (a link lies in the selection).
    bool linkEditing = false;
    // The document bar's indent buttons (a list item).
    bool indentButtons = false;
    friend bool operator==(const ActionBarChoice&, const ActionBarChoice&) = default;
};

// One line selected: a task line the task bar, an attachment (file or image) the attachment bar, a
// paragraph or list item the document bar (in link editing over a link, with indent buttons for
// a list item), anything else the empty bar. Several lines: the document bar without a leading
// icon when one of them is a paragraph or a list item, else keep. `effectiveType` is the type a
// line shows (an attachment an image once known as one).
ActionBarChoice actionBarChoiceFor(const kit::editor::Document& document, const std::optional<kit::editor::DocumentSelection>& selection,
                                   const std::function<BlockType(const kit::editor::DocumentNode& node)>& effectiveType);

}  // namespace quillane
