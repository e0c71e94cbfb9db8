#pragma once

// The one model every view of the sidebar reads: the stored groups and collapsed items merged
// with the lists' rows, their tree, the account's settings, user, teams and feed and the
// disabled spaces, derived once per change into immutable snapshots; every change a sidebar view
// makes goes through one of its operations, each to one use case.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "kit/router/route.h"
#include "ui/quillane/business_logic/account/account_settings.h"
#include "ui/quillane/business_logic/boxes/box_values.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/business_logic/sidebar/sidebar_model.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/ui/sidebar/sidebar_display_models.h"
#include "ui/quillane/utils/change_notifier.h"
#include "ui/zyn_utils/ordered_children_forest.h"

#include <QHash>
#include <QSet>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

class DIContainer;

// What a dragged list's "after" can be (the anchor just before the drop point).
using SidebarDropAfter = std::variant<std::monostate, QString, SidebarItem, SidebarItemDocumentAnchor>;

// Where a dragged list comes from: a top-level row of a group, a row shown as a sublist, or
// another screen.
struct SidebarDocumentSource {
    enum class Kind { sidebarGroup, sidebarSublist, other };
    Kind kind = Kind::other;
    std::optional<SidebarGroupIdentifier> groupIdentifier;
    static SidebarDocumentSource group(SidebarGroupIdentifier id) { return {Kind::sidebarGroup, std::move(id)}; }
    static SidebarDocumentSource sublist() { return {Kind::sidebarSublist, std::nullopt}; }
    static SidebarDocumentSource other() { return {}; }
};

// One avatar of the spaces button.
struct SettingsButtonSpaceModel {
    bool enabled = true;
    QString spaceId;
    UserStub userStub;
    friend bool operator==(const SettingsButtonSpaceModel&, const SettingsButtonSpaceModel&) = default;
};

class SidebarViewModel final : public DisposeAwareChangeNotifier {
public:
    using Forest = zyn::OrderedChildrenForest<QString>;
    template <class T>
    using Watch = std::function<kit::Stream<T>()>;

    // Each entry is one use case of the domains (in a window, over the IPC).
    struct Collaborators {
        std::function<std::optional<QString>()> getAccountIdOrNull;
        Watch<Forest> watchDocumentsForest;
        Watch<SidebarGroups> watchSidebarGroups;
        Watch<std::vector<SidebarItem>> watchCollapsedSidebarItems;
        Watch<std::optional<AccountSettings>> watchAccountSettings;
        Watch<QSet<QString>> watchDisabledSpaces;
        Watch<std::vector<TeamModel>> watchTeamsForCurrentUser;
        Watch<std::optional<UserStub>> watchAccountUser;
        Watch<bool> watchAutoHideSidebarEnabled;
        Watch<bool> watchHasUnreadUpdates;
        std::function<kit::Stream<std::vector<Document>>(QStringList ids)> watchDocumentsByIds;

        std::function<QCoro::Task<>(QString documentId)> addDocumentToLastViewedGroup;
        std::function<QCoro::Task<QString>(DocumentOwner owner)> createNewDocument;
        std::function<QCoro::Task<>(QString documentId, std::optional<SidebarGroupIdentifier> group)> starDocument;
        std::function<QCoro::Task<>(QString documentId, std::optional<SidebarGroupIdentifier> group)> unstarDocument;
        std::function<QCoro::Task<>(QString documentId)> leaveDocument;
        std::function<QCoro::Task<>(QString documentId, QString origin)> deleteDocument;
        std::function<QCoro::Task<>(QString groupId)> createSidebarGroup;
        std::function<QCoro::Task<>(SidebarItem item, std::optional<SidebarGroupIdentifier> toGroup, std::optional<SidebarGroupIdentifier> fromGroup,
                                    std::optional<SidebarItem> afterItem, std::optional<QString> afterGroupId)>
            moveOrCopySidebarItem;
        std::function<QCoro::Task<>(SidebarPageType page, SidebarGroupIdentifier fromGroup, std::optional<SidebarPageType> after)> moveSidebarPage;
        std::function<QCoro::Task<>(QString groupId, std::optional<QString> afterGroupId)> moveSidebarGroup;
        std::function<QCoro::Task<>(QString groupId)> deleteSidebarGroup;
        std::function<QCoro::Task<>(QString groupId, QString title)> renameSidebarGroup;
        std::function<QCoro::Task<>(SidebarGroupIdentifier group, bool isExpanded)> toggleExpandedSidebarGroup;
        std::function<void(SidebarItem item, bool collapsed)> toggleSidebarItemCollapsed;
        std::function<QCoro::Task<>(bool lastViewedListsEnabled)> changeLastViewedListsEnabled;
        std::function<QCoro::Task<>(QString documentId, QString title)> updateDocumentTitle;
        std::function<QCoro::Task<>(QString documentId, QString emoji)> updateDocumentEmoji;
        std::function<QCoro::Task<>(QString sublistId, std::optional<QString> targetParentId, std::optional<AddSublistAnchor> anchor)> moveSublist;
        std::function<void()> updateForceHideSidebar;
        std::function<void()> toggleSidebarVisibility;

