/*
 * Styles inline Markdown as it is typed, through a reaction that the plugin adds to an editor and
 * later removes. After an insertion in the caret's node, the reaction looks at the text before the
 * caret for a closing marker and then for its opening partner. When both are found, it dispatches
 * one batch of requests that deletes the markers, styles the text between them and puts the caret
 * behind it. It keeps no state between calls and works from the caret and the changes it is given.
 */
#include "kit/editor/view/editor_plugin.h"

#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"

#include <QRegularExpression>

namespace kit::editor {

namespace {

struct Marker {
    QString marker;
    QString attribution;
};

class InlineMarkdownReaction final : public EditReaction {
public:
    void react(EditContext& context, RequestDispatcher& dispatcher, const EditEvents& changes) override {
        const auto& selection = context.composer().selection();
        if (!selection || !selection->isCollapsed()) return;
        bool typed = false;
        // Moving the caret behind an existing marker, or deleting up to one, must not style
        // anything; only an insertion in this node does.
        for (const auto& change : changes) {
            const auto* edit = dynamic_cast<const DocumentEdit*>(change.get());
            const auto* insertion = edit ? dynamic_cast<const TextInsertionEvent*>(edit->change().get()) : nullptr;
            if (insertion && insertion->nodeId() == selection->extent.nodeId) typed = true;
        }
        if (!typed) return;
        const auto node = std::dynamic_pointer_cast<const TextNode>(context.document().nodeById(selection->extent.nodeId));
        const auto caret = selection->extent.textOffset();
        if (!node || !caret) return;
        const QString before = node->text().text().left(*caret);
        // Longer markers first, so "**" is not read as two "*".
        static const std::vector<Marker> markers{{QStringLiteral("**"), AttributionIds::bold},
                                                 {QStringLiteral("~~"), AttributionIds::strikethrough},
                                                 {QStringLiteral("*"), AttributionIds::italics},
                                                 {QStringLiteral("`"), AttributionIds::code}};
        for (const auto& m : markers) {
            if (!before.endsWith(m.marker)) continue;
            // Offsets of the two markers. For "a **bold**" close is 8, open is 2 and innerStart is
            // 4, so the inner text is the four characters from 4 to 8.
            const int close = int(before.size() - m.marker.size());
            const int open = int(before.lastIndexOf(m.marker, close - 1));
            if (open < 0) continue;
            const int innerStart = open + int(m.marker.size());
            // Rejects empty content, and also a lone marker: close is then 0, the search start of
            // -1 means the end of the string to Qt, and the marker finds itself.
            if (innerStart >= close) continue;
            const QString inner = before.mid(innerStart, close - innerStart);
            // "**" must not close "*x*"; a content framed by spaces is no style.
            if (inner.startsWith(QLatin1Char(' ')) || inner.endsWith(QLatin1Char(' '))) continue;
            // Typing "**x**" passes through "**x*", where the last star would pair with the second
            // one; the star before open stops that, so the bold can still be completed.
            if (m.marker == QLatin1String("*") && (inner.contains(QLatin1Char('*')) || (open > 0 && before.at(open - 1) == QLatin1Char('*'))))
                continue;
            const QString id = node->id();
            const int length = close - innerStart;
            // The closing marker goes first, because deleting the opening one shifts what follows.
            // In the example 8 to 10 goes, then 2 to 4, and the style covers 2 to 6 with the caret
            // at 6.
            dispatcher.execute({
                std::make_shared<DeleteContentRequest>(DocumentRange{textPosition(id, close), textPosition(id, *caret)}),
                std::make_shared<DeleteContentRequest>(DocumentRange{textPosition(id, open), textPosition(id, innerStart)}),
                std::make_shared<AddTextAttributionsRequest>(DocumentRange{textPosition(id, open), textPosition(id, open + length)},
                                                             AttributionSet{named(m.attribution)}),
                std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(textPosition(id, open + length)),
                                                         SelectionChangeType::alteredContent, SelectionReason::contentChange),
            });
            context.composer().removeStyle(*named(m.attribution));
            return;
        }
    }
};

}  // namespace

// One reaction is kept for the plugin's lifetime, so detach hands the editor the same pointer that
// attach added.
InlineMarkdownPlugin::InlineMarkdownPlugin() : reaction_(std::make_shared<InlineMarkdownReaction>()) {}

void InlineMarkdownPlugin::attach(Editor& editor) { editor.prependReactions({reaction_}); }

void InlineMarkdownPlugin::detach(Editor& editor) { editor.removeReactions({reaction_}); }

}  // namespace kit::editor
