/*
 * Carries the calls and streams of a tasks repository over an IPC channel, with both ends in one
 * place. The proxy turns arguments into JSON, sends them under a method name and reads the answer
 * back into typed values; the handler matches that name, calls the real repository and sends its
 * result the same way. Method names, argument keys and the paired converters at the top therefore
 * have to change together on both ends. getTasksByIds leaves this common path: its answers can be
 * very large, so they are built and read one task at a time, partly on a worker thread. Running
 * streams are kept in the handler by sink id until they are cancelled.
 */
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"

#include "kit/async/completer.h"
#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/database/ipc_optional.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/utils/freed_memory.h"

#include "kit/codec/standard_codec.h"
#include "kit/codec/standard_tags.h"

#include <QCoreApplication>
#include <QSet>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace quillane {

namespace {

// Throws with the offending JSON as the source text. Being noreturn, it lets the readers below go
// on after the check as if the shape were right.
[[noreturn]] void badShape(const char* what, const kit::Json& json) {
    throw kit::FormatException(QStringLiteral("Expected %1").arg(QLatin1String(what)), kit::dumpJsonText(json));
}

// A value that is not text, null included, raises ArgumentError under the given name, while the
// list and integer readers raise FormatException through badShape().
QString textOf(const kit::Json& json, const char* name = "argument") {
    if (!json.is_string()) throw kit::ArgumentError(kit::dumpJsonText(json), QLatin1String(name), QStringLiteral("Expected a text"));
    return QString::fromStdString(json.get<std::string>());
}

// A missing key, or a map that is not an object, is turned into null, which textOf() then refuses
// with the key's name in the error.
QString taskTextAt(const kit::Json& map, const char* key) { return textOf(map.is_object() && map.contains(key) ? map[key] : kit::Json(), key); }

kit::Json textList(const QStringList& texts) {
    kit::Json list = kit::Json::array();
    for (const auto& text : texts) list.push_back(text);
    return list;
}

// Reads all of the list or nothing: one element that is not text fails the whole read. An empty
// list is valid and gives an empty result.
QStringList textsOf(const kit::Json& json) {
    if (!json.is_array()) badShape("a list of texts", json);
    QStringList texts;
    for (const auto& item : json) {
        // The error shows the whole list and not just the bad element.
        if (!item.is_string()) badShape("a list of texts", json);
        texts << QString::fromStdString(item.get<std::string>());
    }
    return texts;
}

// A missing key counts as null and is refused; it is not read as an empty list.
QStringList textsAt(const kit::Json& map, const char* key) { return textsOf(map.is_object() && map.contains(key) ? map[key] : kit::Json()); }

// Titles are inserted in the order they arrive, the order titleSetJson() wrote them in.
TitleSet titleSetOf(const kit::Json& json) {
    TitleSet set;
    for (const auto& title : textsOf(json)) set.insert(title);
    return set;
}

// Nothing is rounded: a number with a fraction part is refused, as is a number sent as text.
std::int64_t integerOf(const kit::Json& json) {
    if (!json.is_number_integer()) badShape("an integer", json);
    return json.get<std::int64_t>();
}

// Null means no value. The handler passes null for a missing key too, so a sequence id that was
// left out reads the same as one sent as null.
std::optional<std::int64_t> optionalIntegerOf(const kit::Json& json) {
    if (json.is_null()) return std::nullopt;
    return integerOf(json);
}

kit::Json optionalInteger(const std::optional<std::int64_t>& value) { return value ? kit::Json(*value) : kit::Json(); }

// Instants cross the channel in the text form of the database columns; the proxy writes them with
// converters::dateTimeToSql.
DateTime instantOf(const kit::Json& json) { return converters::dateTimeFromSql(textOf(json, "instant")); }

// These two give Task's JSON methods a plain function form, to be handed to the list and bulk
// converters below.
kit::Json taskJson(const Task& task) { return task.toJson(); }
Task taskOf(const kit::Json& json) { return Task::fromJson(json); }

// The texts a page of tasks repeats from task to task (its owners, authors, assignees and source
// apps: a few people and apps over thousands of tasks) read once: each task's copy shares the
// first one's storage instead of holding its own block.
class SharedTaskTexts {
public:
    // Works on the task in place and leaves its id and title alone, as those differ from task to
    // task. The optional texts are looked at only when present.
    void share(Task& task) {
        share(task.ownerId);
        share(task.authorId);
        if (task.assigneeId) share(*task.assigneeId);
        if (task.externalSourceSourceAppId) share(*task.externalSourceSourceAppId);
    }

private:
    void share(QString& text) {
        // An empty text has no characters worth sharing, so it takes no entry in the set.
        if (text.isEmpty()) return;
        // The first copy of a text goes into the set and shares its storage with its task; a later
        // equal text is replaced by that copy and its own block is let go. Three tasks owned by
        // "team-1" end up with one block for that id.
        const auto it = texts_.constFind(text);
        if (it == texts_.constEnd()) texts_.insert(text);
        else text = *it;
    }
    QSet<QString> texts_;
};

// An entry of a page of tasks: the task keyed by its own id's text when the key is that id, so
// that the key and the task share it.
void addTask(BulkTaskData<Task>& data, const std::string& key, Task task, SharedTaskTexts& texts) {
    // Sharing comes first because the task is moved into the map at the end.
    texts.share(task);
    QString id = QString::fromStdString(key);
    // Equal texts read separately have separate storage; taking the task's id drops the key's
    // copy. If key and id differ, the entry stays under the key as it was sent.
    if (id == task.id) id = task.id;
    // The end is just a hint: inserting is cheap when the keys arrive in ascending order, as
    // tasksAnswer() adds them, and still right when they do not. Should a key come twice, the
    // first entry stays.
    data.dataByTaskId.emplace_hint(data.dataByTaskId.end(), std::move(id), std::move(task));
}

// Entry by entry: the whole answer turned into JSON at once stood beside its values (over a page
// of 100,000 tasks, some 150 MB more at the read's peak); one task's JSON at a time is enough.
BulkTaskData<Task> tasksOf(const IpcValue& answer) {
    const auto* map = answer.as_map();
    // An answer that is not a map goes through the general reader, so this function needs no error
    // of its own for that case.
    if (!map) return BulkTaskData<Task>::fromJson(ipcValueToJson(answer), taskOf);
    BulkTaskData<Task> data;
    // Lives for one answer only; texts are shared among the tasks of a page, not between pages.
    SharedTaskTexts texts;
    for (const auto& [key, item] : *map) {
        const auto* id = key.as_string();
        if (!id) throw kit::FormatException(QStringLiteral("A map key that is not text"), QString::fromStdString(key.debug()));
        addTask(data, *id, taskOf(ipcValueToJson(item)), texts);
    }
    return data;
}

}  // namespace

