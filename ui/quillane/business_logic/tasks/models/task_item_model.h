#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/database/task.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// A list or a parent task that holds a task, as task rows show it.
struct TaskParentModel {
    DocumentIdentifier identifier = DocumentIdentifier::document(QString());
    QString title;
    std::optional<QString> emoji;

    // {"identifier", "title", "emoji": text or null}
    kit::Json toJson() const;
    static TaskParentModel fromJson(const kit::Json& json);
    // "TaskParentModel(identifier: <identifier>, title: <title>, emoji: <emoji>)"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const TaskParentModel&, const TaskParentModel&) = default;
};

// A task as lists, rows and the details page show it: the row joined with what other tables
// and repositories know about it. Built and kept current by the task model watches only.
struct TaskItemModel {
    QString id;
    Owner owner;
    QString title;
    QString authorId;
    DateTime createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> completedAt;
    std::optional<DateTime> updatedAt;
    // Never set by this system.
    std::optional<DateTime> archivedAt;
    std::optional<DateTime> deletedAt;
    std::optional<TaskDue> due;
    std::optional<ReminderOffset> reminderOffset;
    std::optional<TaskRepetition> repetition;
    std::optional<QString> assigneeId;
    std::optional<ExternalSource> externalSource;
    std::optional<QString> externalSourceTitle;
    std::optional<QString> externalSourceIconUrl;
    QStringList labels;
    std::int64_t subtasksCount = 0;
    std::int64_t completedSubtasksCount = 0;
    bool hasDescription = false;
    std::int64_t unreadMessages = 0;
    bool isSeen = false;
    bool subscribed = false;
    std::vector<TaskParentModel> parents;

    // A source that has an icon to show; the title is not consulted.
    bool hasExternalSource() const { return externalSource && externalSourceIconUrl && !externalSourceIconUrl->isEmpty(); }

    // One key per field in field order; "labels" is the JSON text of the titles.
    kit::Json toJson() const;
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const TaskItemModel&, const TaskItemModel&) = default;
};

// The model of a row, its subtask counts, its labels and its parents; the fields other sources
// fill (notes, unread messages, source app, list parents) start empty.
TaskItemModel taskItemModelFromParts(const Task& task, std::int64_t subtasksCount, std::int64_t completedSubtasksCount,
                                     const TitleSet& labels, std::vector<TaskParentModel> parents);

// A model as the watches, the page models and the lists between them keep it: one value that all
// of them point at (a page of 10,000 tasks holds each task's model once, not once per holder),
// never changed while shared; a change makes a new value.
using SharedTaskItemModel = std::shared_ptr<const TaskItemModel>;
using SharedTaskItemModels = std::vector<SharedTaskItemModel>;

// Whether two shared models hold equal values (the same value first, without comparing fields).
inline bool sameTaskItemModel(const SharedTaskItemModel& a, const SharedTaskItemModel& b) {
    return a == b || (a && b && *a == *b);
}
bool sameTaskItemModels(const SharedTaskItemModels& a, const SharedTaskItemModels& b);
SharedTaskItemModels sharedTaskItemModels(std::vector<TaskItemModel> models);
// The same models held side by side in one block that all of them own together (it goes with the
// last of them), each with its own copy of its id, title and labels made with it. A page's
// thousands of models made one by one fall into the gaps that what was freed before left (a page
// of 100,000 tasks shown and let go), and texts shared with the reads they came from stay among
// the reads' blocks once those go: either way each page of memory stays resident for a few of
// them. Made together they fill their pages.
SharedTaskItemModels sharedTaskItemModelsTogether(std::vector<TaskItemModel> models);
std::vector<TaskItemModel> copiesOfTaskItemModels(const SharedTaskItemModels& models);

}  // namespace quillane
