/*
 * Gives access to task messages in two ways: directly on the database, and from a window over a
 * method channel. A window's call turns its arguments into JSON and then into an IpcValue; the
 * handler at the other end turns them back, calls the repository its getter returns and sends the
 * result the same way. Both ends use the helpers below, so the form of a message list or a count
 * map is defined in one place. Method and stream names are plain texts and must agree on both
 * sides.
 */
#include "ui/quillane/business_logic/messages/messages_repository.h"

#include "kit/json/json_append.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/messages/messages_store.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_refusals.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// The text ?1 stands for the task id. Without an ORDER BY, SQL promises no order of the rows.
constexpr queries::NamedQuery selectMessagesByTaskId{"selectMessagesByTaskId", "SELECT * FROM messages WHERE task_id = ?1", nullptr, 0,
                                                    queries::QueryKind::select, "messages"};
constexpr queries::NamedQuery selectUnreadMessagesByTaskId{"selectUnreadMessagesByTaskId",
                                                          "SELECT * FROM messages WHERE task_id = ?1 AND read = 0", nullptr, 0,
                                                          queries::QueryKind::select, "messages"};
constexpr queries::NamedQuery selectMessageByUuid{"selectMessageByUuid", "SELECT * FROM messages WHERE uuid = ?1", nullptr, 0,
                                                 queries::QueryKind::select, "messages"};

std::vector<rows::Message> messagesOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<rows::Message> messages;
    messages.reserve(rows.size());
    for (const auto& row : rows) messages.push_back(rows::Message::fromRow(row));
    return messages;
}

kit::Json messagesJson(const std::vector<rows::Message>& messages) {
    kit::Json list = kit::Json::array();
    for (const auto& message : messages) list.push_back(message.toJson());
    return list;
}

// One entry that cannot be read fails the whole list; no shortened list is returned.
std::vector<rows::Message> messagesFromJson(const kit::Json& json) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of messages"), kit::dumpJsonText(json));
    std::vector<rows::Message> messages;
    messages.reserve(json.size());
    for (const auto& message : json) messages.push_back(rows::Message::fromJson(message));
    return messages;
}

// The ids are keys of a map, so none comes twice and each can be appended as a new key.
kit::Json countsJson(const BulkMessageData<std::int64_t>& counts) {
    kit::Json map = kit::Json::object();
    for (const auto& [id, n] : counts.dataByTaskId) kit::appendNewKey(map, id.toStdString(), n);
    return map;
}

// Accepts whole numbers only: {"t1": 2} is read, while 2.0 or "2" fails. The error carries the
// whole map, which shows the entry in its place.
BulkMessageData<std::int64_t> countsOf(const kit::Json& json) {
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a map of counts"), kit::dumpJsonText(json));
    BulkMessageData<std::int64_t> counts;
    for (const auto& [id, n] : json.items()) {
        if (!n.is_number_integer()) throw kit::FormatException(QStringLiteral("Expected a count"), kit::dumpJsonText(json));
        counts.dataByTaskId[QString::fromStdString(id)] = n.get<std::int64_t>();
    }
    return counts;
}

// The name serves only for the error, so that a refused call tells which argument was wrong.
QString textArgument(const IpcValue& arguments, const QString& name) {
    const kit::Json json = ipcValueToJson(arguments);
    if (!json.is_string()) throw kit::ArgumentError(kit::dumpJsonText(json), name, QStringLiteral("Expected a text"));
    return QString::fromStdString(json.get<std::string>());
}

IpcValue textValue(const QString& text) { return IpcValue(text.toStdString()); }

}  // namespace

// Two tasks print as "BulkMessageData{dataByTaskId: {t1: 2, t2: 0}}".
QString toString(const BulkMessageData<std::int64_t>& data) {
    QStringList entries;
    for (const auto& [id, n] : data.dataByTaskId) entries << id + QStringLiteral(": ") + QString::number(n);
    return QStringLiteral("BulkMessageData{dataByTaskId: {") + entries.join(QStringLiteral(", ")) + QStringLiteral("}}");
}

// Reads and watches go straight to the database and writes go through the store, both on the same
// database object. It is held by a plain pointer, so it must outlive this repository.
ZynDatabaseMessagesRepository::ZynDatabaseMessagesRepository(ZynDatabase* database)
    : database_(database), store_(std::make_unique<ZynDatabaseMessagesStore>(database)) {}

// Defined here, where the store's header is included, because deleting the store through its
// unique_ptr needs the complete type.
ZynDatabaseMessagesRepository::~ZynDatabaseMessagesRepository() = default;

QCoro::Task<> ZynDatabaseMessagesRepository::insertMessage(rows::Message message) { co_await store_->insertMessage(std::move(message)); }

