#pragma once

#include "ui/quillane/utils/fuzzy_value.h"

// The task results of a search as a generic task list: one headerless "_search" section holding
// every task whose title contains the term, edited like any task row. Nothing is watched before
// the term first changes; tasks cannot be added, dropped, moved or removed from the results.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/ui/task_list/task_list_model.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace quillane {

class TaskListController;

class SearchTaskListModel final : public TaskListModel, public std::enable_shared_from_this<SearchTaskListModel> {
public:
    // What the model does its work with; the container fills it from the use cases.
    struct Services {
        std::function<kit::Stream<std::vector<TaskItemModel>>()> watchAllTasks;
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        std::function<kit::Stream<QStringList>()> watchLabels;
        std::function<QString()> accountId;
        std::function<QCoro::Task<>(QString, QString)> setTitle;
        std::function<QCoro::Task<>(QString, bool)> setCompleted;
        std::function<QCoro::Task<>(QString, std::optional<DueDate>)> changeDueDate;
        std::function<QCoro::Task<>(QString, std::optional<ReminderOffset>)> changeReminder;
        std::function<QCoro::Task<>(QString, std::optional<User>)> changeAssignee;
        std::function<QCoro::Task<>(QString, QString)> addLabel;
        std::function<QCoro::Task<>(QString, QString)> removeLabel;
        std::function<QCoro::Task<>(QString)> clearLabels;
        std::function<QCoro::Task<>(QStringList, QString)> deleteTasks;
        std::function<QCoro::Task<>(QString)> markSeen;
        std::function<void(const QString& taskId)> openTaskDetails;
        // The task's web link onto the clipboard (the menu's "Copy link").
        std::function<void(const QString& taskId)> copyTaskLink;
    };

    explicit SearchTaskListModel(Services services);
    ~SearchTaskListModel() override;

    // `confirmDelete` answers whether a task with notes may go; it may be set once.
    void initialize(std::weak_ptr<TaskListController> controller, std::function<QCoro::Task<bool>()> confirmDelete);
    void dispose();
    // The term typed in the search field; the first change starts the watches.
    void setSearchTerm(const QString& term);
    const QString& searchTerm() const { return term_; }
    bool hasLoaded() const override { return loaded_; }
    bool hasTasks() const;
    // Adds the id to the rows' watched ids; the callback removes it again.
    std::function<void()> watchTask(const QString& taskId);

    // Labels and people for a row's "#" and "@" tokens: all (sorted, signed-in user first) for an
    // empty query, else those containing it (accents and case folded).
    QStringList searchLabels(const QString& query) const;
    std::vector<User> searchUsers(const QString& term) const;

    std::vector<Section> getSections() const override;
    std::vector<QString> getTasksForSection(const SectionId& id) const override;
    std::optional<TaskItemModel> getTask(const QString& taskId) const override;
    TaskItemModel createPlaceholderTask(const QString& taskId) const override;
    std::optional<User> getUserById(const QString& userId) const override;
    bool sectionHeadersEnabled() const override { return false; }
    bool supportsPlaceholder() const override { return false; }
    TaskSectionDropMode sectionDropMode() const override { return TaskSectionDropMode::disabled; }
    bool supportsTaskRemoval() const override { return false; }
    PlaceholderSlot placeholderSlot() const override { return PlaceholderSlot::none; }
    bool isInbox() const override { return false; }

    QCoro::Task<> persistTask(TaskItemModel task) override;
    QCoro::Task<> setTitle(QString taskId, QString title) override;
    QCoro::Task<> setCompleted(QString taskId, bool completed) override;
    QCoro::Task<> changeTaskDueDate(QString taskId, std::optional<DueDate> dueDate) override;
    QCoro::Task<> changeTaskReminder(QString taskId, std::optional<ReminderOffset> offset) override;
    QCoro::Task<> changeTaskAssignee(QString taskId, std::optional<User> user) override;
    QCoro::Task<> addLabelToTask(QString taskId, QString label) override;
    QCoro::Task<> removeLabelFromTask(QString taskId, QString label) override;
    QCoro::Task<> clearTasksLabels(QString taskId) override;
    QCoro::Task<> deleteTask(QString taskId, QString origin) override;
    void removeTaskFromList(const QString& taskId) override;
    QCoro::Task<> moveTaskToList(QString taskId, QString documentId) override;
    void taskDidDrop(const std::optional<QString>& afterTaskId, const SectionId& sectionId, const TaskLocation& source,
                     const QString& taskId) override;
    void markTaskAsSeen(const QString& taskId) override;
    void openTaskDetails(const QString& taskId) override;
    // A found task's menu: its assignee, due date and labels, "Copy link" and "Delete"; neither
    // inbox entries nor "Move to list..." (the results move nothing).
    std::vector<TaskMenuEntry> getMenuItems(const QString& taskId) override;

private:
    void changed();
    void tasksChanged(std::vector<TaskItemModel> tasks);
    void usersChanged(std::vector<User> users);
    void maybeNotifyTaskDidChange(const QString& taskId);
    QCoro::Task<> thenReport(QCoro::Task<> edit, QString taskId);

    Services services_;
    std::weak_ptr<TaskListController> controller_;
    std::function<QCoro::Task<bool>()> confirmDelete_;
    QString term_;
    QStringList order_;
    std::map<QString, TaskItemModel> tasks_;
    // Each task's title folded for matching, and the tasks the term finds (none: not found yet).
    std::map<QString, FuzzyValue> folded_;
    mutable std::optional<std::vector<QString>> found_;
    std::map<QString, User> users_;
    std::vector<User> usersList_;
    QStringList labels_;
    QHash<QString, int> watched_;
    bool loaded_ = false;
    bool disposed_ = false;
    bool watchingUsers_ = false;
    bool watchingTasks_ = false;
    bool watchingLabels_ = false;
    kit::Subscription usersListening_;
    kit::Subscription tasksListening_;
    kit::Subscription labelsListening_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
