/*
 * Reads from the database which lists hold a task or lie inside another list, and carries
 * repository calls between a window and the engine that owns the database. The proxy turns a call
 * into an IPC value and sends it under a method name; the handler on the same channel checks the
 * value, calls the repository it is given and converts the result back. Method names, JSON keys
 * and value shapes are thus written twice, once per side, and have to change together. A null
 * reply stands for a missing document and also for a finished write.
 */
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/repositories/ipc_documents_reads.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// The queries behind both parent watches have to return document_id, title and emoji under these
// names. A null emoji stays absent instead of becoming an empty text.
TaskParentModel parentOf(const kit::SqlRow& row) {
    return {DocumentIdentifier::document(row.text(QStringLiteral("document_id"))), row.text(QStringLiteral("title")),
            row.textOrNull(QStringLiteral("emoji"))};
}

kit::Json parentsJson(const std::vector<TaskParentModel>& parents) {
    // Starting from an array makes no parents come out as [] and not null, which parentsOf on the
    // other side would refuse.
    kit::Json list = kit::Json::array();
    for (const auto& parent : parents) list.push_back(parent.toJson());
    return list;
}

std::vector<TaskParentModel> parentsOf(const kit::Json& json) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of parents"), kit::dumpJsonText(json));
    std::vector<TaskParentModel> parents;
    // One malformed parent fails the whole list; none is skipped.
    for (const auto& parent : json) parents.push_back(TaskParentModel::fromJson(parent));
    return parents;
}

// The one id a call or a stream is given.
QString idOf(const IpcValue& arguments, const QString& name) {
    const auto* id = arguments.as_string();
    if (!id) throw kit::ArgumentError(QString::fromStdString(arguments.debug()), name, QStringLiteral("Expected a text"));
    return QString::fromStdString(*id);
}

// A free coroutine with parameters by value, because those live in its frame until it ends.
// Captures of a lambda coroutine would stay in the lambda object, which may be gone when the
// repository's answer arrives.
QCoro::Task<IpcValue> answerDocumentIdsThatContainTask(std::shared_ptr<DocumentsRepository> repository, QString taskId) {
    co_return ipcTextList(co_await repository->getDocumentIdsThatContainTask(std::move(taskId)));
}

}  // namespace

QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getDocumentIdsThatContainTask(QString taskId) {
    QStringList ids;
    for (const auto& row : database_->select(queries::documentsContainingTask, {taskId})) ids << row.text(QStringLiteral("id"));
    co_return ids;
}

// The lists inside ?1 at any depth, ?1 itself among them, each once (UNION drops a list met
// again, so a stored cycle ends the walk); whether ?2 is one of them.
constexpr queries::NamedQuery kDocumentInsideDocument{
    "documentInsideDocument",
    "WITH RECURSIVE inside(id) AS (SELECT ?1 UNION SELECT ds.sublist_id FROM documents_sublists AS ds INNER JOIN inside ON "
    "ds.document_id = inside.id) SELECT EXISTS (SELECT 1 FROM inside WHERE id = ?2) AS _c0",
    nullptr, 0, queries::QueryKind::select, "documents_sublists"};

QCoro::Task<bool> ZynDatabaseDocumentsRepository::isDocumentInsideDocument(QString documentId, QString outerId) {
    // The parameters are bound the other way round from the method's own: the outer list is ?1,
    // where the walk starts. With A holding B and B holding C, asking for C inside A collects A,
    // B, C and gives true; asking for A inside C collects only C and gives false.
    const auto rows = database_->select(kDocumentInsideDocument, {outerId, documentId});
    // EXISTS yields 0 or 1 in a single row; the check for no rows has to come first, as front() on
    // an empty result is undefined.
    co_return !rows.empty() && rows.front().integer(QStringLiteral("_c0")) != 0;
}

kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> ZynDatabaseDocumentsRepository::watchParentDocumentsBySubtaskIds(QStringList subtaskIds) {
    // The ids travel as the list argument, apart from the single parameters, which are empty here.
    // The mapper below holds its own copy of them, since it runs again long after this call has
    // returned.
    kit::SqlParams list;
    for (const auto& id : subtaskIds) list.emplace_back(id);
    return database_
        ->watch<BulkTaskData<std::vector<TaskParentModel>>>(queries::listParentDocumentsBySubtaskIds, {}, list,
                                                            [subtaskIds](const std::vector<kit::SqlRow>& rows) {
                                                                // Every requested task has an entry, empty when no live list holds it.
                                                                BulkTaskData<std::vector<TaskParentModel>> parents;
                                                                // Indexing alone creates the empty entry, and a
                                                                // repeated id just meets it again. For ids a and b
                                                                // with one row for a, the result is a with one
                                                                // parent and b with none.
                                                                for (const auto& id : subtaskIds) parents.dataByTaskId[id];
                                                                for (const auto& row : rows) {
                                                                    // A task held by two lists gets both parents, in the
                                                                    // order of the rows.
                                                                    parents.dataByTaskId[row.text(QStringLiteral("task_id"))].push_back(parentOf(row));
                                                                }
                                                                return parents;
                                                            })
        .stream();
}

kit::Stream<std::vector<TaskParentModel>> ZynDatabaseDocumentsRepository::watchParentDocumentsBySubtaskId(QString subtaskId) {
    return database_
        ->watch<std::vector<TaskParentModel>>(queries::listParentDocumentsBySubtaskId, {subtaskId}, {},
                                              [](const std::vector<kit::SqlRow>& rows) {
                                                  // A task without a matching list delivers an empty
                                                  // vector, so a watcher can tell no parents from no
                                                  // result yet.
                                                  std::vector<TaskParentModel> parents;
                                                  for (const auto& row : rows) parents.push_back(parentOf(row));
                                                  return parents;
                                              })
        .stream();
}

IpcDocumentsRepository::IpcDocumentsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kDocumentsRepositoryChannel)) {}

QCoro::Task<QStringList> IpcDocumentsRepository::getDocumentIdsThatContainTask(QString taskId) {
    // The copy keeps the channel alive in the coroutine's frame while it waits, even if this
    // repository is destroyed before the reply; nothing after the wait touches a member.
    auto channel = channel_;
    const IpcValue argument(taskId.toStdString());
    const auto reply = co_await channel->invokeMethod(QStringLiteral("getDocumentIdsThatContainTask"), argument);
    co_return ipcTextsOf(reply);
}

kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> IpcDocumentsRepository::watchParentDocumentsBySubtaskIds(QStringList subtaskIds) {
    // parentsOf reads each task's value, mirroring the handler, which writes them with
    // parentsJson.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchParentDocumentsBySubtaskIds"), ipcTextList(subtaskIds)),
                    [](const IpcValue& value) { return BulkTaskData<std::vector<TaskParentModel>>::fromJson(ipcValueToJson(value), parentsOf); });
}

kit::Stream<std::vector<TaskParentModel>> IpcDocumentsRepository::watchParentDocumentsBySubtaskId(QString subtaskId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchParentDocumentsBySubtaskId"), IpcValue(subtaskId.toStdString())),
                    [](const IpcValue& value) { return parentsOf(ipcValueToJson(value)); });
}