// Tells "not given" apart from a value: read = false is passed on as the value false, while
// nullopt becomes an absent column. The sequence id is not among this method's arguments, so it is
// passed as absent each time.
QCoro::Task<> ZynDatabaseMessagesRepository::updateMessage(QString messageId, std::optional<bool> read, std::optional<QString> dismissChoice) {
    const auto readValue = read ? ColumnValue<bool>(*read) : ColumnValue<bool>::absent();
    const auto choice = dismissChoice ? ColumnValue<QString>(*dismissChoice) : ColumnValue<QString>::absent();
    const auto noSequenceId = ColumnValue<std::int64_t>::absent();
    const QString noTaskId;
    co_await store_->updateMessage(std::move(messageId), noSequenceId, noTaskId, choice, readValue);
}

QCoro::Task<> ZynDatabaseMessagesRepository::deleteMessage(QString messageId) { co_await store_->deleteMessage(std::move(messageId)); }

QCoro::Task<std::vector<rows::Message>> ZynDatabaseMessagesRepository::getAllUnreadMessagesForTask(QString taskId) {
    co_return messagesOf(database_->select(selectUnreadMessagesByTaskId, {taskId}));
}

// The watch gets messagesOf as its conversion, so each result of the query becomes a new list of
// messages.
kit::Stream<std::vector<rows::Message>> ZynDatabaseMessagesRepository::watchMessagesForTask(QString taskId) {
    return database_->watch<std::vector<rows::Message>>(selectMessagesByTaskId, {taskId}, {}, messagesOf).stream();
}

kit::Stream<rows::Message> ZynDatabaseMessagesRepository::watchMessageById(QString messageId) {
    return database_
        ->watch<rows::Message>(selectMessageByUuid, {messageId}, {},
                               [](const std::vector<kit::SqlRow>& rows) {
                                   // The stream's type has no value for "no message", so an empty
                                   // result is raised as an error. Without this check front() on
                                   // the empty list would be undefined.
                                   if (rows.empty()) throw kit::StateError(QStringLiteral("No element"));
                                   return rows::Message::fromRow(rows.front());
                               })
        .stream();
}

kit::Stream<BulkMessageData<std::int64_t>> ZynDatabaseMessagesRepository::watchUnreadMessageCountsForTaskIds(QStringList taskIds) {
    kit::SqlParams list;
    // The ids go in as the query's list parameter; the query has no single parameters, so that
    // argument stays empty.
    for (const auto& id : taskIds) list.emplace_back(id);
    return database_
        ->watch<BulkMessageData<std::int64_t>>(queries::countUnreadMessagesByTaskIds, {}, list,
                                               [taskIds](const std::vector<kit::SqlRow>& rows) {
                                                   BulkMessageData<std::int64_t> counts;
                                                   // Starts each requested task at 0, so a task for
                                                   // which the query returns no row is still in the
                                                   // map. For the ids t1 and t2 and one row with 3 for
                                                   // t2 the result is {t1: 0, t2: 3}. The ids are
                                                   // captured by value, since the conversion runs after
                                                   // this method has returned.
                                                   for (const auto& id : taskIds) counts.dataByTaskId[id] = 0;
                                                   for (const auto& row : rows) {
                                                       counts.dataByTaskId[row.text(QStringLiteral("task_id"))] =
                                                           row.integer(QStringLiteral("unread_message_count"));
                                                   }
                                                   return counts;
                                               })
        .stream();
}

// Uses the same channel name as the handler; with another name the calls would not reach it.
IpcMessagesRepository::IpcMessagesRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kMessagesRepositoryChannel)) {}

QCoro::Task<> IpcMessagesRepository::insertMessage(rows::Message message) {
    const IpcValue argument = jsonToIpcValue(message.toJson());
    co_await channel_->invokeMethod(QStringLiteral("insertMessage"), argument);
}

// Refuses whatever the arguments are and sends nothing. The co_return makes this a coroutine, so
// the refusal is held in the task and comes out where the task is awaited, not at the call.
QCoro::Task<> IpcMessagesRepository::updateMessage(QString, std::optional<bool>, std::optional<QString>) {
    refuseOverIpc(QStringLiteral("updateMessage"));
    co_return;
}

QCoro::Task<> IpcMessagesRepository::deleteMessage(QString messageId) {
    const IpcValue argument = textValue(messageId);
    co_await channel_->invokeMethod(QStringLiteral("deleteMessage"), argument);
}

QCoro::Task<std::vector<rows::Message>> IpcMessagesRepository::getAllUnreadMessagesForTask(QString taskId) {
    const IpcValue argument = textValue(taskId);
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getAllUnreadMessagesForTask"), argument);
    // The answer must be a list; an empty one means that the task has no unread messages, and
    // anything else fails as a format error.
    co_return messagesFromJson(ipcValueToJson(answer));
}

