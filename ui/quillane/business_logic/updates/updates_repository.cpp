/*
 * Keeps the activity feed in the database and lends it to other engines over IPC.
 * ZynDatabaseUpdatesRepository runs the named queries, with its writes inside the database's lock.
 * IpcUpdatesRepository forwards the two local marks and the watch to a channel, where
 * IpcUpdatesRepositoryHandler calls the real repository and sends rows back as JSON. Method names
 * and argument shapes are agreed only by the strings and checks on both sides, so the proxy and
 * the handler must change together.
 */
#include "ui/quillane/business_logic/updates/updates_repository.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/row_values.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QHash>

namespace quillane {

namespace {

// The watched feed reads every row again after each change, and all but the changed rows hold
// the type text they held the time before. Types never change once read, so each run keeps the
// types it read by their stored text, and the next run takes those again instead of parsing
// them. Only the last run's types are kept.
class StoredTypes {
public:
    // Lookups go to last_, not to the map being filled, so a text that occurs twice in the first
    // run is parsed twice. If the first run holds texts x, x, y, it parses three rows and keeps
    // two types; a next run with x, y, z parses only z.
    std::vector<Update> rowsOf(const std::vector<kit::SqlRow>& rows) {
        static const QString typeColumn = QStringLiteral("type");
        QHash<QString, UpdateType> read;
        read.reserve(static_cast<qsizetype>(rows.size()));
        std::vector<Update> updates;
        updates.reserve(rows.size());
        for (const auto& row : rows) {
            const QString text = row.text(typeColumn);
            const auto known = last_.constFind(text);
            if (known == last_.cend()) {
                updates.push_back(Update::fromRow(row));
            } else {
                updates.push_back(withType(row, *known));
            }
            // Reused types are entered too, otherwise they would be missing from the next run's
            // cache and be parsed every second time.
            read.insert(text, updates.back().type);
        }
        // Replacing the map instead of adding to it drops types whose rows are gone, so the cache
        // cannot outgrow the current feed.
        last_ = std::move(read);
        return updates;
    }

private:
    // The row as Update::fromRow reads it, with its type given.
    static Update withType(const kit::SqlRow& row, const UpdateType& type) {
        // The values below fill Update by position and repeat the column reading of
        // Update::fromRow. A column added or moved there has to be changed here as well, or reused
        // rows will differ from freshly parsed ones.
        const RowReader r(row, QString());
        return {r.text("id"),      r.integerOrNull("sequence_id"),   type, r.booleanOrNull("read"), r.dateTime("timestamp"),
                r.dateTimeOrNull("deleted_at"), r.booleanOrNull("quick_action_done")};
    }

    QHash<QString, UpdateType> last_;
};

kit::Json rowsJson(const std::vector<Update>& rows) {
    kit::Json list = kit::Json::array();
    for (const auto& row : rows) list.push_back(row.toJson());
    return list;
}

// The reverse of rowsJson(), used on the window's side. Anything but an array is refused with the
// offending JSON in the error; an empty array gives an empty feed.
std::vector<Update> rowsFromJson(const kit::Json& json) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of feed entries"), kit::dumpJsonText(json));
    std::vector<Update> rows;
    rows.reserve(json.size());
    for (const auto& row : json) rows.push_back(Update::fromJson(row));
    return rows;
}

kit::SqlParams listOf(const QStringList& ids) {
    kit::SqlParams list;
    list.reserve(ids.size());
    for (const auto& id : ids) list.emplace_back(id);
    return list;
}

[[noreturn]] void refused(const char* operation) {
    throw kit::UnsupportedError(QString::fromLatin1(operation) + QStringLiteral("() is not supported over IPC"));
}

}  // namespace

QCoro::Task<> ZynDatabaseUpdatesRepository::createUpdate(Update row) {
    // The lambda may capture by reference because the row is a by-value parameter: it lives in the
    // coroutine's frame until the awaited work is done. The other locked writes here rely on the
    // same.
    co_await database_.sql().locked([&] { database_.insertRow(queries::insertUpdate, row.toColumns()); });
}

QCoro::Task<> ZynDatabaseUpdatesRepository::deleteUpdate(QString id) {
    co_await database_.sql().locked([&] { database_.write(queries::deleteUpdateById, {id}); });
}

QCoro::Task<std::vector<EventReference>> ZynDatabaseUpdatesRepository::getAllUpdatesReferences() {
    std::vector<EventReference> references;
    for (const auto& row : database_.select(queries::updateIdsAndNonNullSequenceIds)) {
        references.push_back(EventReference{row.text(QStringLiteral("id")), row.integer(QStringLiteral("sequence_id"))});
    }
    co_return references;
}

