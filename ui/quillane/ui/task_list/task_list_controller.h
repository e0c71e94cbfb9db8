#pragma once

// The generic task list's controller: answers the view from the page's model, preferring the
// local copies of tasks the user has just changed; turns each edit into a local change at once
// and a debounced remote action; owns the placeholder row and the list-wide editing flag; fans
// the model's change notices out to the registered view parts.

#include "ui/quillane/ui/task_list/item_action_debouncer.h"
#include "ui/quillane/ui/task_list/task_list_model.h"

#include <QString>

#include <cstddef>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Timer;
class TimerFactory;
}

namespace quillane {

// The placeholder tasks typed into Today's and the Inbox's top rows and left unsaved: they
// outlive the pages' controllers. One per engine, in its container.
class PlaceholderTaskSlots {
public:
    std::optional<TaskItemModel> get(PlaceholderSlot slot) const;
    void set(PlaceholderSlot slot, std::optional<TaskItemModel> task);

private:
    std::optional<TaskItemModel> today_;
    std::optional<TaskItemModel> inbox_;
};

// The rows, as the user left them, of tasks whose change the helper holds in memory only (the
// disk is full): a page built again (after the helper came back, say) shows the change, not the
// stored row, until it lands. They outlive the pages' controllers: one per engine, in its
// container.
class HeldTaskRows {
public:
    using Listener = std::function<void(const QString& taskId)>;

    HeldTaskRows();
    ~HeldTaskRows();
    HeldTaskRows(const HeldTaskRows&) = delete;
    HeldTaskRows& operator=(const HeldTaskRows&) = delete;

    std::optional<TaskItemModel> get(const QString& taskId) const;
    bool holds(const QString& taskId) const { return rows_.count(taskId) != 0; }
    // Kept while a change of the task is held; false (nothing kept) when none is.
    bool keepIfHeld(const TaskItemModel& task);
    // A task just made and put in the inbox (the quick command's), shown at the inbox's top
    // while its creation is held.
    void keepInTheInboxIfHeld(const TaskItemModel& task);
    // Those tasks, the newest first.
    const std::vector<QString>& inTheInbox() const { return inTheInbox_; }
    // Listeners hear of a row kept in the inbox or let go (its change landed).
    int addListener(Listener listener);
    void removeListener(int id);

private:
    void tell(const QString& taskId);

    std::map<QString, TaskItemModel> rows_;
    std::vector<QString> inTheInbox_;
    std::map<int, Listener> listeners_;
    int nextId_ = 0;
    int heldListener_ = -1;
};

class ControllerDelegate {
public:
    virtual ~ControllerDelegate() = default;
    virtual void sectionsDidChange() {}
    virtual void taskDidChange(const QString& taskId) { (void)taskId; }
    virtual void placeholderSelectionRequested() {}
    virtual void sectionItemsDidChange(const SectionId& sectionId) { (void)sectionId; }
};

class TaskListController : public std::enable_shared_from_this<TaskListController> {
public:
    // Ends a delegate's registration when destroyed.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration();
        void reset();

    private:
        friend class TaskListController;
        Registration(std::weak_ptr<TaskListController> controller, ControllerDelegate* delegate)
            : controller_(std::move(controller)), delegate_(delegate) {}
        std::weak_ptr<TaskListController> controller_;
        ControllerDelegate* delegate_ = nullptr;
    };

    struct Dependencies {
        kit::TimerFactory* timers = nullptr;
        std::shared_ptr<PlaceholderTaskSlots> placeholders;
        // A random version-4 UUID per call unless given.
        std::function<QString()> newId;
        // A controller's own unless given.
        std::shared_ptr<HeldTaskRows> heldRows;
    };

    static std::shared_ptr<TaskListController> create(Dependencies dependencies);
    ~TaskListController();

    void setModel(std::shared_ptr<TaskListModel> model);
    TaskListModel& model() const { return *model_->model; }

    [[nodiscard]] Registration addDelegate(ControllerDelegate* delegate);

    // Queries.
    std::optional<TaskItemModel> getTask(const QString& taskId) const;
    bool hasTask(const QString& taskId) const;
    bool isDraft(const QString& taskId) const { return placeholderId_ && *placeholderId_ == taskId; }
    // The model's, with the rows of tasks just completed here that the model no longer lists
    // kept in their places for their quiet second.
    std::vector<Section> getSections() const;
    std::vector<QString> getTasksForSection(const SectionId& id) const;
    // The rows getTasksForSection puts before the model's own tasks of a section: the inbox's
    // tasks whose creation the helper holds, until the model lists them (asked of the model task
    // by task, not looked for among its tasks).
    std::vector<QString> heldFirst(const SectionId& id) const;
    // Whether the sections are the model's as they stand, with no row lingering where it was.
    bool holdsNoLingeringRows() const { return lingering_.empty(); }
    std::optional<Placeholder> getPlaceholder();
    bool sectionHeadersEnabled() const { return model().sectionHeadersEnabled(); }
    bool supportsTaskRemoval() const { return model().supportsTaskRemoval(); }
    std::optional<User> getUserById(const QString& userId) const { return model().getUserById(userId); }
    std::vector<TaskMenuEntry> getMenuItems(const QString& taskId) const { return model().getMenuItems(taskId); }
    bool hasOverride(const QString& taskId) const { return overrides_.count(taskId) != 0; }

