#pragma once

// The state behind the updates page: the feed's entries with the users, teams, tasks and lists
// they are about, the selected tab and the entry opened last; which entries show, how many are
// unread, and the read, unread, delete and quick-action commands. Widget-free: every source and
// command comes through `Services`, and every change notifies the listeners.

#include "kit/async/clock.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/updates/update_model.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

enum class UpdatesTabType { all, tasks, messages, lists };

// The tab that shows an entry of this kind besides All (All itself for team invitations).
UpdatesTabType updatesTabOf(UpdateType::Kind kind);

// An entry's age in the feed's words against the context clock: "Now" under a minute, "<n> min
// ago" under an hour, "<n>h ago" under a day, else the local date.
QString updateTimeText(const zyn::UtcDateTime& timestamp);
// A message or mention text as a row shows it: past 100 UTF-16 units, the first 100 and "...";
// a cut that would split a surrogate pair keeps the pair out.
QString shortUpdateText(const QString& text);
// The unread pill's label: the count up to 98, "99+" from 99 on.
QString unreadCountLabel(int count);

class UpdatesViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    struct Services {
        std::function<kit::Stream<std::vector<UpdateModel>>()> watchUpdates;
        // Service accounts included.
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        std::function<kit::Stream<std::vector<TeamModel>>()> watchTeams;
        std::function<kit::Stream<QSet<QString>>()> watchStarredDocumentIds;
        std::function<kit::Stream<std::optional<TaskItemModel>>(QString taskId)> watchTask;
        std::function<kit::Stream<std::optional<Document>>(QString listId)> watchDocument;
        std::function<QCoro::Task<>(QString updateId)> markRead;
        std::function<QCoro::Task<>(QString updateId)> markUnread;
        // Marks the entries read locally, then sends one read event each.
        std::function<QCoro::Task<>(QStringList updateIds)> markAllRead;
        std::function<QCoro::Task<>(QStringList updateIds)> deleteUpdates;
        std::function<QCoro::Task<>(QString updateId)> markQuickActionDone;
        std::function<QCoro::Task<>(QString teamId)> acceptTeamInvite;
        std::function<QCoro::Task<>(QString taskId)> completeTask;
        std::function<QCoro::Task<>(QString message, QString taskId)> sendMessage;
        // Stars the list as a section of its own.
        std::function<QCoro::Task<>(QString listId)> starDocument;
        std::function<void(const QString& message, const QStringList& fingerprint)> logWarning;
    };

    // How long a one-shot load of a task or list waits for its first value.
    static constexpr kit::Micros loadTimeout{5'000'000};

    explicit UpdatesViewModel(Services services);
    ~UpdatesViewModel() override;

    // Subscribes to the updates, users, teams and starred-list watches.
    void initialize();
    // Ends the watches (the live task and list watches too); loads still pending complete
    // into the maps without notifying.
    void dispose() override;

    // The entries the selected tab shows, newest first: those whose task, list or team has
    // loaded.
    QStringList updateIds() const;
    UpdatesTabType selectedTab() const { return selectedTab_; }
    // Stores the tab and always notifies.
    void setSelectedTab(UpdatesTabType tab);
    std::optional<QString> openedUpdateId() const { return openedUpdateId_; }
    void setOpenedUpdateId(const QString& id);

    bool isLoading() const { return loadingDocuments_ || loadingTasks_ || loadingUsers_ || loadingTeams_; }

    std::optional<UpdateModel> getUpdateById(const QString& id) const;
    std::optional<UserStub> getUserById(const QString& id) const;
    std::optional<TeamModel> getTeamById(const QString& id) const;
    // The first request for an id starts its live watch, so what is on screen stays current.
    std::optional<TaskItemModel> getTaskById(const QString& id);
    std::optional<Document> getDocumentById(const QString& id);
    bool isListStarred(const QString& id) const { return starred_.contains(id); }

    // The unread entries over all tabs, shown or not.
    int getUnreadCount() const;
    // Every unread entry's own id (siblings not added); nothing sent when there is none.
    void markAllRead();
    // Sent only when the entry exists and is unread (read, for markUpdateUnread); the new state
    // comes back through the watch.
    void markUpdateRead(const QString& id);
    void markUpdateUnread(const QString& id);
    // The entry and then its siblings, each deleted for good.
    void deleteUpdate(const QString& id);
    void addListToSidebar(const QString& listId);
    // The add-to-favorites slot of a list invitation's row. The first ask for an entry
    // remembers whether its list was not starred then (only then does the slot show); while the
    // list is not starred the slot offers "Add to favorites", once it is the slot says "Added!".
    // A press of "Add to favorites" (`addListToSidebarFromRow`) stars the list and, two seconds
    // later, lets the slot go once the list is starred. Starred from elsewhere, "Added!" stays.
    enum class AddToSidebarSlot { hidden, addAction, added };
    static constexpr kit::Micros addedShownFor{2'000'000};
    AddToSidebarSlot addToSidebarSlot(const QString& updateId, const QString& listId);
    void addListToSidebarFromRow(const QString& updateId, const QString& listId);
    void acceptTeamInvite(const QString& teamId);
    void completeTask(const QString& taskId);
    void sendMessage(const QString& message, const QString& taskId);
    void markQuickActionDone(const QString& updateId);
    // A canned reply of an entry: sends the message and marks the entry's quick action done,
    // unless the entry's quick action is done or a reply of it was sent already by this model
    // (the done flag only comes back through the watch, so a quick second press would send it
    // twice). True when it sent.
    bool sendCannedMessage(const QString& updateId, const QString& taskId, const QString& message);
    // The entry's quick action is done, or a canned reply of it was sent.
    bool isQuickActionDone(const QString& updateId) const;

