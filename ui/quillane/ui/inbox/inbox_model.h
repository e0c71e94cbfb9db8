#pragma once

// The Inbox page's side of the generic task list: the inbox box's open tasks in box order, as one
// headerless "_inbox" section or sorted or grouped by the Inbox's stored ordering option, a
// placeholder row whose tasks are made on the Inbox, and every edit handed to the task and box
// use cases.

#include "kit/async/debouncer.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/tasks/models/task_models_change.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/ui/inbox/task_page_sections.h"
#include "ui/quillane/ui/task_list/task_list_model.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace quillane {

class EducationalBannerController;
class TaskListController;

// The Inbox's model, and with `Page::today()` the Today page's: the tasks due today or earlier,
// as one "_today" section or arranged by "today_ordering_option"; a new task is due today (a
// snackbar says when it is not); a drop of a task from elsewhere makes it due today; its menu
// adds to the Inbox instead of removing from it.
class InboxModel final : public TaskListModel, public std::enable_shared_from_this<InboxModel> {
public:
    // What tells the pages apart.
    struct Page {
        QString sectionId;
        QString sectionTitle;
        TaskCreationScope scope = TaskCreationScope::inbox;
        PlaceholderSlot slot = PlaceholderSlot::inbox;
        TaskLocation dragSource = TaskLocation::box(BoxIdentifier::inbox);
        QString menuOrigin;
        // The page's educational banner.
        QString bannerId;
        bool isInbox = true;
        bool isToday = false;
        // The Tasks page: every task that is neither archived nor deleted, filtered by a tab, no
        // new-task row.
        bool isAllTasks = false;
        static Page inbox();
        static Page today();
        static Page allTasks();
    };
    enum class Tab { search, me, others, upcoming, done };

    // What the model does its work with; the container fills it from the use cases.
    struct Services {
        Page page = Page::inbox();
        // The page's tasks, each model shared with the watch that keeps it.
        std::function<kit::Stream<SharedTaskItemModels>()> watchInboxTasks;
        // The same told change by change; when set, taken instead of watchInboxTasks.
        std::function<kit::Stream<TaskModelsChange>()> watchInboxTaskChanges;
        std::function<kit::Stream<std::vector<User>>()> watchUsers;
        // The Inbox's stored ordering option (distinct values), and storing a choice.
        std::function<kit::Stream<OrderingOption>()> watchOrderingOption;
        std::function<QCoro::Task<>(OrderingOption)> persistOrderingOption;
        std::function<QString()> accountId;
        std::function<QCoro::Task<QString>(NewTask)> createTask;
        std::function<QCoro::Task<>(QString, QString)> setTitle;
        std::function<QCoro::Task<>(QString, bool)> setCompleted;
        std::function<QCoro::Task<>(QString, std::optional<DueDate>)> changeDueDate;
        std::function<QCoro::Task<>(QString, std::optional<ReminderOffset>)> changeReminder;
        // The user, and whether the task leaves the inbox even when the user put it there.
        std::function<QCoro::Task<>(QString, std::optional<User>, bool)> changeAssignee;
        std::function<QCoro::Task<>(QString, QString)> addLabel;
        std::function<QCoro::Task<>(QString, QString)> removeLabel;
        std::function<QCoro::Task<>(QString)> clearLabels;
        std::function<QCoro::Task<>(QStringList, QString)> deleteTasks;
        std::function<QCoro::Task<>(QString)> removeFromInbox;
        std::function<QCoro::Task<>(QString)> markSeen;
        // Asks whether a task with notes may go; none: it may.
        std::function<QCoro::Task<bool>()> confirmDelete;
        std::function<void(const QString& taskId)> openTaskDetails;
        // Whether a task's details are open above the page, and the route's changes.
        std::function<bool(const QString& taskId)> isTaskDetailOpened;
        std::function<kit::Subscription(std::function<void()>)> listenRoute;
        // Opens a list (a task's parent list); the list a task was moved to, in the page's place.
        std::function<void(const QString& documentId)> openList;
        std::function<void(const QString& documentId)> replaceWithList;
        // Puts the task's web link on the clipboard.
        std::function<void(const QString& taskId)> copyTaskLink;
        // Moves an inbox task into a list (out of the inbox).
        std::function<QCoro::Task<>(QString taskId, QString documentId)> moveToList;
        // Moves an inbox task to the top (none) or just below another; puts another task there
        // (the user's own doing).
        std::function<QCoro::Task<>(QString taskId, std::optional<QString> afterTaskId)> rearrange;
        std::function<QCoro::Task<>(QString taskId, std::optional<QString> afterTaskId)> addToInbox;
        // Today: a task dropped from elsewhere (from a box: taken out of it) becomes due today.
        std::function<QCoro::Task<>(QString taskId, TaskLocation source)> makeDueToday;
        // A neutral note at the page's bottom left (Today: a new task not due today).
        std::function<void(const QString& text)> showSnackbar;
        // "Shortcut Used" with a row key's action.
        std::function<void(const QString& action)> trackShortcutUsed;
        // The page's banner controller (the banner factory's); none: the page shows no banner.
        std::function<std::unique_ptr<EducationalBannerController>(const QString& bannerId)> makeBannerController;
    };

    explicit InboxModel(Services services);
    ~InboxModel() override;