QCoro::Task<> ZynDatabaseUpdatesRepository::update(QString id, std::optional<std::int64_t> sequenceId, std::optional<bool> read) {
    Companion changes = Companion::of(QStringLiteral("updates"));
    if (sequenceId) changes.set(QStringLiteral("sequence_id"), *sequenceId);
    // An explicit false is written as 0, while a missing value leaves the column out of the
    // statement.
    if (read) changes.set(QStringLiteral("read"), std::int64_t{*read ? 1 : 0});
    // With neither value given there is no column to set, so the lock and the write are skipped.
    if (changes.columnValues().empty()) co_return;
    co_await database_.sql().locked([&] { database_.update(changes, {{QStringLiteral("id"), id}}); });
}

QCoro::Task<QStringList> ZynDatabaseUpdatesRepository::deleteWherePointingAt(Pointer pointer, QString id) {
    // Selecting and deleting share one lock, so the returned ids are those of the rows matched
    // here and no other locked write comes between.
    co_return co_await database_.sql().locked([&] {
        QStringList ids;
        for (const auto& row : database_.select(queries::selectUpdates)) {
            const Update update = Update::fromRow(row);
            // Stays empty for a kind without the wanted pointer, so such an entry never matches,
            // whatever id is asked for. With Pointer::message, for instance, an entry whose type
            // gives no UpdateTypeWithMessage is passed over.
            std::optional<QString> target;
            switch (pointer) {
            case Pointer::list:
                if (const auto withList = update.type.as<UpdateTypeWithList>()) target = withList->listId();
                break;
            case Pointer::task:
                if (const auto withTask = update.type.as<UpdateTypeWithTask>()) target = withTask->taskId();
                break;
            case Pointer::message:
                if (const auto withMessage = update.type.as<UpdateTypeWithMessage>()) target = withMessage->messageId();
                break;
            }
            if (target && *target == id) ids << update.id;
        }
        // The ids are bound as a list parameter, apart from the plain ones, which are empty here.
        // When nothing matched there is no write, and the caller gets an empty list.
        if (!ids.isEmpty()) database_.write(queries::deleteUpdatesByIds, {}, listOf(ids));
        return ids;
    });
}

QCoro::Task<QStringList> ZynDatabaseUpdatesRepository::deleteUpdatesByDocumentId(QString listId) {
    co_return co_await deleteWherePointingAt(Pointer::list, std::move(listId));
}

QCoro::Task<QStringList> ZynDatabaseUpdatesRepository::deleteUpdatesByTaskId(QString taskId) {
    co_return co_await deleteWherePointingAt(Pointer::task, std::move(taskId));
}

QCoro::Task<QStringList> ZynDatabaseUpdatesRepository::deleteUpdatesByMessageId(QString messageId) {
    co_return co_await deleteWherePointingAt(Pointer::message, std::move(messageId));
}

QCoro::Task<> ZynDatabaseUpdatesRepository::markQuickActionDone(QString id) {
    co_await database_.sql().locked([&] { database_.write(queries::markQuickActionDone, {id}); });
}

QCoro::Task<> ZynDatabaseUpdatesRepository::markUpdatesReadByIds(QStringList ids) {
    const kit::SqlParams list = listOf(ids);
    co_await database_.sql().locked([&] { database_.write(queries::markUpdatesReadByIds, {}, list); });
}

kit::Stream<std::vector<Update>> ZynDatabaseUpdatesRepository::watchUpdates() {
    // Each call makes its own cache, and the row mapper's closure keeps it alive. Watchers
    // therefore never share or overwrite one another's types.
    auto types = std::make_shared<StoredTypes>();
    return database_
        .watch<std::vector<Update>>(queries::selectUpdates, {}, {}, [types](const std::vector<kit::SqlRow>& rows) { return types->rowsOf(rows); })
        .stream();
}

IpcUpdatesRepository::IpcUpdatesRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kUpdatesRepositoryChannel)) {}

