/*
 * Stands in for a task list page's model in tests: reads are answered from public maps and vectors
 * the test fills, and writes leave a line of text in `calls` in the order they are made. The
 * writes that return a task go through record(), which notes the call, picks a matching failure,
 * waits while `hold` is set and throws at the end. No write changes `tasks` or `order`, so a test
 * that wants the model to catch up edits those itself. Section reads come from `groups` once it is
 * filled and otherwise from `order`, whose changes tell() and forget() number with `revision`.
 */
#pragma once

// A page model over a plain task map that records every remote call, and can hold or fail the
// next calls, for the controller's tests.

#include "kit/async/completer.h"
#include "ui/quillane/ui/task_list/task_list_model.h"

#include <QStringList>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace quillane::testing {

class RecordingTaskListModel : public TaskListModel {
public:
    // The ids in `order` and `groups` are not checked against this map: a listed id without an
    // entry here reads as nullopt from getTask().
    std::map<QString, TaskItemModel> tasks;
    std::vector<QString> order;
    QStringList calls;
    // Failures handed to the next calls whose text starts with the key, one each.
    std::map<QString, std::deque<std::exception_ptr>> failures;
    // While set, every call waits for its completer.
    bool hold = false;
    // In the order the calls came. The waiting call shares ownership of its completer, so clearing
    // this list does not destroy one that is still awaited.
    std::vector<std::shared_ptr<kit::Completer<void>>> held;
    PlaceholderSlot slot = PlaceholderSlot::inbox;

    // Grouped: these sections in order, with headers; else `order` as one headerless section.
    std::vector<std::pair<Section, std::vector<QString>>> groups;
    std::vector<Section> getSections() const override {
        if (groups.empty()) return {Section{SectionId{section_ids::inbox}, QString()}};
        std::vector<Section> sections;
        for (const auto& [section, ids] : groups) sections.push_back(section);
        return sections;
    }
    // Without groups the tasks belong to the inbox section alone. An id that matches no section
    // gives an empty list, not an error.
    std::vector<QString> getTasksForSection(const SectionId& id) const override {
        if (groups.empty()) return id.id == section_ids::inbox ? order : std::vector<QString>{};
        for (const auto& [section, ids] : groups)
            if (section.id == id) return ids;
        return {};
    }
    // While `revision` is not 0, the changes of `order` told by tell() since `knownSince`.
    std::uint64_t revision = 0;
    // The oldest revision the journal can answer from. After two tell() and one forget() both this
    // and `revision` are 3: asking since 2 gives nullopt, asking since 3 gives an empty list.
    std::uint64_t knownSince = 0;
    // Each change beside the revision it produced, in rising order.
    std::vector<std::pair<std::uint64_t, SectionTasksChange>> journal;
    // `order` from `at`: `removed` tasks replaced by `put`, told as that change.
    void tell(std::size_t at, std::size_t removed, std::vector<QString> put) {
        const auto from = order.begin() + std::ptrdiff_t(at);
        // erase() invalidates `from` and returns the place behind the removed tasks, which is
        // where `put` belongs. With a, b, c, tell(1, 1, {x, y}) leaves a, x, y, c. `put` is copied
        // here because the journal takes it by move on the next line.
        order.insert(order.erase(from, from + std::ptrdiff_t(removed)), put.begin(), put.end());
        journal.emplace_back(++revision, SectionTasksChange{at, removed, std::move(put)});
    }
    // The sections changed in a way not told.
    void forget() {
        // The revision rises here too, so a reader that compares revisions notices the change, and
        // one that asks for the steps from before it gets nullopt.
        knownSince = ++revision;
        journal.clear();
    }
    std::uint64_t sectionsRevision() const override { return revision; }
    // Nullopt means the steps are not known and the list has to be read afresh; an empty vector
    // means that nothing changed since. Groups are not journalled, so with them the answer is
    // nullopt.
    std::optional<std::vector<SectionTasksChange>> sectionTasksChangesSince(std::uint64_t since, const SectionId& id) const override {
        if (revision == 0 || since < knownSince || !groups.empty() || id.id != section_ids::inbox) return std::nullopt;
        std::vector<SectionTasksChange> changes;
        // Strictly newer entries, oldest first. Each change counts its position in the list as the
        // one before it left it, so they only fit when applied in this order.
        for (const auto& [made, change] : journal)
            if (made > since) changes.push_back(change);
        return changes;
    }
    std::optional<TaskItemModel> getTask(const QString& id) const override {
        auto it = tasks.find(id);
        if (it == tasks.end()) return std::nullopt;
        return it->second;
    }
    TaskItemModel createPlaceholderTask(const QString& id) const override {
        TaskItemModel t;
        t.id = id;
        t.isSeen = true;
        return t;
    }
    std::map<QString, User> users;
    std::optional<User> getUserById(const QString& id) const override {
        auto it = users.find(id);
        if (it == users.end()) return std::nullopt;
        return it->second;
    }
    bool sectionHeadersEnabled() const override { return !groups.empty(); }
    bool supportsPlaceholder() const override { return slot != PlaceholderSlot::none; }
    TaskSectionDropMode sectionDropMode() const override { return dropMode; }
    bool supportsTaskRemoval() const override { return true; }
    PlaceholderSlot placeholderSlot() const override { return slot; }
    // Another page than the Inbox: it puts tasks into the inbox.
    bool inbox = true;
    bool isInbox() const override { return inbox; }
    bool supportsAddingToInbox() const override { return !inbox; }
    // The text is built here and passed by value, so record() owns it while it waits and the
    // caller's strings may go.
    QCoro::Task<> addTaskToInbox(QString id) override { return record("addToInbox " + id); }

