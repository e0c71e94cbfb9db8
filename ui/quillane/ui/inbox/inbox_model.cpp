#include "ui/quillane/ui/inbox/inbox_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/zyn_utils/utc_date_time.h"

namespace quillane {

InboxModel::InboxModel(Services services) : services_(std::move(services)) {}

InboxModel::~InboxModel() = default;

void InboxModel::initialize(std::weak_ptr<TaskListController> controller) {
    controller_ = std::move(controller);
    // The subscriptions end with the model, so no notice reaches a model that is gone.
    if (services_.watchInboxTasks)
        tasksListening_ = services_.watchInboxTasks().listen([this](std::vector<TaskItemModel> tasks) { tasksChanged(std::move(tasks)); });
    if (services_.watchUsers)
        usersListening_ = services_.watchUsers().listen([this](std::vector<User> users) {
            users_.clear();
            for (User& user : users) users_.emplace(user.id, std::move(user));
            if (auto c = controller_.lock(); c && !c->isDisposed()) c->sectionsDidChange();
        });
}

void InboxModel::tasksChanged(std::vector<TaskItemModel> tasks) {
    tasks_.clear();
    order_.clear();
    for (TaskItemModel& task : tasks) {
        order_.push_back(task.id);
        tasks_.emplace(task.id, std::move(task));
    }
    loaded_ = true;
    if (auto c = controller_.lock(); c && !c->isDisposed()) c->sectionsDidChange();
}

std::vector<Section> InboxModel::getSections() const { return {Section{SectionId{section_ids::inbox}, QString()}}; }

std::vector<QString> InboxModel::getTasksForSection(const SectionId& id) const {
    if (id.id != section_ids::inbox) return {};
    return order_;
}

std::optional<TaskItemModel> InboxModel::getTask(const QString& taskId) const {
    auto it = tasks_.find(taskId);
    if (it == tasks_.end()) return std::nullopt;
    return it->second;
}

TaskItemModel InboxModel::createPlaceholderTask(const QString& taskId) const {
    TaskItemModel task;
    task.id = taskId;
    task.authorId = services_.accountId ? services_.accountId() : QString();
    task.createdAt = DateTime(zyn::UtcDateTime::now());
    task.isSeen = true;
    task.subscribed = false;
    return task;
}

std::optional<User> InboxModel::getUserById(const QString& userId) const {
    auto it = users_.find(userId);
    if (it == users_.end()) return std::nullopt;
    return it->second;
}

QCoro::Task<> InboxModel::persistTask(TaskItemModel task) {
    NewTask created;
    created.id = task.id;
    created.title = task.title;
    created.assigneeId = task.assigneeId;
    created.dueDate = DueDate::fromDueAndRepetition(task.due, task.repetition);
    created.reminderOffset = task.reminderOffset;
    if (!task.labels.isEmpty()) created.labels = task.labels;
    created.scope = TaskCreationScope::inbox;
    auto creating = services_.createTask(std::move(created));
    co_await std::move(creating);
}

QCoro::Task<> InboxModel::setTitle(QString taskId, QString title) { return services_.setTitle(std::move(taskId), std::move(title)); }

QCoro::Task<> InboxModel::setCompleted(QString taskId, bool completed) { return services_.setCompleted(std::move(taskId), completed); }

QCoro::Task<> InboxModel::changeTaskDueDate(QString taskId, std::optional<DueDate> dueDate) {
    return services_.changeDueDate(std::move(taskId), std::move(dueDate));
}

QCoro::Task<> InboxModel::changeTaskReminder(QString taskId, std::optional<ReminderOffset> offset) {
    return services_.changeReminder(std::move(taskId), offset);
}

QCoro::Task<> InboxModel::changeTaskAssignee(QString taskId, std::optional<User> user) {
    return services_.changeAssignee(std::move(taskId), std::move(user), true);
}

QCoro::Task<> InboxModel::addLabelToTask(QString taskId, QString label) { return services_.addLabel(std::move(taskId), std::move(label)); }

QCoro::Task<> InboxModel::removeLabelFromTask(QString taskId, QString label) {
    return services_.removeLabel(std::move(taskId), std::move(label));
}

QCoro::Task<> InboxModel::clearTasksLabels(QString taskId) { return services_.clearLabels(std::move(taskId)); }

QCoro::Task<> InboxModel::deleteTask(QString taskId, QString origin) {
    std::optional<TaskItemModel> task = getTask(taskId);
    if (!task) co_return;
    if (task->hasDescription && services_.confirmDelete) {
        auto asking = services_.confirmDelete();
        if (!co_await std::move(asking)) co_return;
    }
    auto deleting = services_.deleteTasks(QStringList{taskId}, std::move(origin));
    co_await std::move(deleting);
}

void InboxModel::removeTaskFromList(const QString& taskId) { kit::startDetached(services_.removeFromInbox(taskId)); }

void InboxModel::markTaskAsSeen(const QString& taskId) {
    if (services_.markSeen) kit::startDetached(services_.markSeen(taskId));
}

void InboxModel::openTaskDetails(const QString& taskId) {
    if (services_.openTaskDetails) services_.openTaskDetails(taskId);
}

}  // namespace quillane
