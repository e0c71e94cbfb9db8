#pragma once

#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"

#include <QSet>

#include <memory>

namespace quillane {

using SidebarSyncEngine = SyncEngine<SidebarEvent>;

// What every sidebar use case is built from.
class SidebarUseCase {
public:
    SidebarUseCase(std::shared_ptr<SidebarRepository> repository, std::shared_ptr<SidebarSyncEngine> engine)
        : repository_(std::move(repository)), engine_(std::move(engine)) {}

protected:
    // Sends a use case's event: no id (the updater sets the account's), sequence id, actor or time.
    QCoro::Task<> send(SidebarEvent::Case event) const;

    std::shared_ptr<SidebarRepository> repository_;
    std::shared_ptr<SidebarSyncEngine> engine_;
};

class WatchSidebarGroupsUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    kit::Stream<SidebarGroups> call() const { return repository_->watchSidebarGroups(); }
};

// The ids of the lists starred anywhere but the last-viewed group; an unchanged set is not
// emitted again.
class WatchStarredDocumentIdsUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    kit::Stream<QSet<QString>> call() const;
};

class WatchCollapsedSidebarItemsUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    kit::Stream<std::vector<SidebarItem>> call() const { return repository_->watchCollapsedSidebarItems(); }
};

class WatchForceHideSidebarUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    kit::Stream<bool> call() const { return repository_->watchForceHide(); }
};

// Auto-hide is on exactly when the sidebar is not pinned visible.
class WatchAutoHideSidebarEnabledUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    kit::Stream<bool> call() const;
};

class ToggleSidebarItemCollapsedUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    void call(SidebarItem item, bool collapsed) const { repository_->setSidebarItemCollapsed(std::move(item), collapsed); }
};

class ToggleSidebarVisibilityUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    void call() const { repository_->setVisible(!repository_->visible()); }
};

class UpdateForceHideSidebarUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    void call() const { repository_->setForceHide(repository_->visible()); }
};

class CreateSidebarGroupUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(QString groupId) const;
};

class RenameSidebarGroupUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(QString groupId, QString title) const;
};

class MoveSidebarGroupUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(QString groupId, std::optional<QString> afterGroupId = std::nullopt) const;
};

class ToggleExpandedSidebarGroupUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(SidebarGroupIdentifier group, bool isExpanded) const;
};

class AddDocumentToLastViewedGroupUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(QString documentId) const;
};

// Without a group (or with the standalone kind) the list becomes a section of its own, first;
// otherwise it becomes the group's first item.
class StarDocumentUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(QString documentId, std::optional<SidebarGroupIdentifier> groupIdentifier = std::nullopt) const;
};

// From one group, or (without a group) from every group that holds the list, each event awaited
// before the next.
class UnstarDocumentUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(QString documentId, std::optional<SidebarGroupIdentifier> groupIdentifier = std::nullopt) const;
};

class MoveOrCopySidebarItemUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(SidebarItem item, std::optional<SidebarGroupIdentifier> toGroup = std::nullopt,
                       std::optional<SidebarGroupIdentifier> fromGroup = std::nullopt, std::optional<SidebarItem> afterItem = std::nullopt,
                       std::optional<QString> afterGroupId = std::nullopt) const;
};

// Pages always end in the top items.
class MoveSidebarPageUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(SidebarPageType pageType, SidebarGroupIdentifier fromGroup, std::optional<SidebarPageType> afterPageType = std::nullopt) const;
};

// The section goes with its lists; its pages move to the end of the top items, in order.
class DeleteSidebarGroupUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call(QString groupId) const;
};

// After each sync: the more group's items move one by one to the end of the top items.
class MaybeMigrateItemsFromMoreToTopItemsUseCase : public SidebarUseCase {
public:
    using SidebarUseCase::SidebarUseCase;
    QCoro::Task<> call() const;
};

// The sidebar item to reveal the next time the sidebar is built; not persisted.
class SidebarItemHighlightService {
public:
    const std::optional<QString>& highlightedItemId() const { return highlightedItemId_; }
    void updateHighlightedItemId(const QString& id) {
        if (highlightedItemId_ != id) highlightedItemId_ = id;
    }
    void clearHighlightedItemId() { highlightedItemId_.reset(); }

private:
    std::optional<QString> highlightedItemId_;
};

}  // namespace quillane