    QCoro::Task<> persistTask(TaskItemModel task) override { return record("persist " + task.id + " " + task.title); }
    QCoro::Task<> setTitle(QString id, QString title) override { return record("title " + id + " " + title); }
    QCoro::Task<> setCompleted(QString id, bool completed) override {
        return record("completed " + id + (completed ? " true" : " false"));
    }
    QCoro::Task<> changeTaskDueDate(QString id, std::optional<DueDate> due) override {
        return record("due " + id + " " + (due ? due->toString() : QStringLiteral("none")));
    }
    QCoro::Task<> changeTaskReminder(QString id, std::optional<ReminderOffset> offset) override {
        return record("reminder " + id + " " + (offset ? offset->toString() : QStringLiteral("none")));
    }
    QCoro::Task<> changeTaskAssignee(QString id, std::optional<User> user) override {
        return record("assignee " + id + " " + (user ? user->id : QStringLiteral("none")));
    }
    QCoro::Task<> addLabelToTask(QString id, QString label) override { return record("addLabel " + id + " " + label); }
    QCoro::Task<> removeLabelFromTask(QString id, QString label) override { return record("removeLabel " + id + " " + label); }
    QCoro::Task<> clearTasksLabels(QString id) override { return record("clearLabels " + id); }
    QCoro::Task<> deleteTask(QString id, QString origin) override { return record("delete " + id + " " + origin); }
    // This and the other void calls write to `calls` directly: `hold` and `failures` do not touch
    // them.
    void removeTaskFromList(const QString& id) override { calls << "removeFromList " + id; }
    void markTaskAsSeen(const QString& id) override { calls << "seen " + id; }
    void openTaskDetails(const QString& id) override { calls << "open " + id; }
    // The tasks whose details are open above the page.
    QStringList opened;
    bool isTaskDetailOpened(const QString& id) const override { return opened.contains(id); }
    void openParent(const TaskParentModel& parent) override { calls << "openParent " + parent.identifier.topic(); }
    void trackShortcutUsed(const QString& action) override { calls << "shortcut " + action; }
    bool supportsMovingToList() const override { return true; }
    // The menu every task gets.
    std::vector<TaskMenuEntry> menu;
    std::vector<TaskMenuEntry> getMenuItems(const QString&) override { return menu; }
    QCoro::Task<> moveTaskToList(QString id, QString documentId) override { return record("moveToList " + id + " " + documentId); }
    TaskSectionDropMode dropMode = TaskSectionDropMode::item;
    std::optional<TaskLocation> dragSource() const override { return TaskLocation::box(BoxIdentifier::inbox); }
    // A drop at the start of a section has no task before it and is recorded with "none" in that
    // place.
    void taskDidDrop(const std::optional<QString>& after, const SectionId& section, const TaskLocation& source, const QString& id) override {
        calls << "drop " + id + " after " + after.value_or("none") + " in " + section.id + " from " + source.toString();
    }

private:
    // A QCoro task runs at once up to its first wait, so the call is listed before the caller
    // awaits anything, and also when it is going to fail.
    QCoro::Task<> record(QString call) {
        calls << call;
        std::exception_ptr failure;
        // Keys are tried in the map's sorted order and the first one that matches with a failure
        // left gives it up. A queue that ran empty stays in the map and is passed over, so later
        // calls succeed.
        for (auto& [prefix, queue] : failures)
            if (call.startsWith(prefix) && !queue.empty()) {
                failure = queue.front();
                queue.pop_front();
                break;
            }
        // The failure was taken before the wait: one added while a call is held goes to a later
        // call, and a held call that is to fail throws once its completer is done.
        if (hold) {
            auto completer = std::make_shared<kit::Completer<void>>();
            held.push_back(completer);
            co_await completer->future();
        }
        if (failure) std::rethrow_exception(failure);
    }
};

}  // namespace quillane::testing
