/*
 * Carries the delta documents repository over an IPC method channel, with a client and a handler
 * that open the same channel name. The client turns a call into a method name and JSON arguments;
 * the handler runs it on the repository it is given and sends the result back as JSON, with null
 * standing for a missing row or timestamp. Watches travel as broadcast streams, whose
 * subscriptions the handler keeps by sink id until the sink is cancelled. Method names, keys and
 * argument shapes are plain strings and JSON on both ends, so a change to one end needs the same
 * change to the other.
 */
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/ipc_json_arguments.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/ipc/shared_text_lists.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <memory>
#include <string>

namespace quillane {

namespace {

kit::Json rowsJson(const std::vector<PersistedDeltaDocument>& rows) {
    kit::Json list = kit::Json::array();
    for (const auto& row : rows) list.push_back(row.toJson());
    return list;
}

// Null or an object throws FormatException instead of passing for an empty table; only an empty
// array gives an empty vector.
std::vector<PersistedDeltaDocument> rowsOf(const kit::Json& json) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of delta documents"), kit::dumpJsonText(json));
    std::vector<PersistedDeltaDocument> rows;
    for (const auto& row : json) rows.push_back(PersistedDeltaDocument::fromJson(row));
    return rows;
}

// Reads what optionalRowJson writes: a row that does not exist travels as JSON null, so null is an
// answer here and not an error.
std::optional<PersistedDeltaDocument> optionalRowOf(const kit::Json& json) {
    if (json.is_null()) return std::nullopt;
    return PersistedDeltaDocument::fromJson(json);
}

kit::Json optionalRowJson(const std::optional<PersistedDeltaDocument>& row) { return row ? row->toJson() : kit::Json(); }

// Used for replies on the client and for the watched task ids on the handler. One item that is not
// a string fails the whole list, so a caller never gets a shortened one.
QStringList textsOf(const kit::Json& json) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of texts"), kit::dumpJsonText(json));
    QStringList out;
    for (const auto& item : json) {
        if (!item.is_string()) throw kit::FormatException(QStringLiteral("Expected a list of texts"), kit::dumpJsonText(json));
        out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

kit::Json bulkJson(const BulkTaskData<PersistedDeltaDocument>& documents) {
    return documents.toJson([](const PersistedDeltaDocument& d) { return d.toJson(); });
}

// Serves the bodies of many tasks, each value only when its JSON differs from the one sent
// before. The watch is run again at every change of the table that touches one of its tasks, and
// mostly reads what it read before (another of them written with the same body). What is kept
// between two values is a digest of the last one's text, not the last map of thousands of rows
// with their deltas.
kit::Subscription serveChangedBodies(const kit::Stream<BulkTaskData<PersistedDeltaDocument>>& source, const ServerEventSinkPtr& sink) {
    // The callbacks hold the sink weakly, so a running watch does not keep it alive; once it is
    // gone, values, errors and the close are dropped.
    std::weak_ptr<ServerMethodChannelEventSink> weak = sink;
    // Shared so that each call of the listener sees the digest the previous call stored. It starts
    // empty and a SHA-256 digest has 32 bytes, so the first value is sent even when its map is
    // empty.
    auto sent = std::make_shared<QByteArray>();
    return source.listen(
        [weak, sent](const BulkTaskData<PersistedDeltaDocument>& documents) {
            const auto live = weak.lock();
            if (!live) return;
            const kit::Json json = bulkJson(documents);
            // The text serves only for the comparison; the JSON itself is what is sent. The
            // replace handler puts a substitute character for invalid UTF-8, where the default
            // handler would throw and end the value here.
            const std::string text = json.dump(-1, ' ', false, kit::Json::error_handler_t::replace);
            QByteArray digest = QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha256);
            // Compares with the last value sent and no earlier one: bodies arriving as A, A, B, A
            // go out as A, B, A.
            if (digest == *sent) return;
            *sent = std::move(digest);
            live->add(jsonToIpcValue(json));
        },
        [weak](std::exception_ptr error) {
            // An error is passed on without touching the digest, so a value equal to the last one
            // sent is still held back after it.
            if (const auto live = weak.lock()) live->addError(std::move(error));
        },
        [weak] {
            if (const auto live = weak.lock()) live->close();
        });
}

}  // namespace

IpcDeltaDocumentsRepository::IpcDeltaDocumentsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kDeltaDocumentsRepositoryChannel)) {}

// The identifier is the whole argument here, not a member under a key; the handler parses the
// sink's arguments directly as an identifier. A null value from the stream means the body has no
// stored row.
kit::Stream<std::optional<PersistedDeltaDocument>> IpcDeltaDocumentsRepository::watch(DocumentIdentifier identifier) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watch"), jsonToIpcValue(identifier.toJson())),
                    [](const IpcValue& value) { return optionalRowOf(ipcValueToJson(value)); });
}