        std::function<QCoro::Task<>(QString taskId)> addTaskToToday;
        std::function<QCoro::Task<>(BoxIdentifier source, QString taskId)> moveTaskFromBoxToToday;
        std::function<QCoro::Task<>(QString taskId)> addTaskToInbox;
        std::function<QCoro::Task<>(DocumentIdentifier source, DocumentIdentifier target, QString taskId)> moveTaskBetweenDocuments;
        std::function<QCoro::Task<>(DocumentIdentifier target, QString taskId)> addTaskToDocument;
        std::function<QCoro::Task<>(BoxIdentifier source, DocumentIdentifier target, QString taskId)> moveTaskFromBoxToDocument;
        std::function<QCoro::Task<>(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target)> moveNodeBetweenDocuments;
        std::function<QCoro::Task<>(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target)> moveAttachmentBetweenDocuments;

        // Adds the home layout's route listener; the result removes it.
        std::function<std::function<void()>(std::function<void(const kit::router::RouteData&)>)> addRouteListener;
        std::function<QString()> newId;
        std::function<void(std::exception_ptr)> reportError;
    };
    static Collaborators fromContainer(DIContainer& container);

    explicit SidebarViewModel(Collaborators collaborators);
    ~SidebarViewModel() override;

    void initialize(std::function<void(IllegalSublistMoveReason)> onIllegalSublistMove = {});
    void dispose() override;

    // Snapshots, replaced (never changed in place) on each change.
    const std::vector<SidebarGroupModel>& sidebarGroups() const { return derived_->groups; }
    const std::vector<CustomSidebarGroupRecord>& customSidebarGroups() const { return derived_->custom; }
    const std::optional<SidebarGroupModel>& lastViewed() const { return derived_->lastViewed; }
    bool hasSidebarGroups() const { return !storedGroups_.empty(); }
    std::optional<SidebarGroupModel> groupForIdentifier(const SidebarGroupIdentifier& identifier) const;
    std::optional<SidebarItemModel> itemForStandaloneList(const QString& documentId) const;
    // The list's sublists in tree order, those with a loaded row only.
    QStringList getSublistIds(const QString& documentId) const;
    std::vector<SettingsButtonSpaceModel> getModelsForSettingsButton() const;
    // The loaded row of a list.
    const Document* document(const QString& documentId) const;

    const std::optional<QString>& userOpenedRecentListId() const { return userOpenedRecentListId_; }
    void setUserOpenedRecentListId(std::optional<QString> id);
    bool shouldSelectOwnerForNewDocument() const;
    std::vector<TeamModel> selectableOwners() const;
    int hiddenSpacesCount() const { return static_cast<int>(disabledSpaces_.size()); }
    bool autoHideSidebarEnabled() const { return autoHideSidebarEnabled_; }
    bool hasUnreadUpdates() const { return hasUnreadUpdates_; }
    const std::optional<UserStub>& accountUser() const { return accountUser_; }
    bool lastViewedExpanded() const { return lastViewedExpanded_; }
    const std::optional<QString>& currentDocumentId() const { return currentDocumentId_; }
    const QSet<QString>& disabledSpaces() const { return disabledSpaces_; }
    const std::vector<TeamModel>& teams() const { return teams_; }

    // Fails with kit::StateError (creating nothing) without an account id, or without a team
    // while the personal space is off and not exactly one team is on.
    QCoro::Task<QString> createNewDocument(std::optional<QString> groupId = std::nullopt, std::optional<QString> teamId = std::nullopt);
    QString createGroup();
    QCoro::Task<> deleteGroup(QString groupId);
    QCoro::Task<> renameGroup(QString groupId, QString title);
    QCoro::Task<> setGroupIsExpanded(SidebarGroupIdentifier identifier, bool isExpanded);
    void setLastViewedIsExpanded(bool isExpanded);
    void hideLastViewedSection();
    void setItemCollapsed(bool collapsed, SidebarItem item);
    QCoro::Task<> renameList(QString documentId, QString title);
    void updateEmoji(QString documentId, QString emoji);
    QCoro::Task<> deleteDocument(QString documentId);
    QCoro::Task<> leave(QString documentId);
    QCoro::Task<> unstar(QString documentId, SidebarGroupIdentifier groupIdentifier);
    void toggleSidebarVisibility();