private:
    struct Load;
    void updatesChanged(const std::vector<UpdateModel>& updates);
    // What a one-shot load of a task or list works on.
    template <class T>
    struct LoadKind {
        QString word;
        std::map<QString, std::shared_ptr<Load>>* fetches;
        std::map<QString, T>* entities;
        bool* loading;
        std::function<kit::Stream<std::optional<T>>(QString)> watch;
    };
    template <class T>
    void startLoad(const QString& id, const std::shared_ptr<QSet<QString>>& missing, LoadKind<T> kind);
    void startTaskLoad(const QString& id, const std::shared_ptr<QSet<QString>>& missing);
    void startDocumentLoad(const QString& id, const std::shared_ptr<QSet<QString>>& missing);
    void notify();

    Services services_;
    std::vector<UpdateModel> updates_;
    std::map<QString, std::size_t> indexById_;
    std::map<QString, UserStub> users_;
    std::map<QString, TeamModel> teams_;
    std::map<QString, TaskItemModel> tasks_;
    std::map<QString, Document> documents_;
    QSet<QString> starred_;
    std::map<QString, kit::Subscription> taskWatches_;
    std::map<QString, kit::Subscription> documentWatches_;
    std::map<QString, std::shared_ptr<Load>> taskFetches_;
    std::map<QString, std::shared_ptr<Load>> documentFetches_;
    QSet<QString> cannedSent_;
    // Per list invitation: whether its add-to-favorites slot may show although the list is
    // starred, and the timer that ends that after a press.
    std::map<QString, bool> forceShowAddToSidebar_;
    std::map<QString, std::shared_ptr<kit::Timer>> addedTimers_;
    UpdatesTabType selectedTab_ = UpdatesTabType::all;
    std::optional<QString> openedUpdateId_;
    bool loadingDocuments_ = true;
    bool loadingTasks_ = true;
    bool loadingUsers_ = true;
    bool loadingTeams_ = true;
    kit::Subscription updatesListening_;
    kit::Subscription usersListening_;
    kit::Subscription teamsListening_;
    kit::Subscription starredListening_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
