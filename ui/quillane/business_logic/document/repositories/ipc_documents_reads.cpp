// The reads and watches of lists across the engines: the proxy's calls and subscriptions and
// the server's answers and streams.
#include "ui/quillane/business_logic/document/repositories/ipc_documents_reads.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

using Json = kit::Json;

// Does not return, so a check that calls it can go on afterwards as if the value had the right
// shape. The error carries the refused value as JSON text beside the argument's name.
[[noreturn]] void badArgument(const Json& value, const QString& name, const QString& message) {
    throw kit::ArgumentError(kit::dumpJsonText(value), name, message);
}

// Checks the type before reading, so a null or a number sent where a text belongs ends in an
// ArgumentError that names it. An empty text passes, as nothing here looks at the content.
QString textOf(const Json& value, const QString& name) {
    if (!value.is_string()) badArgument(value, name, QStringLiteral("Expected a text"));
    return value.get<QString>();
}

// For calls whose whole argument is one bare text, as textArgument builds it. The name is not
// looked up anywhere; it only labels the error.
QString idArgument(const IpcValue& arguments, const QString& name) { return textOf(ipcValueToJson(arguments), name); }

// Returns a reference into the map, so the map must outlive the result. An absent key is refused,
// but a key that holds null passes: callers with an optional value test for null themselves, and
// the sending side has to write the key even when it has no value.
const Json& entry(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key)) badArgument(map, QString::fromLatin1(key), QStringLiteral("Expected a value"));
    return map.at(key);
}

// Instants cross the channel as the text the database converters use. This function and timeJson
// must stay a pair, since the reads by deletion instant match it exactly.
DateTime timeOf(const Json& value, const QString& name) { return converters::dateTimeFromSql(textOf(value, name)); }
Json timeJson(const DateTime& time) { return converters::dateTimeToSql(time); }

// Keeps the order of the array. Anything but an array is refused, so a null reply is never taken
// for an empty list, and one element that cannot be read fails the whole list.
template <class T, class Read>
std::vector<T> listOf(const Json& json, Read read) {
    if (!json.is_array()) throw kit::FormatException(QStringLiteral("Expected a list"), kit::dumpJsonText(json));
    std::vector<T> values;
    values.reserve(json.size());
    for (const auto& value : json) values.push_back(read(value));
    return values;
}

template <class T>
Json jsonList(const std::vector<T>& values) {
    // Started as an array on purpose: a default Json is null, which listOf refuses, while an empty
    // vector has to arrive as [].
    Json list = Json::array();
    for (const auto& value : values) list.push_back(value.toJson());
    return list;
}

// No value becomes JSON null, which optionalAttachmentOf and the decoder in watchDocumentById turn
// back into an empty optional.
template <class T>
Json optionalJson(const std::optional<T>& value) {
    return value ? value->toJson() : Json();
}

// Null means no value, while an empty text stays a value. The name "value" only serves the error
// for other types.
std::optional<QString> optionalTextOf(const Json& json) {
    if (json.is_null()) return std::nullopt;
    return textOf(json, QStringLiteral("value"));
}

std::optional<ZynAttachment> optionalAttachmentOf(const Json& json) {
    if (json.is_null()) return std::nullopt;
    return ZynAttachment::fromJson(json);
}

// {"id", "documentId", "startedAt", "finishedAt" (null while it runs)}, or null for none.
Json meetingJson(const std::optional<DocumentMeeting>& meeting) {
    if (!meeting) return Json();
    Json json = Json::object();
    json["id"] = meeting->id;
    json["documentId"] = meeting->documentId;
    json["startedAt"] = timeJson(meeting->startedAt);
    // The key is written even while the meeting runs, because meetingOf asks for it through entry,
    // which refuses an absent key.
    json["finishedAt"] = meeting->finishedAt ? timeJson(*meeting->finishedAt) : Json();
    return json;
}