// Gives code outside this unit access to the reader above, which has internal linkage.
BulkTaskData<Task> tasksOfAnswer(const IpcValue& answer) { return tasksOf(answer); }

// Entry by entry: only one task's value and JSON stand beside the tasks read so far, never a
// value of the whole answer (over a page of 100,000 tasks, hundreds of MB at the window's peak).
std::optional<BulkTaskData<Task>> tasksFromEncoded(panecraft::ByteView bytes) {
    panecraft::Reader reader(bytes);
    // The tag has to be read before the size, and the size is read only after a map tag; anything
    // else leaves the count empty.
    const auto count = reader.read_u8() == panecraft::standard_tags::kMap ? reader.read_size() : std::nullopt;
    // Each entry takes at least its key's tag and size and its value's tag.
    if (!count || *count > reader.remaining() / 3) return std::nullopt;
    BulkTaskData<Task> data;
    SharedTaskTexts texts;
    for (std::size_t i = 0; i < *count; ++i) {
        // Key and value lie one after the other, so the order of the two reads is fixed. The task
        // is added only once both have been read.
        const auto key = panecraft::StandardMethodCodec::read_value(reader);
        const std::string* id = key ? key->as_string() : nullptr;
        if (!id) return std::nullopt;
        const auto item = panecraft::StandardMethodCodec::read_value(reader);
        if (!item) return std::nullopt;
        addTask(data, *id, taskOf(ipcValueToJson(*item)), texts);
    }
    // Bytes left over after the last entry mean that the layout was misread, so the tasks read so
    // far are given up too.
    if (!reader.at_end()) return std::nullopt;
    return data;
}

