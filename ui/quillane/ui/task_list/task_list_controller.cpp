/*
 * Answers task queries by laying local state over a page's model, and turns edits into queued
 * remote calls. update() changes a copy in overrides_, tells the delegates and hands the debouncer
 * an action; once that is done the override goes, or moves to the held rows while HeldLocalChanges
 * still holds the task. A ticked row also stays in lingering_ for a quiet second, and the
 * placeholder is a local draft that syncPersisting() sends whole. create() must build the
 * controller, and setModel() must come before queries and edits, which dereference the model.
 */
#include "ui/quillane/ui/task_list/task_list_controller.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/event_sourcing/held_event_outbox.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/zyn_utils/local_date_time.h"

#include <QUuid>

#include <algorithm>
#include <cstddef>

namespace quillane {

std::optional<TaskItemModel> PlaceholderTaskSlots::get(PlaceholderSlot slot) const {
    if (slot == PlaceholderSlot::today) return today_;
    if (slot == PlaceholderSlot::inbox) return inbox_;
    // Other slots remember nothing: reading gives nullopt, and set() drops what it is given.
    return std::nullopt;
}

void PlaceholderTaskSlots::set(PlaceholderSlot slot, std::optional<TaskItemModel> task) {
    if (slot == PlaceholderSlot::today) today_ = std::move(task);
    else if (slot == PlaceholderSlot::inbox) inbox_ = std::move(task);
}

HeldTaskRows::HeldTaskRows() {
    // The callback captures a bare this, so the destructor has to remove it from the shared
    // object, and the class is not copyable.
    heldListener_ = HeldLocalChanges::shared().addListener([this](const QString& resource) {
        // A resource without a row here ends the call, so listeners are not told about changes
        // that were never kept.
        if (!rows_.erase(resource)) return;
        std::erase(inTheInbox_, resource);
        tell(resource);
    });
}

void HeldTaskRows::tell(const QString& taskId) {
    // A copy: a listener may leave while it hears.
    const auto listeners = listeners_;
    // The copy may still name a listener that an earlier one removed; the lookup by id skips it.
    for (const auto& [id, listener] : listeners)
        if (listeners_.count(id)) listener(taskId);
}

void HeldTaskRows::keepInTheInboxIfHeld(const TaskItemModel& task) {
    if (!keepIfHeld(task)) return;
    // A task already in the list moves to the front instead of appearing twice. Listeners are told
    // last, so they read the new order.
    std::erase(inTheInbox_, task.id);
    inTheInbox_.insert(inTheInbox_.begin(), task.id);
    tell(task.id);
}

HeldTaskRows::~HeldTaskRows() { HeldLocalChanges::shared().removeListener(heldListener_); }

std::optional<TaskItemModel> HeldTaskRows::get(const QString& taskId) const {
    const auto it = rows_.find(taskId);
    if (it == rows_.end()) return std::nullopt;
    return it->second;
}

// The newest copy replaces an earlier one. Listeners are not told here: keepInTheInboxIfHeld()
// does that itself, and letGoOfOverride() keeps a row that already looks this way.
bool HeldTaskRows::keepIfHeld(const TaskItemModel& task) {
    if (!HeldLocalChanges::shared().holds(task.id)) return false;
    rows_.insert_or_assign(task.id, task);
    return true;
}

int HeldTaskRows::addListener(Listener listener) {
    // Ids start at 1 and are not reused, so removing the initial -1 of an unset member does
    // nothing.
    listeners_[++nextId_] = std::move(listener);
    return nextId_;
}

void HeldTaskRows::removeListener(int id) { listeners_.erase(id); }

// The source's delegate becomes null, so its destructor does not end the registration that was
// just handed over.
TaskListController::Registration::Registration(Registration&& other) noexcept
    : controller_(std::move(other.controller_)), delegate_(std::exchange(other.delegate_, nullptr)) {}

TaskListController::Registration& TaskListController::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // The registration held so far ends before the new one is taken over; the self-assignment
        // test keeps this from dropping the one being assigned.
        reset();
        controller_ = std::move(other.controller_);
        delegate_ = std::exchange(other.delegate_, nullptr);
    }
    return *this;
}

TaskListController::Registration::~Registration() { reset(); }

void TaskListController::Registration::reset() {
    // The weak pointer lets a registration outlive its controller. Because the fields are cleared
    // afterwards, a second reset() does nothing.
    if (auto controller = controller_.lock(); controller && delegate_) std::erase(controller->delegates_, delegate_);
    controller_.reset();
    delegate_ = nullptr;
}