kit::Stream<std::vector<rows::Message>> IpcMessagesRepository::watchMessagesForTask(QString taskId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchMessagesForTask"), textValue(taskId)),
                    [](const IpcValue& value) { return messagesFromJson(ipcValueToJson(value)); });
}

// Here each value is one message object and not a list, matching what the handler sends for this
// stream.
kit::Stream<rows::Message> IpcMessagesRepository::watchMessageById(QString messageId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchMessageById"), textValue(messageId)),
                    [](const IpcValue& value) { return rows::Message::fromJson(ipcValueToJson(value)); });
}

// Sends the ids as a list, which the handler reads back with ipcTextsOf; the other streams send a
// single text.
kit::Stream<BulkMessageData<std::int64_t>> IpcMessagesRepository::watchUnreadMessageCountsForTaskIds(QStringList taskIds) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchUnreadMessageCountsForTaskIds"), ipcTextList(taskIds)),
                    [](const IpcValue& value) { return countsOf(ipcValueToJson(value)); });
}

// Registers one entry for each stream and method a window may use. The entries keep a copy of the
// getter and call it at each request, so the repository is looked up when it is needed and not
// when the handler is built.
IpcMessagesRepositoryHandler::IpcMessagesRepositoryHandler(EngineContext& context, RepositoryGetter repository) {
    using Handler = IpcStreamChannelHandler;
    std::map<QString, Handler::StreamStarter> streams{
        {QStringLiteral("watchMessagesForTask"),
         [repository](const IpcValue& arguments) {
             // The argument is checked before the watch is asked for, so a value that is no text
             // ends in an error and starts no watch.
             return kit::map(repository()->watchMessagesForTask(textArgument(arguments, QStringLiteral("taskId"))),
                             [](const std::vector<rows::Message>& messages) { return jsonToIpcValue(messagesJson(messages)); });
         }},
        {QStringLiteral("watchMessageById"),
         [repository](const IpcValue& arguments) {
             // Uses the same check under the name "messageId", so the error fits this stream.
             return kit::map(repository()->watchMessageById(textArgument(arguments, QStringLiteral("messageId"))),
                             [](const rows::Message& message) { return jsonToIpcValue(message.toJson()); });
         }},
        {QStringLiteral("watchUnreadMessageCountsForTaskIds"), [repository](const IpcValue& arguments) {
             // Only a changed map goes: the watch re-runs at every change of its tables.
             return kit::map(kit::distinct(repository()->watchUnreadMessageCountsForTaskIds(ipcTextsOf(arguments))),
                             [](const BulkMessageData<std::int64_t>& counts) { return jsonToIpcValue(countsJson(counts)); });
         }}};
    // There is no entry for updateMessage, in step with IpcMessagesRepository, which refuses it
    // without sending anything.
    std::map<QString, Handler::MethodAnswer> answers{
        {QStringLiteral("insertMessage"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             // Read before the repository is fetched, so a malformed message fails before anything
             // is written.
             auto message = rows::Message::fromJson(ipcValueToJson(arguments));
             // Kept in a local, so that what the getter returned lives in the coroutine until the
             // insert has finished, even if the getter would return something else by then.
             const auto messages = repository();
             co_await messages->insertMessage(std::move(message));
             // The empty value tells the window that the insert is done; IpcMessagesRepository
             // waits for it and ignores its content.
             co_return IpcValue();
         }},
        {QStringLiteral("getAllUnreadMessagesForTask"),
         [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const QString taskId = textArgument(arguments, QStringLiteral("taskId"));
             const auto repositoryNow = repository();
             // The unread messages are collected in full before one answer goes out; unlike the
             // watch, later changes are not sent.
             const auto messages = co_await repositoryNow->getAllUnreadMessagesForTask(taskId);
             co_return jsonToIpcValue(messagesJson(messages));
         }},
        {QStringLiteral("deleteMessage"), [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const QString messageId = textArgument(arguments, QStringLiteral("messageId"));
             // Fetched after the argument check and held during the await, as in the insert.
             const auto messages = repository();
             co_await messages->deleteMessage(messageId);
             co_return IpcValue();
         }}};
    // Created last, because it takes over both finished maps; an entry added to them after this
    // line would not be registered.
    channel_ = std::make_unique<Handler>(context, kMessagesRepositoryChannel, std::move(streams), Handler::MethodCalls::answerNull,
                                         std::move(answers), Handler::OtherStreams::ignore);
}

IpcMessagesRepositoryHandler::~IpcMessagesRepositoryHandler() = default;

}  // namespace quillane