namespace {

// The answer of many tasks as the helper sends it, built task by task: the same value as
// jsonToIpcValue(data.toJson(taskJson)), without the whole answer's JSON beside its values (over a
// page of 100,000 tasks, hundreds of MB at the helper's peak), each task's value let go once it is
// in the answer.
IpcValue tasksAnswer(BulkTaskData<Task> data) {
    auto& tasks = data.dataByTaskId;
    panecraft::ValueMap answer;
    answer.reserve(tasks.size());
    while (!tasks.empty()) {
        // Extracting takes the entry out of the map without copying the task, and the entry is
        // destroyed at the end of each round. The map shrinks while the answer grows, so the two
        // never stand in memory in full together.
        auto entry = tasks.extract(tasks.begin());
        answer.insert(IpcValue(entry.key().toStdString()), jsonToIpcValue(taskJson(entry.mapped())));
    }
    return IpcValue(std::move(answer));
}

// From this many ids on, a window that decodes large messages on a worker thread also reads the
// tasks out of the answer there: thousands of tasks (a long Inbox's first read) take the UI
// thread tens of milliseconds, frames it would otherwise skip.
constexpr qsizetype kTasksReadApart = 1000;

// Reads the tasks on a worker thread; the caller resumes on its own thread, through the
// application's event loop and in its engine's scope, with the tasks or the failure of reading
// them. A caller whose channel is gone by then (its engine ended) is not resumed.
QCoro::Task<BulkTaskData<Task>> tasksReadApart(IpcValue answer, EngineContext& context, std::weak_ptr<ClientMethodChannel> channel) {
    QCoreApplication* home = QCoreApplication::instance();
    // Without an application object there is no event loop to return through, so the tasks are
    // read right here.
    if (!home) co_return tasksOf(answer);
    // The completer is copied into both lambdas below, and its future is taken before the work
    // starts.
    kit::Completer<BulkTaskData<Task>> read;
    auto reading = read.future();
    // The answer is moved in, so that the worker owns it alone. The context goes along as a plain
    // pointer, which does not keep it alive.
    QThreadPool::globalInstance()->start([answer = std::move(answer), read, home, context = &context, channel]() mutable {
        // The result sits behind a shared pointer so that the queued lambda can carry it back to
        // the caller's thread without copying the tasks. The optional stays empty when reading
        // fails.
        auto tasks = std::make_shared<std::optional<BulkTaskData<Task>>>();
        std::exception_ptr failure;
        // An exception must not leave the pool's function, as that would end the program; it is
        // kept and handed to the awaiting caller instead.
        try {
            tasks->emplace(tasksOf(answer));
        } catch (...) {
            failure = std::current_exception();
        }
        // The answer's values are freed here too.
        answer = IpcValue();
        // The application object serves as the receiver, so the queued lambda runs on that
        // object's thread and not on the worker.
        QMetaObject::invokeMethod(
            home,
            [read, tasks, failure, context, channel]() mutable {
                // What the worker built and freed on the way (the answer's values) goes back to
                // the system once the burst of reads ends.
                releaseFreedMemorySoon();
                // This check must come before the context is used: the weak pointer is the sole
                // sign that the engine still exists, and the plain context pointer could be stale
                // without it.
                if (!channel.lock()) return;
                // The scope is entered before completing, because the waiting coroutine may go on
                // directly from within that call.
                EngineContext::Scope scope(*context);
                // Exactly one of the two happens: a kept exception comes out of the caller's
                // co_await, otherwise the tasks are moved out of the shared holder.
                if (failure) read.completeError(failure);
                else read.complete(std::move(**tasks));
            },
            Qt::QueuedConnection);
    });
    co_return co_await std::move(reading);
}

// Keeps the order of the values; an empty vector gives an empty array, not null, which listOf()
// would refuse.
template <class T, class F>
kit::Json listJson(const std::vector<T>& values, F toJson) {
    kit::Json list = kit::Json::array();
    for (const auto& value : values) list.push_back(toJson(value));
    return list;
}

// The counterpart of listJson(). An error from one item's reader passes through, so no partial
// list is returned.
template <class T, class F>
std::vector<T> listOf(const kit::Json& json, F fromJson) {
    if (!json.is_array()) badShape("a list", json);
    std::vector<T> values;
    for (const auto& item : json) values.push_back(fromJson(item));
    return values;
}

// Parents become object keys, so the JSON has one entry for each parent id; if the sequence named
// a parent twice, the later list would replace the earlier.
kit::Json subtaskMapJson(const SubtaskMap& map) {
    kit::Json json = kit::Json::object();
    for (const auto& [parent, subtasks] : map) json[parent.toStdString()] = textList(subtasks);
    return json;
}

// Appends pairs in the order the object yields them, and each value must itself be a list of
// texts.
SubtaskMap subtaskMapOf(const kit::Json& json) {
    if (!json.is_object()) badShape("a map of subtask ids", json);
    SubtaskMap map;
    for (const auto& [parent, subtasks] : json.items()) map.emplace_back(QString::fromStdString(parent), textsOf(subtasks));
    return map;
}

// A named function, so that counts can be passed through the same converter argument as parents.
kit::Json integerJson(const std::int64_t& n) { return n; }

// Per-task answers that hold an entry for every task asked about travel without the entries that
// hold nothing (a count of 0, no parents): a page of 10,000 tasks has few with subtasks or
// parents. The window puts them back for each task it asked about, so both ends hold the same.
template <class T, class F>
kit::Json withoutEmptyEntries(const BulkTaskData<T>& data, F toJson) {
    // T{} is what counts as nothing: 0 for a count, an empty vector for parents. Counts {a: 0, b:
    // 2} are sent as {"b": 2}, and withEveryAsked() restores a as 0.
    kit::Json map = kit::Json::object();
    for (const auto& [id, value] : data.dataByTaskId)
        if (value != T{}) kit::appendNewKey(map, id.toStdString(), toJson(value));
    return map;
}

template <class T>
BulkTaskData<T> withEveryAsked(BulkTaskData<T> data, const QStringList& ids) {
    // try_emplace leaves received entries as they are and adds a value-initialized one where none
    // came: a count of 0 or an empty list. An id asked for twice is added once.
    for (const auto& id : ids) data.dataByTaskId.try_emplace(id);
    return data;
}
kit::Json titleSetJson(const TitleSet& set) { return textList(set.titles()); }
kit::Json parentsJson(const std::vector<TaskParentModel>& parents) {
    return listJson(parents, [](const TaskParentModel& p) { return p.toJson(); });
}
std::vector<TaskParentModel> parentsOf(const kit::Json& json) { return listOf<TaskParentModel>(json, TaskParentModel::fromJson); }
kit::Json accessJson(const std::vector<TaskAccess>& list) { return listJson(list, [](const TaskAccess& a) { return a.toJson(); }); }
std::vector<TaskAccess> accessFromJson(const kit::Json& json) { return listOf<TaskAccess>(json, TaskAccess::fromJson); }
kit::Json attachmentsJson(const std::vector<ZynAttachment>& list) {
    return listJson(list, [](const ZynAttachment& a) { return a.toJson(); });
}

// The optional column values of the label operations travel as {"present", "value"}.
const IpcOptionalSerializer<DateTime>& dateTimeSerializer() {
    static const auto serializer = dateTimeIpcOptionalSerializer();
    return serializer;
}

// Keeps three states apart: absent, present with no value, and present with a number. A plain null
// could not tell the first two from each other.
kit::Json sequenceIdMap(const ColumnValue<std::int64_t>& value) {
    return (value.isPresent() ? IpcOptional<std::int64_t>::of(value.value()) : IpcOptional<std::int64_t>::absent()).toMap();
}

// Unlike the integer, an instant has no JSON form of its own, so the serializer goes along here,
// and updatedAtOf() has to use the same one.
kit::Json updatedAtMap(const ColumnValue<DateTime>& value) {
    return (value.isPresent() ? IpcOptional<DateTime>::of(value.value()) : IpcOptional<DateTime>::absent()).toMap(&dateTimeSerializer());
}

// Presence is looked at first: not present gives absent, present without a value gives empty, and
// otherwise the value is taken over.
template <class T>
ColumnValue<T> columnValueOf(const IpcOptional<T>& optional) {
    if (!optional.present()) return ColumnValue<T>::absent();
    return optional.value() ? ColumnValue<T>(*optional.value()) : ColumnValue<T>::empty();
}

ColumnValue<std::int64_t> sequenceIdOf(const kit::Json& map) {
    return columnValueOf(IpcOptional<std::int64_t>::fromMap(map.value("sequenceId", kit::Json())));
}

ColumnValue<DateTime> updatedAtOf(const kit::Json& map) {
    return columnValueOf(IpcOptional<DateTime>::fromMap(map.value("updatedAt", kit::Json()), &dateTimeSerializer()));
}

// A null labels pointer leaves the "labels" key out, which is how clearLabels calls it. The two
// column values are written in any case, even when absent, since their maps say so themselves.
kit::Json labelsArgument(const QString& taskId, const QStringList* labels, const ColumnValue<std::int64_t>& sequenceId,
                         const ColumnValue<DateTime>& updatedAt) {
    kit::Json map{{"taskId", taskId}};
    if (labels) map["labels"] = textList(*labels);
    map["sequenceId"] = sequenceIdMap(sequenceId);
    map["updatedAt"] = updatedAtMap(updatedAt);
    return map;
}

// Compares with the names taskAccessorTypeName() gives, the ones updateAccess() sends. The loop
// lists the types by hand, so a new accessor type has to be added here or it is refused as
// unknown.
TaskAccessorType accessorTypeOf(const kit::Json& map) {
    const QString name = taskTextAt(map, "accessorType");
    for (auto type : {TaskAccessorType::individual, TaskAccessorType::team}) {
        if (taskAccessorTypeName(type) == name) return type;
    }
    throw kit::ArgumentError(name, QStringLiteral("accessorType"), QStringLiteral("Unknown accessor type"));
}

}  // namespace