namespace {

// What a helper that went away may not have stored goes to the helper that comes next, each time
// one goes away: a change that sets a value (a title, a due, a reminder, an assignee, a task
// completed or reopened) is the same applied twice. A repeating task's completion moves its due
// on every run, and a creation or a label change could be doubled: those are not sent again.
bool retriedAfterDisconnect(std::optional<DebounceAspect> aspect, std::exception_ptr error, bool repeating) {
    // Label edits carry no aspect and end here; persist is turned away by the last branch below,
    // so a creation is not sent twice.
    if (!aspect) return false;
    if (*aspect == DebounceAspect::completed) {
        if (repeating) return false;
    } else if (*aspect != DebounceAspect::title && *aspect != DebounceAspect::dueDate && *aspect != DebounceAspect::reminder &&
               *aspect != DebounceAspect::assignee) {
        return false;
    }
    try {
        // An exception_ptr does not show its type, so it is rethrown to be sorted by the catch
        // clauses.
        std::rethrow_exception(error);
    } catch (const UnexpectedDisconnectException&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

TaskListController::TaskListController(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
    // Filled in here because the other methods use these three without a null test.
    if (!dependencies_.placeholders) dependencies_.placeholders = std::make_shared<PlaceholderTaskSlots>();
    if (!dependencies_.heldRows) dependencies_.heldRows = std::make_shared<HeldTaskRows>();
    if (!dependencies_.newId) dependencies_.newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); };
}

std::shared_ptr<TaskListController> TaskListController::create(Dependencies dependencies) {
    // Read before the dependencies are moved into the constructor. The controller is built first
    // and its debouncer second, because the callbacks need a weak pointer to the finished
    // controller.
    kit::TimerFactory* timers = dependencies.timers ? dependencies.timers : &kit::currentTimers();
    std::shared_ptr<TaskListController> controller(new TaskListController(std::move(dependencies)));
    std::weak_ptr<TaskListController> weak = controller;
    ItemActionDebouncer::Callbacks callbacks;
    callbacks.completed = [weak](const QString& id) {
        // The row keeps the override's look until the model's own notice rebuilds it; a row in
        // its tick's quiet second keeps the override itself until the second is over.
        if (auto self = weak.lock(); self && !self->lingering_.count(id)) self->letGoOfOverride(id);
    };
    callbacks.failed = [weak](const QString& id, std::optional<DebounceAspect>, std::exception_ptr) {
        // The local copy showed a change that did not happen: show the model's copy again.
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        // Without an override the row already shows the model's copy, so no notice is needed.
        if (self->overrides_.erase(id)) self->taskDidChange(id);
    };
    callbacks.retry = [weak](const QString& id, std::optional<DebounceAspect> aspect, std::exception_ptr error, int) {
        const auto self = weak.lock();
        // Whether the task repeats is judged from the copy shown at the time of the failure. A
        // controller that is gone counts as not repeating, so its value edits are still retried.
        const std::optional<TaskItemModel> task = self ? self->getTask(id) : std::nullopt;
        return retriedAfterDisconnect(aspect, error, task && task->repetition.has_value());
    };
    controller->debouncer_ = ItemActionDebouncer::create(*timers, std::move(callbacks));
    controller->dependencies_.timers = timers;
    // A held change landed: the row follows the model again.
    controller->heldRowsListener_ = controller->dependencies_.heldRows->addListener([weak](const QString& id) {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        // An override hides the held row, so the look does not change until the override goes.
        if (!self->overrides_.count(id)) self->taskDidChange(id);
        // The model is tested because a held change can land before setModel(). In the inbox the
        // list itself may change, as getTasksForSection() puts held creations on top.
        if (self->model_->model && self->model().placeholderSlot() == PlaceholderSlot::inbox) self->sectionsDidChange();
    });
    return controller;
}

TaskListController::~TaskListController() {
    // Sends what is still queued when dispose() was not called; after dispose() this does nothing.
    // The queued actions own the model slot, so they can run after the controller is gone.
    if (debouncer_) debouncer_->close();
    dependencies_.heldRows->removeListener(heldRowsListener_);
}

void TaskListController::letGoOfOverride(const QString& taskId) {
    const auto it = overrides_.find(taskId);
    if (it == overrides_.end()) return;
    // The copy has to reach the held rows before the erase. When no change of the task is held,
    // nothing is kept and the row falls back to the model.
    dependencies_.heldRows->keepIfHeld(it->second);
    overrides_.erase(it);
}

void TaskListController::setModel(std::shared_ptr<TaskListModel> model) {
    // The slot object stays and its content changes, so actions already queued run against the new
    // model. The model must not be null, as the next line uses it.
    model_->model = std::move(model);
    if (std::optional<TaskItemModel> remembered = dependencies_.placeholders->get(model_->model->placeholderSlot())) {
        // The remembered draft returns under its old id, so isDraft() recognises it and its
        // override shows the text typed before.
        placeholderId_ = remembered->id;
        overrides_[remembered->id] = *remembered;
    }
}

TaskListController::Registration TaskListController::addDelegate(ControllerDelegate* delegate) {
    delegates_.push_back(delegate);
    // The controller does not own the delegate: the returned Registration must be kept as long as
    // notices are wanted, and ended before the delegate is destroyed.
    return Registration(weak_from_this(), delegate);
}

std::optional<TaskItemModel> TaskListController::getTask(const QString& taskId) const {
    // The order decides what the user sees: an unsent edit wins over everything, then an untouched
    // draft, then a held change, then the model. The lingering copy comes last, for a ticked task
    // the model has already dropped.
    if (auto it = overrides_.find(taskId); it != overrides_.end()) return it->second;
    if (isDraft(taskId)) return model().createPlaceholderTask(taskId);
    if (std::optional<TaskItemModel> held = dependencies_.heldRows->get(taskId)) return held;
    std::optional<TaskItemModel> task = model().getTask(taskId);
    if (!task)
        if (auto it = lingering_.find(taskId); it != lingering_.end()) task = it->second.task;
    return task;
}

bool TaskListController::hasTask(const QString& taskId) const {
    // Asks the same sources as getTask(), in an order that does not matter here.
    return overrides_.count(taskId) || isDraft(taskId) || model().hasTask(taskId) || lingering_.count(taskId) ||
           dependencies_.heldRows->holds(taskId);
}

std::vector<Section> TaskListController::getSections() const {
    std::vector<Section> sections = model().getSections();
    for (const auto& [taskId, row] : lingering_) {
        // Tested against the growing list, so two lingering rows of one vanished section add it
        // back once.
        const bool listed = std::any_of(sections.begin(), sections.end(), [&, &row = row](const Section& s) { return s.id == row.section.id; });
        // The old position is capped at the present size: a section that stood at 3 goes to the
        // end when 2 sections are left.
        if (!listed) sections.insert(sections.begin() + std::ptrdiff_t(std::min(row.sectionIndex, sections.size())), row.section);
    }
    return sections;
}

std::vector<QString> TaskListController::getTasksForSection(const SectionId& id) const {
    std::vector<QString> ids = model().getTasksForSection(id);
    // Tasks made for the inbox whose creation the helper holds in memory only come first, as new
    // tasks do, until the model lists them.
    if (id.id == section_ids::inbox && model().placeholderSlot() == PlaceholderSlot::inbox) {
        std::vector<QString> held;
        // The stored order, newest first, is kept. With n2, n1, a held and a, b in the model, the
        // result is n2, n1, a, b.
        for (const QString& taskId : dependencies_.heldRows->inTheInbox())
            if (std::find(ids.begin(), ids.end(), taskId) == ids.end()) held.push_back(taskId);
        ids.insert(ids.begin(), held.begin(), held.end());
    }
    for (const auto& [taskId, row] : lingering_) {
        // A task the model still knows appears just where the model lists it; adding it here could
        // show it twice.
        if (!(row.section.id == id) || model().getTask(taskId)) continue;
        // The index was counted in the list as shown, held rows included. It is capped too: a row
        // from place 4 is appended when 3 ids remain.
        ids.insert(ids.begin() + std::ptrdiff_t(std::min(row.index, ids.size())), taskId);
    }
    return ids;
}

std::vector<QString> TaskListController::heldFirst(const SectionId& id) const {
    std::vector<QString> held;
    // The conditions must match those in getTasksForSection(), or the two would disagree about
    // which rows come first.
    if (id.id != section_ids::inbox || model().placeholderSlot() != PlaceholderSlot::inbox) return held;
    for (const QString& taskId : dependencies_.heldRows->inTheInbox())
        if (!model().hasTask(taskId)) held.push_back(taskId);
    return held;
}

void TaskListController::linger(const QString& taskId) {
    // These are the lists as shown, with rows that already linger, so ticking several tasks in a
    // row keeps the places seen on screen. A task found in no section does not linger.
    const std::vector<Section> sections = getSections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const std::vector<QString> ids = getTasksForSection(sections[s].id);
        const auto at = std::find(ids.begin(), ids.end(), taskId);
        if (at == ids.end()) continue;
        // A second tick on a lingering row reuses its entry; the old timer is cancelled so that a
        // full quiet second starts over.
        Lingering& row = lingering_[taskId];
        row.section = sections[s];
        row.sectionIndex = s;
        row.index = std::size_t(at - ids.begin());
        if (row.timer) row.timer->cancel();
        std::weak_ptr<TaskListController> weak = weak_from_this();
        row.timer = dependencies_.timers->startTimer(ItemActionDebouncer::quietTime, [weak, taskId] {
            auto self = weak.lock();
            if (!self || !self->lingering_.erase(taskId) || self->disposed_) return;
            // The row follows the model from now on, unless an edit of it still waits.
            if (!self->debouncer_->hasPending(taskId)) self->letGoOfOverride(taskId);
            // The row may look different now, and the section may lose it, so both notices go out.
            self->taskDidChange(taskId);
            self->sectionsDidChange();
        });
        return;
    }
}

