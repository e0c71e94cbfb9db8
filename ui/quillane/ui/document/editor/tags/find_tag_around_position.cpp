/*
 * Locates the tag under the caret by scanning one node's text in both directions. Going back, it
 * looks for the trigger by characters alone; going forward, it accepts only characters that
 * already carry the rule's composing attribution, so an earlier pass's marks decide how far the
 * tag reaches past the caret. The span found is then checked for its position and its attributions
 * before it is returned. No state is kept between calls.
 */
#include "ui/quillane/ui/document/editor/tags/find_tag_around_position.h"

#include "kit/editor/model/text_boundaries.h"
#include "ui/quillane/ui/document/editor/tags/tag_composing_attribution.h"

#include <algorithm>

namespace quillane {

using kit::editor::AttributionSet;

// With "call @jo" and the caret at 8, the scan starts on "o" at 7, walks back to "@" at 5 and
// yields the token "jo" with start offset 5.
std::optional<DocumentTagAroundPosition> findTagAroundPosition(
    int caretOffset, const std::function<bool(const AttributionSet&)>& isTokenCandidate, const QString& nodeId,
    const kit::editor::TagRule& rule, const kit::editor::AttributedText& text) {
    const QString& chars = text.text();
    const int length = int(chars.size());
    if (length == 0 || rule.trigger.isEmpty()) return std::nullopt;
    const QChar trigger = rule.trigger.front();
    const auto excluded = [&](int offset) { return rule.excluded.contains(chars.at(offset)); };

    // The character before the caret (the first one for a caret at the start).
    const int caret = std::clamp(caretOffset, 0, length);
    // The caret sits between characters, so the search begins with the one before it. A caret at 0
    // has none, which is why the first character stands in.
    const int i = caret == 0 ? 0 : kit::editor::previousGraphemeBoundary(chars, caret);
    // A caret just after an excluded character ends the search here, even if a tag stands further
    // back.
    if (excluded(i)) return std::nullopt;

    int start = i;
    // Stops at the nearest trigger, at the start of the text, or just after an excluded character.
    // In the last two cases the character at start need not be the trigger, which is checked
    // below.
    while (chars.at(start) != trigger && start > 0) {
        const int previous = kit::editor::previousGraphemeBoundary(chars, start);
        if (excluded(previous)) break;
        start = previous;
    }

    const TagComposingAttribution composing(rule);
    int end = i;
    for (;;) {
        const int next = kit::editor::nextGraphemeBoundary(chars, end);
        if (next >= length) break;
        // Unmarked text after the caret does not join the tag. In "@jo" with all three characters
        // marked and the caret at 2, the "o" still belongs to it, so moving the caret inside a tag
        // does not shorten it.
        if ((excluded(next) && chars.at(next) != trigger) || !text.hasAttributionAt(next, composing)) break;
        end = next;
    }
    const int candidateEnd = kit::editor::nextGraphemeBoundary(chars, end);
    if (candidateEnd <= start) return std::nullopt;
    // Keeps addresses out: in "me@example" the trigger at 2 follows "e", so there is no tag.
    if (start > 0 && !chars.at(start - 1).isSpace()) return std::nullopt;
    if (chars.at(start) != trigger) return std::nullopt;

    AttributionSet attributions;
    // The last offset is inclusive, hence the minus one. Attributions of all spans touching the
    // tag are pooled, so a cancelled mark on the trigger alone is enough for the candidate test to
    // see it.
    for (const auto& span : text.spansOverlapping(start, candidateEnd - 1)) attributions.insert(span.attribution);
    if (isTokenCandidate && !isTokenCandidate(attributions)) return std::nullopt;

    const QString candidate = chars.mid(start, candidateEnd - start);
    DocumentTagAroundPosition found;
    found.indexedTag = {{rule.trigger, candidate.mid(1)}, nodeId, start};
    found.searchOffset = caretOffset;
    return found;
}

bool isUncancelledTagToken(const AttributionSet& attributions) {
    return !attributions.contains(*kit::editor::named(kTagCancelledAttributionId));
}

}  // namespace quillane