// The proxy.

IpcTasksRepository::IpcTasksRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kTasksRepositoryChannel)), context_(&context) {}

// The name is passed on as a plain pointer, so callers hand in string literals.
QCoro::Task<kit::Json> IpcTasksRepository::call(const char* method, kit::Json argument) {
    co_return co_await callAsSent(QLatin1String(method), std::move(argument));
}

// Name and argument are taken by value, so the coroutine owns them while it waits for the answer.
QCoro::Task<kit::Json> IpcTasksRepository::callAsSent(QString method, kit::Json argument) {
    const IpcValue result = co_await channel_->invokeMethod(std::move(method), jsonToIpcValue(argument));
    co_return ipcValueToJson(result);
}

// Each event is turned from a channel value into JSON here; the watch methods then map that JSON
// to their own type.
kit::Stream<kit::Json> IpcTasksRepository::stream(const char* method, kit::Json argument) {
    return kit::map(channel_->receiveBroadcastStream(QLatin1String(method), jsonToIpcValue(argument)),
                    [](const IpcValue& value) { return ipcValueToJson(value); });
}

// The tasks can arrive in three ways: read straight from the bytes, read here from the decoded
// value, or read from that value on a worker. Which one it was makes no difference to the caller.
QCoro::Task<BulkTaskData<Task>> IpcTasksRepository::getTasksByIds(QStringList ids) {
    const bool apart = context_->decodesLargeMessagesApart() && ids.size() >= kTasksReadApart;
    // A large answer is read from its bytes where the channel decodes it (a worker thread), a
    // task at a time.
    auto direct = std::make_shared<std::optional<BulkTaskData<Task>>>();
    auto asking = channel_->invokeMethodReadingResult(QStringLiteral("getTasksByIds"), jsonToIpcValue(textList(ids)),
                                                      [direct](panecraft::ByteView bytes) {
                                                          // A task that does not read is left to the
                                                          // value's reading, which reports it.
                                                          try {
                                                              *direct = tasksFromEncoded(bytes);
                                                          } catch (...) {
                                                              direct->reset();
                                                          }
                                                          // True tells the channel that the tasks were read
                                                          // from the bytes; false leaves the answer to be
                                                          // decoded as a value.
                                                          return direct->has_value();
                                                      });
    IpcValue answer = co_await std::move(asking);
    // Looked at only after the await, once the callback has had its turn. When it is filled, the
    // returned value is not needed.
    if (*direct) co_return std::move(**direct);
    if (!apart) co_return tasksOf(answer);
    // The channel is handed over as a weak pointer, so the worker's job does not keep it alive
    // after this repository lets it go.
    co_return co_await tasksReadApart(std::move(answer), *context_, channel_);
}

// A task that does not exist comes back as null, which is what the handler sends for an empty
// optional.
QCoro::Task<std::optional<Task>> IpcTasksRepository::getTaskById(QString id) {
    const auto json = co_await call("getTaskById", id);
    if (json.is_null()) co_return std::nullopt;
    co_return Task::fromJson(json);
}

QCoro::Task<> IpcTasksRepository::upsertTask(Task task) { co_await call("upsertTask", task.toJson()); }

// The co_return is never reached, but it makes this a coroutine, so the error is held in the
// returned task and appears when that is awaited. The handler has no branch for this method
// either.
QCoro::Task<> IpcTasksRepository::updateTask(QString, TaskRowUpdate) {
    throw kit::UnsupportedError(QStringLiteral("updateTask() is not supported over IPC"));
    co_return;
}

