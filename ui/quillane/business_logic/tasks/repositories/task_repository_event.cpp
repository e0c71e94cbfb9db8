#include "ui/quillane/business_logic/tasks/repositories/task_repository_event.h"

#include "kit/async/exception.h"
#include "kit/json/json_fields.h"

namespace quillane {

namespace {

kit::Json titles(const QStringList& labels) {
    kit::Json list = kit::Json::array();
    for (const auto& label : labels) list.push_back(label);
    return list;
}

QStringList titlesOfJson(const kit::Json& json) {
    const auto& list = json.contains("labels") ? json["labels"] : kit::Json();
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of labels"), kit::dumpJsonText(json));
    QStringList labels;
    for (const auto& label : list) {
        if (!label.is_string()) throw kit::FormatException(QStringLiteral("Expected a label title"), kit::dumpJsonText(json));
        labels << QString::fromStdString(label.get<std::string>());
    }
    return labels;
}

QString text(const kit::Json& json, std::string_view key) { return kit::readField<QString>(json, key, "TaskRepositoryEvent"); }

}  // namespace

kit::Json taskRepositoryEventToJson(const TaskRepositoryEvent& event) {
    struct Visitor {
        kit::Json operator()(const TaskRepositoryEventAddLabels& e) const {
            return {{"type", "addLabels"}, {"taskId", e.taskId}, {"labels", titles(e.labels)}};
        }
        kit::Json operator()(const TaskRepositoryEventClearLabels& e) const { return {{"type", "clearLabels"}, {"taskId", e.taskId}}; }
        kit::Json operator()(const TaskRepositoryEventRemoveLabels& e) const {
            return {{"type", "removeLabels"}, {"taskId", e.taskId}, {"labels", titles(e.labels)}};
        }
        kit::Json operator()(const TaskRepositoryEventUpdateSubtaskCount& e) const {
            return {{"type", "subtaskCount"},
                    {"taskId", e.taskId},
                    {"subtaskCount", e.subtaskCount},
                    {"completedSubtaskCount", e.completedSubtaskCount}};
        }
        kit::Json operator()(const TaskRepositoryEventUpsertTask& e) const { return {{"type", "upsertTask"}, {"task", e.task.toJson()}}; }
        kit::Json operator()(const TaskRepositoryEventDeleteTask& e) const { return {{"type", "deleteTask"}, {"taskId", e.taskId}}; }
        kit::Json operator()(const TaskRepositoryEventAddSubtask& e) const {
            return {{"type", "addSubtask"}, {"task", e.task.toJson()}, {"subtaskId", e.subtaskId}};
        }
        kit::Json operator()(const TaskRepositoryEventRemoveSubtask& e) const {
            return {{"type", "removeSubtask"}, {"taskId", e.taskId}, {"subtaskId", e.subtaskId}};
        }
    };
    return std::visit(Visitor{}, event);
}

TaskRepositoryEvent taskRepositoryEventFromJson(const kit::Json& json) {
    const QString type = json.is_object() && json.contains("type") && json["type"].is_string()
                             ? QString::fromStdString(json["type"].get<std::string>())
                             : QStringLiteral("null");
    if (type == QLatin1String("addLabels")) return TaskRepositoryEventAddLabels{text(json, "taskId"), titlesOfJson(json)};
    if (type == QLatin1String("clearLabels")) return TaskRepositoryEventClearLabels{text(json, "taskId")};
    if (type == QLatin1String("removeLabels")) return TaskRepositoryEventRemoveLabels{text(json, "taskId"), titlesOfJson(json)};
    if (type == QLatin1String("subtaskCount")) {
        return TaskRepositoryEventUpdateSubtaskCount{text(json, "taskId"), kit::readField<std::int64_t>(json, "subtaskCount"),
                                                     kit::readField<std::int64_t>(json, "completedSubtaskCount")};
    }
    if (type == QLatin1String("upsertTask")) return TaskRepositoryEventUpsertTask{Task::fromJson(json.at("task"))};
    if (type == QLatin1String("deleteTask")) return TaskRepositoryEventDeleteTask{text(json, "taskId")};
    if (type == QLatin1String("addSubtask")) return TaskRepositoryEventAddSubtask{Task::fromJson(json.at("task")), text(json, "subtaskId")};
    if (type == QLatin1String("removeSubtask")) return TaskRepositoryEventRemoveSubtask{text(json, "taskId"), text(json, "subtaskId")};
    throw kit::FormatException(QStringLiteral("Unknown type: ") + type);
}

QString taskIdOf(const TaskRepositoryEvent& event) {
    return std::visit(
        [](const auto& e) -> QString {
            if constexpr (requires { e.task; }) {
                return e.task.id;
            } else {
                return e.taskId;
            }
        },
        event);
}

}  // namespace quillane