std::optional<Placeholder> TaskListController::getPlaceholder() {
    if (!model().supportsPlaceholder()) return std::nullopt;
    // The id is made on first request and stays the same across calls until syncPersisting() has
    // queued the draft; the next call then starts a fresh row.
    if (!placeholderId_) placeholderId_ = dependencies_.newId();
    return Placeholder{SectionId{section_ids::placeholder}, *placeholderId_};
}

void TaskListController::update(const QString& taskId, const Change& change, std::optional<DebounceAspect> aspect, RemoteAction action) {
    std::optional<TaskItemModel> task = getTask(taskId);
    // An id that no source knows is dropped, with no notice and no remote call.
    if (!task) return;
    change(*task);
    // Stored before the notice, because delegates react by reading the task back through
    // getTask().
    overrides_[taskId] = *task;
    taskDidChange(taskId);
    // A draft does not exist remotely yet, so its edits stay local until syncPersisting() sends
    // the whole task.
    if (isDraft(taskId)) return;
    std::shared_ptr<ModelSlot> slot = model_;
    // The action holds the slot and not the controller, and reads the model when it runs, so it
    // survives the page and follows a later setModel().
    debouncer_->updateItem([slot, action = std::move(action)]() { return action(*slot->model); }, aspect, taskId);
}