QCoro::Task<> IpcTasksRepository::deleteTask(QString id) { co_await call("deleteTask", id); }

// No deletion time is sent as an explicit null under "timestamp", the key the handler reads; it
// turns null back into an empty optional.
QCoro::Task<> IpcTasksRepository::changeTaskDeletedAt(QStringList taskIds, std::optional<DateTime> deletedAt) {
    const kit::Json timestamp = deletedAt ? kit::Json(converters::dateTimeToSql(*deletedAt)) : kit::Json();
    const kit::Json argument{{"taskIds", textList(taskIds)}, {"timestamp", timestamp}};
    co_await call("changeTaskDeletedAt", argument);
}

QCoro::Task<std::vector<EventReference>> IpcTasksRepository::getAllTasksReferences() {
    co_return listOf<EventReference>(co_await call("getAllTasksReferences"), EventReference::fromJson);
}

QCoro::Task<std::int64_t> IpcTasksRepository::countCompletedTasksByUserId(QString userId) {
    co_return integerOf(co_await call("countCompletedTasksByUserId", userId));
}

kit::Stream<QStringList> IpcTasksRepository::watchIdsOfAllTasks() { return kit::map(stream("watchIdsOfAllTasks"), textsOf); }

// The day comes from the caller and travels as text, which listen() reads back with
// LocalDate::fromString.
kit::Stream<QStringList> IpcTasksRepository::watchIdsOfTasksDueTodayOrOverdue(QString forUserId, zyn::LocalDate today) {
    return kit::map(stream("watchIdsOfTasksDueTodayOrOverdue", {{"forUserId", forUserId}, {"today", today.toString()}}), textsOf);
}

kit::Stream<QStringList> IpcTasksRepository::watchIdsOfTasksDueTodayOrOverdueByDueTime(QString forUserId, zyn::LocalDate today) {
    return kit::map(stream("watchIdsOfTasksDueTodayOrOverdueByDueTime", {{"forUserId", forUserId}, {"today", today.toString()}}),
                    textsOf);
}

// Each event carries the whole list of tasks as JSON, not a change to the list before it.
kit::Stream<std::vector<Task>> IpcTasksRepository::watchNotifiableTasks() {
    return kit::map(stream("watchNotifiableTasks"), [](const kit::Json& json) { return listOf<Task>(json, taskOf); });
}

kit::Stream<TaskRepositoryEvent> IpcTasksRepository::watchEvents() {
    return kit::map(stream("watchEvents"), taskRepositoryEventFromJson);
}

// A missing sequence id is sent as null, while updatedAt has to be there: the handler refuses a
// null instant.
QCoro::Task<> IpcTasksRepository::addSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                             DateTime updatedAt) {
    const kit::Json argument{{"taskId", taskId}, {"subtaskId", subtaskId}, {"sequenceId", optionalInteger(sequenceId)},
                                 {"updatedAt", converters::dateTimeToSql(updatedAt)}};
    co_await call("addSubtask", argument);
}

// The flag is sent whether it is true or false, since the handler accepts nothing but a boolean
// there.
QCoro::Task<> IpcTasksRepository::removeSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                                DateTime updatedAt, bool removeRelationLocally) {
    const kit::Json argument{{"taskId", taskId},
                                    {"subtaskId", subtaskId},
                                    {"sequenceId", optionalInteger(sequenceId)},
                                    {"updatedAt", converters::dateTimeToSql(updatedAt)},
                                    {"removeRelationLocally", removeRelationLocally}};
    co_await call("removeSubtask", argument);
}

QCoro::Task<QStringList> IpcTasksRepository::getTaskSubtaskIds(QString taskId) { co_return textsOf(co_await call("getTaskSubtaskIds", taskId)); }

QCoro::Task<QStringList> IpcTasksRepository::getTaskIdsThatContainSubtask(QString subtaskId) {
    co_return textsOf(co_await call("getTaskIdsThatContainSubtask", subtaskId));
}

// The handler leaves out subtasks without parents, so an id missing from the answer means an empty
// list and is put back here. The ids are still at hand after the await because the coroutine owns
// them.
QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>> IpcTasksRepository::getParentTasksBySubtaskIds(QStringList subtaskIds) {
    co_return withEveryAsked(BulkTaskData<std::vector<TaskParentModel>>::fromJson(
                                 co_await call("getParentTasksBySubtaskIds", textList(subtaskIds)), parentsOf),
                             subtaskIds);
}

QCoro::Task<SubtaskMap> IpcTasksRepository::getSubtaskIdsByDeletedAt(DateTime deletedAt) {
    co_return subtaskMapOf(co_await call("getSubtaskIdsByDeletedAt", converters::dateTimeToSql(deletedAt)));
}

QCoro::Task<SubtaskMap> IpcTasksRepository::getSubtaskIdsThatHaveNotBeenDeleted() {
    co_return subtaskMapOf(co_await call("getSubtaskIdsThatHaveNotBeenDeleted"));
}

// The answer comes without zeros: asked for a and b with {"b": 2} received, the result is a: 0 and
// b: 2.
QCoro::Task<BulkTaskData<std::int64_t>> IpcTasksRepository::getTotalSubtaskCountsByParentTaskIds(QStringList parentIds) {
    co_return withEveryAsked(
        BulkTaskData<std::int64_t>::fromJson(co_await call("getTotalSubtaskCountsByParentTaskIds", textList(parentIds)), integerOf),
        parentIds);
}

