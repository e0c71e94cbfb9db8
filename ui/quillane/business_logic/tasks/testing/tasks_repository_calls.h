/*
 * Dispatches a repository operation by its name: the arguments are read from a JSON object, the
 * matching coroutine is awaited and its result is turned back into JSON. The readers in
 * repository_calls refuse missing or wrongly typed arguments with kit::ArgumentError, and the
 * writers beside them turn lists and bulk counts into JSON. Reads return their data, while the
 * write calls return an empty JSON value, so what a write did shows only in a later read. The
 * repository comes in as the interface, so the same name and arguments can run against different
 * implementations.
 */
#pragma once

// The tasks repository's operations by name, with JSON arguments and a JSON result, so that a
// cross-process test can make one table of calls through a window's repository (the IPC proxy)
// and the same calls through the server engine's repository on the same database, and compare.
#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/database/column_converters.h"

#include <algorithm>
#include <string>

namespace quillane::testing {

namespace repository_calls {

// The tests run left to right, so the key is looked up only in an object and its type is read only
// once it is present. An empty text passes; the thrown error carries the key.
inline QString text(const kit::Json& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_string()) {
        throw kit::ArgumentError(QString(), QString::fromLatin1(key), QStringLiteral("A text is required"));
    }
    return QString::fromStdString(arguments[key].get<std::string>());
}

// An empty array passes and gives an empty list. The check covers the array itself; its elements
// go straight to get.
inline QStringList texts(const kit::Json& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key) || !arguments[key].is_array()) {
        throw kit::ArgumentError(QString(), QString::fromLatin1(key), QStringLiteral("A list of texts is required"));
    }
    QStringList list;
    for (const auto& item : arguments[key]) list << QString::fromStdString(item.get<std::string>());
    return list;
}

// Instants travel as texts in the form the database columns use, so a JSON number is refused by
// text before any conversion.
inline DateTime instant(const kit::Json& arguments, const char* key) { return converters::dateTimeFromSql(text(arguments, key)); }

inline kit::Json list(const QStringList& values) {
    kit::Json json = kit::Json::array();
    for (const auto& v : values) json.push_back(v.toStdString());
    return json;
}

inline kit::Json integers(const BulkTaskData<std::int64_t>& data) {
    return data.toJson([](const std::int64_t& n) { return kit::Json(n); });
}

}  // namespace repository_calls

