#pragma once

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/model/attribution_set.h"
#include "kit/editor/model/document_position.h"

#include <functional>
#include <optional>

namespace kit::editor {

class Editor;
class DocumentLayout;

// The editing operations keys, the input method and menus share, on one editor and its layout
// (taken from the getter at each call: the layout changes as the view lays out). Each answers
// whether it changed something.
class CommonEditorOperations {
public:
    CommonEditorOperations(Editor& editor, std::function<const DocumentLayout&()> documentLayoutResolver);

    Editor& editor() const { return editor_; }
    const DocumentLayout& layout() const { return layout_(); }

    bool moveCaretUpstream(bool expand = false, std::optional<MovementModifier> modifier = {});
    bool moveCaretDownstream(bool expand = false, std::optional<MovementModifier> modifier = {});
    bool moveCaretUp(bool expand = false);
    bool moveCaretDown(bool expand = false);
    bool moveSelectionTo(const DocumentPosition& position, bool expand);
    bool collapseSelection();
    bool selectAll();
    bool insertPlainText(const QString& text);
    bool insertSoftNewline();
    // Enter: splits the block at the caret (or types "\n" where the node keeps lines).
    bool insertBlockLevelNewline();
    // Backspace and Delete by one character, word or to the line's edge.
    bool deleteUpstream(std::optional<MovementModifier> modifier = {});
    bool deleteDownstream(std::optional<MovementModifier> modifier = {});
    bool toggleAttributions(const AttributionSet& attributions);
    bool indentListItem();
    bool unindentListItem();
    // A paragraph with another block type becomes a plain paragraph.
    bool convertToParagraph();

private:
    bool deleteRange(const DocumentPosition& from, const DocumentPosition& to, const DocumentPosition& caret);
    std::optional<DocumentSelection> selection() const;

    Editor& editor_;
    std::function<const DocumentLayout&()> layout_;
};

}  // namespace kit::editor
