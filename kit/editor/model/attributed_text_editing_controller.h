#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/listener_list.h"
#include "kit/editor/model/text_layout.h"

#include <functional>
#include <optional>

namespace kit::editor {

// How far a horizontal caret move goes; none moves one character (grapheme cluster).
enum class MovementModifier { word, line, paragraph };

QString movementModifierName(MovementModifier modifier);

// The state of a single-line or multi-line rich-text field: attributed text, a selection, the
// composing region of the input method and the composing attributions, which text typed at the
// caret takes. Every operation is virtual so that fields with tokens can refine them; each
// change ends in notifyListeners().
class AttributedTextEditingController {
public:
    explicit AttributedTextEditingController(AttributedText text = {}, TextSelection selection = {});
    virtual ~AttributedTextEditingController();
    AttributedTextEditingController(const AttributedTextEditingController&) = delete;
    AttributedTextEditingController& operator=(const AttributedTextEditingController&) = delete;

    virtual const AttributedText& text() const { return text_; }
    virtual void setText(const AttributedText& text);
    virtual const TextSelection& selection() const { return selection_; }
    virtual void setSelection(const TextSelection& selection);
    virtual const std::optional<TextRange>& composingRegion() const { return composingRegion_; }
    virtual void setComposingRegion(std::optional<TextRange> region);

    virtual const AttributionSet& composingAttributions() const { return composingAttributions_; }
    virtual void setComposingAttributions(const AttributionSet& attributions);
    virtual void addComposingAttributions(const AttributionSet& attributions);
    virtual void removeComposingAttributions(const AttributionSet& attributions);
    virtual void clearComposingAttributions();

    // Replaces the selection (or inserts at the caret) with `text` carrying the composing
    // attributions; the caret ends behind it. Without a valid selection the text is appended.
    virtual void insertAtCaret(const QString& text, std::optional<TextRange> newComposingRegion = {});
    // Inserts attributed text at `insertIndex`; the selection moves with the text after it
    // unless `newSelection` is given.
    virtual void insert(const AttributedText& newText, int insertIndex,
                        std::optional<TextSelection> newSelection = {},
                        std::optional<TextRange> newComposingRegion = {});
    // Deletes [from, to) (the name `delete` is taken by the language); the selection moves
    // with the text unless `newSelection` is given.
    virtual void deleteText(int from, int to, std::optional<TextSelection> newSelection = {},
                            std::optional<TextRange> newComposingRegion = {});
    // Backspace (upstream) or Delete (downstream): the selection when expanded, else one
    // character beside the caret.
    virtual void deleteCharacter(TextAffinity affinity);
    virtual void addTextAttributions(const AttributionSet& attributions, SpanRange range);
    virtual void removeTextAttributions(const AttributionSet& attributions, SpanRange range);
    virtual void clear();

    virtual void moveCaretHorizontally(bool expandSelection, bool moveLeft,
                                       std::optional<MovementModifier> movementModifier,
                                       const TextLayout& textLayout);
    virtual void moveCaretVertically(bool expandSelection, bool moveUp, const TextLayout& textLayout);

    kit::Subscription addListener(std::function<void()> listener);
    virtual void notifyListeners();
    virtual void dispose();

private:
    TextSelection shiftedSelection(int at, int delta) const;

    AttributedText text_;
    TextSelection selection_;
    std::optional<TextRange> composingRegion_;
    AttributionSet composingAttributions_;
    ListenerList<> listeners_;
};

}  // namespace kit::editor