void TaskListController::setTitle(const QString& taskId, const QString& title) {
    update(taskId, [&](TaskItemModel& t) { t.title = title; }, DebounceAspect::title,
           [taskId, title](TaskListModel& m) { return m.setTitle(taskId, title); });
}

void TaskListController::setCompleted(const QString& taskId, bool completed) {
    // A draft cannot be ticked: it has to be persisted first.
    if (isDraft(taskId)) return;
    std::optional<TaskItemModel> before = getTask(taskId);
    const bool repeating = before && before->repetition.has_value();
    std::weak_ptr<TaskListController> weak = weak_from_this();
    update(
        taskId,
        [&](TaskItemModel& t) {
            if (completed) t.completedAt = DateTime(zyn::LocalDateTime::now());
            else t.completedAt.reset();
        },
        DebounceAspect::completed,
        [taskId, completed, repeating, weak](TaskListModel& m) -> QCoro::Task<> {
            // The captures live in the closure, not in the coroutine's frame. The debouncer's
            // batch owns that closure until the coroutine has ended, so they are still valid after
            // this await.
            co_await m.setCompleted(taskId, completed);
            // A repeating task comes back with its next due: its row shows the model's copy.
            if (repeating)
                if (auto self = weak.lock(); self && !self->disposed_) self->taskDidChange(taskId);
        });
    // The notice inside update() may have led a delegate to dispose the controller. The action is
    // not lost then, as a closed debouncer flushes at once.
    if (disposed_) return;
    if (!repeating) {
        // Must come before the sync below: the place can be found just as long as the model still
        // lists the task. A repeating task does not linger.
        linger(taskId);
        // The ticked copy is stored as well, so getTask() can still answer once the override is
        // gone and the model has dropped the task.
        if (auto it = lingering_.find(taskId); it != lingering_.end())
            if (std::optional<TaskItemModel> shown = getTask(taskId)) it->second.task = *shown;
    }
    // Skips the quiet time, and takes along whatever else is queued.
    kit::startDetached(debouncer_->sync());
}