// The reverse of meetingJson: null gives no meeting, and an object must hold the four keys that
// function writes. A field added on one side has to be added on the other.
std::optional<DocumentMeeting> meetingOf(const Json& json) {
    if (json.is_null()) return std::nullopt;
    DocumentMeeting meeting;
    meeting.id = textOf(entry(json, "id"), QStringLiteral("id"));
    meeting.documentId = textOf(entry(json, "documentId"), QStringLiteral("documentId"));
    meeting.startedAt = timeOf(entry(json, "startedAt"), QStringLiteral("startedAt"));
    // A null finish leaves the optional empty, which is how a running meeting is told from a
    // finished one.
    if (const Json& finished = entry(json, "finishedAt"); !finished.is_null()) meeting.finishedAt = timeOf(finished, QStringLiteral("finishedAt"));
    return meeting;
}

// A null or a text is refused instead of being read as zero, so a wrong reply cannot pass for a
// count of 0.
std::int64_t integerOf(const Json& json) {
    if (!json.is_number_integer()) throw kit::FormatException(QStringLiteral("Expected an integer"), kit::dumpJsonText(json));
    return json.get<std::int64_t>();
}

// {"documentId": id, "deletedAt": instant}
IpcValue deletedAtArgument(const QString& documentId, const DateTime& deletedAt) {
    // Two values need a map with keys. deletedIdsAnswer picks them out by these same keys, so the
    // order in which they are written does not matter.
    Json map = Json::object();
    map["documentId"] = documentId;
    map["deletedAt"] = timeJson(deletedAt);
    return jsonToIpcValue(map);
}

// Subscribes under the method's name and turns each event from IPC value to JSON to T. The name
// must equal a key that addDocumentsReadStreams fills, and decode must accept what the encoder
// under that key produces. The caller names T, as it cannot be deduced from the arguments. decode
// is copied into the mapping, which outlives this call.
template <class T, class Decode>
kit::Stream<T> watchOver(const std::shared_ptr<ClientMethodChannel>& channel, const char* method, IpcValue argument, Decode decode) {
    return kit::map(channel->receiveBroadcastStream(QString::fromLatin1(method), std::move(argument)),
                    [decode](const IpcValue& value) -> T { return decode(ipcValueToJson(value)); });
}

// The parameters are taken by value because this is a coroutine: they live in its frame, so the
// channel and the argument stay valid while it waits for the reply. With references they could be
// gone by the time it resumes.
QCoro::Task<Json> callOver(std::shared_ptr<ClientMethodChannel> channel, QString method, IpcValue argument) {
    const IpcValue reply = co_await channel->invokeMethod(std::move(method), std::move(argument));
    co_return ipcValueToJson(reply);
}

// Like callOver, but the reply is read as a list of texts directly from the IPC value, the form
// answerIds sends.
QCoro::Task<QStringList> idsOver(std::shared_ptr<ClientMethodChannel> channel, QString method, IpcValue argument) {
    const IpcValue reply = co_await channel->invokeMethod(std::move(method), std::move(argument));
    co_return ipcTextsOf(reply);
}

// The text goes out bare, not inside a map; idArgument reads it on the other side.
IpcValue textArgument(const QString& text) { return IpcValue(text.toStdString()); }

}  // namespace

kit::Stream<std::optional<Document>> IpcDocumentsRepository::watchDocumentById(QString id) {
    // An unknown id is an ordinary event: the server sends null and the watcher receives an empty
    // optional, not an error.
    return watchOver<std::optional<Document>>(channel_, "watchDocumentById", textArgument(id), [](const Json& json) -> std::optional<Document> {
        if (json.is_null()) return std::nullopt;
        return Document::fromJson(json);
    });
}

kit::Stream<std::vector<Document>> IpcDocumentsRepository::watchDocumentsByIds(QStringList ids) {
    // The ids travel as a list of texts, which the server reads with ipcTextsOf instead of
    // idArgument.
    return watchOver<std::vector<Document>>(channel_, "watchDocumentsByIds", ipcTextList(ids),
                                            [](const Json& json) { return listOf<Document>(json, Document::fromJson); });
}