QCoro::Task<> IpcUpdatesRepository::createUpdate(Update) {
    refused("createUpdate");
    // Never reached, yet needed: it makes the function a coroutine, so the error is kept in the
    // returned task and thrown where that is awaited. Without it the call itself would throw. The
    // same holds for the other refused operations.
    co_return;
}
QCoro::Task<> IpcUpdatesRepository::deleteUpdate(QString) {
    refused("deleteUpdate");
    co_return;
}
QCoro::Task<std::vector<EventReference>> IpcUpdatesRepository::getAllUpdatesReferences() {
    refused("getAllUpdatesReferences");
    co_return {};
}
QCoro::Task<> IpcUpdatesRepository::update(QString, std::optional<std::int64_t>, std::optional<bool>) {
    refused("update");
    co_return;
}
QCoro::Task<QStringList> IpcUpdatesRepository::deleteUpdatesByDocumentId(QString) {
    refused("deleteUpdatesByDocumentId");
    co_return {};
}
QCoro::Task<QStringList> IpcUpdatesRepository::deleteUpdatesByTaskId(QString) {
    refused("deleteUpdatesByTaskId");
    co_return {};
}
QCoro::Task<QStringList> IpcUpdatesRepository::deleteUpdatesByMessageId(QString) {
    refused("deleteUpdatesByMessageId");
    co_return {};
}

QCoro::Task<> IpcUpdatesRepository::markQuickActionDone(QString id) {
    // The id travels as a bare string, not inside an object; the handler refuses any other shape.
    const IpcValue argument(id.toStdString());
    co_await channel_->invokeMethod(QStringLiteral("markQuickActionDone"), argument);
}

QCoro::Task<> IpcUpdatesRepository::markUpdatesReadByIds(QStringList ids) {
    kit::Json list = kit::Json::array();
    for (const auto& id : ids) list.push_back(id);
    const IpcValue arguments = jsonToIpcValue(list);
    co_await channel_->invokeMethod(QStringLiteral("markUpdatesReadByIds"), arguments);
}

kit::Stream<std::vector<Update>> IpcUpdatesRepository::watchUpdates() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchUpdates")),
                    [](const IpcValue& value) { return rowsFromJson(ipcValueToJson(value)); });
}

// Answers calls by method name and keeps one subscription for each open sink. The handlers capture
// this, so the object must stay at its address, which the deleted copy operations ensure.
IpcUpdatesRepositoryHandler::IpcUpdatesRepositoryHandler(EngineContext& context, std::shared_ptr<UpdatesRepository> repository)
    : repository_(std::move(repository)), channel_(std::make_unique<ServerMethodChannel>(context, kUpdatesRepositoryChannel)) {
    channel_->setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> {
        const kit::Json arguments = ipcValueToJson(call.arguments);
        if (call.method == QLatin1String("markQuickActionDone")) {
            // Checked before the conversion, so a wrong argument is reported as an ArgumentError
            // naming "id" and showing the JSON received.
            if (!arguments.is_string()) throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("id"), QStringLiteral("Expected a text"));
            const QString id = QString::fromStdString(arguments.get<std::string>());
            co_await repository_->markQuickActionDone(id);
            co_return IpcValue();
        }
        if (call.method == QLatin1String("markUpdatesReadByIds")) {
            QStringList ids;
            if (!arguments.is_array()) throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("ids"), QStringLiteral("Expected a list of texts"));
            for (const auto& id : arguments) {
                // The whole list is checked before the repository is called. With ["a", 3] the
                // call fails and "a" is not marked either.
                if (!id.is_string()) throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("ids"), QStringLiteral("Expected a list of texts"));
                ids << QString::fromStdString(id.get<std::string>());
            }
            co_await repository_->markUpdatesReadByIds(ids);
            co_return IpcValue();
        }
        throw cannotHandleMethodCall(call.method);
    });
    channel_->setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            if (sink->method() == QLatin1String("watchUpdates")) {
                // Each sink starts a watch of its own. The subscription is stored under the sink's
                // id so that it lasts beyond this handler, and the second handler below erases it
                // by the same id.
                subscriptions_[sink->id()] =
                    serveStream(repository_->watchUpdates(), sink, [](const std::vector<Update>& rows) { return jsonToIpcValue(rowsJson(rows)); });
                return;
            }
            // The error goes out before the close, so the listener learns the reason instead of
            // just seeing the stream end.
            sink->addError(std::make_exception_ptr(
                kit::ArgumentError(sink->method(), QStringLiteral("sink.method"), QStringLiteral("Cannot register event sink handler!"))));
            sink->close();
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Defined here because the header only declares ServerMethodChannel, and unique_ptr needs the full
// type to delete it. The channel is the last member and so is destroyed first, while the
// subscriptions and the repository still exist.
IpcUpdatesRepositoryHandler::~IpcUpdatesRepositoryHandler() = default;

}  // namespace quillane
