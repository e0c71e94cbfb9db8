// The moves that drag and drop ends in, and the rules a sublist move must pass.
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"

namespace quillane {
namespace {

// At most this many lists in a chain from a top-level list down to its deepest sublist.
constexpr int kMaxNestedLists = 10;

}  // namespace

// Picks the kind of move from what the item was dropped after. A plain id or a sidebar item places
// the document without a target group, a document anchor leads either into a sublist or to a place
// beside that document, and an empty anchor passes on just the group.
void SidebarViewModel::moveDocument(const QString& documentId, const SidebarDocumentSource& source, const SidebarDropAfter& after,
                                    const std::optional<SidebarGroupIdentifier>& toGroup) {
    if (std::holds_alternative<QString>(after) || std::holds_alternative<SidebarItem>(after)) {
        moveDocumentToSidebarOrGroup(documentId, source, after, std::nullopt);
    } else if (const auto* anchor = std::get_if<SidebarItemDocumentAnchor>(&after)) {
        // With isParentList set the drop belongs to the tree, so the anchor is first translated
        // into a parent and a position among its children.
        if (anchor->isParentList) {
            const auto [parent, sublistAnchor] = parentDocumentIdAndAnchorForSublist(anchor->anchorDocument.id);
            moveDocumentToParentDocument(documentId, parent, source, sublistAnchor);
        } else {
            moveDocumentToSidebarOrGroup(documentId, source, SidebarItem::document(anchor->anchorDocument.id), toGroup);
        }
    } else {
        moveDocumentToSidebarOrGroup(documentId, source, std::monostate{}, toGroup);
    }
}

// Hands the move to the collaborator with the anchor in two forms: the item itself, where there is
// one, and a text id. A drop after a page gives the page's type name as that id, a drop after a
// document gives the document id, and a plain string gives the id alone.
void SidebarViewModel::moveDocumentToSidebarOrGroup(const QString& documentId, const SidebarDocumentSource& source, const SidebarDropAfter& after,
                                                    const std::optional<SidebarGroupIdentifier>& toGroup) {
    const SidebarItem item = SidebarItem::document(documentId);
    const auto fromGroup = source.kind == SidebarDocumentSource::Kind::sidebarGroup ? source.groupIdentifier : std::nullopt;
    std::optional<SidebarItem> afterItem;
    std::optional<QString> afterGroupId;
    if (const auto* text = std::get_if<QString>(&after)) {
        afterGroupId = *text;
    } else if (const auto* sidebarItem = std::get_if<SidebarItem>(&after)) {
        afterItem = *sidebarItem;
        if (const auto* page = sidebarItem->asPage()) afterGroupId = sidebarPageTypeName(page->type);
        else afterGroupId = sidebarItem->documentId();
    }
    const bool fromSublist = source.kind == SidebarDocumentSource::Kind::sidebarSublist;
    auto move = c_.moveOrCopySidebarItem;
    auto detachSublist = c_.moveSublist;
    // The closure is a temporary that is gone once this statement ends, while the coroutine may
    // still be suspended. Everything therefore enters as a by-value parameter, which lives in the
    // coroutine frame; captures, or use of this, could dangle after the first co_await.
    detach([](auto move, auto detachSublist, SidebarItem item, auto toGroup, auto fromGroup, auto afterItem, auto afterGroupId, bool fromSublist,
              QString documentId) -> QCoro::Task<> {
        co_await move(item, toGroup, fromGroup, afterItem, afterGroupId);
        // A document dragged out of a sublist also loses its parent. This runs after the move, so
        // if the move throws, the document stays in its sublist.
        if (fromSublist) co_await detachSublist(documentId, std::nullopt, std::nullopt);
    }(move, detachSublist, item, toGroup, fromGroup, afterItem, afterGroupId, fromSublist, documentId));
}

// Nests the document under parentId, or at the top level when there is none. A refused move
// returns before anything is sent.
void SidebarViewModel::moveDocumentToParentDocument(const QString& documentId, const std::optional<QString>& parentId,
                                                    const SidebarDocumentSource& source, const std::optional<AddSublistAnchor>& anchor) {
    if (!validateAddingSublist(parentId, documentId)) return;
    auto moveSublist = c_.moveSublist;
    auto unstar = c_.unstarDocument;
    const auto fromGroup = source.kind == SidebarDocumentSource::Kind::sidebarGroup ? source.groupIdentifier : std::nullopt;
    detach([](auto moveSublist, auto unstar, QString documentId, std::optional<QString> parentId, std::optional<AddSublistAnchor> anchor,
              std::optional<SidebarGroupIdentifier> fromGroup) -> QCoro::Task<> {
        co_await moveSublist(documentId, parentId, anchor);
        // The group entry is removed once the nesting has succeeded, so a failed move leaves the
        // document in its group.
        if (fromGroup) co_await unstar(documentId, fromGroup);
    }(moveSublist, unstar, documentId, parentId, anchor, fromGroup));
}

// Checks a nesting against the current forest and reports a refusal through the callback given to
// initialize(), if one was set. Moving to the top level has no parent to clash with and passes at
// once.
bool SidebarViewModel::validateAddingSublist(const std::optional<QString>& parentId, const QString& documentId) const {
    if (!parentId) return true;
    auto refuse = [this](IllegalSublistMoveReason reason) {
        if (onIllegalSublistMove_) onIllegalSublistMove_(reason);
        return false;
    };
    if (*parentId == documentId) return refuse(IllegalSublistMoveReason::toItself);
    int ancestors = 0;
    if (forest_.contains(*parentId)) {
        for (const auto& ancestor : forest_.getAncestors(*parentId)) {
            // The document sits above its intended parent, so the move would close the tree into a
            // loop.
            if (ancestor == documentId) return refuse(IllegalSublistMoveReason::toDescendant);
            ++ancestors;
        }
    }
    // Stays 0 for a document the forest does not hold; otherwise it becomes the deepest level in
    // the document's own subtree, since that whole subtree moves along.
    int depth = 0;
    if (forest_.contains(documentId))
        for (const auto& entry : forest_.getTreeDepthFirst(documentId)) depth = std::max(depth, entry.level);
    // The 2 stands for the parent and the document themselves. With 7 ancestors above the parent
    // and a deepest level of 1 the sum is 10, which passes; with 8 ancestors it is 11 and the move
    // is refused.
    if (ancestors + depth + 2 > kMaxNestedLists) return refuse(IllegalSublistMoveReason::tooDeep);
    return true;
}

// Decides what dropping below a row means. Under an expanded row the next visible place is above
// its first child, so the document becomes that row's first sublist. Under a collapsed or
// childless row it becomes the next sibling, sharing the row's parent.
std::pair<std::optional<QString>, std::optional<AddSublistAnchor>> SidebarViewModel::parentDocumentIdAndAnchorForSublist(
    const QString& anchorDocumentId) const {
    const auto model = itemModel(SidebarItem::document(anchorDocumentId), true);
    if (model && model->expansion == TreeNodeExpansion::expanded) {
        const auto children = forest_.getChildren(anchorDocumentId);
        if (children.isEmpty()) return {anchorDocumentId, std::nullopt};
        return {anchorDocumentId, AddSublistAnchor::aboveSublist(children.front())};
    }
    // An anchor outside the forest, like one at the top level, gives no parent, and the document
    // then lands at the top level below it.
    const auto parent = forest_.contains(anchorDocumentId) ? forest_.getParent(anchorDocumentId) : std::nullopt;
    return {parent, AddSublistAnchor::belowSublist(anchorDocumentId)};
}

// This and the forwarders below take the destination first, while several collaborators expect the
// moved thing first. Check the order of both sides when changing a signature, as many of these ids
// are plain strings the compiler cannot tell apart.
void SidebarViewModel::moveGroup(std::optional<QString> afterGroupId, QString groupId) {
    detach(c_.moveSidebarGroup(std::move(groupId), std::move(afterGroupId)));
}

void SidebarViewModel::movePage(std::optional<SidebarPageType> afterPageType, SidebarGroupIdentifier fromGroup, SidebarPageType pageType) {
    detach(c_.moveSidebarPage(pageType, std::move(fromGroup), afterPageType));
}

// Only the task id is passed on, since the call adds the task to today and needs neither a source
// nor a position.
void SidebarViewModel::moveTaskBetweenQuillanes(QString taskId) { detach(c_.addTaskToToday(std::move(taskId))); }
void SidebarViewModel::moveTaskFromBoxToQuillane(BoxIdentifier source, QString taskId) {
    detach(c_.moveTaskFromBoxToToday(std::move(source), std::move(taskId)));
}
void SidebarViewModel::moveTaskFromDocumentToBox(QString taskId) { detach(c_.addTaskToInbox(std::move(taskId))); }
void SidebarViewModel::moveTaskBetweenDocuments(DocumentIdentifier source, DocumentIdentifier target, QString taskId) {
    detach(c_.moveTaskBetweenDocuments(std::move(source), std::move(target), std::move(taskId)));
}
// Adds the task to the target document without naming a source, unlike the move from a box below,
// which passes both ends.
void SidebarViewModel::moveTaskFromQuillaneToDocument(DocumentIdentifier target, QString taskId) {
    detach(c_.addTaskToDocument(std::move(target), std::move(taskId)));
}
void SidebarViewModel::moveTaskFromBoxToDocument(BoxIdentifier source, DocumentIdentifier target, QString taskId) {
    detach(c_.moveTaskFromBoxToDocument(std::move(source), std::move(target), std::move(taskId)));
}
void SidebarViewModel::moveNodeBetweenDocuments(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target) {
    detach(c_.moveNodeBetweenDocuments(std::move(node), std::move(source), std::move(target)));
}
// Takes the same arguments as a node move but goes to its own collaborator, so the caller has to
// know which of the two is being dragged.
void SidebarViewModel::moveAttachmentBetweenDocuments(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target) {
    detach(c_.moveAttachmentBetweenDocuments(std::move(node), std::move(source), std::move(target)));
}

}  // namespace quillane