void TaskListController::changeTaskDueDate(const QString& taskId, const std::optional<DueDate>& dueDate) {
    update(
        taskId,
        [&](TaskItemModel& t) {
            t.due = dueDate ? std::optional<TaskDue>(dueDate->due) : std::nullopt;
            t.repetition = dueDate ? dueDate->repetition : std::nullopt;
            // Locally, a due for which isDate() is false gives a task without a reminder one at
            // offset 0 minutes. A reminder already set is left alone, and the remote call receives
            // just dueDate.
            if (!t.reminderOffset && dueDate && !dueDate->due.isDate()) t.reminderOffset = ReminderOffset{ReminderOffsetType::minute, 0};
        },
        DebounceAspect::dueDate, [taskId, dueDate](TaskListModel& m) { return m.changeTaskDueDate(taskId, dueDate); });
}

void TaskListController::changeTaskReminder(const QString& taskId, const std::optional<ReminderOffset>& offset) {
    update(taskId, [&](TaskItemModel& t) { t.reminderOffset = offset; }, DebounceAspect::reminder,
           [taskId, offset](TaskListModel& m) { return m.changeTaskReminder(taskId, offset); });
}

void TaskListController::changeTaskAssignee(const QString& taskId, const std::optional<User>& user) {
    // The local copy keeps the id alone, while the model receives the whole user.
    update(taskId, [&](TaskItemModel& t) { t.assigneeId = user ? std::optional<QString>(user->id) : std::nullopt; }, DebounceAspect::assignee,
           [taskId, user](TaskListModel& m) { return m.changeTaskAssignee(taskId, user); });
}

void TaskListController::addLabelToTask(const QString& taskId, const QString& label) {
    update(
        taskId,
        [&](TaskItemModel& t) {
            if (!t.labels.contains(label)) t.labels.append(label);
        },
        std::nullopt, [taskId, label](TaskListModel& m) { return m.addLabelToTask(taskId, label); });
}

void TaskListController::removeLabelFromTask(const QString& taskId, const QString& label) {
    update(taskId, [&](TaskItemModel& t) { t.labels.removeOne(label); }, std::nullopt,
           [taskId, label](TaskListModel& m) { return m.removeLabelFromTask(taskId, label); });
}

void TaskListController::clearTasksLabels(const QString& taskId) {
    update(taskId, [](TaskItemModel& t) { t.labels.clear(); }, std::nullopt, [taskId](TaskListModel& m) { return m.clearTasksLabels(taskId); });
}

QCoro::Task<> TaskListController::deleteTask(QString taskId) {
    // The coroutine owns the slot and its own copy of the id. The call bypasses the debouncer, so
    // edits of the task that are already queued stay queued.
    std::shared_ptr<ModelSlot> slot = model_;
    co_await slot->model->deleteTask(taskId, QStringLiteral("TaskList/controller"));
}

void TaskListController::setEditing(bool editing) {
    // The listener hears of real changes alone, and of none after dispose().
    if (isEditing_ == editing) return;
    isEditing_ = editing;
    if (editingListener_ && !disposed_) editingListener_(editing);
}

void TaskListController::resetPlaceholder() {
    // The override goes but the id stays, so the same row turns back into an empty draft.
    if (placeholderId_ && overrides_.erase(*placeholderId_)) taskDidChange(*placeholderId_);
    dependencies_.placeholders->set(model().placeholderSlot(), std::nullopt);
}

void TaskListController::dismissEditing(bool reset) {
    // Comes first: syncRemembering() would otherwise store the discarded text again.
    if (reset) resetPlaceholder();
    syncRemembering();
    setEditing(false);
}

void TaskListController::didUnfocus() { syncRemembering(); }

void TaskListController::syncRemembering() {
    if (placeholderId_) {
        auto it = overrides_.find(*placeholderId_);
        // A draft without an override has nothing typed into it, so the slot is emptied. The draft
        // is remembered here, not created; the sync sends edits of other tasks.
        dependencies_.placeholders->set(model().placeholderSlot(), it == overrides_.end() ? std::nullopt : std::optional<TaskItemModel>(it->second));
    }
    kit::startDetached(debouncer_->sync());
}