kit::Stream<std::vector<Document>> IpcDocumentsRepository::watchAllDocuments() {
    // There is nothing to pass, so an empty value goes out, and the starter under this name
    // ignores its argument.
    return watchOver<std::vector<Document>>(channel_, "watchAllDocuments", IpcValue(),
                                            [](const Json& json) { return listOf<Document>(json, Document::fromJson); });
}

kit::Stream<std::vector<ShareableDocumentModel>> IpcDocumentsRepository::watchAllShareableDocuments() {
    return watchOver<std::vector<ShareableDocumentModel>>(channel_, "watchAllShareableDocuments", IpcValue(), [](const Json& json) {
        return listOf<ShareableDocumentModel>(json, ShareableDocumentModel::fromJson);
    });
}

kit::Stream<std::vector<ShareableDocumentModel>> IpcDocumentsRepository::watchDocumentsOwnedByTeam(QString teamId) {
    return watchOver<std::vector<ShareableDocumentModel>>(channel_, "watchDocumentsOwnedByTeam", textArgument(teamId), [](const Json& json) {
        return listOf<ShareableDocumentModel>(json, ShareableDocumentModel::fromJson);
    });
}

kit::Stream<std::int64_t> IpcDocumentsRepository::watchDocumentCountByAuthor(QString authorId) {
    // The count travels as a bare number, without a map around it, and integerOf checks its type
    // on arrival.
    return watchOver<std::int64_t>(channel_, "watchDocumentCountByAuthor", textArgument(authorId), integerOf);
}

QCoro::Task<QStringList> IpcDocumentsRepository::getUndeletedTaskIdsByDocumentId(QString documentId) {
    // The literal has to match the key in addDocumentsReadAnswers letter for letter. The compiler
    // does not check it, and a name that is not served is answered with null, not with an error.
    return idsOver(channel_, QStringLiteral("getUndeletedTaskIdsByDocumentId"), textArgument(documentId));
}

// The instant comes first in this signature but second in deletedAtArgument, hence the changed
// order in the call.
QCoro::Task<QStringList> IpcDocumentsRepository::getDeletedTaskIdsByDocumentIdAndDeletedAt(DateTime deletedAt, QString documentId) {
    return idsOver(channel_, QStringLiteral("getDeletedTaskIdsByDocumentIdAndDeletedAt"), deletedAtArgument(documentId, deletedAt));
}

kit::Stream<QStringList> IpcDocumentsRepository::watchCompletedTaskIdsByParentDocumentId(QString documentId) {
    // Goes past watchOver because ipcTextsOf takes the IPC value itself, so no step through JSON
    // is needed. The subscriber watches further down do the same.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchCompletedTaskIdsByParentDocumentId"), textArgument(documentId)),
                    ipcTextsOf);
}

QCoro::Task<QStringList> IpcDocumentsRepository::getUndeletedSublistIdsByDocumentId(QString documentId) {
    return idsOver(channel_, QStringLiteral("getUndeletedSublistIdsByDocumentId"), textArgument(documentId));
}

QCoro::Task<QStringList> IpcDocumentsRepository::getDeletedSublistIdsByDocumentIdAndDeletedAt(DateTime deletedAt, QString documentId) {
    return idsOver(channel_, QStringLiteral("getDeletedSublistIdsByDocumentIdAndDeletedAt"), deletedAtArgument(documentId, deletedAt));
}

kit::Stream<std::vector<Sublist>> IpcDocumentsRepository::watchSublistsByDocumentId(QString documentId) {
    return watchOver<std::vector<Sublist>>(channel_, "watchSublistsByDocumentId", textArgument(documentId),
                                           [](const Json& json) { return listOf<Sublist>(json, Sublist::fromJson); });
}

QCoro::Task<std::optional<QString>> IpcDocumentsRepository::getParentDocumentIdBySublistId(QString sublistId) {
    // The reply is null when no parent is found and a text otherwise. If the read fails on the
    // server, as it does when two live lists hold the sublist, the await throws.
    const Json reply = co_await callOver(channel_, QStringLiteral("getParentDocumentIdBySublistId"), textArgument(sublistId));
    co_return optionalTextOf(reply);
}

