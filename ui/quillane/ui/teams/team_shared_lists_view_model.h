#pragma once

// The team page's lists tab: the lists the team owns, nested as in the documents forest (the
// walk of the All lists page), or flat when filtered by title; each row's star, collaborators
// and actions. The collapsed rows and the filter live as long as the page.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/ui/sidebar/tree_node_expansion.h"
#include "ui/zyn_utils/change_notifier.h"
#include "ui/zyn_utils/ordered_children_forest.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DIContainer;

struct TeamSharedListModel {
    QString id;
    QString authorId;
    QString emoji;
    QString title;
    bool isShared = false;
    int level = 0;
    TreeNodeExpansion expansion = TreeNodeExpansion::nonExpandable;

    // "TeamSharedListModel(id: …, emoji: …, title: …, authorId: …, isShared: …, expansion: …, level: …)"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const TeamSharedListModel&, const TeamSharedListModel&) = default;
};

class TeamSharedListsViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using Forest = zyn::OrderedChildrenForest<QString>;
    static inline const QString kDeleteOrigin = QStringLiteral("TeamPage/menu item");

    struct Services {
        std::function<QString()> accountId;
        std::function<kit::Stream<Forest>()> watchDocumentsForest;
        std::function<kit::Stream<std::vector<ShareableDocumentModel>>(QString teamId)> watchDocumentsOwnedByTeam;
        std::function<kit::Stream<QSet<QString>>()> watchStarredIds;
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        std::function<kit::Stream<QStringList>(QString documentId)> watchSubscriberIds;
        std::function<QCoro::Task<>(QString id)> star;
        std::function<QCoro::Task<>(QString id)> unstar;
        std::function<QCoro::Task<>(QString id, QString emoji)> updateEmoji;
        std::function<QCoro::Task<>(QString id, QString origin)> deleteDocument;
        std::function<QCoro::Task<>(QString id)> leaveDocument;
        std::function<void(std::exception_ptr)> reportError;
    };

    explicit TeamSharedListsViewModel(Services services);
    ~TeamSharedListsViewModel() override;
    static Services fromContainer(DIContainer& container);

    void initialize(const QString& teamId);
    void dispose() override;

    std::vector<TeamSharedListModel> filteredDocuments() const;
    // None until the team's lists arrive.
    std::optional<bool> hasDocuments() const;
    int documentCount() const { return documents_ ? int(documents_->size()) : 0; }
    void setFilterTerm(std::optional<QString> term);
    void setDocumentCollapsed(const QString& id, bool collapsed);
    bool documentIsStarred(const QString& id) const { return starred_.contains(id); }
    QCoro::Task<> changeDocumentStarState(QString id, bool starred);
    void updateEmoji(const QString& id, const QString& emoji);
    QString currentAccountId() const { return accountId_; }
    // Leave for someone else's top-level list; Delete for the user's own and for every sublist.
    bool canLeaveDocument(const TeamSharedListModel& row) const { return row.level == 0 && row.authorId != accountId_; }
    bool canDeleteDocument(const TeamSharedListModel& row) const { return !canLeaveDocument(row); }
    void leave(const QString& id);
    // The page asks first; this deletes.
    void deleteDocument(const QString& id);
    // The people of a row: the signed-in user, the author, then the subscribers; each once, known
    // users only.
    std::vector<UserStub> collaboratorsPerDocumentId(const QString& id) const;

private:
    template <class T, class F>
    void watch(kit::Subscription& slot, kit::Stream<T> stream, F onValue);
    void detach(QCoro::Task<> task);
    void onDocuments(const std::vector<ShareableDocumentModel>& documents);

    Services s_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QString accountId_;
    std::optional<std::vector<ShareableDocumentModel>> documents_;
    std::optional<Forest> forest_;
    QSet<QString> starred_;
    QHash<QString, UserStub> users_;
    QHash<QString, QStringList> subscribers_;
    std::map<QString, kit::Subscription> subscriberSubs_;
    QSet<QString> collapsed_;
    std::optional<QString> filter_;
    kit::Subscription forestSub_, documentsSub_, starredSub_, usersSub_;
};

}  // namespace quillane