QCoro::Task<std::optional<PersistedDeltaDocument>> IpcDeltaDocumentsRepository::get(DocumentIdentifier identifier) {
    // Unlike watch and deleteByIdentifier, which send the bare identifier, this call puts it under
    // "identifier", and handleCall looks for it there.
    const IpcValue arguments = jsonToIpcValue(kit::Json{{"identifier", identifier.toJson()}});
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("get"), arguments);
    co_return optionalRowOf(ipcValueToJson(result));
}

QCoro::Task<std::vector<PersistedDeltaDocument>> IpcDeltaDocumentsRepository::getAll() {
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("getAll"));
    co_return rowsOf(ipcValueToJson(result));
}

QCoro::Task<QStringList> IpcDeltaDocumentsRepository::getDeltaDocumentIds() {
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("getDeltaDocumentIds"));
    co_return textsOf(ipcValueToJson(result));
}

// The time crosses as the SQL text of the column converters, the same form insert uses for
// lastUpdated. Null means there is no latest time and becomes nullopt before any parsing.
QCoro::Task<std::optional<DateTime>> IpcDeltaDocumentsRepository::getLatestUpdatedTimestamp() {
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("getLatestUpdatedTimestamp"));
    const kit::Json json = ipcValueToJson(result);
    if (json.is_null()) co_return std::nullopt;
    co_return converters::dateTimeFromSql(QString::fromStdString(json.get<std::string>()));
}

QCoro::Task<QStringList> IpcDeltaDocumentsRepository::getSublistIdsByDocumentParentId(QString parentId) {
    // Sent as a bare string; handleCall refuses any other kind of value for this method.
    const IpcValue arguments(parentId.toStdString());
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("getSublistIdsByDocumentParentId"), arguments);
    co_return textsOf(ipcValueToJson(result));
}

QCoro::Task<std::vector<std::pair<QString, QStringList>>> IpcDeltaDocumentsRepository::getSublistIdsByDocumentIds() {
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("getSublistIdsByDocumentIds"));
    const kit::Json json = ipcValueToJson(result);
    std::vector<std::pair<QString, QStringList>> out;
    // The reply is an object from document id to its sublist ids: {"a": ["x", "y"]} gives the
    // single pair ("a", [x, y]). The pairs follow the object's key iteration, so the order the
    // repository returned them in is not something to rely on.
    for (auto it = json.begin(); it != json.end(); ++it) out.emplace_back(QString::fromStdString(it.key()), textsOf(it.value()));
    co_return out;
}

// Every value is the complete map for the given tasks and not a difference from the last one. The
// handler leaves out repeats, so silence means the bodies read the same as before.
kit::Stream<BulkTaskData<PersistedDeltaDocument>> IpcDeltaDocumentsRepository::watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchTaskDeltaDocumentsByTaskIds"), ipcTextList(taskIds)),
                    [](const IpcValue& value) {
                        return BulkTaskData<PersistedDeltaDocument>::fromJson(ipcValueToJson(value), PersistedDeltaDocument::fromJson);
                    });
}

QCoro::Task<> IpcDeltaDocumentsRepository::insert(DocumentIdentifier identifier, kit::Delta contents, std::optional<DateTime> lastUpdated,
                                                  std::int64_t version, std::optional<kit::Delta> changesBeingCurrentlyPushed,
                                                  std::optional<kit::Delta> queuedChanges,
                                                  std::optional<std::vector<QString>> queuedChangesOrigins) {
    // Passed by address to the toMap calls below, so it has to be a named local that outlives
    // them.
    const auto delta = deltaIpcOptionalSerializer();
    // The three queue arguments are wrapped, and nullopt is sent as absent, never as a present
    // null; the handler turns absent back into nullopt. lastUpdated has no wrapper: its key is
    // written each time, with null for no time, because the handler asks for it as a required
    // argument.
    const kit::Json json{
        {"identifier", identifier.toJson()},
        {"lastUpdated", lastUpdated ? kit::Json(converters::dateTimeToSql(*lastUpdated)) : kit::Json()},
        {"version", version},
        {"contents", contents.toJson()},
        {"changesBeingCurrentlyPushed", (changesBeingCurrentlyPushed ? IpcOptional<kit::Delta>::of(changesBeingCurrentlyPushed)
                                                                     : IpcOptional<kit::Delta>::absent()).toMap(&delta)},
        {"queuedChanges", (queuedChanges ? IpcOptional<kit::Delta>::of(queuedChanges) : IpcOptional<kit::Delta>::absent()).toMap(&delta)},
        {"queuedChangesOrigins", (queuedChangesOrigins ? IpcListOptional<QString>::of(queuedChangesOrigins)
                                                       : IpcListOptional<QString>::absent()).toMap()},
    };
    const IpcValue arguments = jsonToIpcValue(json);
    co_await channel_->invokeMethod(QStringLiteral("insert"), arguments);
}