namespace {

// Its callers are coroutines, so the error is stored in the returned task and surfaces when that
// task is awaited, not at the call itself.
[[noreturn]] void notOverIpc(const QString& operation) {
    throw kit::UnsupportedError(operation + QStringLiteral("() is not supported over IPC"));
}

// Null means that the deletion instant is to be cleared. Any other value that is not a string is
// refused, so a number is never read as a time.
std::optional<DateTime> optionalTimeOf(const kit::Json& json) {
    if (json.is_null()) return std::nullopt;
    if (!json.is_string()) throw kit::ArgumentError(kit::dumpJsonText(json), QStringLiteral("deletedAt"), QStringLiteral("Expected a time"));
    return converters::dateTimeFromSql(json.get<QString>());
}

// Uses the database's text form, which optionalTimeOf parses on the other side.
kit::Json optionalTimeJson(const std::optional<DateTime>& time) {
    return time ? kit::Json(converters::dateTimeToSql(*time)) : kit::Json();
}

QCoro::Task<IpcValue> answerDocumentById(std::shared_ptr<DocumentsRepository> repository, QString id) {
    const auto document = co_await repository->getDocumentById(std::move(id));
    // A missing document is answered with null, which the proxy's getDocumentById turns back into
    // none.
    co_return document ? jsonToIpcValue(document->toJson()) : IpcValue();
}

QCoro::Task<IpcValue> answerUpsert(std::shared_ptr<DocumentsRepository> repository, Document document) {
    // The empty reply is sent only after the write has finished; a failed write leaves here as an
    // exception instead.
    co_await repository->upsertDocument(std::move(document));
    co_return IpcValue();
}

QCoro::Task<IpcValue> answerDeletedAt(std::shared_ptr<DocumentsRepository> repository, QString id, std::optional<DateTime> deletedAt) {
    co_await repository->changeDocumentDeletedAt(std::move(id), std::move(deletedAt));
    co_return IpcValue();
}

QCoro::Task<IpcValue> answerDelete(std::shared_ptr<DocumentsRepository> repository, QString id) {
    co_await repository->deleteDocument(std::move(id));
    co_return IpcValue();
}

// Checks that the key is there, not that its value is set: a null timestamp passes and a missing
// one throws. The result refers into the given JSON, so the caller must keep that object alive
// while using it.
const kit::Json& mapArgument(const kit::Json& arguments, const char* key) {
    if (!arguments.is_object() || !arguments.contains(key)) {
        throw kit::ArgumentError(kit::dumpJsonText(arguments), QString::fromLatin1(key), QStringLiteral("Expected a value"));
    }
    return arguments.at(key);
}

}  // namespace

QCoro::Task<std::optional<Document>> IpcDocumentsRepository::getDocumentById(QString id) {
    auto channel = channel_;
    const IpcValue argument(id.toStdString());
    const auto reply = co_await channel->invokeMethod(QStringLiteral("getDocumentById"), argument);
    // Has to come before the conversion, since null is not a document.
    if (reply.is_null()) co_return std::nullopt;
    co_return Document::fromJson(ipcValueToJson(reply));
}

QCoro::Task<std::vector<EventReference>> IpcDocumentsRepository::getAllDocumentsReferences() {
    notOverIpc(QStringLiteral("getAllDocumentsReferences"));
    // Never reached, but the co_return is what makes this function a coroutine; without it the
    // error would be thrown straight at the caller.
    co_return {};
}

QCoro::Task<> IpcDocumentsRepository::upsertDocument(Document document) {
    auto channel = channel_;
    const IpcValue argument = jsonToIpcValue(document.toJson());
    co_await channel->invokeMethod(QStringLiteral("upsertDocument"), argument);
}

QCoro::Task<> IpcDocumentsRepository::update(QString, DocumentRowUpdate) {
    notOverIpc(QStringLiteral("update"));
    co_return;
}

QCoro::Task<bool> IpcDocumentsRepository::isDocumentInsideDocument(QString, QString) {
    // Fails instead of answering false, so a caller can't mistake an unsupported check for a list
    // that isn't nested.
    notOverIpc(QStringLiteral("isDocumentInsideDocument"));
    co_return false;
}

QCoro::Task<> IpcDocumentsRepository::changeDocumentDeletedAt(QString documentId, std::optional<DateTime> deletedAt) {
    auto channel = channel_;
    kit::Json arguments = kit::Json::object();
    arguments["documentId"] = documentId;
    // The key is written even without an instant, as null, because the handler refuses a map that
    // lacks it. Its name is timestamp on both sides, unlike the parameter's.
    arguments["timestamp"] = optionalTimeJson(deletedAt);
    const IpcValue argument = jsonToIpcValue(arguments);
    co_await channel->invokeMethod(QStringLiteral("changeDocumentDeletedAt"), argument);
}

QCoro::Task<> IpcDocumentsRepository::deleteDocument(QString id) {
    auto channel = channel_;
    const IpcValue argument(id.toStdString());
    co_await channel->invokeMethod(QStringLiteral("deleteDocument"), argument);
}

QCoro::Task<> IpcDocumentsRepository::addLink(DocumentLinkKind kind, DocumentLinkChange change) {
    // Adding a task, for example, fails with "addTaskToDocument() is not supported over IPC". The
    // call doesn't return, so only attachments reach the send below.
    if (kind != DocumentLinkKind::attachment) notOverIpc(documentLinkOperationName(kind, true));
    co_await sendAttachmentLink(channel_, true, std::move(change));
}

