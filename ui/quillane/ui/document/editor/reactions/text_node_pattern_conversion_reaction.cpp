/*
 * Turns freshly typed text into a conversion. `react` gathers the text insertions of one batch of
 * changes and starts `run` as a detached coroutine, which looks for a match ending at the caret,
 * awaits `skip`, deletes the mark and then calls `onPatternMatched`. Since `run` goes on after
 * `react` has returned, it holds the editor weakly and shares the `alive_` flag with the reaction,
 * testing both again after the await and after the deletion.
 */
#include "ui/quillane/ui/document/editor/reactions/text_node_pattern_conversion_reaction.h"

#include "kit/async/detached.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "ui/zyn_native_regex/native_regex.h"

namespace quillane {

using namespace kit::editor;

TextNodePatternConversionReaction::TextNodePatternConversionReaction(const QString& pattern) : pattern_(zyn::prepareRegex(pattern)) {}

TextNodePatternConversionReaction::~TextNodePatternConversionReaction() { *alive_ = false; }

void TextNodePatternConversionReaction::react(EditContext&, RequestDispatcher& dispatcher, const EditEvents& changes) {
    std::vector<Insertion> insertions;
    for (const auto& event : changes)
        if (const auto* edit = dynamic_cast<const DocumentEdit*>(event.get()))
            if (const auto* inserted = dynamic_cast<const TextInsertionEvent*>(edit->change().get()))
                insertions.push_back({inserted->nodeId(), inserted->offset()});
    auto* editor = dynamic_cast<Editor*>(&dispatcher);
    // Without a text insertion, or with a dispatcher that is not an `Editor`, there is nothing
    // `run` could work on.
    if (insertions.empty() || !editor) return;
    kit::startDetached(run(QPointer<Editor>(editor), std::move(insertions)));
}

QCoro::Task<> TextNodePatternConversionReaction::run(QPointer<Editor> editor, std::vector<Insertion> insertions) {
    // The coroutine's own copy keeps the flag readable after the reaction, and its `alive_`
    // member, are gone.
    const std::shared_ptr<bool> alive = alive_;
    for (const auto& insertion : insertions) {
        if (!editor || !*alive) co_return;
        const auto node = std::dynamic_pointer_cast<const TextNode>(editor->document().nodeById(insertion.nodeId));
        if (!node) continue;
        const auto& selection = editor->composer().selection();
        if (!selection || !selection->isCollapsed() || selection->base.nodeId != node->id()) continue;
        const auto caret = selection->base.textOffset();
        if (!caret) continue;
        const QString text = node->text().text();
        QString matched;
        for (const auto& match : pattern_->matchAllInWholeText(text)) {
            const auto& whole = match->spans().front();
            // With the caret at 3 in "## ", a match over 0 to 3 counts; one ending elsewhere was
            // not completed by this typing.
            if (whole && whole->end == *caret) {
                matched = text.mid(whole->start, whole->end - whole->start);
                break;
            }
        }
        if (matched.isEmpty()) continue;
        const bool skipped = co_await skip(node, matched);
        if (!editor || !*alive) co_return;
        if (skipped) continue;
        // Reckoned for one typed character: the space of "## " goes in at offset 2 and the match
        // is 3 long, so the range is 0 to 3. The caret is not used, as it may have moved while
        // `skip` waited.
        const int start = insertion.offset + 1 - int(matched.size());
        const int end = insertion.offset + 1;
        // The answer may come after other edits: convert only while the mark is still there.
        const auto current = std::dynamic_pointer_cast<const TextNode>(editor->document().nodeById(insertion.nodeId));
        if (!current || start < 0 || current->text().text().mid(start, end - start) != matched) continue;
        EditRequestPtr deletion = std::make_shared<DeleteContentRequest>(
            DocumentRange{textPosition(current->id(), start), textPosition(current->id(), end)});
        editor->execute(EditRequests{deletion});
        // Executing the deletion can run further code, and the virtual call below needs both the
        // editor and the reaction.
        if (!editor || !*alive) co_return;
        const auto afterDeletion = std::dynamic_pointer_cast<const TextNode>(editor->document().nodeById(insertion.nodeId));
        if (afterDeletion) onPatternMatched(*editor, *afterDeletion, matched, start);
    }
}

}  // namespace quillane
