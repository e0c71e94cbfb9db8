/*
 * Keeps tasks, users and labels from three streams in memory and derives the single section of a
 * search from them. The first setSearchTerm() starts the streams through changed(), which also
 * makes the controller ask for the section again; getTasksForSection() computes the answer and
 * caches it until the term or the tasks change. initialize() has to come before that, or there is
 * no controller to tell. Edits go to the services and leave the stored tasks alone, so new values
 * arrive with the next emission; those run through thenReport() also report the task if it is
 * watched.
 */
#include "ui/quillane/ui/search/search_task_list_model.h"

#include "ui/quillane/ui/task_list/task_menu_actions.h"

#include "kit/async/detached.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ui/search/search_task_order.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/utils/fuzzy_value.h"

#include <algorithm>

namespace quillane {

namespace {
const QString kAddingRefused = QStringLiteral("SearchTaskListModel does not support adding tasks");
}

SearchTaskListModel::SearchTaskListModel(Services services) : services_(std::move(services)) {}

SearchTaskListModel::~SearchTaskListModel() {
    *alive_ = false;
}

void SearchTaskListModel::initialize(std::weak_ptr<TaskListController> controller, std::function<QCoro::Task<bool>()> confirmDelete) {
    if (confirmDelete_) throw kit::StateError(QStringLiteral("The delete confirmation of a search can be set only once."));
    // Held weakly and locked at each use, so the model does not prolong the controller's life.
    controller_ = std::move(controller);
    confirmDelete_ = std::move(confirmDelete);
}

void SearchTaskListModel::dispose() {
    // A callback that still arrives after this stops in changed(), which then neither subscribes
    // again nor calls the controller.
    disposed_ = true;
    usersListening_ = {};
    tasksListening_ = {};
    labelsListening_ = {};
}

void SearchTaskListModel::setSearchTerm(const QString& term) {
    if (disposed_) return;
    term_ = term;
    // Must come before changed(), because the controller's delegates may read the section during
    // that call and would get the previous term's tasks.
    found_.reset();
    changed();
}

void SearchTaskListModel::changed() {
    if (disposed_) return;
    if (!watchingUsers_ && services_.watchUsers) {
        // Set before listening: a stream that emits at once re-enters changed() through its
        // callback, and with the flag still down that call would subscribe a second time. The same
        // holds for the two flags below.
        watchingUsers_ = true;
        usersListening_ = services_.watchUsers().listen([this](std::vector<User> users) { usersChanged(std::move(users)); });
    }
    if (!watchingTasks_ && services_.watchAllTasks) {
        watchingTasks_ = true;
        tasksListening_ = services_.watchAllTasks().listen([this](std::vector<TaskItemModel> tasks) { tasksChanged(std::move(tasks)); });
    }
    if (!watchingLabels_ && services_.watchLabels) {
        watchingLabels_ = true;
        labelsListening_ = services_.watchLabels().listen([this](QStringList labels) {
            labels.removeDuplicates();
            std::sort(labels.begin(), labels.end());
            labels_ = std::move(labels);
            changed();
        });
    }
    if (auto c = controller_.lock(); c && !c->isDisposed()) c->sectionItemsDidChange(SectionId{section_ids::search});
}

void SearchTaskListModel::tasksChanged(std::vector<TaskItemModel> tasks) {
    const QStringList next = searchTaskOrder(tasks);
    // The first emission sets the order outright; later ones are combined with the order held so
    // far. loaded_ tells them apart rather than an empty order_, so a first emission without tasks
    // counts as well.
    order_ = loaded_ ? integrateSearchTaskOrder(order_, next) : next;
    tasks_.clear();
    folded_.clear();
    for (TaskItemModel& task : tasks) {
        // Copied because the task is moved into the map below while its id is still needed as the
        // key.
        const QString id = task.id;
        // Each title is folded once per update of the tasks, not once per keystroke.
        folded_.insert_or_assign(id, FuzzyValue(task.title));
        tasks_.insert_or_assign(id, std::move(task));
    }
    found_.reset();
    loaded_ = true;
    changed();
}

void SearchTaskListModel::usersChanged(std::vector<User> users) {
    users_.clear();
    // Without an account id nobody is taken as signed in, and all users are sorted together.
    const QString me = services_.accountId ? services_.accountId() : QString();
    std::optional<User> signedIn;
    std::vector<User> others;
    for (const User& user : users) {
        users_.insert_or_assign(user.id, user);
        if (!me.isEmpty() && user.id == me)
            signedIn = user;
        else
            others.push_back(user);
    }
    // The signed-in user leads and the others follow by display name. For users C (u1), B (u2) and
    // A (u3) with account u2 the list becomes B, A, C. Equal names keep the order of the stream.
    std::stable_sort(others.begin(), others.end(), [](const User& a, const User& b) { return displayName(a) < displayName(b); });
    usersList_.clear();
    if (signedIn) usersList_.push_back(*signedIn);
    usersList_.insert(usersList_.end(), others.begin(), others.end());
    changed();
}

bool SearchTaskListModel::hasTasks() const { return !getTasksForSection(SectionId{section_ids::search}).empty(); }

std::vector<Section> SearchTaskListModel::getSections() const {
    return {Section{SectionId{section_ids::search}, QStringLiteral("Search Results")}};
}

std::vector<QString> SearchTaskListModel::getTasksForSection(const SectionId& id) const {
    if (id.id != section_ids::search)
        throw kit::UnsupportedError(QStringLiteral("SearchTaskListModel does not support section ") + id.toString());
    // Tested before the cache, so a term of blanks finds no tasks.
    if (term_.trimmed().isEmpty()) return {};
    // Asked several times per change (the list, the page's placeholder): found once per term and
    // tasks update.
    if (found_) return *found_;
    // The term is folded once and compared with titles folded in tasksChanged(). " milk " is
    // trimmed to "milk" and found inside "Buy milk today". Matches come out in the order of
    // order_, not by how well they fit.
    const QString query = FuzzyValue::normalize(term_.trimmed());
    std::vector<QString> found;
    for (const QString& taskId : order_) {
        // An id in order_ without a task in the last emission has no folded title and is passed
        // over.
        const auto folded = folded_.find(taskId);
        if (folded != folded_.end() && folded->second.value().contains(query)) found.push_back(taskId);
    }
    found_ = found;
    return found;
}

std::optional<TaskItemModel> SearchTaskListModel::getTask(const QString& taskId) const {
    const auto it = tasks_.find(taskId);
    if (it == tasks_.end()) return std::nullopt;
    return it->second;
}

TaskItemModel SearchTaskListModel::createPlaceholderTask(const QString&) const { throw kit::UnsupportedError(kAddingRefused); }

std::optional<User> SearchTaskListModel::getUserById(const QString& userId) const {
    const auto it = users_.find(userId);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

// Counts the watchers of a task. Two calls for one id give 2; the first returned function brings
// it to 1, so the task is still reported, and the second removes the entry. Each returned function
// is meant to run once, as every run takes one off the count.
std::function<void()> SearchTaskListModel::watchTask(const QString& taskId) {
    ++watched_[taskId];
    return [this, alive = std::weak_ptr<bool>(alive_), taskId] {
        if (alive.expired()) return;
        const auto it = watched_.find(taskId);
        if (it != watched_.end() && --*it <= 0) watched_.erase(it);
    };
}

QStringList SearchTaskListModel::searchLabels(const QString& query) const {
    if (query.isEmpty()) return labels_;
    QStringList found;
    for (const QString& label : labels_)
        if (FuzzyValue(label).matches(query)) found << label;
    return found;
}

std::vector<User> SearchTaskListModel::searchUsers(const QString& term) const {
    if (term.isEmpty()) return usersList_;
    std::vector<User> found;
    for (const User& user : usersList_)
        if (FuzzyValue(displayName(user)).matches(term)) found.push_back(user);
    return found;
}

void SearchTaskListModel::maybeNotifyTaskDidChange(const QString& taskId) {
    if (!watched_.contains(taskId)) return;
    if (auto c = controller_.lock(); c && !c->isDisposed()) c->taskDidChange(taskId);
}

// The edit runs to its end; the report is skipped when the model went meanwhile.
QCoro::Task<> SearchTaskListModel::thenReport(QCoro::Task<> edit, QString taskId) {
    // Copied into the coroutine before it suspends, so it can be read after the model is gone. For
    // the same reason expired() is tested before disposed_, which is a member. An edit that throws
    // skips the report and passes its exception to the awaiting caller.
    std::weak_ptr<bool> alive = alive_;
    co_await std::move(edit);
    if (alive.expired() || disposed_) co_return;
    maybeNotifyTaskDidChange(taskId);
}

QCoro::Task<> SearchTaskListModel::persistTask(TaskItemModel) { throw kit::UnsupportedError(kAddingRefused); }

QCoro::Task<> SearchTaskListModel::setTitle(QString taskId, QString title) {
    return thenReport(services_.setTitle(taskId, std::move(title)), taskId);
}

QCoro::Task<> SearchTaskListModel::setCompleted(QString taskId, bool completed) {
    // Handed on without thenReport(), so the end of this edit makes no report to the controller.
    return services_.setCompleted(std::move(taskId), completed);
}

QCoro::Task<> SearchTaskListModel::changeTaskDueDate(QString taskId, std::optional<DueDate> dueDate) {
    return thenReport(services_.changeDueDate(taskId, std::move(dueDate)), taskId);
}

QCoro::Task<> SearchTaskListModel::changeTaskReminder(QString taskId, std::optional<ReminderOffset> offset) {
    return thenReport(services_.changeReminder(taskId, offset), taskId);
}

QCoro::Task<> SearchTaskListModel::changeTaskAssignee(QString taskId, std::optional<User> user) {
    return thenReport(services_.changeAssignee(taskId, std::move(user)), taskId);
}

QCoro::Task<> SearchTaskListModel::addLabelToTask(QString taskId, QString label) {
    return thenReport(services_.addLabel(taskId, std::move(label)), taskId);
}

QCoro::Task<> SearchTaskListModel::removeLabelFromTask(QString taskId, QString label) {
    return thenReport(services_.removeLabel(taskId, std::move(label)), taskId);
}

QCoro::Task<> SearchTaskListModel::clearTasksLabels(QString taskId) { return thenReport(services_.clearLabels(taskId), taskId); }

// An unknown id does nothing. A task with a description is deleted only after a yes, and not at
// all when no confirmation was set; other tasks go without a question.
QCoro::Task<> SearchTaskListModel::deleteTask(QString taskId, QString origin) {
    const std::optional<TaskItemModel> task = getTask(taskId);
    if (!task) co_return;
    if (task->hasDescription) {
        if (!confirmDelete_) co_return;
        std::weak_ptr<bool> alive = alive_;
        auto asking = confirmDelete_();
        const bool confirmed = co_await std::move(asking);
        // The model may have been destroyed while the question was open, and services_ below is
        // its member.
        if (!confirmed || alive.expired()) co_return;
    }
    auto deleting = services_.deleteTasks(QStringList{taskId}, std::move(origin));
    co_await std::move(deleting);
}

void SearchTaskListModel::removeTaskFromList(const QString&) {
    throw kit::UnsupportedError(QStringLiteral("SearchTaskListModel does not support removing tasks"));
}

QCoro::Task<> SearchTaskListModel::moveTaskToList(QString, QString) {
    throw kit::UnsupportedError(QStringLiteral("SearchTaskListModel does not support moving tasks"));
    // Makes this a coroutine, so the exception is kept in the returned task and surfaces when that
    // is awaited. persistTask() is a plain function and throws at the call itself.
    co_return;
}

void SearchTaskListModel::taskDidDrop(const std::optional<QString>&, const SectionId&, const TaskLocation&, const QString&) {
    throw kit::UnsupportedError(QStringLiteral("SearchTaskListModel does not support dropping tasks"));
}

void SearchTaskListModel::markTaskAsSeen(const QString& taskId) {
    if (!services_.markSeen) return;
    // No caller waits for this edit; thenReport() itself checks that the model still exists before
    // it reports.
    kit::startDetached(thenReport(services_.markSeen(taskId), taskId));
}

void SearchTaskListModel::openTaskDetails(const QString& taskId) {
    if (services_.openTaskDetails) services_.openTaskDetails(taskId);
}

std::vector<TaskMenuEntry> SearchTaskListModel::getMenuItems(const QString& taskId) {
    // shared_from_this() needs the model to be owned by a shared_ptr, as the page's make_shared
    // provides; otherwise it throws std::bad_weak_ptr.
    const TaskMenuActionsFactory factory = TaskMenuActionsFactory::holding(shared_from_this());
    std::vector<TaskMenuEntry> entries = factory.metadataEntries(getTask(taskId), taskId);
    entries.push_back(TaskMenuEntry::divider());
    // Captures a copy of the service function instead of this, so the entry does not depend on the
    // model when it is chosen.
    entries.push_back(factory.copyTaskLink([copyLink = services_.copyTaskLink, taskId] {
        if (copyLink) copyLink(taskId);
    }));
    entries.push_back(TaskMenuEntry::divider());
    entries.push_back(factory.deleteTask(QStringLiteral("SearchTaskListModel/menu item"), taskId));
    return entries;
}

}  // namespace quillane