// Runs `method` on `tasks`; fails with kit::ArgumentError for a name it does not know. Results
// in a fixed order where the repository promises none (references by uuid).
inline QCoro::Task<kit::Json> callTasksRepository(std::shared_ptr<TasksRepository> tasks, std::string method, kit::Json arguments) {
    // Every argument is made into a local before its co_await (GCC 12 destroys the temporaries of
    // a co_await expression twice when the awaited call fails).
    using namespace repository_calls;
    // The arguments are a by-value coroutine parameter and live in its frame, so this reference
    // stays valid across each co_await below.
    const auto& a = arguments;
    if (method == "getTaskById") {
        const QString id = text(a, "taskId");
        const auto task = co_await tasks->getTaskById(id);
        // An id without a task gives a null JSON value, which a comparison can tell from a task
        // object.
        co_return task ? task->toJson() : kit::Json();
    }
    if (method == "getTasksByIds") {
        const QStringList ids = texts(a, "taskIds");
        const auto data = co_await tasks->getTasksByIds(ids);
        co_return data.toJson([](const Task& t) { return t.toJson(); });
    }
    if (method == "getTaskSubtaskIds") {
        const QString id = text(a, "taskId");
        // The ids keep the order in which the repository returned them, so two results with the
        // same ids in another order compare as different.
        const QStringList ids = co_await tasks->getTaskSubtaskIds(id);
        co_return list(ids);
    }
    if (method == "getTaskIdsThatContainSubtask") {
        const QString id = text(a, "subtaskId");
        const QStringList ids = co_await tasks->getTaskIdsThatContainSubtask(id);
        co_return list(ids);
    }
    if (method == "getLabelsForTaskId") {
        const QString id = text(a, "taskId");
        const TitleSet labels = co_await tasks->getLabelsForTaskId(id);
        co_return list(labels.titles());
    }
    if (method == "getLabelsForTaskIds") {
        const QStringList ids = texts(a, "taskIds");
        const auto data = co_await tasks->getLabelsForTaskIds(ids);
        co_return data.toJson([](const TitleSet& s) { return list(s.titles()); });
    }
    if (method == "getAllUsedLabels") {
        const TitleSet labels = co_await tasks->getAllUsedLabels();
        co_return list(labels.titles());
    }
    if (method == "getTaskAttachmentIds") {
        const QString id = text(a, "taskId");
        const QStringList ids = co_await tasks->getTaskAttachmentIds(id);
        co_return list(ids);
    }
    if (method == "getAccessList") {
        const QString id = text(a, "taskId");
        const auto entries = co_await tasks->getAccessList(id);
        kit::Json json = kit::Json::array();
        for (const auto& entry : entries) json.push_back(entry.toJson());
        co_return json;
    }
    if (method == "countCompletedTasksByUserId") {
        const QString id = text(a, "userId");
        const std::int64_t count = co_await tasks->countCompletedTasksByUserId(id);
        co_return kit::Json(count);
    }
    if (method == "getTotalSubtaskCountsByParentTaskIds") {
        const QStringList ids = texts(a, "taskIds");
        const auto counts = co_await tasks->getTotalSubtaskCountsByParentTaskIds(ids);
        co_return integers(counts);
    }
    if (method == "getCompletedSubtaskCountsByParentTaskIds") {
        const QStringList ids = texts(a, "taskIds");
        const auto counts = co_await tasks->getCompletedSubtaskCountsByParentTaskIds(ids);
        co_return integers(counts);
    }
    if (method == "getParentTasksBySubtaskIds") {
        // The ids are those of subtasks, although the argument key is taskIds as in the other bulk
        // calls.
        const QStringList ids = texts(a, "taskIds");
        const auto data = co_await tasks->getParentTasksBySubtaskIds(ids);
        co_return data.toJson([](const std::vector<TaskParentModel>& parents) {
            kit::Json json = kit::Json::array();
            for (const auto& p : parents) json.push_back(p.toJson());
            return json;
        });
    }
    if (method == "getSubtaskIdsThatHaveNotBeenDeleted") {
        const SubtaskMap map = co_await tasks->getSubtaskIdsThatHaveNotBeenDeleted();
        // An object keyed by parent id: a parent p with subtasks a and b becomes {"p": ["a",
        // "b"]}.
        kit::Json json = kit::Json::object();
        for (const auto& [parent, subtasks] : map) json[parent.toStdString()] = list(subtasks);
        co_return json;
    }
    if (method == "getAllTasksReferences") {
        auto references = co_await tasks->getAllTasksReferences();
        // The order is by uuid alone, and the sort works in place, which is why this local is not
        // const.
        std::sort(references.begin(), references.end(), [](const auto& x, const auto& y) { return x.uuid < y.uuid; });
        kit::Json json = kit::Json::array();
        for (const auto& r : references) json.push_back(r.toJson());
        co_return json;
    }
    if (method == "addLabels") {
        const QStringList labels = texts(a, "labels");
        const QString id = text(a, "taskId");
        // The update time comes from the arguments and not from a clock, so repeating the call
        // with the same arguments passes the same value.
        const ColumnValue<DateTime> updatedAt(instant(a, "updatedAt"));
        // The sequence id is always passed as absent, so this call cannot set one.
        co_await tasks->addLabels(labels, id, ColumnValue<std::int64_t>::absent(), updatedAt);
        co_return kit::Json();
    }
    if (method == "addSubtask") {
        const QString id = text(a, "taskId");
        const QString subtask = text(a, "subtaskId");
        const DateTime updatedAt = instant(a, "updatedAt");
        // As with labels, no sequence id is passed; only the link and the update time are given.
        co_await tasks->addSubtask(id, subtask, std::nullopt, updatedAt);
        co_return kit::Json();
    }
    if (method == "addAttachmentToTask") {
        const QString attachment = text(a, "attachmentId");
        const QString id = text(a, "taskId");
        const DateTime updatedAt = instant(a, "updatedAt");
        co_await tasks->addAttachmentToTask(attachment, id, updatedAt);
        co_return kit::Json();
    }
    if (method == "updateAccess") {
        // The whole argument object is read as one access entry, so its fields sit at the top
        // level and a missing one is left to fromJson, not to the readers above.
        const TaskAccess entry = TaskAccess::fromJson(a);
        co_await tasks->updateAccess(entry.taskId, entry.accessorId, entry.accessorType, entry.refCount);
        co_return kit::Json();
    }
    if (method == "setAccessList") {
        std::vector<TaskAccess> entries;
        // A missing accessList, or one that is not an array, counts as an empty list and the call
        // still goes ahead with it, unlike the list arguments read by texts, which throw.
        if (a.contains("accessList") && a["accessList"].is_array()) {
            for (const auto& entry : a["accessList"]) entries.push_back(TaskAccess::fromJson(entry));
        }
        const QString id = text(a, "taskId");
        co_await tasks->setAccessList(entries, id);
        co_return kit::Json();
    }
    if (method == "updateTask") {
        const QString id = text(a, "taskId");
        TaskRowUpdate update;
        // Only the title is set; the other fields of the update keep their defaults.
        update.title = text(a, "title");
        co_await tasks->updateTask(id, update);
        co_return kit::Json();
    }
    // Reached only when no name matched, since each branch above returns. This is a coroutine, so
    // the error reaches the caller when the task is awaited.
    throw kit::ArgumentError(QString::fromStdString(method), QStringLiteral("method"), QStringLiteral("Unknown repository call"));
}

}  // namespace quillane::testing