kit::Stream<std::optional<QString>> IpcDocumentsRepository::watchParentDocumentIdBySublistId(QString sublistId) {
    return watchOver<std::optional<QString>>(channel_, "watchParentDocumentIdBySublistId", textArgument(sublistId), optionalTextOf);
}

QCoro::Task<QStringList> IpcDocumentsRepository::getUndeletedAttachmentIdsByDocumentId(QString documentId) {
    return idsOver(channel_, QStringLiteral("getUndeletedAttachmentIdsByDocumentId"), textArgument(documentId));
}

QCoro::Task<QStringList> IpcDocumentsRepository::getDeletedAttachmentIdsByDocumentIdAndDeletedAt(DateTime deletedAt, QString documentId) {
    return idsOver(channel_, QStringLiteral("getDeletedAttachmentIdsByDocumentIdAndDeletedAt"), deletedAtArgument(documentId, deletedAt));
}

kit::Stream<std::vector<ZynAttachment>> IpcDocumentsRepository::watchAttachmentsByDocumentId(QString documentId) {
    return watchOver<std::vector<ZynAttachment>>(channel_, "watchAttachmentsByDocumentId", textArgument(documentId),
                                                 [](const Json& json) { return listOf<ZynAttachment>(json, ZynAttachment::fromJson); });
}

QCoro::Task<std::optional<ZynAttachment>> IpcDocumentsRepository::getCoverImageByDocumentId(QString documentId) {
    const Json reply = co_await callOver(channel_, QStringLiteral("getCoverImageByDocumentId"), textArgument(documentId));
    co_return optionalAttachmentOf(reply);
}

kit::Stream<std::optional<DocumentMeeting>> IpcDocumentsRepository::watchMeetingByDocumentId(QString documentId) {
    // meetingOf is passed as it stands, since it already maps null to no meeting; the first event
    // for a list without a meeting is therefore an empty optional.
    return watchOver<std::optional<DocumentMeeting>>(channel_, "watchMeetingByDocumentId", textArgument(documentId), meetingOf);
}

kit::Stream<std::optional<ZynAttachment>> IpcDocumentsRepository::watchCoverImageByDocumentId(QString documentId) {
    return watchOver<std::optional<ZynAttachment>>(channel_, "watchCoverImageByDocumentId", textArgument(documentId), optionalAttachmentOf);
}

kit::Stream<QStringList> IpcDocumentsRepository::watchDocumentTeamSubscriberIds(QString documentId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchDocumentTeamSubscriberIds"), textArgument(documentId)), ipcTextsOf);
}

kit::Stream<QStringList> IpcDocumentsRepository::watchDocumentDirectUserSubscriberIds(QString documentId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchDocumentDirectUserSubscriberIds"), textArgument(documentId)),
                    ipcTextsOf);
}

kit::Stream<QStringList> IpcDocumentsRepository::watchAllDocumentUserSubscriberIds(QString documentId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAllDocumentUserSubscriberIds"), textArgument(documentId)), ipcTextsOf);
}

QCoro::Task<> sendAttachmentLink(std::shared_ptr<ClientMethodChannel> channel, bool adding, DocumentLinkChange change) {
    Json map = Json::object();
    map["documentId"] = change.documentId;
    map["attachmentId"] = change.itemId;
    // An absent sequence id is sent as null and the key is kept, because attachmentLinkOf requires
    // it. The repository then leaves the stored sequence id alone.
    map["sequenceId"] = change.sequenceId ? Json(*change.sequenceId) : Json();
    map["updatedAt"] = timeJson(change.updatedAt);
    const IpcValue argument = jsonToIpcValue(map);
    // The name comes from the same function that addDocumentsReadAnswers uses for its keys, so
    // adding and removing cannot drift apart between the two sides.
    const QString method = documentLinkOperationName(DocumentLinkKind::attachment, adding);
    // The reply holds nothing and is dropped. Waiting for it still matters: it comes after the
    // write has been awaited on the server, and a failure there is thrown here.
    co_await channel->invokeMethod(method, argument);
}