    // Moves (drag and drop).
    void moveDocument(const QString& documentId, const SidebarDocumentSource& source, const SidebarDropAfter& after,
                      const std::optional<SidebarGroupIdentifier>& toGroup = std::nullopt);
    void moveDocumentToSidebarOrGroup(const QString& documentId, const SidebarDocumentSource& source, const SidebarDropAfter& after,
                                      const std::optional<SidebarGroupIdentifier>& toGroup);
    void moveDocumentToParentDocument(const QString& documentId, const std::optional<QString>& parentId, const SidebarDocumentSource& source,
                                      const std::optional<AddSublistAnchor>& anchor = std::nullopt);
    bool validateAddingSublist(const std::optional<QString>& parentId, const QString& documentId) const;
    std::pair<std::optional<QString>, std::optional<AddSublistAnchor>> parentDocumentIdAndAnchorForSublist(const QString& anchorDocumentId) const;
    void moveGroup(std::optional<QString> afterGroupId, QString groupId);
    void movePage(std::optional<SidebarPageType> afterPageType, SidebarGroupIdentifier fromGroup, SidebarPageType pageType);
    void moveTaskBetweenQuillanes(QString taskId);
    void moveTaskFromBoxToQuillane(BoxIdentifier source, QString taskId);
    void moveTaskFromDocumentToBox(QString taskId);
    void moveTaskBetweenDocuments(DocumentIdentifier source, DocumentIdentifier target, QString taskId);
    void moveTaskFromQuillaneToDocument(DocumentIdentifier target, QString taskId);
    void moveTaskFromBoxToDocument(BoxIdentifier source, DocumentIdentifier target, QString taskId);
    void moveNodeBetweenDocuments(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target);
    void moveAttachmentBetweenDocuments(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target);

    // The home layout's route listener.
    void onRouteChanged(const kit::router::RouteData& route);

    // While listeners hear of a change the rows stream brought: the lists whose title or emoji
    // changed, when nothing else the sidebar shows did (the same lists, authors and owners);
    // none for every other change. A view may then redraw those titles instead of rebuilding.
    const std::optional<QSet<QString>>& titleOnlyChanges() const { return titleOnlyChanges_; }

    // True when no space is off; else by the list's owner (a list without a row is hidden).
    bool isDocumentVisible(const QString& documentId) const;

private:
    struct Derived {
        std::vector<SidebarGroupModel> groups;
        std::vector<CustomSidebarGroupRecord> custom;
        std::optional<SidebarGroupModel> lastViewed;
    };
    void changed();
    std::shared_ptr<const Derived> derive() const;
    std::optional<SidebarItemModel> itemModel(const SidebarItem& item, bool itemExpandable) const;
    void watchRows();
    void detach(QCoro::Task<> task);
    template <class T, class F>
    void watch(kit::Subscription& slot, const Watch<T>& source, F onValue);

    Collaborators c_;
    std::function<void(IllegalSublistMoveReason)> onIllegalSublistMove_;
    std::optional<QString> accountId_;
    std::optional<UserStub> accountUser_;
    SidebarGroups storedGroups_;
    Forest forest_;
    QHash<QString, Document> documents_;
    std::vector<SidebarItem> collapsed_;
    bool lastViewedListsEnabled_ = true;
    QSet<QString> disabledSpaces_;
    std::vector<TeamModel> teams_;
    bool autoHideSidebarEnabled_ = false;
    bool hasUnreadUpdates_ = false;
    bool lastViewedExpanded_ = false;
    std::optional<QString> currentDocumentId_;
    std::optional<QString> userOpenedRecentListId_;
    std::shared_ptr<const Derived> derived_ = std::make_shared<Derived>();
    std::optional<QSet<QString>> titleOnlyChanges_;

    kit::Subscription forestSub_, rowsSub_, groupsSub_, collapsedSub_, settingsSub_, spacesSub_, teamsSub_, userSub_, autoHideSub_, unreadSub_;
    std::function<void()> removeRouteListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
