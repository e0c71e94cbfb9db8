/*
 * Builds the task model from a database row and its joined parts, writes it as JSON, text and
 * hash, and wraps lists of models for sharing. taskItemModelFromParts makes the plain value; the
 * sharing functions then take such values over and hand out pointers to const models, either one
 * allocation per model or one block for all. Dates pass through the same SQL text conversion in
 * JSON, text and hash. Parents carry their own JSON, text and hash, which the task's versions
 * call.
 */
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include "kit/json/json_fields.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/quillane/database/column_converters.h"

#include <QHashFunctions>

#include <algorithm>
#include <utility>

namespace quillane {

namespace {

kit::Json dateJson(const std::optional<DateTime>& value) { return value ? kit::Json(converters::dateTimeToSql(*value)) : kit::Json(); }

QString text(const std::optional<DateTime>& value) { return value ? converters::dateTimeToSql(*value) : QStringLiteral("null"); }
// An absent value and a text that reads "null" print alike, so this output is for reading, not for
// parsing back.
QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

template <class T, class F>
QString textOr(const std::optional<T>& value, F toText) {
    return value ? toText(*value) : QStringLiteral("null");
}

template <class T, class F>
kit::Json jsonOr(const std::optional<T>& value, F toJson) {
    return value ? toJson(*value) : kit::Json();
}

// Hashes the date's SQL text; an absent date counts as 0.
std::size_t dateHash(const std::optional<DateTime>& value) { return value ? qHash(converters::dateTimeToSql(*value)) : 0; }

}  // namespace

kit::Json TaskParentModel::toJson() const {
    return kit::Json{{"identifier", identifier.toJson()}, {"title", title}, {"emoji", emoji}};
}

TaskParentModel TaskParentModel::fromJson(const kit::Json& json) {
    constexpr std::string_view kClass = "TaskParentModel";
    // Tested in this order so that the key is looked up only in an object, and
    // DocumentIdentifier::fromJson is handed only an object. Any other shape fails with an
    // exception that names the class and the key.
    if (!json.is_object() || !json.contains("identifier") || !json["identifier"].is_object()) {
        throw kit::CheckedFromJsonException(QString::fromLatin1(kClass.data(), kClass.size()), QStringLiteral("identifier"),
                                            QStringLiteral("Expected a map"));
    }
    return {DocumentIdentifier::fromJson(json["identifier"]), kit::readField<QString>(json, "title", kClass),
            kit::readOptionalField<QString>(json, "emoji", kClass)};
}

QString TaskParentModel::toString() const {
    // One arg call with all three values fills the places in a single pass, so a title that
    // contains "%3" is printed as it is. Chained calls would replace it with the emoji.
    return QStringLiteral("TaskParentModel(identifier: %1, title: %2, emoji: %3)").arg(identifier.toString(), title, text(emoji));
}

std::size_t TaskParentModel::hash() const {
    // The presence flag keeps a missing emoji apart from an empty one, since value_or turns both
    // into an empty text.
    return qHashMulti(0, QStringLiteral("TaskParentModel"), identifier.hash(), title, emoji.value_or(QString()), emoji.has_value());
}

kit::Json TaskItemModel::toJson() const {
    // Labels are gathered into an array only to be written out as one JSON text, whereas the
    // parents below stay a real nested array.
    kit::Json labelList = kit::Json::array();
    for (const auto& label : labels) labelList.push_back(label);
    kit::Json parentList = kit::Json::array();
    for (const auto& parent : parents) parentList.push_back(parent.toJson());
    return kit::Json{{"id", id},
                     {"owner", owner.toJson()},
                     {"title", title},
                     {"authorId", authorId},
                     {"createdAt", converters::dateTimeToSql(createdAt)},
                     {"completedAt", dateJson(completedAt)},
                     {"updatedAt", dateJson(updatedAt)},
                     {"archivedAt", nullptr},
                     {"deletedAt", dateJson(deletedAt)},
                     {"due", jsonOr(due, [](const TaskDue& d) { return d.toJson(); })},
                     {"reminderOffset", jsonOr(reminderOffset, [](const ReminderOffset& r) { return r.toJson(); })},
                     {"repetition", jsonOr(repetition, taskRepetitionJson)},
                     {"assigneeId", assigneeId},
                     {"externalSource", jsonOr(externalSource, externalSourceToJson)},
                     {"externalSourceTitle", externalSourceTitle},
                     {"externalSourceIconUrl", externalSourceIconUrl},
                     {"labels", kit::dumpJson(labelList)},
                     {"subtasksCount", subtasksCount},
                     {"completedSubtasksCount", completedSubtasksCount},
                     {"hasDescription", hasDescription},
                     {"unreadMessages", unreadMessages},
                     {"isSeen", isSeen},
                     {"subscribed", subscribed},
                     {"parents", std::move(parentList)}};
}

QString TaskItemModel::toString() const {
    QStringList parentTexts;
    for (const auto& parent : parents) parentTexts << parent.toString();
    const QStringList fields{
        QStringLiteral("id: ") + id,
        QStringLiteral("owner: ") + owner.toString(),
        QStringLiteral("title: ") + title,
        QStringLiteral("authorId: ") + authorId,
        QStringLiteral("createdAt: ") + converters::dateTimeToSql(createdAt),
        QStringLiteral("completedAt: ") + text(completedAt),
        QStringLiteral("updatedAt: ") + text(updatedAt),
        QStringLiteral("archivedAt: ") + text(archivedAt),
        QStringLiteral("deletedAt: ") + text(deletedAt),
        QStringLiteral("due: ") + textOr(due, [](const TaskDue& d) { return d.toString(); }),
        QStringLiteral("reminderOffset: ") + textOr(reminderOffset, [](const ReminderOffset& r) { return r.toString(); }),
        QStringLiteral("repetition: ") + textOr(repetition, taskRepetitionToString),
        QStringLiteral("assigneeId: ") + text(assigneeId),
        QStringLiteral("externalSource: ") + textOr(externalSource, externalSourceToString),
        QStringLiteral("externalSourceTitle: ") + text(externalSourceTitle),
        QStringLiteral("externalSourceIconUrl: ") + text(externalSourceIconUrl),
        QStringLiteral("labels: ") + listText(labels),
        QStringLiteral("subtasksCount: ") + QString::number(subtasksCount),
        QStringLiteral("completedSubtasksCount: ") + QString::number(completedSubtasksCount),
        QStringLiteral("hasDescription: ") + boolText(hasDescription),
        QStringLiteral("unreadMessages: ") + QString::number(unreadMessages),
        QStringLiteral("isSeen: ") + boolText(isSeen),
        QStringLiteral("subscribed: ") + boolText(subscribed),
        QStringLiteral("parents: ") + listText(parentTexts),
    };
    return QStringLiteral("TaskItemModel(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Feeds the fields in groups, each group seeded with the result of the one before, so every group
// affects the final value. Fields used here must also take part in the equality, or equal models
// could hash differently. Absent texts count as empty ones; such a collision is allowed, because
// equality still tells the two apart.
std::size_t TaskItemModel::hash() const {
    std::size_t seed = qHashMulti(0, QStringLiteral("TaskItemModel"), id, owner.hash(), title, authorId, converters::dateTimeToSql(createdAt),
                                  dateHash(completedAt), dateHash(updatedAt), dateHash(deletedAt));
    seed = qHashMulti(seed, due ? due->hash() : 0, reminderOffset ? reminderOffset->hash() : 0,
                      repetition ? taskRepetitionHash(*repetition) : 0, assigneeId.value_or(QString()),
                      externalSource ? externalSourceHash(*externalSource) : 0, externalSourceTitle.value_or(QString()),
                      externalSourceIconUrl.value_or(QString()));
    seed = qHashMulti(seed, labels, qint64(subtasksCount), qint64(completedSubtasksCount), hasDescription, qint64(unreadMessages),
                      isSeen, subscribed);
    // Chaining through the seed makes the order of the parents count, in line with the equality of
    // vectors.
    for (const auto& parent : parents) seed = qHashMulti(seed, parent.hash());
    return seed;
}

// Copies the row's columns and converts those that differ in form: owner id and type become one
// Owner, the due columns one optional TaskDue, the label set a list of titles. A row with both a
// day and an instant as its due makes TaskDueFactory fail, and that error passes through to the
// caller.
TaskItemModel taskItemModelFromParts(const Task& task, std::int64_t subtasksCount, std::int64_t completedSubtasksCount,
                                     const TitleSet& labels, std::vector<TaskParentModel> parents) {
    TaskItemModel model;
    model.id = task.id;
    model.owner = Owner{task.ownerId, task.ownerType};
    model.title = task.title;
    model.authorId = task.authorId;
    model.createdAt = task.inceptionAt;
    model.completedAt = task.completedAt;
    model.updatedAt = task.updatedAt;
    model.deletedAt = task.deletedAt;
    model.due = TaskDueFactory::fromTask(task);
    // Tests whether a value is stored, not whether it is nonzero, so an offset of 0 minutes still
    // gives a reminder.
    if (task.reminderOffsetInMinutes) model.reminderOffset = ReminderOffset::fromMinutes(*task.reminderOffsetInMinutes);
    model.repetition = task.repetition;
    model.assigneeId = task.assigneeId;
    model.externalSource = task.externalSource;
    model.labels = labels.titles();
    model.subtasksCount = subtasksCount;
    model.completedSubtasksCount = completedSubtasksCount;
    // A row that has no value here counts as not seen, and below as not subscribed.
    model.isSeen = task.isSeen.value_or(false);
    model.subscribed = task.subscribed.value_or(false);
    model.parents = std::move(parents);
    return model;
}

// Defined here rather than beside DueDate because it needs the full TaskItemModel, which
// task_due.h only declares.
std::optional<DueDate> DueDate::fromTaskItemModel(const TaskItemModel& model) {
    return fromDueAndRepetition(model.due, model.repetition);
}

// Passing both ends makes lists of different lengths unequal instead of reading past the shorter
// one. Order counts: the same models in another order are not the same list.
bool sameTaskItemModels(const SharedTaskItemModels& a, const SharedTaskItemModels& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameTaskItemModel);
}

// Each model gets an allocation of its own, so letting go of one pointer can free that model while
// the others live on.
SharedTaskItemModels sharedTaskItemModels(std::vector<TaskItemModel> models) {
    SharedTaskItemModels shared;
    shared.reserve(models.size());
    for (TaskItemModel& model : models) shared.push_back(std::make_shared<const TaskItemModel>(std::move(model)));
    return shared;
}

namespace {

// A copy of the characters of `text` that shares nothing with it.
QString ownCopy(const QString& text) { return text.isNull() ? QString() : QString(text.constData(), text.size()); }

}  // namespace

// Works in two steps: first the texts are replaced by own copies while the models can still be
// changed, then the vector is frozen as a const block and pointers into it are handed out. Holding
// a single pointer keeps the whole block alive, including models that nobody else uses. An empty
// input gives an empty list.
SharedTaskItemModels sharedTaskItemModelsTogether(std::vector<TaskItemModel> models) {
    for (TaskItemModel& model : models) {
        // A plain assignment would not do, because QString shares its characters between copies.
        // The other texts of the model, such as authorId, go on sharing theirs.
        model.id = ownCopy(model.id);
        model.title = ownCopy(model.title);
        // A list without labels stays without an array of its own.
        if (!model.labels.isEmpty()) {
            QStringList labels;
            labels.reserve(model.labels.size());
            // Reading the list as const keeps the loop from detaching it, which would first copy
            // the list if its array is shared.
            for (const QString& label : std::as_const(model.labels)) labels.push_back(ownCopy(label));
            model.labels = std::move(labels);
        }
    }
    // Moving the vector leaves its elements where they are in memory. Being const from here on,
    // the block cannot grow, so the addresses taken below stay valid.
    const auto block = std::make_shared<const std::vector<TaskItemModel>>(std::move(models));
    SharedTaskItemModels shared;
    shared.reserve(block->size());
    // Each pointer refers to one element but shares the ownership count of the block, so no
    // further allocation is made per model and no element is ever deleted on its own.
    for (const TaskItemModel& model : *block) shared.emplace_back(block, &model);
    return shared;
}

// Gives values that the caller may change without touching the shared ones. Every pointer is
// dereferenced, so none may be null, although sameTaskItemModel accepts null.
std::vector<TaskItemModel> copiesOfTaskItemModels(const SharedTaskItemModels& models) {
    std::vector<TaskItemModel> copies;
    copies.reserve(models.size());
    for (const SharedTaskItemModel& model : models) copies.push_back(*model);
    return copies;
}

}  // namespace quillane