QCoro::Task<> IpcDeltaDocumentsRepository::update(DocumentIdentifier identifier, DeltaDocumentFields fields) {
    kit::Json json{{"identifier", identifier.toJson()}};
    // The fields are merged beside the identifier in one flat object, which the handler hands
    // whole to DeltaDocumentFields::fromJson. Merging overwrites equal keys, so no field may be
    // serialized as "identifier", or it would replace the row's own.
    json.update(fields.toJson());
    const IpcValue arguments = jsonToIpcValue(json);
    co_await channel_->invokeMethod(QStringLiteral("update"), arguments);
}

QCoro::Task<> IpcDeltaDocumentsRepository::deleteByIdentifier(DocumentIdentifier identifier) {
    const IpcValue arguments = jsonToIpcValue(identifier.toJson());
    co_await channel_->invokeMethod(QStringLiteral("deleteByIdentifier"), arguments);
}

QCoro::Task<> IpcDeltaDocumentsRepository::clear() { co_await channel_->invokeMethod(QStringLiteral("clear")); }

QCoro::Task<std::vector<PersistedDeltaDocument>> IpcDeltaDocumentsRepository::createInitialDeltaDocuments() {
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("createInitialDeltaDocuments"));
    co_return rowsOf(ipcValueToJson(result));
}

// Events arrive in batches, and one stream value is one whole batch in the repository's order.
kit::Stream<std::vector<DeltaDocumentsRepositoryEvent>> IpcDeltaDocumentsRepository::watchEvents() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchEvents")),
                    [](const IpcValue& value) { return deltaDocumentsRepositoryEventsFromJson(ipcValueToJson(value)); });
}

namespace {

// Runs one named call and returns its reply, with JSON null for calls that have no result. The
// parameters are references kept across suspensions, so the caller must await this task while the
// repository, method name and arguments are still alive; the method call handler does so from its
// own coroutine frame.
QCoro::Task<kit::Json> handleCall(DeltaDocumentsRepository& repository, const QString& method, const kit::Json& args) {
    if (method == QLatin1String("getLatestUpdatedTimestamp")) {
        const auto latest = co_await repository.getLatestUpdatedTimestamp();
        co_return latest ? kit::Json(converters::dateTimeToSql(*latest)) : kit::Json();
    }
    if (method == QLatin1String("getDeltaDocumentIds")) co_return delta_ipc::textsJson(co_await repository.getDeltaDocumentIds());
    if (method == QLatin1String("getSublistIdsByDocumentParentId")) {
        if (!args.is_string()) throw kit::FormatException(QStringLiteral("Expected a parent id"), kit::dumpJsonText(args));
        co_return delta_ipc::textsJson(co_await repository.getSublistIdsByDocumentParentId(QString::fromStdString(args.get<std::string>())));
    }
    if (method == QLatin1String("clear")) {
        co_await repository.clear();
        co_return kit::Json();
    }
    if (method == QLatin1String("getAll")) co_return rowsJson(co_await repository.getAll());
    if (method == QLatin1String("get")) {
        const auto identifier = DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier"));
        co_return optionalRowJson(co_await repository.get(identifier));
    }
    if (method == QLatin1String("insert")) {
        const auto delta = deltaIpcOptionalSerializer();
        const auto identifier = DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier"));
        const kit::Json& when = delta_ipc::requiredArgument(args, "lastUpdated");
        std::optional<DateTime> lastUpdated;
        // Null has to be ruled out first, since reading it as a string would throw; it leaves
        // lastUpdated empty.
        if (!when.is_null()) lastUpdated = converters::dateTimeFromSql(QString::fromStdString(when.get<std::string>()));
        const std::int64_t version = delta_ipc::requiredArgument(args, "version").get<std::int64_t>();
        kit::Delta contents = kit::Delta::fromJson(delta_ipc::requiredArgument(args, "contents"));
        // A missing key, an absent wrapper and a present wrapper around null all end as nullopt.
        // The contains check must come before the lookup, because args is const and indexing a
        // const JSON object requires the key to exist.
        auto optionalDelta = [&](const char* key) -> std::optional<kit::Delta> {
            if (!args.contains(key)) return std::nullopt;
            const auto value = IpcOptional<kit::Delta>::fromMap(args[key], &delta);
            return value.present() ? value.value() : std::nullopt;
        };
        std::optional<std::vector<QString>> origins;
        // Same rule as for the deltas, with the list form of the wrapper: the origins stay nullopt
        // unless a present list was sent, and a present empty list stays an empty list.
        if (args.contains("queuedChangesOrigins")) {
            const auto value = IpcListOptional<QString>::fromMap(args["queuedChangesOrigins"]);
            if (value.present()) origins = value.value();
        }
        co_await repository.insert(identifier, std::move(contents), std::move(lastUpdated), version,
                                   optionalDelta("changesBeingCurrentlyPushed"), optionalDelta("queuedChanges"), std::move(origins));
        co_return kit::Json();
    }
    if (method == QLatin1String("update")) {
        const auto identifier = DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier"));
        // Receives the full argument object, identifier included, matching the flat form the
        // client's update builds.
        co_await repository.update(identifier, DeltaDocumentFields::fromJson(args));
        co_return kit::Json();
    }
    if (method == QLatin1String("deleteByIdentifier")) {
        co_await repository.deleteByIdentifier(DocumentIdentifier::fromJson(args));
        co_return kit::Json();
    }
    if (method == QLatin1String("createInitialDeltaDocuments")) co_return rowsJson(co_await repository.createInitialDeltaDocuments());
    if (method == QLatin1String("getSublistIdsByDocumentIds")) {
        const auto lists = co_await repository.getSublistIdsByDocumentIds();
        kit::Json map = kit::Json::object();
        // Assigning by key means that an id listed twice by the repository keeps only its last
        // list.
        for (const auto& [id, sublists] : lists) map[id.toStdString()] = delta_ipc::textsJson(sublists);
        co_return map;
    }
    // Reached when no branch matched, so a method added to the client needs a branch above before
    // it can be answered.
    throw kit::ArgumentError(method, QStringLiteral("call.method"), QStringLiteral("Unknown method call."));
}

}  // namespace

