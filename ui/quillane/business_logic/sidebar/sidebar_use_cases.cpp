/*
 * Turns sidebar actions into events for the sync engine and derives two display streams from the
 * repository. The actions here do not write the repository themselves: each builds event cases and
 * hands them to send, which awaits the engine. Some read the stored groups first to decide what to
 * send, and deleting a group reads them again after its first event. Where several items are
 * placed in a row, each becomes the anchor of the next, so the sends must stay in sequence.
 */
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"

#include "kit/async/stream_operators.h"

#include <algorithm>

namespace quillane {

namespace {

using Identifier = SidebarGroupIdentifier;

// Gives the anchor for appending to a group. An empty group has none, and an item added without an
// anchor becomes the first.
std::optional<SidebarItem> lastItem(const SidebarGroup& group) {
    if (group.items.empty()) return std::nullopt;
    return group.items.back();
}

}  // namespace

// Completes only when the engine's sendEvent does, so a loop that awaits it has one event under
// way at a time.
QCoro::Task<> SidebarUseCase::send(SidebarEvent::Case event) const {
    SidebarEvent built(std::move(event));
    co_await engine_->sendEvent(std::move(built));
}

kit::Stream<QSet<QString>> WatchStarredDocumentIdsUseCase::call() const {
    const auto ids = kit::map(repository_->watchSidebarGroups(), [](const SidebarGroups& groups) {
        QSet<QString> starred;
        for (const auto& group : SidebarGroupsExtension::whereNotInLastViewedGroup(groups)) {
            for (const auto& item : group.items) {
                // Items without a document id are skipped, and the set counts a list held by two
                // groups once.
                if (const auto id = item.documentId()) starred.insert(*id);
            }
        }
        return starred;
    });
    // Whole sets are compared: moving list "a" from one custom group to another gives {a} both
    // times, so nothing new is emitted.
    return kit::distinct(ids);
}

kit::Stream<bool> WatchAutoHideSidebarEnabledUseCase::call() const {
    return kit::map(repository_->watchVisible(), [](bool visible) { return !visible; });
}

QCoro::Task<> CreateSidebarGroupUseCase::call(QString groupId) const {
    SidebarEvent::GroupAdded added{std::move(groupId), QString()};
    co_await send(std::move(added));
}

QCoro::Task<> RenameSidebarGroupUseCase::call(QString groupId, QString title) const {
    SidebarEvent::GroupTitleChanged changed{std::move(groupId), std::move(title)};
    co_await send(std::move(changed));
}

QCoro::Task<> MoveSidebarGroupUseCase::call(QString groupId, std::optional<QString> afterGroupId) const {
    SidebarEvent::GroupMoved moved{std::move(groupId), std::move(afterGroupId)};
    co_await send(std::move(moved));
}

QCoro::Task<> ToggleExpandedSidebarGroupUseCase::call(SidebarGroupIdentifier group, bool isExpanded) const {
    SidebarEvent::GroupExpandedChanged changed{std::move(group), isExpanded};
    co_await send(std::move(changed));
}

QCoro::Task<> AddDocumentToLastViewedGroupUseCase::call(QString documentId) const {
    // Without an anchor the document goes to the front of the group.
    SidebarEvent::ItemAdded added{Identifier::lastViewed(), SidebarItem::document(std::move(documentId)), std::nullopt};
    co_await send(std::move(added));
}

QCoro::Task<> StarDocumentUseCase::call(QString documentId, std::optional<SidebarGroupIdentifier> groupIdentifier) const {
    const SidebarItem item = SidebarItem::document(std::move(documentId));
    // A standalone list is a group of its own and not a group to add items to, so that kind is
    // handled like no group at all.
    if (!groupIdentifier || groupIdentifier->is<Identifier::StandaloneList>()) {
        // The two empty fields are the section to follow and the group to leave, in the order
        // MoveOrCopySidebarItemUseCase fills them.
        SidebarEvent::ListSectionCreated created{item, std::nullopt, std::nullopt};
        co_await send(std::move(created));
        co_return;
    }
    SidebarEvent::ItemAdded added{*groupIdentifier, item, std::nullopt};
    co_await send(std::move(added));
}

QCoro::Task<> UnstarDocumentUseCase::call(QString documentId, std::optional<SidebarGroupIdentifier> groupIdentifier) const {
    // Copied, not moved, since the loop below still needs documentId as a group id.
    const SidebarItem item = SidebarItem::document(documentId);
    // The standalone kind does not limit the removal: it falls through to the search of all
    // groups, the last-viewed one included.
    if (groupIdentifier && !groupIdentifier->is<Identifier::StandaloneList>()) {
        SidebarEvent::ItemRemoved removed{*groupIdentifier, item};
        co_await send(std::move(removed));
        co_return;
    }
    // A copy of the groups, so the loop keeps walking the same list while the awaited events
    // change the stored one.
    const SidebarGroups groups = repository_->sidebarGroups();
    for (const auto& group : groups) {
        if (std::find(group.items.begin(), group.items.end(), item) == group.items.end()) continue;
        if (group.identifier.is<Identifier::StandaloneList>()) {
            // A standalone section has its document's id as group id, and the whole section is
            // removed. A list "d1" held by a custom group and by its own section thus sends one
            // ItemRemoved and one GroupRemoved, in the order of the groups.
            SidebarEvent::GroupRemoved removed{documentId};
            co_await send(std::move(removed));
        } else {
            SidebarEvent::ItemRemoved removed{group.identifier, item};
            co_await send(std::move(removed));
        }
    }
}

QCoro::Task<> MoveOrCopySidebarItemUseCase::call(SidebarItem item, std::optional<SidebarGroupIdentifier> toGroup,
                                                 std::optional<SidebarGroupIdentifier> fromGroup, std::optional<SidebarItem> afterItem,
                                                 std::optional<QString> afterGroupId) const {
    // The target decides which anchor counts: a new section is placed by afterGroupId and ignores
    // afterItem, while an item put into a group is placed by afterItem and ignores afterGroupId.
    if (!toGroup) {
        // Only a list can be a section of its own.
        if (!item.documentId()) co_return;
        SidebarEvent::ListSectionCreated created{std::move(item), std::move(afterGroupId), std::move(fromGroup)};
        co_await send(std::move(created));
        co_return;
    }
    // Without a source this is a copy: the item is added to the target and no group is told to
    // drop it.
    if (!fromGroup) {
        SidebarEvent::ItemAdded added{*toGroup, std::move(item), std::move(afterItem)};
        co_await send(std::move(added));
        co_return;
    }
    SidebarEvent::ItemMoved moved{*fromGroup, *toGroup, std::move(item), std::move(afterItem)};
    co_await send(std::move(moved));
}

QCoro::Task<> MoveSidebarPageUseCase::call(SidebarPageType pageType, SidebarGroupIdentifier fromGroup,
                                           std::optional<SidebarPageType> afterPageType) const {
    // A page cannot follow itself. An empty afterPageType never equals a page type, so a move
    // without an anchor goes on.
    if (afterPageType == pageType) co_return;
    std::optional<SidebarItem> after;
    if (afterPageType) after = SidebarItem::page(*afterPageType);
    SidebarEvent::ItemMoved moved{std::move(fromGroup), Identifier::topItems(), SidebarItem::page(pageType), after};
    co_await send(std::move(moved));
}

QCoro::Task<> DeleteSidebarGroupUseCase::call(QString groupId) const {
    // Taken before the removal, because afterwards the group and its pages can no longer be looked
    // up.
    const SidebarGroup group = SidebarGroupsExtension::getCustomGroupById(repository_->sidebarGroups(), groupId);
    std::vector<SidebarItem> pages;
    for (const auto& item : group.items) {
        if (item.asPage()) pages.push_back(item);
    }
    SidebarEvent::GroupRemoved removed{groupId};
    co_await send(std::move(removed));
    std::optional<SidebarItem> anchor;
    // Read again after the awaited removal, so the anchor is the last top item as it stands now.
    // With no top group, or an empty one, the first page is added without an anchor.
    const SidebarGroups after = repository_->sidebarGroups();
    const auto top = std::find_if(after.begin(), after.end(), [](const SidebarGroup& g) { return g.identifier.is<Identifier::TopItems>(); });
    if (top != after.end()) anchor = lastItem(*top);
    for (const auto& page : pages) {
        SidebarEvent::ItemAdded added{Identifier::topItems(), page, anchor};
        co_await send(std::move(added));
        // Keeps the pages in order: with top items [T] and pages [A, B], A goes after T and B
        // after A, giving [T, A, B]. Anchoring both on T would put B before A.
        anchor = page;
    }
}

QCoro::Task<> MaybeMigrateItemsFromMoreToTopItemsUseCase::call() const {
    const SidebarGroups groups = repository_->sidebarGroups();
    const SidebarGroup more = SidebarGroupsExtension::getMoreGroup(groups);
    // Once the group has been emptied, later runs stop here and send nothing.
    if (more.items.empty()) co_return;
    std::optional<SidebarItem> anchor = lastItem(SidebarGroupsExtension::getTopGroup(groups));
    const MoveOrCopySidebarItemUseCase move(repository_, engine_);
    for (const auto& item : more.items) {
        // Both groups are given, so the call below takes its move branch and the item leaves the
        // more group.
        const std::optional<SidebarGroupIdentifier> to = Identifier::topItems();
        const std::optional<SidebarGroupIdentifier> from = Identifier::more();
        co_await move.call(item, to, from, anchor);
        // The next item follows this one, which keeps the group's order without reading the
        // repository again.
        anchor = item;
    }
}

}  // namespace quillane
