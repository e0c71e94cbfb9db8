#pragma once

// The All lists page's state: every list the user reaches as a tree of rows (shown spaces only,
// sublists under their parents, collapsed lists hiding their descendants), the favourite stars,
// each row's author, and the actions of a row and of the New list button. Made anew for each
// page; the collapsed lists live as long as it does.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/ui/sidebar/tree_node_expansion.h"
#include "ui/zyn_utils/change_notifier.h"
#include "ui/zyn_utils/ordered_children_forest.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DIContainer;
class EducationalBannerController;

struct AllListsDocumentModel {
    QString id;
    QString title;
    std::optional<QString> emoji;
    bool isShared = false;
    Owner owner;
    // None when the signed-in user is the author or the author's record is not loaded yet.
    std::optional<UserStub> author;
    bool currentUserIsAuthor = false;
    TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable;
    int level = 0;

    // "AllListsDocumentModel(id: …, title: …, emoji: …, isShared: …, owner: …, author: …,
    // currentUserIsAuthor: …, expansion: …, level: …)"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const AllListsDocumentModel&, const AllListsDocumentModel&) = default;
};

class AllListsViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using Forest = zyn::OrderedChildrenForest<QString>;
    template <class T>
    using Watch = std::function<kit::Stream<T>()>;

    // One use case of the domains each (in a window, over the IPC).
    struct Services {
        std::function<QString()> accountId;
        Watch<Forest> watchDocumentsForest;
        Watch<std::vector<User>> watchUsers;
        Watch<std::vector<ShareableDocumentModel>> watchDocuments;
        Watch<QSet<QString>> watchStarredIds;
        Watch<QSet<QString>> watchDisabledSpaces;
        Watch<std::vector<TeamModel>> watchTeams;
        std::function<QCoro::Task<std::optional<User>>(QString id)> getUserById;
        std::function<QCoro::Task<>(QString id)> star;
        std::function<QCoro::Task<>(QString id)> unstar;
        std::function<QCoro::Task<>(QString id, QString emoji)> updateEmoji;
        std::function<QCoro::Task<>(QString id, QString origin)> deleteDocument;
        std::function<QCoro::Task<>(QString id)> leaveDocument;
        std::function<QCoro::Task<QString>(DocumentOwner owner)> createNewDocument;
        // The page's banner ("alllists-introduction"); none: no banner.
        std::function<std::unique_ptr<EducationalBannerController>()> makeBannerController;
        std::function<void(std::exception_ptr)> reportError;
    };

    static inline const QString kDeleteOrigin = QStringLiteral("AllListsPage/menu item");

    explicit AllListsViewModel(Services services);
    ~AllListsViewModel() override;
    static Services fromContainer(DIContainer& container);

    void initialize();
    void dispose() override;

    // The rows; computing them starts a fetch of every author whose record is missing.
    std::vector<AllListsDocumentModel> documents();
    int documentsCount() const;
    bool documentIsPinned(const QString& id) const { return starred_.contains(id); }
    QCoro::Task<> toggleDocumentStarState(QString id);
    void setDocumentCollapsed(const QString& id, bool collapsed);
    void updateEmoji(const QString& id, const QString& emoji);
    QCoro::Task<> deleteDocument(QString id);
    QCoro::Task<> leave(QString id);
    // Throws kit::StateError when no owner can be told (the user must pick a team first).
    QCoro::Task<QString> createNewDocument(std::optional<QString> ownerId);
    bool shouldSelectOwnerForNewDocument() const;
    std::vector<TeamModel> selectableOwners() const;
    int hiddenSpacesCount() const { return disabledSpaces_.size(); }
    // Delete for the lists the user authored and for every sublist; Leave for the others.
    static bool offersDelete(const AllListsDocumentModel& row) { return row.currentUserIsAuthor || row.level > 0; }

    EducationalBannerController* bannerController() const { return banner_.get(); }

private:
    template <class T, class F>
    void watch(kit::Subscription& slot, const Watch<T>& source, F onValue);
    void detach(QCoro::Task<> task);
    bool showDocument(const ShareableDocumentModel& document) const;
    void fetchUser(const QString& id);

    Services s_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QString accountId_;
    QHash<QString, User> users_;
    QSet<QString> starred_;
    std::vector<ShareableDocumentModel> documents_;
    std::optional<Forest> forest_;
    QSet<QString> collapsed_;
    QSet<QString> disabledSpaces_;
    std::vector<TeamModel> teams_;
    std::unique_ptr<EducationalBannerController> banner_;
    bool forestWatched_ = false;
    kit::Subscription forestSub_, usersSub_, documentsSub_, starredSub_, spacesSub_, teamsSub_;
};

}  // namespace quillane
