/*
 * Follows up on logged changes: one reaction recomputes the typing style after a selection change,
 * one links a web address once a space or newline is typed behind it, and one turns two hyphens
 * into an em dash. Each scans the changes it is given and then reads the current document, which
 * may have moved on since an event was logged. The style reaction writes to the composer directly;
 * the two text reactions send requests to the dispatcher instead of editing the document.
 */
#include "kit/editor/model/standard_reactions.h"

#include "kit/editor/model/command_helpers.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_requests.h"

namespace kit::editor {

UpdateComposerTextStylesReaction::UpdateComposerTextStylesReaction(QSet<QString> extendableNamedStyles,
                                                                   std::vector<std::type_index> extendableKinds,
                                                                   AttributionSet excluded)
    : extendableNamedStyles_(std::move(extendableNamedStyles)), extendableKinds_(std::move(extendableKinds)),
      excluded_(std::move(excluded)) {}

// Links are in neither list, so text typed right after a link does not become part of it.
std::shared_ptr<UpdateComposerTextStylesReaction> UpdateComposerTextStylesReaction::withStandardStyles() {
    return std::make_shared<UpdateComposerTextStylesReaction>(
        QSet<QString>{QStringLiteral("bold"), QStringLiteral("italics"), QStringLiteral("underline"),
                      QStringLiteral("strikethrough"), QStringLiteral("code")},
        std::vector<std::type_index>{typeid(FontSizeAttribution), typeid(ColorAttribution), typeid(BackgroundColorAttribution)});
}

// The exclusions win over both lists. Named styles are told apart by id, since they share one
// class, and other attributions by their exact class, so a derived class must be listed itself.
bool UpdateComposerTextStylesReaction::isExtendable(const Attribution& attribution) const {
    if (excluded_.contains(attribution)) return false;
    if (typeid(attribution) == typeid(NamedAttribution)) return extendableNamedStyles_.contains(attribution.id());
    const std::type_index kind(typeid(attribution));
    return std::find(extendableKinds_.begin(), extendableKinds_.end(), kind) != extendableKinds_.end();
}

void UpdateComposerTextStylesReaction::react(EditContext& context, RequestDispatcher&, const EditEvents& changes) {
    const SelectionChangeEvent* last = nullptr;
    // The last selection change in the batch counts, as it describes where the caret ended up.
    for (const auto& change : changes)
        if (const auto* s = dynamic_cast<const SelectionChangeEvent*>(change.get())) last = s;
    // Without a selection change the style stays as it is. A pushCaret keeps it too, because
    // SplitParagraphRequest sets the style for the new node itself.
    if (!last || last->changeType() == SelectionChangeType::pushCaret) return;
    auto& composer = context.composer();
    // Stays empty, and so clears the typing style, when there is no caret, the node has no text or
    // the caret is at its start.
    AttributionSet style;
    if (const auto caret = caretOf(composer)) {
        const auto node = textNodeOf(context.document(), caret->nodeId);
        const int offset = caret->textOffset().value_or(0);
        // The style comes from the character before the caret: offset 3 reads character 2. The
        // upper bound guards against an offset beyond the current text.
        if (node && offset > 0 && offset <= node->text().length())
            style = node->text().attributionsAt(offset - 1).filtered([&](const Attribution& a) { return isExtendable(a); });
    }
    composer.setCurrentAttributions(std::move(style));
}

namespace {

// The single character a text insertion typed, or a null character.
QChar typedCharacter(const TextInsertionEvent& insertion) {
    // Longer insertions, such as a pasted phrase, give the null character and so trigger neither
    // text reaction.
    return insertion.text().length() == 1 ? insertion.text().text()[0] : QChar();
}

// Text insertions arrive wrapped in a DocumentEdit, so two casts are needed. Other changes give
// null.
const TextInsertionEvent* asInsertion(const EditEventPtr& change) {
    const auto* edit = dynamic_cast<const DocumentEdit*>(change.get());
    return edit ? dynamic_cast<const TextInsertionEvent*>(edit->change().get()) : nullptr;
}

}  // namespace

void LinkifyReaction::react(EditContext& context, RequestDispatcher& requestDispatcher, const EditEvents& changes) {
    for (const auto& change : changes) {
        const auto* insertion = asInsertion(change);
        if (!insertion) continue;
        const QChar typed = typedCharacter(*insertion);
        // Only a finished word is examined; while it is still being typed nothing is linked.
        if (typed != QLatin1Char(' ') && typed != QLatin1Char('\n')) continue;
        const auto node = textNodeOf(context.document(), insertion->nodeId());
        if (!node) continue;
        const QString& text = node->text().text();
        int end = insertion->offset();
        int start = end;
        while (start > 0 && !text[start - 1].isSpace()) --start;
        // Punctuation that closes a sentence or bracket is kept out of the link, though the same
        // characters inside the word stay.
        static const QString trailing = QStringLiteral(".,;:!?)]}'\"");
        while (end > start && trailing.contains(text[end - 1])) --end;
        const QString word = text.mid(start, end - start);
        const bool www = word.startsWith(QStringLiteral("www."));
        if (!(word.startsWith(QStringLiteral("http://")) || word.startsWith(QStringLiteral("https://")) || www)) continue;
        const int prefix = www ? 4 : (word.startsWith(QStringLiteral("https://")) ? 8 : 7);
        if (word.size() <= prefix) continue;
        bool linked = false;
        // The query takes the last character itself, hence end - 1. One link touching part of the
        // word is enough to leave all of it alone.
        for (const auto& span : node->text().spansOverlapping(start, end - 1))
            linked = linked || dynamic_cast<const LinkAttribution*>(span.attribution.get());
        if (linked) continue;
        // Only the link target gains the scheme; the text in the document stays as typed.
        auto link = std::make_shared<LinkAttribution>(www ? QStringLiteral("https://") + word : word);
        if (!link->parsedUrl()) continue;
        // Here the range ends at the position after the last character, unlike the span query
        // above.
        requestDispatcher.execute(std::make_shared<AddTextAttributionsRequest>(
            DocumentRange{textPosition(node->id(), start), textPosition(node->id(), end)}, AttributionSet{link}));
    }
}

void DashConversionReaction::react(EditContext& context, RequestDispatcher& requestDispatcher, const EditEvents& changes) {
    for (const auto& change : changes) {
        const auto* insertion = asInsertion(change);
        if (!insertion || typedCharacter(*insertion) != QLatin1Char('-')) continue;
        const auto node = textNodeOf(context.document(), insertion->nodeId());
        const int o = insertion->offset();
        // A hyphen at offset 0 has none before it. The other bound matters because the text may
        // have become shorter since the event.
        if (!node || o < 1 || o >= node->text().length()) continue;
        const QString& text = node->text().text();
        // Both characters are checked in the current text, as the event proves only what was typed
        // at the time.
        if (text[o - 1] != QLatin1Char('-') || text[o] != QLatin1Char('-')) continue;
        const auto caret = caretOf(context.composer());
        // The caret must stand right behind the second hyphen, so hyphens inserted elsewhere are
        // not converted.
        if (!caret || caret->nodeId != node->id() || caret->textOffset() != o + 1) continue;
        const QString id = node->id();
        // For "a--" with o = 2 the range from 1 to 3 is deleted, the dash goes in at 1 and the
        // caret lands at 2. The dash takes the attributions of the first hyphen, read before the
        // deletion runs. The order is fixed, since each position assumes the step before it.
        requestDispatcher.execute({
            std::make_shared<DeleteContentRequest>(DocumentRange{textPosition(id, o - 1), textPosition(id, o + 1)}),
            std::make_shared<InsertTextRequest>(textPosition(id, o - 1), QString(QChar(0x2014)), node->text().attributionsAt(o - 1)),
            std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(textPosition(id, o)),
                                                     SelectionChangeType::alteredContent, SelectionReason::contentChange),
        });
    }
}

// Creates new reaction objects on each call, so two callers do not share them.
std::vector<EditReactionPtr> defaultEditorReactions() {
    return {UpdateComposerTextStylesReaction::withStandardStyles(), std::make_shared<LinkifyReaction>(),
            std::make_shared<DashConversionReaction>()};
}

}  // namespace kit::editor