    // Edits: the local copy changes now, the remote action follows a second after the last.
    void setTitle(const QString& taskId, const QString& title);
    // A tick goes to the model at once (with what else is pending), so that a window that dies
    // right after it loses nothing; its row stays where it was, ticked, for a quiet second even
    // when the model no longer lists the task, and a second tick there reopens it.
    void setCompleted(const QString& taskId, bool completed);
    void changeTaskDueDate(const QString& taskId, const std::optional<DueDate>& dueDate);
    void changeTaskReminder(const QString& taskId, const std::optional<ReminderOffset>& offset);
    void changeTaskAssignee(const QString& taskId, const std::optional<User>& user);
    void addLabelToTask(const QString& taskId, const QString& label);
    void removeLabelFromTask(const QString& taskId, const QString& label);
    void clearTasksLabels(const QString& taskId);

    // Direct forwards.
    QCoro::Task<> deleteTask(QString taskId);
    void removeTaskFromList(const QString& taskId) { model().removeTaskFromList(taskId); }
    void markTaskAsSeen(const QString& taskId) { model().markTaskAsSeen(taskId); }
    void openTaskDetails(const QString& taskId) { model().openTaskDetails(taskId); }
    bool isTaskDetailOpened(const QString& taskId) const { return model().isTaskDetailOpened(taskId); }
    std::optional<TaskLocation> dragSource() const { return model().dragSource(); }
    void taskDidDrop(const std::optional<QString>& afterTaskId, const SectionId& sectionId, const TaskLocation& source, const QString& taskId) {
        model().taskDidDrop(afterTaskId, sectionId, source, taskId);
    }

    // Editing and the placeholder row.
    bool isEditing() const { return isEditing_; }
    // Called with the new value whenever the editing flag changes.
    void setEditingListener(std::function<void(bool)> listener) { editingListener_ = std::move(listener); }
    void requestEditing() { setEditing(true); }
    void dismissEditing(bool resetPlaceholder = false);
    QCoro::Task<> submitTask(QString taskId, SectionId sectionId);
    void didFocus(const QString& taskId) { (void)taskId; }
    void didUnfocus();
    void selectPlaceholderItem();

    // Fan-out, called by the model after its data changed.
    void sectionsDidChange();
    void taskDidChange(const QString& taskId);
    void sectionItemsDidChange(const SectionId& sectionId);

    // The page goes away: what is pending is sent now; nothing notifies afterwards.
    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    explicit TaskListController(Dependencies dependencies);

    // The model as the queued actions see it when they run.
    struct ModelSlot {
        std::shared_ptr<TaskListModel> model;
    };

    using Change = std::function<void(TaskItemModel&)>;
    using RemoteAction = std::function<QCoro::Task<>(TaskListModel&)>;
    void update(const QString& taskId, const Change& change, std::optional<DebounceAspect> aspect, RemoteAction action);
    void setEditing(bool editing);
    void resetPlaceholder();
    QCoro::Task<> syncPersisting();
    void syncRemembering();
    void forEachDelegate(const std::function<void(ControllerDelegate&)>& call);
    // The local copy of a task goes once its remote action is done; while the helper holds that
    // change in memory only, the held rows keep it.
    void letGoOfOverride(const QString& taskId);

    Dependencies dependencies_;
    std::shared_ptr<ModelSlot> model_ = std::make_shared<ModelSlot>();
    std::vector<ControllerDelegate*> delegates_;
    std::optional<QString> placeholderId_;
    std::map<QString, TaskItemModel> overrides_;
    // The rows of tasks ticked here in the last quiet second: where they stood and the task as
    // shown.
    struct Lingering {
        Section section;
        std::size_t sectionIndex = 0;
        std::size_t index = 0;
        TaskItemModel task;
        std::shared_ptr<kit::Timer> timer;
    };
    std::map<QString, Lingering> lingering_;
    void linger(const QString& taskId);
    bool isEditing_ = false;
    std::function<void(bool)> editingListener_;
    std::shared_ptr<ItemActionDebouncer> debouncer_;
    bool disposed_ = false;
    int heldRowsListener_ = -1;
};

}  // namespace quillane