QCoro::Task<BulkTaskData<std::int64_t>> IpcTasksRepository::getCompletedSubtaskCountsByParentTaskIds(QStringList parentIds) {
    co_return withEveryAsked(
        BulkTaskData<std::int64_t>::fromJson(co_await call("getCompletedSubtaskCountsByParentTaskIds", textList(parentIds)), integerOf),
        parentIds);
}

// The labels are copied into the JSON before the call is sent, so the pointer to them is used only
// while the argument is being built.
QCoro::Task<> IpcTasksRepository::addLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                            ColumnValue<DateTime> updatedAt) {
    co_await call("addLabels", labelsArgument(taskId, &labels, sequenceId, updatedAt));
}

QCoro::Task<> IpcTasksRepository::removeLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                               ColumnValue<DateTime> updatedAt) {
    co_await call("removeLabels", labelsArgument(taskId, &labels, sequenceId, updatedAt));
}

// Passes no labels pointer, so the argument has no "labels" key, and the handler does not look for
// one.
QCoro::Task<> IpcTasksRepository::clearLabels(QString taskId, ColumnValue<std::int64_t> sequenceId, ColumnValue<DateTime> updatedAt) {
    co_await call("clearLabels", labelsArgument(taskId, nullptr, sequenceId, updatedAt));
}

QCoro::Task<TitleSet> IpcTasksRepository::getLabelsForTaskId(QString taskId) { co_return titleSetOf(co_await call("getLabelsForTaskId", taskId)); }

// Unlike the counts and parents, label answers are sent with their empty entries and nothing is
// filled in here, so the result holds just the ids the repository on the other end returned.
QCoro::Task<BulkTaskData<TitleSet>> IpcTasksRepository::getLabelsForTaskIds(QStringList taskIds) {
    co_return BulkTaskData<TitleSet>::fromJson(co_await call("getLabelsForTaskIds", textList(taskIds)), titleSetOf);
}

QCoro::Task<TitleSet> IpcTasksRepository::getAllUsedLabels() { co_return titleSetOf(co_await call("getAllUsedLabels")); }

kit::Stream<TitleSet> IpcTasksRepository::watchAllUsedLabels() { return kit::map(stream("watchAllUsedLabels"), titleSetOf); }

// Here updatedAt comes before the sequence id, while removeAttachmentFromTask() has them the other
// way round. The JSON names each value, so the order matters only in the C++ signatures.
QCoro::Task<> IpcTasksRepository::addAttachmentToTask(QString attachmentId, QString taskId, DateTime updatedAt,
                                                      std::optional<std::int64_t> sequenceId) {
    const kit::Json argument{{"taskId", taskId}, {"attachmentId", attachmentId}, {"sequenceId", optionalInteger(sequenceId)},
                                          {"updatedAt", converters::dateTimeToSql(updatedAt)}};
    co_await call("addAttachmentToTask", argument);
}

QCoro::Task<> IpcTasksRepository::removeAttachmentFromTask(QString attachmentId, QString taskId, std::optional<std::int64_t> sequenceId,
                                                           DateTime updatedAt) {
    const kit::Json argument{{"taskId", taskId}, {"attachmentId", attachmentId},
                                               {"sequenceId", optionalInteger(sequenceId)}, {"updatedAt", converters::dateTimeToSql(updatedAt)}};
    co_await call("removeAttachmentFromTask", argument);
}

QCoro::Task<QStringList> IpcTasksRepository::getTaskAttachmentIds(QString taskId) {
    co_return textsOf(co_await call("getTaskAttachmentIds", taskId));
}

kit::Stream<std::vector<ZynAttachment>> IpcTasksRepository::watchAttachmentsByTaskId(QString taskId) {
    return kit::map(stream("watchAttachmentsByTaskId", taskId),
                    [](const kit::Json& json) { return listOf<ZynAttachment>(json, ZynAttachment::fromJson); });
}

// An empty access list is an empty array and reads as an empty vector; null would be refused.
QCoro::Task<std::vector<TaskAccess>> IpcTasksRepository::getAccessList(QString taskId) { co_return accessFromJson(co_await call("getAccessList", taskId)); }

kit::Stream<std::vector<TaskAccess>> IpcTasksRepository::watchAccessList(QString taskId) {
    return kit::map(stream("watchAccessList", taskId), accessFromJson);
}

// The whole list is sent along with the task id, as one argument map.
QCoro::Task<> IpcTasksRepository::setAccessList(std::vector<TaskAccess> accessList, QString taskId) {
    const kit::Json argument{{"taskId", taskId}, {"accessList", accessJson(accessList)}};
    co_await call("setAccessList", argument);
}

// The type travels as its name, not as a number, and accessorTypeOf() finds it again by comparing
// names.
QCoro::Task<> IpcTasksRepository::updateAccess(QString taskId, QString accessorId, TaskAccessorType accessorType, std::int64_t refCount) {
    const kit::Json argument{{"taskId", taskId},
                                   {"accessorId", accessorId},
                                   {"accessorType", taskAccessorTypeName(accessorType)},
                                   {"refCount", refCount}};
    co_await call("updateAccess", argument);
}

// The handler.

