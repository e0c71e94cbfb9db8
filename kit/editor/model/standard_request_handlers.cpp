/*
 * Turns edit requests into the commands that carry them out. Requests about the selection, the
 * composing region and the interaction mode have their commands built here from the request's
 * fields, while the others go through one template that asks commandOf. No handler uses the editor
 * it is handed; the request alone is passed on.
 */
#include "kit/editor/model/standard_request_handlers.h"

#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/newline_requests.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_requests.h"

namespace kit::editor {

namespace {

// The commandOf overload is chosen by R at compile time, so listing a request type that has no
// matching commandOf stops the build instead of failing when the request is sent.
template <class R>
EditRequestHandler standard() {
    // The return type is left to commandOf. The handlers written out below name EditCommandPtr,
    // because make_shared would otherwise make the lambda return a pointer to the concrete
    // command.
    return handlerFor<R>([](Editor&, const R& request) { return commandOf(request); });
}

}  // namespace

std::vector<EditRequestHandler> defaultRequestHandlers() {
    return {
        handlerFor<ChangeSelectionRequest>([](Editor&, const ChangeSelectionRequest& r) -> EditCommandPtr {
            return std::make_shared<ChangeSelectionCommand>(r.newSelection, r.changeType, r.reason, r.notifyListeners);
        }),
        handlerFor<ClearSelectionRequest>([](Editor&, const ClearSelectionRequest&) -> EditCommandPtr {
            // The request carries no fields, so the change type and the reason are fixed here, and
            // a null selection stands for "none".
            return std::make_shared<ChangeSelectionCommand>(std::nullopt, SelectionChangeType::clearSelection,
                                                            SelectionReason::userInteraction);
        }),
        handlerFor<ChangeComposingRegionRequest>([](Editor&, const ChangeComposingRegionRequest& r) -> EditCommandPtr {
            return std::make_shared<ChangeComposingRegionCommand>(r.composingRegion);
        }),
        handlerFor<ClearComposingRegionRequest>([](Editor&, const ClearComposingRegionRequest&) -> EditCommandPtr {
            // Clearing shares the command that sets a region; nullopt is what tells the two apart.
            return std::make_shared<ChangeComposingRegionCommand>(std::nullopt);
        }),
        handlerFor<ChangeInteractionModeRequest>([](Editor&, const ChangeInteractionModeRequest& r) -> EditCommandPtr {
            return std::make_shared<ChangeInteractionModeCommand>(r.isInteractionModeDesired);
        }),
        standard<InsertNodeAtIndexRequest>(),
        standard<InsertNodeAfterNodeRequest>(),
        standard<InsertNodeBeforeNodeRequest>(),
        standard<MoveNodeRequest>(),
        standard<CombineParagraphsRequest>(),
        standard<ReplaceNodeRequest>(),
        standard<ReplaceNodeWithEmptyParagraphWithCaretRequest>(),
        standard<DeleteContentRequest>(),
        standard<DeleteSelectionRequest>(),
        standard<DeleteUpstreamAtBeginningOfNodeRequest>(),
        standard<DeleteNodeRequest>(),
        standard<DeleteUpstreamCharacterRequest>(),
        standard<DeleteDownstreamCharacterRequest>(),
        standard<InsertTextRequest>(),
        standard<InsertPlainTextAtCaretRequest>(),
        standard<InsertAttributedTextRequest>(),
        standard<InsertSoftNewlineAtCaretRequest>(),
        standard<InsertNewlineAtCaretRequest>(),
        standard<SplitParagraphRequest>(),
        standard<IndentListItemRequest>(),
        standard<UnindentListItemRequest>(),
        standard<AddTextAttributionsRequest>(),
        standard<ToggleTextAttributionsRequest>(),
        standard<RemoveTextAttributionsRequest>(),
        standard<ConvertTextNodeToParagraphRequest>(),
    };
}

}  // namespace kit::editor