namespace {

using Starter = IpcStreamChannelHandler::StreamStarter;
using Answer = IpcStreamChannelHandler::MethodAnswer;

// Builds a starter from a pointer to a watch that takes one text. It keeps the source and not a
// repository, so the repository is asked for anew on each subscription. The argument is decoded
// before the watch is called, and encode must produce what the proxy's decoder for that name
// expects.
template <class T, class Encode>
Starter streamOf(DocumentsRepositorySource repository, kit::Stream<T> (DocumentsRepository::*watch)(QString), QString name, Encode encode) {
    return [repository, watch, name, encode](const IpcValue& arguments) {
        // std::shared_ptr has no ->* operator, so the member pointer is applied to the raw
        // pointer.
        auto source = (repository().get()->*watch)(idArgument(arguments, name));
        return kit::map(source, [encode](const T& value) { return jsonToIpcValue(encode(value)); });
    };
}

// The watches of ids pass through JSON here, while the one-time reads use ipcTextList. The proxy
// reads both with ipcTextsOf, so the two must arrive in the same form: a list of texts, empty when
// there are none.
Json idsJson(const QStringList& ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back(id);
    return list;
}

Json documentOrNull(const std::optional<Document>& document) { return optionalJson(document); }
Json textOrNull(const std::optional<QString>& text) { return text ? Json(*text) : Json(); }

// Takes over the running read and waits for it once, hence the move. An exception from the read
// passes through to whoever awaits the answer.
QCoro::Task<IpcValue> answerIds(QCoro::Task<QStringList> read) { co_return ipcTextList(co_await std::move(read)); }

QCoro::Task<IpcValue> answerJson(QCoro::Task<Json> read) { co_return jsonToIpcValue(co_await std::move(read)); }

// Holding the shared pointer by value keeps the repository alive in the coroutine's frame until
// the read is done.
QCoro::Task<Json> parentIdJson(std::shared_ptr<DocumentsRepository> repository, QString sublistId) {
    co_return textOrNull(co_await repository->getParentDocumentIdBySublistId(std::move(sublistId)));
}

QCoro::Task<Json> coverJson(std::shared_ptr<DocumentsRepository> repository, QString documentId) {
    co_return optionalJson(co_await repository->getCoverImageByDocumentId(std::move(documentId)));
}

QCoro::Task<IpcValue> answerLink(std::shared_ptr<DocumentsRepository> repository, bool adding, DocumentLinkChange change) {
    if (adding) {
        co_await repository->addLink(DocumentLinkKind::attachment, std::move(change));
    } else {
        co_await repository->removeLink(DocumentLinkKind::attachment, std::move(change));
    }
    // Reached after the link change has been awaited, so a caller that gets this empty answer can
    // read the new state at once.
    co_return IpcValue();
}

// The reverse of sendAttachmentLink. The JSON stays in a local because entry hands out references
// into it.
DocumentLinkChange attachmentLinkOf(const IpcValue& arguments) {
    const Json map = ipcValueToJson(arguments);
    DocumentLinkChange change;
    change.documentId = textOf(entry(map, "documentId"), QStringLiteral("documentId"));
    change.itemId = textOf(entry(map, "attachmentId"), QStringLiteral("attachmentId"));
    const Json& sequenceId = entry(map, "sequenceId");
    // Null leaves the sequence id empty and an integer such as 9 is taken over; another type, such
    // as the text "9", is refused.
    if (!sequenceId.is_null()) {
        if (!sequenceId.is_number_integer()) badArgument(sequenceId, QStringLiteral("sequenceId"), QStringLiteral("Expected an integer"));
        change.sequenceId = sequenceId.get<std::int64_t>();
    }
    change.updatedAt = timeOf(entry(map, "updatedAt"), QStringLiteral("updatedAt"));
    return change;
}

// The {"documentId", "deletedAt"} reads.
Answer deletedIdsAnswer(DocumentsRepositorySource repository, QCoro::Task<QStringList> (DocumentsRepository::*read)(DateTime, QString)) {
    return [repository, read](IpcValue arguments) {
        // Both values are decoded before the repository is asked for, so a bad argument ends the
        // call before a read starts.
        const Json map = ipcValueToJson(arguments);
        const QString documentId = textOf(entry(map, "documentId"), QStringLiteral("documentId"));
        const DateTime deletedAt = timeOf(entry(map, "deletedAt"), QStringLiteral("deletedAt"));
        return answerIds((repository().get()->*read)(deletedAt, documentId));
    };
}

Answer idsAnswer(DocumentsRepositorySource repository, QCoro::Task<QStringList> (DocumentsRepository::*read)(QString), QString name) {
    return [repository, read, name](IpcValue arguments) { return answerIds((repository().get()->*read)(idArgument(arguments, name))); };
}

}  // namespace