IpcDeltaDocumentsRepositoryHandler::IpcDeltaDocumentsRepositoryHandler(EngineContext& context,
                                                                       std::function<std::shared_ptr<DeltaDocumentsRepository>()> repository)
    : repository_(std::move(repository)), channel_(std::make_unique<ServerMethodChannel>(context, kDeltaDocumentsRepositoryChannel)) {
    channel_->setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> {
        // The repository is asked for at each call and not once at construction. The local pointer
        // lives in the coroutine frame and keeps that repository alive until the reply is ready.
        auto repository = repository_();
        const kit::Json args = ipcValueToJson(call.arguments);
        const kit::Json result = co_await handleCall(*repository, call.method, args);
        co_return jsonToIpcValue(result);
    });
    // The first callback starts a watch and stores its subscription under the sink's id; the
    // second erases that entry when the sink is cancelled. Both use the same id, so several
    // listeners to one method are kept apart.
    channel_->setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            auto repository = repository_();
            const kit::Json args = ipcValueToJson(sink->arguments());
            // A watch that cannot start, through an unknown method or a task list that is not all
            // strings, reports the error on its sink and then closes it. The listener gets an
            // ending instead of waiting for values that will not come.
            try {
                if (sink->method() == QLatin1String("watch")) {
                    subscriptions_[sink->id()] = serveStream(repository->watch(DocumentIdentifier::fromJson(args)), sink,
                                                             [](const std::optional<PersistedDeltaDocument>& row) {
                                                                 return jsonToIpcValue(optionalRowJson(row));
                                                             });
                } else if (sink->method() == QLatin1String("watchTaskDeltaDocumentsByTaskIds")) {
                    // Only a changed map goes. The ids are the same strings as the page's other
                    // watches over them keep.
                    subscriptions_[sink->id()] =
                        serveChangedBodies(repository->watchTaskDeltaDocumentsByTaskIds(sharedTextList(textsOf(args))), sink);
                } else if (sink->method() == QLatin1String("watchEvents")) {
                    subscriptions_[sink->id()] = serveStream(repository->watchEvents(), sink,
                                                             [](const std::vector<DeltaDocumentsRepositoryEvent>& batch) {
                                                                 return jsonToIpcValue(deltaDocumentsRepositoryEventsToJson(batch));
                                                             });
                } else {
                    throw kit::ArgumentError(sink->method(), QStringLiteral("sink.method"),
                                             QStringLiteral("Cannot register event sink handler!"));
                }
            } catch (...) {
                sink->addError(std::current_exception());
                sink->close();
            }
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Defined here, where ServerMethodChannel is a complete type, as deleting it through a unique_ptr
// requires.
IpcDeltaDocumentsRepositoryHandler::~IpcDeltaDocumentsRepositoryHandler() = default;

std::shared_ptr<void> serveDeltaDocumentsRepository(EngineContext& context,
                                                    std::function<std::shared_ptr<DeltaDocumentsRepository>()> repository) {
    // The caller gets an opaque handle and serves the repository for as long as it holds it. The
    // shared_ptr<void> still remembers the real type, so releasing the last copy runs the
    // handler's destructor.
    return std::make_shared<IpcDeltaDocumentsRepositoryHandler>(context, std::move(repository));
}

}  // namespace quillane
