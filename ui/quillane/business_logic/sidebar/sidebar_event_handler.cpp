#include "ui/quillane/business_logic/sidebar/sidebar_event_handler.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <algorithm>

namespace quillane {

namespace {

using Identifier = SidebarGroupIdentifier;
using Items = std::vector<SidebarItem>;

void removeAll(Items& items, const SidebarItem& item) { std::erase(items, item); }

// The item first (no anchor) or right after the anchor; after an anchor the items lack, last.
void place(Items& items, const SidebarItem& item, const std::optional<SidebarItem>& anchor) {
    removeAll(items, item);
    if (!anchor) {
        items.insert(items.begin(), item);
        return;
    }
    const auto at = std::find(items.begin(), items.end(), *anchor);
    items.insert(at == items.end() ? items.end() : at + 1, item);
}

bool firstDocumentIs(const SidebarGroup& group, const std::optional<QString>& documentId) {
    return documentId && !group.items.empty() && group.items.front().documentId() == documentId;
}

bool dropsItems(const SidebarGroup& group) {
    return group.identifier.is<Identifier::TopItems>() || group.identifier.is<Identifier::More>() || group.identifier.is<Identifier::Custom>();
}

// The list leaves every place but the last-viewed group (and its own section goes).
SidebarGroups takeOut(const SidebarGroups& groups, const SidebarItem& item) {
    SidebarGroups result;
    const auto documentId = item.documentId();
    for (const auto& group : groups) {
        if (group.identifier.is<Identifier::StandaloneList>() && firstDocumentIs(group, documentId)) continue;
        SidebarGroup copy = group;
        if (dropsItems(group)) removeAll(copy.items, item);
        result.push_back(std::move(copy));
    }
    return result;
}

std::size_t groupIndex(const SidebarGroups& groups, const QString& id) {
    const auto index = SidebarGroupsExtension::customGroupIndex(groups, id);
    if (!index) throw kit::StateError(QStringLiteral("Custom group with %1 not found").arg(id));
    return *index;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::GroupAdded& c) {
    SidebarGroups result;
    result.push_back(SidebarGroup{Identifier::custom(c.groupId), {}, true, c.title});
    result.insert(result.end(), groups.begin(), groups.end());
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::GroupRemoved& c) {
    SidebarGroups result;
    for (const auto& group : groups) {
        if (group.identifier.customId() == c.groupId) continue;
        if (group.identifier.is<Identifier::StandaloneList>() && firstDocumentIs(group, c.groupId)) continue;
        result.push_back(group);
    }
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::GroupMoved& c) {
    SidebarGroups result = groups;
    const std::size_t from = groupIndex(result, c.groupId);
    SidebarGroup moved = result[from];
    result.erase(result.begin() + std::ptrdiff_t(from));
    std::size_t target = 0;
    if (c.afterGroupId) target = groupIndex(result, *c.afterGroupId) + 1;
    result.insert(result.begin() + std::ptrdiff_t(target), std::move(moved));
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::GroupTitleChanged& c) {
    SidebarGroups result = groups;
    for (auto& group : result) {
        if (group.identifier.customId() == c.groupId) group.title = c.title;
    }
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::GroupExpandedChanged& c) {
    if (c.groupIdentifier.is<Identifier::TopItems>()) throw kit::StateError(QStringLiteral("Cannot change expanded state of top items group"));
    SidebarGroups result = groups;
    for (auto& group : result) {
        if (group.identifier == c.groupIdentifier) group.expanded = c.expanded;
    }
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::ItemAdded& c) {
    SidebarGroups result = c.groupIdentifier.is<Identifier::LastViewed>() ? groups : takeOut(groups, c.item);
    for (auto& group : result) {
        if (group.identifier == c.groupIdentifier) place(group.items, c.item, c.afterItem);
    }
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::ItemRemoved& c) {
    SidebarGroups result = groups;
    for (auto& group : result) {
        if (group.identifier == c.groupIdentifier) removeAll(group.items, c.item);
    }
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::ItemMoved& c) {
    SidebarGroups result;
    for (const auto& group : groups) {
        SidebarGroup copy = group;
        if (group.identifier == c.fromGroupIdentifier) {
            if (group.identifier.is<Identifier::StandaloneList>() &&
                std::find(group.items.begin(), group.items.end(), c.item) != group.items.end()) {
                continue;
            }
            removeAll(copy.items, c.item);
        }
        if (group.identifier == c.toGroupIdentifier) place(copy.items, c.item, c.afterItem);
        result.push_back(std::move(copy));
    }
    return result;
}

SidebarGroups apply(const SidebarGroups& groups, const SidebarEvent::ListSectionCreated& c) {
    SidebarGroups result;
    const auto fromCustom = c.fromGroupIdentifier ? c.fromGroupIdentifier->customId() : std::nullopt;
    for (const auto& group : groups) {
        if (group.identifier.is<Identifier::StandaloneList>() && firstDocumentIs(group, fromCustom)) continue;
        SidebarGroup copy = group;
        if (dropsItems(group)) removeAll(copy.items, c.item);
        result.push_back(std::move(copy));
    }
    std::ptrdiff_t anchor = -1;
    if (c.afterGroupId) {
        if (const auto index = SidebarGroupsExtension::customGroupIndex(result, *c.afterGroupId)) anchor = std::ptrdiff_t(*index);
    }
    const auto documentId = c.item.documentId();
    // Older sections of the same list go; the new one is counted from the anchor.
    SidebarGroups final;
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(result.size()); ++i) {
        if (i == anchor + 1) final.push_back(SidebarGroup{Identifier::standaloneList(), {c.item}, std::nullopt, std::nullopt});
        const auto& group = result[std::size_t(i)];
        if (group.identifier.is<Identifier::StandaloneList>() && firstDocumentIs(group, documentId)) continue;
        final.push_back(group);
    }
    if (anchor + 1 >= std::ptrdiff_t(result.size())) final.push_back(SidebarGroup{Identifier::standaloneList(), {c.item}, std::nullopt, std::nullopt});
    return final;
}

// The changes made here that the server has not taken yet, applied again over a snapshot's groups.
SidebarGroups withWaitingChanges(SidebarGroups groups, const std::vector<SidebarEvent>& waiting) {
    for (const auto& local : waiting) {
        if (local.sequenceId() || local.as<SidebarEvent::Snapshot>()) continue;
        try {
            groups = applySidebarEvent(groups, local);
        } catch (const kit::StateError&) {
            // Its section is gone on the server; the server's answer to it decides.
        }
    }
    return groups;
}

}  // namespace