// The keys are the names the proxy subscribes with. Assigning through [] replaces a starter
// already stored under the same name. Each starter keeps its own copy of the source, so the table
// may outlive this call's arguments.
void addDocumentsReadStreams(std::map<QString, Starter>& streams, DocumentsRepositorySource repository) {
    using R = DocumentsRepository;
    // Used as a label for argument errors; the proxy sends the id bare and never sends this word
    // with a watch.
    const QString documentId = QStringLiteral("documentId");
    streams[QStringLiteral("watchDocumentById")] = streamOf(repository, &R::watchDocumentById, QStringLiteral("id"), documentOrNull);
    // Written out because streamOf fits only watches that take one text; this one takes a list,
    // and the two after it take nothing.
    streams[QStringLiteral("watchDocumentsByIds")] = [repository](const IpcValue& arguments) {
        return kit::map(repository()->watchDocumentsByIds(ipcTextsOf(arguments)),
                        [](const std::vector<Document>& documents) { return jsonToIpcValue(jsonList(documents)); });
    };
    streams[QStringLiteral("watchAllDocuments")] = [repository](const IpcValue&) {
        return kit::map(repository()->watchAllDocuments(), [](const std::vector<Document>& documents) { return jsonToIpcValue(jsonList(documents)); });
    };
    streams[QStringLiteral("watchAllShareableDocuments")] = [repository](const IpcValue&) {
        return kit::map(repository()->watchAllShareableDocuments(),
                        [](const std::vector<ShareableDocumentModel>& documents) { return jsonToIpcValue(jsonList(documents)); });
    };
    // The template argument has to be spelled out, as streamOf deduces the encoder's type and
    // could not do so from the bare name of a template.
    streams[QStringLiteral("watchDocumentsOwnedByTeam")] = streamOf(repository, &R::watchDocumentsOwnedByTeam, QStringLiteral("teamId"),
                                                                    jsonList<ShareableDocumentModel>);
    streams[QStringLiteral("watchDocumentCountByAuthor")] =
        streamOf(repository, &R::watchDocumentCountByAuthor, QStringLiteral("authorId"), [](std::int64_t count) { return Json(count); });
    streams[QStringLiteral("watchCompletedTaskIdsByParentDocumentId")] =
        streamOf(repository, &R::watchCompletedTaskIdsByParentDocumentId, documentId, idsJson);
    streams[QStringLiteral("watchSublistsByDocumentId")] = streamOf(repository, &R::watchSublistsByDocumentId, documentId, jsonList<Sublist>);
    streams[QStringLiteral("watchParentDocumentIdBySublistId")] =
        streamOf(repository, &R::watchParentDocumentIdBySublistId, QStringLiteral("sublistId"), textOrNull);
    streams[QStringLiteral("watchAttachmentsByDocumentId")] =
        streamOf(repository, &R::watchAttachmentsByDocumentId, documentId, jsonList<ZynAttachment>);
    streams[QStringLiteral("watchMeetingByDocumentId")] = streamOf(repository, &R::watchMeetingByDocumentId, documentId, meetingJson);
    streams[QStringLiteral("watchCoverImageByDocumentId")] =
        streamOf(repository, &R::watchCoverImageByDocumentId, documentId, optionalJson<ZynAttachment>);
    streams[QStringLiteral("watchDocumentTeamSubscriberIds")] = streamOf(repository, &R::watchDocumentTeamSubscriberIds, documentId, idsJson);
    streams[QStringLiteral("watchDocumentDirectUserSubscriberIds")] =
        streamOf(repository, &R::watchDocumentDirectUserSubscriberIds, documentId, idsJson);
    streams[QStringLiteral("watchAllDocumentUserSubscriberIds")] =
        streamOf(repository, &R::watchAllDocumentUserSubscriberIds, documentId, idsJson);
}