    // Starts watching; every change reaches the controller's delegates, and a new ordering
    // option `onOrderingOptionChanged` too (before the list hears of its sections).
    void initialize(std::weak_ptr<TaskListController> controller, std::function<void()> onOrderingOptionChanged = {});
    bool hasLoaded() const override { return loaded_; }

    OrderingOption orderingOption() const { return option_; }
    // The page's banner controller, made by initialize and disposed with the model; none
    // without a banner factory.
    EducationalBannerController* bannerController() const { return banner_.get(); }
    const QString& bannerId() const { return services_.page.bannerId; }
    // The Tasks page's tab bar: the tab lets its tasks through; the search tab's term (trimmed)
    // filters 100 ms after the last change.
    void selectTab(Tab tab);
    Tab selectedTab() const { return tab_; }
    void searchTasks(const QString& term);
    QString searchTerm() const { return searchTerm_; }
    // The ordering menu's choice: stored when it differs; the list regroups once the stored value
    // comes back through the watch.
    void onOrderingOptionSelected(OrderingOption option);

    std::vector<Section> getSections() const override;
    std::vector<QString> getTasksForSection(const SectionId& id) const override;
    std::optional<TaskItemModel> getTask(const QString& taskId) const override;
    bool hasTask(const QString& taskId) const override { return taskIndex_.contains(taskId); }
    std::uint64_t sectionsRevision() const override { return revision_; }
    std::optional<std::vector<SectionTasksChange>> sectionTasksChangesSince(std::uint64_t revision, const SectionId& id) const override;
    TaskItemModel createPlaceholderTask(const QString& taskId) const override;
    std::optional<User> getUserById(const QString& userId) const override;
    bool sectionHeadersEnabled() const override { return arranged_.grouped; }
    bool supportsPlaceholder() const override { return !services_.page.isAllTasks; }
    TaskSectionDropMode sectionDropMode() const override { return TaskSectionDropMode::item; }
    bool supportsTaskRemoval() const override { return services_.page.isInbox; }
    PlaceholderSlot placeholderSlot() const override { return services_.page.slot; }
    bool isInbox() const override { return services_.page.isInbox; }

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
    void markTaskAsSeen(const QString& taskId) override;
    void openTaskDetails(const QString& taskId) override;
    bool isTaskDetailOpened(const QString& taskId) const override;
    void openParent(const TaskParentModel& parent) override;
    bool supportsMovingToList() const override { return static_cast<bool>(services_.moveToList); }
    bool supportsAddingToInbox() const override { return !services_.page.isInbox && static_cast<bool>(services_.addToInbox); }
    QCoro::Task<> addTaskToInbox(QString taskId) override;
    QCoro::Task<> moveTaskToList(QString taskId, QString documentId) override;
    void openMovedToList(const QString& documentId) override {
        if (services_.replaceWithList) services_.replaceWithList(documentId);
    }
    void trackShortcutUsed(const QString& action) override {
        if (services_.trackShortcutUsed) services_.trackShortcutUsed(action);
    }
    std::optional<TaskLocation> dragSource() const override { return services_.page.dragSource; }
    // Unordered, a drop between the rows: a task of the inbox (or dragged from it) moves there,
    // another task goes into the inbox there. Sorted or grouped, a task of elsewhere goes to the
    // inbox's top and an inbox task stays where it is.
    void taskDidDrop(const std::optional<QString>& afterTaskId, const SectionId& sectionId, const TaskLocation& source,
                     const QString& taskId) override;
    // The Inbox's menu of a task: remove its assignee, due date or labels where it has them,
    // remove it from the Inbox, copy its link, delete it.
    std::vector<TaskMenuEntry> getMenuItems(const QString& taskId) override;

private:
    void tasksChanged(const SharedTaskItemModels& tasks);
    void taskChangesArrived(const TaskModelsChange& change);
    void arrange();
    // The sections changed in a way not told change by change.
    void notifySections();
    void notifyTask(const QString& taskId);

    Services services_;
    std::weak_ptr<TaskListController> controller_;
    // The tasks' ids in the order they came, each once, and each task's model.
    QStringList order_;
    QHash<QString, SharedTaskItemModel> taskIndex_;
    SharedTaskItemModels orderedTasks() const;
    // The sections' number, and the changes of the single section told since `knownSince_`
    // (at most kJournal), each with the number it made.
    static constexpr std::size_t kJournal = 64;
    std::uint64_t revision_ = 1;
    std::uint64_t knownSince_ = 1;
    std::vector<std::pair<std::uint64_t, SectionTasksChange>> journal_;
    std::map<QString, User> users_;
    OrderingOption option_ = OrderingOption::none;
    TaskPageSections arranged_;
    Tab tab_ = Tab::me;
    QString searchTerm_;
    // The term last asked for, pending or applied: typing and deleting within the quiet time
    // replaces the pending term.
    QString requestedTerm_;
    kit::Debouncer searchDebouncer_{std::chrono::milliseconds(100)};
    std::function<void()> onOrderingOptionChanged_;
    bool loaded_ = false;
    kit::Subscription optionListening_;
    kit::Subscription tasksListening_;
    kit::Subscription usersListening_;
    kit::Subscription routeListening_;
    // The task whose details were open at the route's last change (its row told when it changes).
    QString openedTask_;
    void routeChanged();
    std::unique_ptr<EducationalBannerController> banner_;
};

}  // namespace quillane