SidebarGroups applySidebarEvent(const SidebarGroups& groups, const SidebarEvent& event) {
    return event.map([&](const auto& c) -> SidebarGroups {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, SidebarEvent::Snapshot>) {
            return c.sidebarGroups;
        } else if constexpr (std::is_same_v<C, SidebarEvent::SequenceIdChanged> || std::is_same_v<C, SidebarEvent::VisibleChanged>) {
            return groups;
        } else {
            return apply(groups, c);
        }
    });
}

QCoro::Task<> SidebarEventHandler::call(SidebarEvent event) const {
    // Visibility is a local setting; an event never carries it, not even its sequence id.
    if (event.as<SidebarEvent::VisibleChanged>()) co_return;
    const auto sequenceId = event.sequenceId();
    if (event.as<SidebarEvent::SequenceIdChanged>()) {
        if (sequenceId) repository_->setSequenceId(*sequenceId);
        co_return;
    }
    const bool snapshot = event.as<SidebarEvent::Snapshot>() != nullptr;
    // A snapshot of the version these groups already build on holds nothing they lack, only
    // less: the changes made here that still wait to be sent (offline, say) would be lost here
    // while the server takes them. Groups that never took the server's state always take it
    // (with the waiting changes applied again over it): none at all (a new sidebar, an
    // unreadable record, one a refusal reset), or groups without the fixed pages, which every
    // sidebar of the server holds (a list starred on a new device before its first catch-up
    // made them, at version 0 like the new account's snapshot).
    const auto& stored = repository_->sidebarGroups();
    const bool tookServerState = std::any_of(stored.begin(), stored.end(), [](const SidebarGroup& group) { return group.identifier.is<Identifier::TopItems>(); });
    if (snapshot && sequenceId && *sequenceId <= repository_->sequenceId() && tookServerState) co_return;
    try {
        // The stored groups are read in place: a catch-up changes them once per event.
        repository_->changeSidebarGroups(
            [&](const SidebarGroups& groups) {
                SidebarGroups next = applySidebarEvent(groups, event);
                if (snapshot && waiting_) next = withWaitingChanges(std::move(next), waiting_(event.id()));
                return next;
            },
            sequenceId);
    } catch (const kit::StateError&) {
        // The server's move of a section this sidebar lacks: its version still counts.
        if (!event.as<SidebarEvent::GroupMoved>() || !sequenceId) throw;
        repository_->setSequenceId(*sequenceId);
        errorReporting_->report(std::current_exception(), {QStringLiteral("sidebar"), QStringLiteral("event handler")});
    }
}

SidebarEvent SidebarEventDefaultUpdater::call(const SidebarEvent& event) const {
    const QString accountId = accountRepository_->accountId();
    SidebarEvent::Changes changes;
    changes.id = accountId;
    if (!event.actorId()) changes.actorId = std::optional<QString>(accountId);
    if (!event.timestamp()) changes.timestamp = std::optional<zyn::UtcDateTime>(zyn::UtcDateTime::now());
    return event.copyWith(changes);
}

QCoro::Task<std::vector<EventReference>> SidebarEventReferencesProvider::getReferences() {
    const auto accountId = accountRepository_->accountIdOrNull();
    if (!accountId) co_return std::vector<EventReference>{};
    co_return std::vector<EventReference>{EventReference{*accountId, repository_->sequenceId()}};
}

QCoro::Task<> SidebarDeleter::deletePermanently(QString uuid) {
    // Back to version 0 without groups: the server's snapshot that comes next (at any sequence
    // id, 0 included) is then no gap, and replaces the refused groups instead of being dropped as
    // inconsistent or as no newer than them.
    repository_->setSidebarGroupsAndSequenceId({}, 0);
    co_await ResourceDeleter::deletePermanently(uuid);
    checker_->setLastSequenceId(uuid, 0);
}

}  // namespace quillane