QCoro::Task<> IpcDocumentsRepository::removeLink(DocumentLinkKind kind, DocumentLinkChange change) {
    // The false picks the removal's name for the message, such as removeSubscriberFromDocument.
    if (kind != DocumentLinkKind::attachment) notOverIpc(documentLinkOperationName(kind, false));
    co_await sendAttachmentLink(channel_, false, std::move(change));
}

// Collects stream starters and method answers by name, then moves both maps into the channel
// handler. The lambdas hold copies of the getter and not this object, and ask it for the
// repository at each call.
IpcDocumentsRepositoryHandler::IpcDocumentsRepositoryHandler(EngineContext& context, RepositoryGetter repository) {
    using Starter = IpcStreamChannelHandler::StreamStarter;
    std::map<QString, Starter> streams{
            {QStringLiteral("watchParentDocumentsBySubtaskIds"),
             [repository](const IpcValue& arguments) {
                 // Only a changed map goes: the watch re-runs at every change of its tables.
                 return kit::map(kit::distinct(repository()->watchParentDocumentsBySubtaskIds(ipcTextsOf(arguments))),
                                 [](const BulkTaskData<std::vector<TaskParentModel>>& parents) {
                                     return jsonToIpcValue(parents.toJson(parentsJson));
                                 });
             }},
            {QStringLiteral("watchParentDocumentsBySubtaskId"),
             [repository](const IpcValue& arguments) {
                 return kit::map(repository()->watchParentDocumentsBySubtaskId(idOf(arguments, QStringLiteral("subtaskId"))),
                                 [](const std::vector<TaskParentModel>& parents) { return jsonToIpcValue(parentsJson(parents)); });
             }}};
    // Arguments are converted before the answering coroutine starts, so a malformed one throws
    // from the lambda and no repository method is called.
    std::map<QString, IpcStreamChannelHandler::MethodAnswer> answers{
            {QStringLiteral("getDocumentIdsThatContainTask"),
             [repository](IpcValue arguments) {
                 return answerDocumentIdsThatContainTask(repository(), idOf(arguments, QStringLiteral("taskId")));
             }},
            {QStringLiteral("getDocumentById"),
             [repository](IpcValue arguments) { return answerDocumentById(repository(), idOf(arguments, QStringLiteral("id"))); }},
            {QStringLiteral("upsertDocument"),
             [repository](IpcValue arguments) { return answerUpsert(repository(), Document::fromJson(ipcValueToJson(arguments))); }},
            {QStringLiteral("changeDocumentDeletedAt"),
             [repository](IpcValue arguments) {
                 // Kept as a named local because id refers into it. The answering coroutine gets
                 // its own copies of the text and the instant, so this may go when the lambda
                 // returns.
                 const kit::Json json = ipcValueToJson(arguments);
                 const kit::Json& id = mapArgument(json, "documentId");
                 if (!id.is_string()) throw kit::ArgumentError(kit::dumpJsonText(id), QStringLiteral("documentId"), QStringLiteral("Expected a text"));
                 return answerDeletedAt(repository(), id.get<QString>(), optionalTimeOf(mapArgument(json, "timestamp")));
             }},
            {QStringLiteral("deleteDocument"),
             [repository](IpcValue arguments) { return answerDelete(repository(), idOf(arguments, QStringLiteral("id"))); }}};
    // These add the remaining reads and must run before the maps are moved into the channel
    // handler below.
    addDocumentsReadStreams(streams, repository);
    addDocumentsReadAnswers(answers, repository);
    // A stream this side does not serve starts nothing: the client's stream gets no value and
    // no error.
    channel_ = std::make_unique<IpcStreamChannelHandler>(context, kDocumentsRepositoryChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::answerNull, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::ignore);
}

// Defined here because the header only declares IpcStreamChannelHandler, and unique_ptr needs the
// complete type to delete it.
IpcDocumentsRepositoryHandler::~IpcDocumentsRepositoryHandler() = default;

}  // namespace quillane