QCoro::Task<> TaskListController::syncPersisting() {
    // Held in the coroutine's frame, because the controller may be destroyed while the sync at the
    // end is awaited.
    std::shared_ptr<ItemActionDebouncer> debouncer = debouncer_;
    if (placeholderId_) {
        const QString id = *placeholderId_;
        std::optional<TaskItemModel> task = getTask(id);
        // A title of spaces counts as empty: nothing is created, and what was typed is discarded.
        if (task && !task->title.trimmed().isEmpty()) {
            std::shared_ptr<ModelSlot> slot = model_;
            // A snapshot, so what is created does not depend on the override still being there
            // when the action runs.
            TaskItemModel created = *task;
            debouncer->updateItem([slot, created]() { return slot->model->persistTask(created); }, DebounceAspect::persist, id);
            // From here on the id is an ordinary task's: its override keeps showing it, and later
            // edits queue behind the creation. The sections are announced because getPlaceholder()
            // now hands out a new row.
            placeholderId_.reset();
            sectionsDidChange();
        } else if (overrides_.erase(id)) {
            taskDidChange(id);
        }
        // Created or discarded, the draft must not come back on the next page.
        dependencies_.placeholders->set(model().placeholderSlot(), std::nullopt);
    }
    co_await debouncer->sync();
}

QCoro::Task<> TaskListController::submitTask(QString taskId, SectionId sectionId) {
    std::weak_ptr<TaskListController> weak = weak_from_this();
    if (sectionId.id != section_ids::placeholder) {
        // For an ordinary row the model decides whether editing ends.
        if (model().taskSubmitted() == TaskSubmitAction::stopEditing) setEditing(false);
    } else {
        std::optional<TaskItemModel> task = getTask(taskId);
        // A blank placeholder ends editing; one with a title leaves it on, ready for the next
        // task.
        if (!task || task->title.trimmed().isEmpty()) setEditing(false);
    }
    // Runs for ordinary rows too, so a draft typed earlier is created along with them. When the
    // sync rethrows a failure, the notice below is skipped.
    co_await syncPersisting();
    if (auto self = weak.lock(); self && !self->disposed_) self->sectionsDidChange();
}

void TaskListController::selectPlaceholderItem() {
    forEachDelegate([](ControllerDelegate& d) { d.placeholderSelectionRequested(); });
}

void TaskListController::forEachDelegate(const std::function<void(ControllerDelegate&)>& call) {
    if (disposed_) return;
    // A copy: a delegate may register or leave while the notice runs; one that left is skipped.
    const std::vector<ControllerDelegate*> copy = delegates_;
    for (ControllerDelegate* delegate : copy) {
        // If a delegate disposes the controller during the notice, the list is empty and the
        // remaining ones are skipped as well.
        if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) continue;
        call(*delegate);
    }
}

void TaskListController::sectionsDidChange() {
    forEachDelegate([](ControllerDelegate& d) { d.sectionsDidChange(); });
}

void TaskListController::taskDidChange(const QString& taskId) {
    forEachDelegate([&](ControllerDelegate& d) { d.taskDidChange(taskId); });
}

void TaskListController::sectionItemsDidChange(const SectionId& sectionId) {
    forEachDelegate([&](ControllerDelegate& d) { d.sectionItemsDidChange(sectionId); });
}

void TaskListController::dispose() {
    if (disposed_) return;
    // The typed draft is saved while the model can still name its slot; a page disposed before
    // setModel() has none.
    if (model_->model && placeholderId_) {
        auto it = overrides_.find(*placeholderId_);
        if (it != overrides_.end()) dependencies_.placeholders->set(model_->model->placeholderSlot(), it->second);
    }
    // Set before the rest is torn down, so that callbacks still holding a pointer to the
    // controller turn back. The overrides stay, and getTask() goes on answering from them.
    disposed_ = true;
    for (auto& [taskId, row] : lingering_)
        if (row.timer) row.timer->cancel();
    lingering_.clear();
    editingListener_ = nullptr;
    delegates_.clear();
    // Last, as it starts the final flush; from here on an edit is sent without a quiet time.
    debouncer_->close();
}

QString taskSectionDropModeName(TaskSectionDropMode mode) {
    switch (mode) {
    case TaskSectionDropMode::disabled: return QStringLiteral("TaskSectionDropMode.disabled");
    case TaskSectionDropMode::item: return QStringLiteral("TaskSectionDropMode.item");
    case TaskSectionDropMode::section: return QStringLiteral("TaskSectionDropMode.section");
    }
    return {};
}

}  // namespace quillane
