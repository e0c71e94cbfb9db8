/*
 * Keeps the tasks of one page (Inbox, Today or All Tasks), arranges them into sections and tells
 * the list controller what changed. The services' streams feed `order_` and `taskIndex_`;
 * arrange() derives `arranged_` from them, and the getters read that. Changes to tasks go out
 * through the services without touching the held tasks, which change when a stream delivers. A
 * notice is either for single tasks or for the sections, and for a page in its own order a short
 * journal lets the list follow moves without reading the section anew. What differs between the
 * pages comes from the flags in Page.
 */
#include "ui/quillane/ui/inbox/inbox_model.h"

#include "ui/quillane/ui/task_list/task_menu_actions.h"

#include "kit/async/detached.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/fuzzy_value.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <utility>

namespace quillane {

InboxModel::Page InboxModel::Page::inbox() {
    return Page{.sectionId = section_ids::inbox, .sectionTitle = QStringLiteral("Inbox"), .menuOrigin = QStringLiteral("InboxModel/menu item"),
                .bannerId = QStringLiteral("inbox-introduction")};
}

// The flags steer the rest of the model: with isToday a placeholder is due today and persistTask()
// may tell that a task went elsewhere, and without isInbox a drop sets the due date instead of a
// position.
InboxModel::Page InboxModel::Page::today() {
    return Page{.sectionId = section_ids::today, .sectionTitle = QStringLiteral("Today"), .scope = TaskCreationScope::today,
                .slot = PlaceholderSlot::today, .dragSource = TaskLocation::quillane(QuillaneType::today),
                .menuOrigin = QStringLiteral("TodayModel/menu item"), .bannerId = QStringLiteral("today-introduction"), .isInbox = false,
                .isToday = true};
}

// isAllTasks brings the tabs and the search into play in arrange(), and makes persistTask() and
// removeTaskFromList() refuse.
InboxModel::Page InboxModel::Page::allTasks() {
    return Page{.sectionId = section_ids::allTasks, .sectionTitle = QStringLiteral("All Tasks"), .slot = PlaceholderSlot::none,
                .dragSource = TaskLocation::quillane(QuillaneType::allTasks), .menuOrigin = QStringLiteral("AllTasksModel/menu item"),
                .bannerId = QStringLiteral("alltasks-introduction"), .isInbox = false, .isAllTasks = true};
}

// Arranging here fills `arranged_` before the first delivery, so the getters can be called before
// initialize().
InboxModel::InboxModel(Services services) : services_(std::move(services)) { arrange(); }

InboxModel::~InboxModel() {
    if (banner_) banner_->dispose();
}

// The controller is held weakly and locked for each notice, so the model neither keeps it alive
// nor calls one that is gone. It is stored before the streams are listened to, so that an early
// delivery finds it. Services left empty are skipped.
void InboxModel::initialize(std::weak_ptr<TaskListController> controller, std::function<void()> onOrderingOptionChanged) {
    controller_ = std::move(controller);
    onOrderingOptionChanged_ = std::move(onOrderingOptionChanged);
    if (services_.makeBannerController && !banner_) banner_ = services_.makeBannerController(services_.page.bannerId);
    // The subscriptions end with the model, so no notice reaches a model that is gone.
    if (services_.watchOrderingOption)
        optionListening_ = services_.watchOrderingOption().listen([this](OrderingOption option) {
            option_ = option;
            // The callback runs when the new option is set but the sections are still arranged by
            // the old one.
            if (onOrderingOptionChanged_) onOrderingOptionChanged_();
            arrange();
            notifySections();
        });
    // Just one of the two streams is taken, the one with partial changes first; both together
    // would deliver the same tasks twice.
    if (services_.watchInboxTaskChanges)
        tasksListening_ = services_.watchInboxTaskChanges().listen([this](const TaskModelsChange& change) { taskChangesArrived(change); });
    else if (services_.watchInboxTasks)
        tasksListening_ = services_.watchInboxTasks().listen([this](const SharedTaskItemModels& tasks) { tasksChanged(tasks); });
    if (services_.watchUsers)
        usersListening_ = services_.watchUsers().listen([this](std::vector<User> users) {
            users_.clear();
            for (User& user : users) users_.emplace(user.id, std::move(user));
            // Section titles made from user names stay, unless one waited for its user.
            if (arranged_.awaitsUsers) arrange();
            // Told even when nothing was rearranged, because getUserById() may answer differently
            // now.
            notifySections();
        });
    if (services_.listenRoute) routeListening_ = services_.listenRoute([this] { routeChanged(); });
}

// Finds the first task of this page whose details are open; an empty id stands for none. Going
// from "a" to "b" tells both rows, since one loses the mark and the other gains it, and a route
// change that leaves the task the same tells nobody.
void InboxModel::routeChanged() {
    QString opened;
    if (services_.isTaskDetailOpened)
        for (const QString& id : order_)
            if (services_.isTaskDetailOpened(id)) {
                opened = id;
                break;
            }
    if (opened == openedTask_) return;
    const QString before = std::exchange(openedTask_, opened);
    if (!before.isEmpty()) notifyTask(before);
    if (!opened.isEmpty()) notifyTask(opened);
}

// Asks the service directly; `openedTask_` serves just to know which rows to tell.
bool InboxModel::isTaskDetailOpened(const QString& taskId) const {
    return services_.isTaskDetailOpened && services_.isTaskDetailOpened(taskId);
}

// Announces that the sections must be read anew. Clearing the journal and moving `knownSince_` to
// the new revision makes sectionTasksChangesSince() refuse older readers: after going from 7 to 8,
// a reader at 7 gets nullopt and one at 8 an empty list.
void InboxModel::notifySections() {
    ++revision_;
    knownSince_ = revision_;
    journal_.clear();
    if (auto c = controller_.lock(); c && !c->isDisposed()) c->sectionsDidChange();
}

// Nullopt means the journal cannot tell and the section must be read whole; an empty vector means
// nothing moved. With `knownSince_` at 8 and entries 9 and 10, a reader at 9 gets the change of
// 10, a reader at 8 both, and a reader at 7 nullopt. The changes must be applied in the order
// given, since each one's positions count on those before it.
std::optional<std::vector<SectionTasksChange>> InboxModel::sectionTasksChangesSince(std::uint64_t revision, const SectionId& id) const {
    if (revision < knownSince_ || revision > revision_ || id.id != services_.page.sectionId) return std::nullopt;
    std::vector<SectionTasksChange> changes;
    for (const auto& [made, change] : journal_)
        if (made > revision) changes.push_back(change);
    return changes;
}

// Relies on every id in `order_` having its entry in `taskIndex_`; a missing one would put a null
// pointer into the list. Whoever changes one must change the other.
SharedTaskItemModels InboxModel::orderedTasks() const {
    SharedTaskItemModels tasks;
    tasks.reserve(std::size_t(order_.size()));
    for (const QString& id : order_) tasks.push_back(taskIndex_.value(id));
    return tasks;
}

// Leaves the revision alone: a task's content changed, not its place.
void InboxModel::notifyTask(const QString& taskId) {
    if (auto c = controller_.lock(); c && !c->isDisposed()) c->taskDidChange(taskId);
}

namespace {

bool passesTab(InboxModel::Tab tab, const TaskItemModel& task, const QString& me, const QString& term, const zyn::LocalDate& today) {
    const bool open = !task.completedAt.has_value();
    // The assignee decides when there is one, the author otherwise. A task written by "a" and
    // assigned to "b" is under Me for "b" and under Others for "a".
    const bool mine = task.assigneeId ? *task.assigneeId == me : task.authorId == me;
    switch (tab) {
    // Unlike the other tabs, the search looks at open and completed tasks alike, and an empty term
    // lets all of them through.
    case InboxModel::Tab::search: return term.isEmpty() || FuzzyValue(task.title).matches(term);
    case InboxModel::Tab::me: return open && mine;
    case InboxModel::Tab::others: return open && task.authorId == me && task.assigneeId && *task.assigneeId != me;
    // Due today still counts as upcoming; overdue tasks and those without a date do not.
    case InboxModel::Tab::upcoming: return open && mine && task.due && !(task.due->asLocalDate() < today);
    case InboxModel::Tab::done: return !open;
    }
    return false;
}

}  // namespace

// Derives `arranged_` anew from the held tasks, option, tab and users. It tells nobody, so the
// caller has to notify, and has to copy `arranged_` beforehand if it wants to compare.
void InboxModel::arrange() {
    const TaskPageUserName name = [this](const QString& userId) -> std::optional<QString> {
        auto it = users_.find(userId);
        if (it == users_.end()) return std::nullopt;
        return displayName(it->second);
    };
    // The Inbox and Today arrange every task they hold; Tasks those its tab lets through. In
    // the order they came, the section is the list of their ids as it stands.
    if (!services_.page.isAllTasks && option_ == OrderingOption::none) {
        arranged_ = TaskPageSections{{TaskPageSection{services_.page.sectionId, services_.page.sectionTitle, order_}}, false, false};
        return;
    }
    if (!services_.page.isAllTasks) {
        arranged_ = arrangeTaskPageSections(option_, orderedTasks(), name, services_.page.sectionId, services_.page.sectionTitle);
        return;
    }
    SharedTaskItemModels tasks;
    tasks.reserve(std::size_t(order_.size()));
    const QString me = services_.accountId ? services_.accountId() : QString();
    // Read once, so that one pass measures all tasks against the same day, even around midnight.
    const zyn::LocalDate today = zyn::LocalDate::today();
    for (const QString& id : order_)
        if (const SharedTaskItemModel& task = taskIndex_.value(id); passesTab(tab_, *task, me, searchTerm_, today)) tasks.push_back(task);
    arranged_ = arrangeTaskPageSections(option_, tasks, name, services_.page.sectionId, services_.page.sectionTitle);
}

void InboxModel::selectTab(Tab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    arrange();
    notifySections();
}

void InboxModel::searchTasks(const QString& term) {
    if (tab_ != Tab::search) return;
    const QString trimmed = term.trimmed();
    // Compared with the term last asked for, not the one in effect. If "a" is in effect and the
    // user types "ab" and goes back to "a", a comparison with `searchTerm_` would return here and
    // leave the waiting "ab" to take over.
    if (trimmed == requestedTerm_) return;
    requestedTerm_ = trimmed;
    searchDebouncer_.call([this, trimmed] {
        searchTerm_ = trimmed;
        arrange();
        notifySections();
    });
}

// Only stores the choice. `option_` changes when watchOrderingOption delivers it, so the sections
// keep their old order until then.
void InboxModel::onOrderingOptionSelected(OrderingOption option) {
    if (option == option_ || !services_.persistOrderingOption) return;
    kit::startDetached(services_.persistOrderingOption(option));
}

namespace {

bool sameArrangement(const TaskPageSections& a, const TaskPageSections& b) {
    return a.grouped == b.grouped && a.awaitsUsers == b.awaitsUsers && a.sections == b.sections;
}

}  // namespace

void InboxModel::tasksChanged(const SharedTaskItemModels& tasks) {
    // The same tasks in the same order (a task retitled, a label added): only the tasks that
    // changed are taken, and while the sections stay as they were, the list hears of those tasks
    // alone instead of taking every section anew.
    bool sameTasks = loaded_ && tasks.size() == std::size_t(order_.size());
    for (std::size_t i = 0; sameTasks && i < tasks.size(); ++i) sameTasks = tasks[i]->id == order_[qsizetype(i)];
    std::vector<QString> changed;
    if (sameTasks) {
        for (const SharedTaskItemModel& task : tasks) {
            SharedTaskItemModel& held = taskIndex_[task->id];
            // The same pointer means the same value, which spares the comparison of the contents
            // below.
            if (held == task) continue;
            // The value the watch holds now, whether or not it differs.
            const bool same = *held == *task;
            held = task;
            if (!same) changed.push_back(task->id);
        }
    } else {
        order_.clear();
        taskIndex_.clear();
        order_.reserve(qsizetype(tasks.size()));
        taskIndex_.reserve(qsizetype(tasks.size()));
        for (const SharedTaskItemModel& task : tasks) {
            // A task delivered twice stands once, where it came first.
            if (taskIndex_.contains(task->id)) continue;
            taskIndex_.insert(task->id, task);
            order_ << task->id;
        }
    }
    loaded_ = true;
    // Arranged again all the same: a section titled by a user's name takes the name as it is now.
    const TaskPageSections before = arranged_;
    arrange();
    // A new title for "b" in an unsorted list ends as one taskDidChange for "b". If the change
    // moves the task to another place or section, the arrangements differ and the sections are
    // announced instead.
    if (sameTasks && sameArrangement(before, arranged_)) {
        for (const QString& id : changed) notifyTask(id);
        return;
    }
    notifySections();
}

// Takes a partial change: `removed` tasks at `at` give way to `models`, while `updated` holds
// tasks that changed in place. With a b c d, at 1, removed 2 and models c b, the order becomes a c
// b d.
void InboxModel::taskChangesArrived(const TaskModelsChange& change) {
    // A whole delivery, a change before the first load or a stretch past the end of `order_`
    // cannot be applied in place. The full list is built instead and goes through tasksChanged().
    if (change.whole || !loaded_ || change.at + change.removed > order_.size()) {
        SharedTaskItemModels tasks = change.whole ? change.models : orderedTasks();
        if (!change.whole) applyTaskModelsChange(tasks, change);
        tasksChanged(tasks);
        return;
    }
    // The stretch that changed, and the tasks changed elsewhere: the others are not looked at.
    SectionTasksChange stretch{std::size_t(change.at), std::size_t(change.removed), {}};
    // The old entries leave the index while `order_` still names them, and before the new ones go
    // in: a task moved within the stretch is in both sets, and removing it later would lose it.
    for (qsizetype i = change.at; i < change.at + change.removed; ++i) taskIndex_.remove(order_[i]);
    order_.remove(change.at, change.removed);
    stretch.put.reserve(change.models.size());
    QStringList put;
    for (const SharedTaskItemModel& task : change.models) {
        taskIndex_.insert(task->id, task);
        put << task->id;
        stretch.put.push_back(task->id);
    }
    // Opens the gap in one step and fills it after, so the ids behind it shift once rather than
    // for each task put in.
    order_.insert(change.at, put.size(), QString());
    std::copy(put.begin(), put.end(), order_.begin() + change.at);
    std::vector<QString> changed;
    for (const SharedTaskItemModel& task : change.updated) {
        const auto held = taskIndex_.find(task->id);
        // Updates for tasks this page does not hold are passed over, and so are those whose
        // pointer is already held.
        if (held == taskIndex_.end() || held.value() == task) continue;
        const bool same = *held.value() == *task;
        held.value() = task;
        if (!same) changed.push_back(task->id);
    }
    const bool moved = stretch.removed > 0 || !stretch.put.empty();
    const TaskPageSections before = arranged_;
    arrange();
    // Here the section's ids are `order_` itself, so positions in the stretch are positions in the
    // section. Sorting, grouping or a tab would break that, and the journal could not be used.
    if (!arranged_.grouped && !services_.page.isAllTasks && option_ == OrderingOption::none) {
        // The single section in the box's order: the list hears of the stretch.
        if (moved) {
            // The entry carries the revision it leads to, so a reader already at that revision
            // does not get it again.
            journal_.emplace_back(++revision_, std::move(stretch));
            if (journal_.size() > kJournal) {
                // Dropping the oldest entry raises the limit to its revision. With entries 5, 6
                // and 7, dropping 5 means a reader at 5 can still follow with 6 and 7, while one
                // at 4 must read the whole section.
                knownSince_ = journal_.front().first;
                journal_.erase(journal_.begin());
            }
            // Told directly, because notifySections() would clear the journal that the list needs
            // to follow this move.
            if (auto c = controller_.lock(); c && !c->isDisposed()) c->sectionsDidChange();
        }
        for (const QString& id : changed) notifyTask(id);
        return;
    }
    if (!moved && sameArrangement(before, arranged_)) {
        for (const QString& id : changed) notifyTask(id);
        return;
    }
    notifySections();
}

std::vector<Section> InboxModel::getSections() const {
    std::vector<Section> sections;
    sections.reserve(arranged_.sections.size());
    for (const TaskPageSection& section : arranged_.sections) sections.push_back(Section{SectionId{section.id}, section.title});
    return sections;
}

// An id that is not among the current sections gives an empty list, so a section that has just
// vanished is no error.
std::vector<QString> InboxModel::getTasksForSection(const SectionId& id) const {
    for (const TaskPageSection& section : arranged_.sections)
        if (section.id == id.id) return std::vector<QString>(section.taskIds.begin(), section.taskIds.end());
    return {};
}

// Returns a copy, so changes the caller makes to it do not reach the held task.
std::optional<TaskItemModel> InboxModel::getTask(const QString& taskId) const {
    const auto it = taskIndex_.constFind(taskId);
    if (it == taskIndex_.constEnd()) return std::nullopt;
    return **it;
}

// The placeholder is not added to the held tasks, so getTask() does not find it; persistTask()
// sends it out.
TaskItemModel InboxModel::createPlaceholderTask(const QString& taskId) const {
    TaskItemModel task;
    task.id = taskId;
    task.authorId = services_.accountId ? services_.accountId() : QString();
    task.createdAt = DateTime(zyn::UtcDateTime::now());
    task.isSeen = true;
    task.subscribed = false;
    // A task begun on Today is due today.
    if (services_.page.isToday) task.due = TaskDue::date(zyn::LocalDate::today());
    return task;
}

std::optional<User> InboxModel::getUserById(const QString& userId) const {
    auto it = users_.find(userId);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

QCoro::Task<> InboxModel::persistTask(TaskItemModel task) {
    // In a coroutine the error comes out where the caller awaits the task, not at the call.
    if (services_.page.isAllTasks) throw kit::UnsupportedError(QStringLiteral("All Tasks does not support creating tasks"));
    NewTask created;
    created.id = task.id;
    created.title = task.title;
    created.assigneeId = task.assigneeId;
    created.dueDate = DueDate::fromDueAndRepetition(task.due, task.repetition);
    created.reminderOffset = task.reminderOffset;
    if (!task.labels.isEmpty()) created.labels = task.labels;
    created.scope = services_.page.scope;
    auto creating = services_.createTask(std::move(created));
    // If creating fails, the exception leaves here and no message shows. The lines below still use
    // the model, so it must live until the task ends.
    co_await std::move(creating);
    // Today shows only what is due today or earlier: a task made for later is elsewhere.
    if (services_.page.isToday && services_.showSnackbar && (!task.due || task.due->asLocalDate() > zyn::LocalDate::today()))
        services_.showSnackbar(AppLocalizations::current().lookup(QStringLiteral("taskAddedButNotVisibleInTodayView")));
}

// This and the other plain forwards hand back the service's own task and call the service without
// checking that it is set, so it must be supplied.
QCoro::Task<> InboxModel::setTitle(QString taskId, QString title) { return services_.setTitle(std::move(taskId), std::move(title)); }

QCoro::Task<> InboxModel::setCompleted(QString taskId, bool completed) { return services_.setCompleted(std::move(taskId), completed); }

QCoro::Task<> InboxModel::changeTaskDueDate(QString taskId, std::optional<DueDate> dueDate) {
    return services_.changeDueDate(std::move(taskId), std::move(dueDate));
}

QCoro::Task<> InboxModel::changeTaskReminder(QString taskId, std::optional<ReminderOffset> offset) {
    return services_.changeReminder(std::move(taskId), offset);
}

QCoro::Task<> InboxModel::changeTaskAssignee(QString taskId, std::optional<User> user) {
    // A task the Inbox hands to someone else leaves the inbox even when the user put it there.
    return services_.changeAssignee(std::move(taskId), std::move(user), services_.page.isInbox);
}

QCoro::Task<> InboxModel::addLabelToTask(QString taskId, QString label) { return services_.addLabel(std::move(taskId), std::move(label)); }

QCoro::Task<> InboxModel::removeLabelFromTask(QString taskId, QString label) {
    return services_.removeLabel(std::move(taskId), std::move(label));
}

QCoro::Task<> InboxModel::clearTasksLabels(QString taskId) { return services_.clearLabels(std::move(taskId)); }

QCoro::Task<> InboxModel::deleteTask(QString taskId, QString origin) {
    // A copy, since the held task may change or go while the question is open. Unknown tasks end
    // here without a call, and just those with a description are asked about.
    std::optional<TaskItemModel> task = getTask(taskId);
    if (!task) co_return;
    if (task->hasDescription && services_.confirmDelete) {
        auto asking = services_.confirmDelete();
        if (!co_await std::move(asking)) co_return;
    }
    auto deleting = services_.deleteTasks(QStringList{taskId}, std::move(origin));
    co_await std::move(deleting);
}

QCoro::Task<> InboxModel::moveTaskToList(QString taskId, QString documentId) {
    if (!services_.moveToList) co_return;
    auto moving = services_.moveToList(std::move(taskId), std::move(documentId));
    co_await std::move(moving);
}

void InboxModel::removeTaskFromList(const QString& taskId) {
    // All Tasks has isInbox off as well, so it must be tested first or it would be refused with
    // Today's message.
    if (services_.page.isAllTasks) throw kit::UnsupportedError(QStringLiteral("All Tasks does not support removing tasks"));
    if (!services_.page.isInbox) throw kit::UnsupportedError(QStringLiteral("Today does not support removing tasks directly. Change due date instead!"));
    kit::startDetached(services_.removeFromInbox(taskId));
}

void InboxModel::markTaskAsSeen(const QString& taskId) {
    if (services_.markSeen) kit::startDetached(services_.markSeen(taskId));
}

namespace {

// Holds the model until its work is done: a menu's effect may end after its page is gone.
QCoro::Task<> keepingAlive(std::shared_ptr<InboxModel> model, QCoro::Task<> work) {
    co_await std::move(work);
    model.reset();
}

}  // namespace

// The model must be owned by a shared_ptr, or shared_from_this() throws. An unknown task still
// gets a menu, without the entry for moving to a list.
std::vector<TaskMenuEntry> InboxModel::getMenuItems(const QString& taskId) {
    const AppLocalizations& t = AppLocalizations::current();
    const std::optional<TaskItemModel> task = getTask(taskId);
    // Each entry holds the model: its work may end after the page is gone.
    std::shared_ptr<InboxModel> self = shared_from_this();
    const TaskMenuActionsFactory factory = TaskMenuActionsFactory::holding(self);
    std::vector<TaskMenuEntry> entries = factory.metadataEntries(task, taskId);
    entries.push_back(TaskMenuEntry::divider());
    if (services_.page.isInbox) {
        TaskMenuEntry remove;
        remove.title = t.lookup(QStringLiteral("taskOptionRemoveFromInbox"));
        remove.icon = TaskMenuIcon::minus;
        remove.shortcut = QStringLiteral("Ctrl+Shift+R");
        remove.action = [self, taskId] { self->removeTaskFromList(taskId); };
        entries.push_back(std::move(remove));
    } else {
        TaskMenuEntry add;
        add.title = t.lookup(QStringLiteral("taskOptionAddToInbox"));
        add.icon = TaskMenuIcon::plus;
        add.shortcut = QStringLiteral("Ctrl+Shift+I");
        // The list carries it out as the row's key, which tells "Added to Inbox".
        add.intent = TaskRowIntent::addToInbox;
        // addTaskToInbox() is a coroutine that keeps just a plain `this`, so keepingAlive() has to
        // carry `self` until it is done.
        add.action = [self, taskId] { kit::startDetached(keepingAlive(self, self->addTaskToInbox(taskId))); };
        entries.push_back(std::move(add));
    }
    if (task && services_.moveToList) {
        TaskMenuEntry move;
        move.title = t.lookup(QStringLiteral("moveToListAction"));
        move.icon = TaskMenuIcon::arrowRight;
        move.shortcut = QStringLiteral("Ctrl+Shift+M");
        move.intent = TaskRowIntent::moveToList;
        entries.push_back(std::move(move));
    }
    entries.push_back(TaskMenuEntry::divider());
    // Copies the function rather than the model, as copying a link needs nothing else from it.
    entries.push_back(factory.copyTaskLink([copyLink = services_.copyTaskLink, taskId] {
        if (copyLink) copyLink(taskId);
    }));
    entries.push_back(TaskMenuEntry::divider());
    entries.push_back(factory.deleteTask(services_.page.menuOrigin, taskId));
    return entries;
}

void InboxModel::openTaskDetails(const QString& taskId) {
    if (services_.openTaskDetails) services_.openTaskDetails(taskId);
}

QCoro::Task<> InboxModel::addTaskToInbox(QString taskId) {
    if (!services_.addToInbox) co_return;
    // No preceding task is named, which puts the task at the top.
    auto adding = services_.addToInbox(std::move(taskId), std::nullopt);
    co_await std::move(adding);
}

void InboxModel::openParent(const TaskParentModel& parent) {
    if (parent.identifier.isTask()) openTaskDetails(parent.identifier.id());
    else if (services_.openList) services_.openList(parent.identifier.id());
}

// Decides what a dropped row means for this page. `afterTaskId` is the row it should follow,
// nullopt for the top; a row dropped after itself changes nothing.
void InboxModel::taskDidDrop(const std::optional<QString>& afterTaskId, const SectionId& sectionId, const TaskLocation& source,
                             const QString& taskId) {
    if (afterTaskId == taskId) return;
    // True when this page holds the task, whichever page it is: on Today it means the task is
    // already in Today's list.
    const bool inInbox = taskIndex_.contains(taskId);
    auto self = shared_from_this();
    // Tasks shows every task already; what a box holds is among them.
    if (services_.page.isAllTasks) return;
    // Today has no order of the user's: a task of elsewhere becomes due today.
    if (!services_.page.isInbox) {
        const TaskLocation::Quillane* smart = source.as<TaskLocation::Quillane>();
        if (inInbox || (smart && smart->quillaneType == QuillaneType::today) || !services_.makeDueToday) return;
        kit::startDetached(keepingAlive(self, services_.makeDueToday(taskId, source)));
        return;
    }
    // Sorted or grouped, the rows have no order of the user's: only a task of elsewhere comes in,
    // at the top.
    if (option_ != OrderingOption::none || arranged_.grouped || sectionId.id != section_ids::inbox) {
        if (!inInbox && services_.addToInbox) kit::startDetached(keepingAlive(self, services_.addToInbox(taskId, std::nullopt)));
        return;
    }
    const TaskLocation::Box* box = source.as<TaskLocation::Box>();
    // Either sign is enough: the drag began in the inbox, or the model holds the task though it
    // was dragged from elsewhere. Dropping "c" after "a" then rearranges; a task from outside is
    // added after "a" instead.
    const bool fromInbox = (box && box->boxId == BoxIdentifier::inbox) || inInbox;
    if (fromInbox) {
        if (services_.rearrange) kit::startDetached(keepingAlive(self, services_.rearrange(taskId, afterTaskId)));
    } else if (services_.addToInbox) {
        kit::startDetached(keepingAlive(self, services_.addToInbox(taskId, afterTaskId)));
    }
}

}  // namespace quillane