IpcTasksRepositoryHandler::IpcTasksRepositoryHandler(EngineContext& context, RepositoryGetter getter)
    : repository_(std::move(getter)), channel_(context, kTasksRepositoryChannel) {
    // The lambda is no coroutine itself: it returns the task of handle(), which owns the call.
    // Both it and the sink handlers below hold this handler's address, so the handler must stay in
    // place while the channel can call them.
    channel_.setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
    // Listening stores a subscription under the sink's id and cancelling erases it; erasing an id
    // that was never stored, as after a failed listen(), does nothing.
    channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                  [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// The tasks of getTasksByIds go from the repository into channel values one by one. Every other
// method goes through dispatch() and has its whole answer built as JSON first.
QCoro::Task<IpcValue> IpcTasksRepositoryHandler::handle(IpcMethodCall call) {
    if (call.method == QLatin1String("getTasksByIds")) {
        const auto repository = repository_();
        const QStringList ids = textsOf(ipcValueToJson(call.arguments));
        BulkTaskData<Task> tasks = co_await repository->getTasksByIds(ids);
        co_return tasksAnswer(std::move(tasks));
    }
    // dispatch() takes references: the call is held by this coroutine, and the argument's JSON is
    // a temporary that lives until the awaited expression is done.
    co_return jsonToIpcValue(co_await dispatch(call.method, ipcValueToJson(call.arguments)));
}

// Methods that return nothing fall out of the chain and answer null; the others return from their
// branch. Arguments are read before the repository is called, so a wrongly shaped one fails
// without any change being made.
QCoro::Task<kit::Json> IpcTasksRepositoryHandler::dispatch(const QString& method, const kit::Json& a) {
    const auto repository = repository_();
    const auto is = [&](const char* name) { return method == QLatin1String(name); };
    if (is("deleteTask")) {
        co_await repository->deleteTask(textOf(a));
    } else if (is("getAllUsedLabels")) {
        co_return titleSetJson(co_await repository->getAllUsedLabels());
    } else if (is("getTaskById")) {
        const auto task = co_await repository->getTaskById(textOf(a));
        // Null stands for a task that was not found, matching the check in the proxy's
        // getTaskById().
        co_return task ? task->toJson() : kit::Json();
    } else if (is("getTaskIdsThatContainSubtask")) {
        co_return textList(co_await repository->getTaskIdsThatContainSubtask(textOf(a)));
    } else if (is("upsertTask")) {
        co_await repository->upsertTask(Task::fromJson(a));
    } else if (is("getAllTasksReferences")) {
        co_return listJson(co_await repository->getAllTasksReferences(), [](const EventReference& r) { return r.toJson(); });
    } else if (is("getSubtaskIdsByDeletedAt")) {
        co_return subtaskMapJson(co_await repository->getSubtaskIdsByDeletedAt(instantOf(a)));
    } else if (is("getSubtaskIdsThatHaveNotBeenDeleted")) {
        co_return subtaskMapJson(co_await repository->getSubtaskIdsThatHaveNotBeenDeleted());
    } else if (is("changeTaskDeletedAt")) {
        // Worked out before the await: GCC 12 may evaluate both arms of a conditional there.
        const kit::Json timestamp = a.value("timestamp", kit::Json());
        // Stays empty when the timestamp is null or missing; both mean that there is no deletion
        // time.
        std::optional<DateTime> deletedAt;
        if (!timestamp.is_null()) deletedAt = instantOf(timestamp);
        const QStringList taskIds = textsAt(a, "taskIds");
        co_await repository->changeTaskDeletedAt(taskIds, deletedAt);
    } else if (is("addLabels")) {
        // The order in which C++ works out these arguments is not fixed, so with several bad keys
        // it is open which one the error names.
        co_await repository->addLabels(textsAt(a, "labels"), taskTextAt(a, "taskId"), sequenceIdOf(a), updatedAtOf(a));
    } else if (is("removeLabels")) {
        co_await repository->removeLabels(textsAt(a, "labels"), taskTextAt(a, "taskId"), sequenceIdOf(a), updatedAtOf(a));
    } else if (is("clearLabels")) {
        co_await repository->clearLabels(taskTextAt(a, "taskId"), sequenceIdOf(a), updatedAtOf(a));
    } else if (is("getLabelsForTaskId")) {
        co_return titleSetJson(co_await repository->getLabelsForTaskId(textOf(a)));
    } else if (is("getLabelsForTaskIds")) {
        // Written in full, empty label sets included, because the proxy does not fill in missing
        // ids for this method.
        co_return (co_await repository->getLabelsForTaskIds(textsOf(a))).toJson(titleSetJson);
    } else if (is("addSubtask")) {
        // A missing sequence id becomes null and is accepted as none; a missing updatedAt becomes
        // null too but is refused by instantOf().
        co_await repository->addSubtask(taskTextAt(a, "taskId"), taskTextAt(a, "subtaskId"), optionalIntegerOf(a.value("sequenceId", kit::Json())),
                                        instantOf(a.value("updatedAt", kit::Json())));
    } else if (is("removeSubtask")) {
        const kit::Json flag = a.value("removeRelationLocally", kit::Json());
        // The flag has no default: a missing or non-boolean value is refused, so the caller always
        // says whether the relation is to be removed.
        if (!flag.is_boolean()) badShape("a removeRelationLocally flag", a);
        co_await repository->removeSubtask(taskTextAt(a, "taskId"), taskTextAt(a, "subtaskId"),
                                           optionalIntegerOf(a.value("sequenceId", kit::Json())),
                                           instantOf(a.value("updatedAt", kit::Json())), flag.get<bool>());
    } else if (is("addAttachmentToTask")) {
        // The add and remove calls take updatedAt and the sequence id in opposite order; the two
        // branches have to follow their own signatures.
        co_await repository->addAttachmentToTask(taskTextAt(a, "attachmentId"), taskTextAt(a, "taskId"), instantOf(a.value("updatedAt", kit::Json())),
                                                 optionalIntegerOf(a.value("sequenceId", kit::Json())));
    } else if (is("removeAttachmentFromTask")) {
        co_await repository->removeAttachmentFromTask(taskTextAt(a, "attachmentId"), taskTextAt(a, "taskId"),
                                                      optionalIntegerOf(a.value("sequenceId", kit::Json())),
                                                      instantOf(a.value("updatedAt", kit::Json())));
    } else if (is("getTaskSubtaskIds")) {
        co_return textList(co_await repository->getTaskSubtaskIds(textOf(a)));
    } else if (is("getTaskAttachmentIds")) {
        co_return textList(co_await repository->getTaskAttachmentIds(textOf(a)));
    } else if (is("getAccessList")) {
        co_return accessJson(co_await repository->getAccessList(textOf(a)));
    } else if (is("setAccessList")) {
        // A missing list is refused as null instead of being taken for an empty one, which would
        // replace the task's access with nothing.
        co_await repository->setAccessList(accessFromJson(a.value("accessList", kit::Json())), taskTextAt(a, "taskId"));
    } else if (is("updateAccess")) {
        // Worked out first, so an unknown accessor type throws before the repository is asked to
        // do anything.
        const auto type = accessorTypeOf(a);
        co_await repository->updateAccess(taskTextAt(a, "taskId"), taskTextAt(a, "accessorId"), type, integerOf(a.value("refCount", kit::Json())));
    } else if (is("countCompletedTasksByUserId")) {
        co_return co_await repository->countCompletedTasksByUserId(textOf(a));
    } else if (is("getCompletedSubtaskCountsByParentTaskIds")) {
        // Trims the zeros that the proxy restores with withEveryAsked(). The two must stay paired:
        // trimming without restoring would lose ids the caller asked about.
        co_return withoutEmptyEntries(co_await repository->getCompletedSubtaskCountsByParentTaskIds(textsOf(a)), integerJson);
    } else if (is("getTotalSubtaskCountsByParentTaskIds")) {
        co_return withoutEmptyEntries(co_await repository->getTotalSubtaskCountsByParentTaskIds(textsOf(a)), integerJson);
    } else if (is("getParentTasksBySubtaskIds")) {
        // Subtasks without a parent are left out in the same way, as an empty vector equals T{}.
        co_return withoutEmptyEntries(co_await repository->getParentTasksBySubtaskIds(textsOf(a)), parentsJson);
    } else {
        // Reached for a name without a branch above, so a method added to the proxy fails here
        // until it gets one.
        throw cannotHandleMethodCall(method);
    }
    co_return kit::Json();
}

// Picks the repository stream by the sink's method name, turns its events into JSON and serves
// them to the sink. The names and argument keys are those that the proxy's watch methods send.
void IpcTasksRepositoryHandler::listen(const ServerEventSinkPtr& sink) {
    const auto& method = sink->method();
    const auto is = [&](const char* name) { return method == QLatin1String(name); };
    const kit::Json argument = ipcValueToJson(sink->arguments());
    try {
        const auto repository = repository_();
        // Starts out empty and is set by the matching branch; an unknown name throws, so serving
        // is never reached without a source.
        kit::Stream<kit::Json> source;
        if (is("watchAllUsedLabels")) {
            source = kit::map(repository->watchAllUsedLabels(), titleSetJson);
        } else if (is("watchAttachmentsByTaskId")) {
            source = kit::map(repository->watchAttachmentsByTaskId(textOf(argument)), attachmentsJson);
        } else if (is("watchIdsOfTasksDueTodayOrOverdue")) {
            // A day that does not parse, or a missing user id, throws while the stream is being
            // set up, so the subscriber hears of it through the sink.
            source = kit::map(repository->watchIdsOfTasksDueTodayOrOverdue(taskTextAt(argument, "forUserId"),
                                                                           zyn::LocalDate::fromString(taskTextAt(argument, "today"))),
                              textList);
        } else if (is("watchIdsOfTasksDueTodayOrOverdueByDueTime")) {
            source = kit::map(repository->watchIdsOfTasksDueTodayOrOverdueByDueTime(
                                  taskTextAt(argument, "forUserId"), zyn::LocalDate::fromString(taskTextAt(argument, "today"))),
                              textList);
        } else if (is("watchIdsOfAllTasks")) {
            source = kit::map(repository->watchIdsOfAllTasks(), textList);
        } else if (is("watchNotifiableTasks")) {
            source = kit::map(repository->watchNotifiableTasks(), [](const std::vector<Task>& tasks) { return listJson(tasks, taskJson); });
        } else if (is("watchAccessList")) {
            source = kit::map(repository->watchAccessList(textOf(argument)), accessJson);
        } else if (is("watchEvents")) {
            source = kit::map(repository->watchEvents(), taskRepositoryEventToJson);
        } else {
            // Caught just below like a failure of the repository, so an unknown name reaches the
            // subscriber as an error event.
            throw kit::ArgumentError(method, QStringLiteral("sink.method"), QStringLiteral("Cannot register event sink handler!"));
        }
        // The entry keeps the running subscription under the sink's id, the key by which the
        // cancel handler finds and erases it.
        subscriptions_[sink->id()] = serveStream(source, sink, [](const kit::Json& value) { return jsonToIpcValue(value); });
    } catch (...) {
        // The error goes out before the close, so the subscriber learns why the stream ended. No
        // subscription has been stored at this point if setting it up failed.
        sink->addError(std::current_exception());
        sink->close();
    }
}

}  // namespace quillane
