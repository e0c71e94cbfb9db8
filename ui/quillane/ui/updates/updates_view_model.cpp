/*
 * Keeps the feed's entries together with the tasks, documents, teams and users they refer to, and
 * notifies listeners when any of these change. Each new list of entries starts a short load for
 * every task or document not yet held, and an entry is listed once what it refers to has arrived.
 * Reading a task or document through its getter also starts a lasting watch on it. User actions go
 * out as detached service calls; changes to the entries themselves come back through the
 * subscriptions made in initialize.
 */
#include "ui/quillane/ui/updates/updates_view_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/quillane_date_format.h"

namespace quillane {

UpdatesTabType updatesTabOf(UpdateType::Kind kind) {
    switch (kind) {
    case UpdateType::Kind::invitedToTeam: return UpdatesTabType::all;
    case UpdateType::Kind::joinedList:
    case UpdateType::Kind::newListInvite: return UpdatesTabType::lists;
    case UpdateType::Kind::taskReminderChanged:
    case UpdateType::Kind::taskCompleted:
    case UpdateType::Kind::newAssignment: return UpdatesTabType::tasks;
    case UpdateType::Kind::newMention:
    case UpdateType::Kind::newMessage: return UpdatesTabType::messages;
    }
    // Reached by a value outside the enumerators. With no default label in the switch, the
    // compiler can still warn when a new kind is left out.
    return UpdatesTabType::all;
}

QString updateTimeText(const zyn::UtcDateTime& timestamp) {
    const AppLocalizations& t = AppLocalizations::current();
    return QuillaneDateFormat::formatTimestamp(
        timestamp, [&t](int hours) { return t.messageTimeInHours(hours); }, [&t](int minutes) { return t.messageTimeInMinutes(minutes); },
        [&t] { return t.messageTimeNow(); },
        [&t](const zyn::LocalDateTime& local) { return QuillaneDateFormat::formattedDate(local, false, false, t); });
}

// The limit counts UTF-16 units and excludes the dots, so 101 plain letters become 100 letters
// plus three dots. When unit 100 is the first half of a surrogate pair, the cut moves back to 99
// so that no half character is left.
QString shortUpdateText(const QString& text) {
    constexpr qsizetype limit = 100;
    if (text.size() <= limit) return text;
    qsizetype cut = limit;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QStringLiteral("...");
}

// 98 is shown as it is; 99 and above share one label, which keeps the text to three characters.
QString unreadCountLabel(int count) { return count >= 99 ? QStringLiteral("99+") : QString::number(count); }

// One pending first value of a task or list: every update list that waits for it holds the
// set of ids it still misses.
struct UpdatesViewModel::Load {
    kit::Subscription listening;
    std::shared_ptr<kit::Timer> timeout;
    std::vector<std::shared_ptr<QSet<QString>>> waiting;
    // A load dropped together with its map entry takes its timer along, so no time-out is logged
    // for it afterwards.
    ~Load() {
        if (timeout) timeout->cancel();
    }
};

UpdatesViewModel::UpdatesViewModel(Services services) : services_(std::move(services)) {}

UpdatesViewModel::~UpdatesViewModel() {
    *alive_ = false;
    // The loads' subscriptions and timers end with the maps.
}

void UpdatesViewModel::notify() { notifyListeners(); }

void UpdatesViewModel::initialize() {
    if (services_.watchUpdates)
        updatesListening_ = services_.watchUpdates().listen([this](const std::vector<UpdateModel>& updates) { updatesChanged(updates); });
    if (services_.watchUsers)
        usersListening_ = services_.watchUsers().listen([this](const std::vector<User>& users) {
            // Each delivery is the complete set: the map is rebuilt, so users missing from it
            // disappear. An empty delivery still ends the loading.
            users_.clear();
            for (const User& user : users) users_.emplace(user.id, UserStub::fromUser(user));
            loadingUsers_ = false;
            notify();
        });
    if (services_.watchTeams)
        teamsListening_ = services_.watchTeams().listen([this](const std::vector<TeamModel>& teams) {
            teams_.clear();
            for (const TeamModel& team : teams) teams_.emplace(team.id, team);
            loadingTeams_ = false;
            notify();
        });
    if (services_.watchStarredDocumentIds)
        starredListening_ = services_.watchStarredDocumentIds().listen([this](const QSet<QString>& ids) {
            starred_ = ids;
            notify();
        });
}

// The subscriptions end before the base class is disposed, so none of them stores a value or
// notifies afterwards. The isDisposed checks in the getters and in addListToSidebarFromRow keep
// new watches and timers from starting later.
void UpdatesViewModel::dispose() {
    updatesListening_.cancel();
    usersListening_.cancel();
    teamsListening_.cancel();
    starredListening_.cancel();
    for (auto& [id, watch] : taskWatches_) watch.cancel();
    for (auto& [id, watch] : documentWatches_) watch.cancel();
    DisposeAwareChangeNotifier::dispose();
}

void UpdatesViewModel::updatesChanged(const std::vector<UpdateModel>& updates) {
    updates_ = updates;
    indexById_.clear();
    // Positions are valid only for this very vector, so the index is rebuilt whenever updates_ is
    // replaced. If an id occurs twice, emplace keeps the first position.
    for (std::size_t i = 0; i < updates_.size(); ++i) indexById_.emplace(updates_[i].id, i);
    if (isLoading() && updates_.empty()) {
        loadingDocuments_ = false;
        loadingTasks_ = false;
        notify();
        return;
    }
    // The sets are shared with the pending loads, which remove ids from them as they settle. An id
    // several entries refer to is held once.
    auto missingTasks = std::make_shared<QSet<QString>>();
    auto missingDocuments = std::make_shared<QSet<QString>>();
    for (const UpdateModel& update : updates_) {
        if (const std::optional<QString> task = update.type.taskId(); task && !tasks_.count(*task)) missingTasks->insert(*task);
        if (const std::optional<QString> list = update.type.listId(); list && !documents_.count(*list)) missingDocuments->insert(*list);
    }
    if (missingDocuments->isEmpty()) loadingDocuments_ = false;
    // Walks a copy, because a load that finishes while it is being started removes its id from the
    // shared set, which would upset the iteration.
    for (const QString& id : QSet<QString>(*missingDocuments)) startDocumentLoad(id, missingDocuments);
    if (missingTasks->isEmpty()) loadingTasks_ = false;
    for (const QString& id : QSet<QString>(*missingTasks)) startTaskLoad(id, missingTasks);
    // The new list shows now, also while a task or list of it is still loading (each load that
    // ends notifies again): an entry whose task is not on the device waits up to five seconds for
    // it, and meanwhile the entries marked read, and the unread count, showed as they were.
    notify();
}

// Joins or starts the one pending load for an id. Example: a list misses tasks A and B, so its set
// is {A, B}. A arrives and leaves {B}; B times out and leaves the set empty, which ends the
// loading state. B is still not in the entities, so updateIds leaves its entry out, and the next
// list of updates tries B again.
template <class T>
void UpdatesViewModel::startLoad(const QString& id, const std::shared_ptr<QSet<QString>>& missing, LoadKind<T> kind) {
    auto found = kind.fetches->find(id);
    if (found != kind.fetches->end()) {
        // A later list shares the running load and its timer, so its wait is counted from the
        // first request and not from now.
        found->second->waiting.push_back(missing);
        return;
    }
    auto load = std::make_shared<Load>();
    load->waiting.push_back(missing);
    kind.fetches->emplace(id, load);
    std::weak_ptr<bool> alive = alive_;
    // The first non-empty value, or none after the time-out; either way the waiting lists hear.
    auto finish = [this, alive, id, kind](std::optional<T> value) {
        if (alive.expired()) return;
        auto it = kind.fetches->find(id);
        // Whichever of value and time-out comes first removes the entry; the other finds nothing
        // here and does no work.
        if (it == kind.fetches->end()) return;
        // This reference keeps the load alive past the erase: its waiting sets are still to be
        // walked, and this call may be running inside its own subscription.
        const std::shared_ptr<Load> done = it->second;
        kind.fetches->erase(it);
        // A value a live watch stored stays.
        if (value && !kind.entities->count(id)) kind.entities->emplace(id, *value);
        for (const auto& set : done->waiting) {
            set->remove(id);
            // A timed-out id counts as settled too, so one that never arrives cannot hold up the
            // loading state.
            if (*kind.loading && set->isEmpty()) *kind.loading = false;
        }
        // The timer ends now; the subscription once this call has returned.
        if (done->timeout) done->timeout->cancel();
        notify();
    };
    // The map entry and the timer are in place before the listening starts, so a value delivered
    // during listen can already finish the load. Without a watch function, the time-out alone ends
    // it.
    load->timeout = kit::currentTimers().startTimer(loadTimeout, [this, alive, id, kind, finish] {
        if (alive.expired()) return;
        if (services_.logWarning)
            services_.logWarning(QStringLiteral("Timeout while fetching %1 %2 for update").arg(kind.word, id),
                                 {QStringLiteral("updates"), QStringLiteral("timeout"), kind.word});
        finish(std::nullopt);
    });
    if (kind.watch)
        load->listening = kind.watch(id).listen([finish](const std::optional<T>& value) {
            // An empty value means not there yet: the load goes on waiting for a real one or the
            // time-out.
            if (value) finish(value);
        });
}

void UpdatesViewModel::startTaskLoad(const QString& id, const std::shared_ptr<QSet<QString>>& missing) {
    startLoad<TaskItemModel>(id, missing, {QStringLiteral("task"), &taskFetches_, &tasks_, &loadingTasks_, services_.watchTask});
}

void UpdatesViewModel::startDocumentLoad(const QString& id, const std::shared_ptr<QSet<QString>>& missing) {
    startLoad<Document>(id, missing, {QStringLiteral("document"), &documentFetches_, &documents_, &loadingDocuments_, services_.watchDocument});
}

// Keeps the order of updates_. An entry is judged by the first reference it has, in the order
// task, list, team; one with none of them, or whose reference is not held yet, is left out. Team
// invitations appear under All alone.
QStringList UpdatesViewModel::updateIds() const {
    QStringList ids;
    for (const UpdateModel& update : updates_) {
        const UpdateType::Kind kind = update.type.kind();
        if (selectedTab_ != UpdatesTabType::all && updatesTabOf(kind) != selectedTab_) continue;
        bool loaded = false;
        if (const std::optional<QString> task = update.type.taskId()) loaded = tasks_.count(*task) > 0;
        else if (const std::optional<QString> list = update.type.listId()) loaded = documents_.count(*list) > 0;
        else if (const std::optional<QString> team = update.type.teamId()) loaded = teams_.count(*team) > 0;
        if (loaded) ids << update.id;
    }
    return ids;
}

void UpdatesViewModel::setSelectedTab(UpdatesTabType tab) {
    selectedTab_ = tab;
    notify();
}

void UpdatesViewModel::setOpenedUpdateId(const QString& id) {
    if (openedUpdateId_ == id) return;
    openedUpdateId_ = id;
    notify();
}

std::optional<UpdateModel> UpdatesViewModel::getUpdateById(const QString& id) const {
    auto it = indexById_.find(id);
    if (it == indexById_.end()) return std::nullopt;
    return updates_[it->second];
}

std::optional<UserStub> UpdatesViewModel::getUserById(const QString& id) const {
    auto it = users_.find(id);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

std::optional<TeamModel> UpdatesViewModel::getTeamById(const QString& id) const {
    auto it = teams_.find(id);
    if (it == teams_.end()) return std::nullopt;
    return it->second;
}

// Not a plain lookup: the first call for an id starts a watch that lasts until dispose, and from
// then on changes to the task notify the listeners. The result is whatever is held now, perhaps
// nothing yet.
std::optional<TaskItemModel> UpdatesViewModel::getTaskById(const QString& id) {
    if (!taskWatches_.count(id) && services_.watchTask && !isDisposed()) {
        auto previous = std::make_shared<std::optional<TaskItemModel>>();
        taskWatches_.emplace(id, services_.watchTask(id).listen([this, id, previous](const std::optional<TaskItemModel>& task) {
                                 // An empty value leaves the last known task in place, and a
                                 // repeat of the previous value is dropped so that it causes no
                                 // needless notification.
                                 if (!task || *previous == task) return;
                                 *previous = task;
                                 tasks_.insert_or_assign(id, *task);
                                 notify();
                             }));
    }
    auto it = tasks_.find(id);
    if (it == tasks_.end()) return std::nullopt;
    return it->second;
}

// Works like getTaskById, but without comparing values: each non-empty delivery notifies, even an
// unchanged one.
std::optional<Document> UpdatesViewModel::getDocumentById(const QString& id) {
    if (!documentWatches_.count(id) && services_.watchDocument && !isDisposed()) {
        documentWatches_.emplace(id, services_.watchDocument(id).listen([this, id](const std::optional<Document>& document) {
                                     if (!document) return;
                                     documents_.insert_or_assign(id, *document);
                                     notify();
                                 }));
    }
    auto it = documents_.find(id);
    if (it == documents_.end()) return std::nullopt;
    return it->second;
}

// Counts across all tabs, and includes entries updateIds holds back because their task, list or
// team is not held.
int UpdatesViewModel::getUnreadCount() const {
    int count = 0;
    for (const UpdateModel& update : updates_)
        if (!update.read) ++count;
    return count;
}

// Covers the same entries as getUnreadCount, whichever tab is selected. With nothing unread no
// call is made.
void UpdatesViewModel::markAllRead() {
    QStringList ids;
    for (const UpdateModel& update : updates_)
        if (!update.read) ids << update.id;
    if (ids.isEmpty() || !services_.markAllRead) return;
    kit::startDetached(services_.markAllRead(ids));
}

// Unknown and already read entries cause no call. The held entry is not altered here; its new
// state shows when updatesChanged receives it.
void UpdatesViewModel::markUpdateRead(const QString& id) {
    const std::optional<UpdateModel> update = getUpdateById(id);
    if (!update || update->read || !services_.markRead) return;
    kit::startDetached(services_.markRead(id));
}

void UpdatesViewModel::markUpdateUnread(const QString& id) {
    const std::optional<UpdateModel> update = getUpdateById(id);
    if (!update || !update->read || !services_.markUnread) return;
    kit::startDetached(services_.markUnread(id));
}

void UpdatesViewModel::deleteUpdate(const QString& id) {
    QStringList ids{id};
    // Sibling entries go along with the one shown. An id no longer in the list is still sent, on
    // its own.
    if (const std::optional<UpdateModel> update = getUpdateById(id)) ids << update->siblingIds;
    if (services_.deleteUpdates) kit::startDetached(services_.deleteUpdates(ids));
}

void UpdatesViewModel::addListToSidebar(const QString& listId) {
    if (starred_.contains(listId) || !services_.starDocument) return;
    kit::startDetached(services_.starDocument(listId));
}

// The first call for an entry records whether the list was unstarred then. Unstarred at first:
// true is stored and the action shows; once starred, the slot reads added; when the timer stores
// false, it is hidden. Already starred at first: false is stored, so the slot is hidden from the
// start and never claims a fresh addition.
UpdatesViewModel::AddToSidebarSlot UpdatesViewModel::addToSidebarSlot(const QString& updateId, const QString& listId) {
    const bool starred = isListStarred(listId);
    auto it = forceShowAddToSidebar_.find(updateId);
    if (it == forceShowAddToSidebar_.end()) it = forceShowAddToSidebar_.emplace(updateId, !starred).first;
    if (!starred) return AddToSidebarSlot::addAction;
    return it->second ? AddToSidebarSlot::added : AddToSidebarSlot::hidden;
}

void UpdatesViewModel::addListToSidebarFromRow(const QString& updateId, const QString& listId) {
    addListToSidebar(listId);
    if (isDisposed()) return;
    const std::weak_ptr<bool> alive = alive_;
    addedTimers_[updateId] = kit::currentTimers().startTimer(addedShownFor, [this, alive, updateId] {
        // The callback can run after the model has gone, so the weak pointer is tested before any
        // member is touched. The flag inside it covers a model whose destructor has begun.
        if (alive.expired() || !*alive.lock() || isDisposed()) return;
        forceShowAddToSidebar_[updateId] = false;
        notify();
    });
}

void UpdatesViewModel::acceptTeamInvite(const QString& teamId) {
    if (services_.acceptTeamInvite) kit::startDetached(services_.acceptTeamInvite(teamId));
}

void UpdatesViewModel::completeTask(const QString& taskId) {
    if (services_.completeTask) kit::startDetached(services_.completeTask(taskId));
}

void UpdatesViewModel::sendMessage(const QString& message, const QString& taskId) {
    if (services_.sendMessage) kit::startDetached(services_.sendMessage(message, taskId));
}

void UpdatesViewModel::markQuickActionDone(const QString& updateId) {
    if (services_.markQuickActionDone) kit::startDetached(services_.markQuickActionDone(updateId));
}

// True as soon as a canned reply was sent from here, even while the stored entry does not say so
// yet.
bool UpdatesViewModel::isQuickActionDone(const QString& updateId) const {
    if (cannedSent_.contains(updateId)) return true;
    const std::optional<UpdateModel> update = getUpdateById(updateId);
    return update && update->quickActionDone;
}

bool UpdatesViewModel::sendCannedMessage(const QString& updateId, const QString& taskId, const QString& message) {
    if (isQuickActionDone(updateId)) return false;
    // Recorded before anything is sent, so a second press returns false at once and the reply does
    // not go out twice.
    cannedSent_.insert(updateId);
    sendMessage(message, taskId);
    markQuickActionDone(updateId);
    notify();
    return true;
}

}  // namespace quillane