// The counterpart of addDocumentsReadStreams for calls with one reply. Here too the keys must
// equal the names the proxy invokes, and an answer already stored under a name is replaced.
void addDocumentsReadAnswers(std::map<QString, Answer>& answers, DocumentsRepositorySource repository) {
    using R = DocumentsRepository;
    const QString documentId = QStringLiteral("documentId");
    answers[QStringLiteral("getUndeletedTaskIdsByDocumentId")] = idsAnswer(repository, &R::getUndeletedTaskIdsByDocumentId, documentId);
    answers[QStringLiteral("getDeletedTaskIdsByDocumentIdAndDeletedAt")] = deletedIdsAnswer(repository, &R::getDeletedTaskIdsByDocumentIdAndDeletedAt);
    answers[QStringLiteral("getUndeletedSublistIdsByDocumentId")] = idsAnswer(repository, &R::getUndeletedSublistIdsByDocumentId, documentId);
    answers[QStringLiteral("getDeletedSublistIdsByDocumentIdAndDeletedAt")] =
        deletedIdsAnswer(repository, &R::getDeletedSublistIdsByDocumentIdAndDeletedAt);
    answers[QStringLiteral("getUndeletedAttachmentIdsByDocumentId")] = idsAnswer(repository, &R::getUndeletedAttachmentIdsByDocumentId, documentId);
    answers[QStringLiteral("getDeletedAttachmentIdsByDocumentIdAndDeletedAt")] =
        deletedIdsAnswer(repository, &R::getDeletedAttachmentIdsByDocumentIdAndDeletedAt);
    // The lambda is not a coroutine itself: it decodes the id and hands it, with the repository,
    // to a coroutine that owns both. Nothing after that point depends on the lambda's captures.
    answers[QStringLiteral("getParentDocumentIdBySublistId")] = [repository](IpcValue arguments) {
        return answerJson(parentIdJson(repository(), idArgument(arguments, QStringLiteral("sublistId"))));
    };
    answers[QStringLiteral("getCoverImageByDocumentId")] = [repository](IpcValue arguments) {
        return answerJson(coverJson(repository(), idArgument(arguments, QStringLiteral("documentId"))));
    };
    // Registers two names, one for adding and one for removing. The flag is captured by value, so
    // each answer keeps its own.
    for (const bool adding : {true, false}) {
        answers[documentLinkOperationName(DocumentLinkKind::attachment, adding)] = [repository, adding](IpcValue arguments) {
            return answerLink(repository(), adding, attachmentLinkOf(arguments));
        };
    }
    // Served although the proxy has no operation that calls it.
    answers[QStringLiteral("getDocumentDirectUserSubscriberIds")] = [repository](IpcValue arguments) {
        const auto id = idArgument(arguments, QStringLiteral("documentId"));
        // The read is called on the database class, so the repository must be of that type. The
        // cast gives null for another implementation, which the next line turns into an error.
        auto database = std::dynamic_pointer_cast<ZynDatabaseDocumentsRepository>(repository());
        if (!database) throw kit::UnsupportedError(QStringLiteral("getDocumentDirectUserSubscriberIds() is served by the database form only"));
        return answerIds(database->getDocumentDirectUserSubscriberIds(id));
    };
}

}  // namespace quillane
