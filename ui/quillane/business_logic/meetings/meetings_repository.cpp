/*
 * Reads and writes meetings, their utterances and their recording chunks, either straight on the
 * database or through a channel to another engine. The database repository turns SQL rows into
 * values and runs each write under the database's lock. The IPC repository sends the same
 * questions as channel calls, and the handler answers them from whichever repository it was given,
 * so the method names, argument shapes and JSON keys of the two must stay equal. Values cross the
 * channel as JSON, and each side checks the shape of what it receives before using it. The use
 * cases at the end drop repeated values from the watches.
 */
#include "ui/quillane/business_logic/meetings/meetings_repository.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/query_results.h"
#include "ui/quillane/database/row_values.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/zyn_utils/duration_text.h"

#include <utility>

namespace quillane {

namespace q = queries;

namespace {

// Mapper for the utterance watch: it keeps the order of the rows, so the sorting is left to the
// query.
std::vector<MeetingUtterance> utterancesOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<MeetingUtterance> utterances;
    utterances.reserve(rows.size());
    for (const auto& row : rows) utterances.push_back(MeetingUtterance::fromRow(row));
    return utterances;
}

// The id is the whole payload, a bare text and not a field of an object. The name serves only the
// error: a payload of 5 fails with an ArgumentError that holds "5" and, for instance, "meetingId".
QString idOf(const IpcValue& arguments, const QString& name) {
    const kit::Json id = ipcValueToJson(arguments);
    if (!id.is_string()) throw kit::ArgumentError(kit::dumpJsonText(id), name, QStringLiteral("Expected a text"));
    return id.get<QString>();
}

QString meetingIdOf(const IpcValue& arguments) { return idOf(arguments, QStringLiteral("meetingId")); }

std::vector<UnacknowledgedRecording> unacknowledgedOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<UnacknowledgedRecording> recordings;
    recordings.reserve(rows.size());
    for (const auto& row : rows) {
        const auto result = UnacknowledgedRecordingsForMeetingResult::fromRow(row);
        // Filled by position, so this order must follow the field order of
        // UnacknowledgedRecording; id and length are both integers, and swapping them would still
        // compile.
        recordings.push_back({result.id, result.source, result.startTimeOffset, result.length});
    }
    return recordings;
}

// Starts from an explicit array, so that no recordings become [] and not null; the client's watch
// refuses anything but an array.
kit::Json recordingsJson(const std::vector<UnacknowledgedRecording>& recordings) {
    kit::Json list = kit::Json::array();
    for (const auto& recording : recordings) list.push_back(recording.toJson());
    return list;
}

// Being [[noreturn]], it ends each refused operation at the call; the operation's name becomes the
// start of the message.
[[noreturn]] void notOverIpc(const char* operation) {
    throw kit::UnsupportedError(QString::fromLatin1(operation) + QStringLiteral("() is not supported over IPC"));
}

}  // namespace

// The keys and units are the ones fromJson reads back: an offset of 1.5 seconds is written as
// 1500000, and the source by name, not by its enum number.
kit::Json UnacknowledgedRecording::toJson() const {
    return kit::Json{{"id", id},
                     {"source", converters::audioSourceName(source)},
                     {"startTimeOffset", std::int64_t(startTimeOffset.count())},
                     {"lengthInBytes", lengthInBytes}};
}

UnacknowledgedRecording UnacknowledgedRecording::fromJson(const kit::Json& json) {
    // Checked before the reader is made, so that a list or a bare number fails with its whole text
    // in the error.
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected a recording"), kit::dumpJsonText(json));
    const JsonReader r(json);
    return {r.integer("id"), converters::audioSourceFromName(r.text("source")), std::chrono::microseconds(r.integer("startTimeOffset")),
            r.integer("lengthInBytes")};
}

QString UnacknowledgedRecording::toString() const {
    // The two texts go into one arg() call, which fills %2 and %3 in a single pass, so a percent
    // sign in the first could not be taken for a marker. The single calls each fill the lowest
    // marker left: id takes %1, the length %4.
    return QStringLiteral("UnacknowledgedRecording{id: %1, source: %2, startTimeOffset: %3, lengthInBytes: %4}")
        .arg(id)
        .arg(converters::audioSourceName(source), zyn::durationText(startTimeOffset.count()))
        .arg(lengthInBytes);
}

// The read runs without the lock that the writes take. As this is a coroutine, a failing read
// reaches the caller when the task is awaited, not at the call.
QCoro::Task<Meeting> ZynDatabaseMeetingsRepository::getMeeting(QString meetingId) {
    co_return Meeting::fromRow(database_->selectOne(q::meetingById, {meetingId}));
}

kit::Stream<std::vector<MeetingUtterance>> ZynDatabaseMeetingsRepository::watchMeetingUtterances(QString meetingId) {
    return database_->watch<std::vector<MeetingUtterance>>(q::utterancesByMeeting, {meetingId}, {}, utterancesOf).stream();
}

kit::Stream<std::optional<Meeting>> ZynDatabaseMeetingsRepository::watchDocumentMeeting(QString documentId) {
    return database_
        ->watch<std::optional<Meeting>>(q::meetingByDocument, {documentId}, {},
                                        [](const std::vector<kit::SqlRow>& rows) -> std::optional<Meeting> {
                                            // Two rows are an error and not a choice of the first,
                                            // so a doubled meeting is not hidden from the watcher.
                                            if (rows.size() > 1)
                                                throw kit::StateError(QStringLiteral("A list has more than one meeting"));
                                            // Must come before front(), which is undefined on an
                                            // empty vector.
                                            if (rows.empty()) return std::nullopt;
                                            return Meeting::fromRow(rows.front());
                                        })
        .stream();
}

QCoro::Task<> ZynDatabaseMeetingsRepository::insertMeeting(QString meetingId, QString documentId, DateTime startedAt) {
    // The lambda refers to the parameters by reference. They live in the coroutine's frame, which
    // the co_await keeps until the locked work is over; returning the inner task without awaiting
    // it would leave them dangling.
    co_await database_->sql().locked([&] {
        database_->write(q::insertOrIgnoreMeeting, {meetingId, documentId, converters::dateTimeToSql(startedAt), kit::sqlNull()});
    });
}

QCoro::Task<> ZynDatabaseMeetingsRepository::insertMeetingUtterance(QString utteranceId, QString meetingId, std::int64_t speakerId,
                                                                    std::chrono::milliseconds startOffset, std::chrono::milliseconds endOffset,
                                                                    QString transcript) {
    co_await database_->sql().locked([&] {
        // The values follow the query's order, not the method's: the speaker comes last here but
        // third in the signature. The offsets are stored as whole milliseconds, so 1.5 seconds is
        // 1500, unlike the microseconds of recordings.
        database_->write(q::insertOrIgnoreMeetingUtterance, {utteranceId, meetingId, std::int64_t(startOffset.count()),
                                                             std::int64_t(endOffset.count()), transcript, speakerId});
    });
}

QCoro::Task<> ZynDatabaseMeetingsRepository::updateFinishedAtOnMeeting(QString meetingId, DateTime finishedAt) {
    // The time is bound first and the id second, the reverse of the method's parameters.
    co_await database_->sql().locked([&] { database_->write(q::updateMeetingEndDate, {converters::dateTimeToSql(finishedAt), meetingId}); });
}

QCoro::Task<> ZynDatabaseMeetingsRepository::insertMeetingRecording(QString meetingId, AudioSource source, std::chrono::microseconds startOffset,
                                                                    std::int64_t lengthInBytes) {
    co_await database_->sql().locked([&] {
        // No id is passed in or handed back; a caller learns a chunk's id from
        // watchUnacknowledgedMeetingRecordings. The resolution is named because recording offsets
        // count in microseconds.
        database_->write(q::insertOrIgnoreMeetingRecording,
                         {meetingId, converters::audioSourceName(source),
                          converters::durationToSql(startOffset, converters::Resolution::microseconds), lengthInBytes});
    });
}

// The id is the one an UnacknowledgedRecording carries, not a meeting's id.
QCoro::Task<> ZynDatabaseMeetingsRepository::markMeetingRecordingAcknowledged(std::int64_t recordingId) {
    co_await database_->sql().locked([&] { database_->write(q::markRecordingAsAcknowledged, {recordingId}); });
}

kit::Stream<std::vector<UnacknowledgedRecording>> ZynDatabaseMeetingsRepository::watchUnacknowledgedMeetingRecordings(QString meetingId) {
    return database_->watch<std::vector<UnacknowledgedRecording>>(q::unacknowledgedRecordingsForMeeting, {meetingId}, {}, unacknowledgedOf)
        .stream();
}

IpcMeetingsRepository::IpcMeetingsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kMeetingsRepositoryChannel)) {}

QCoro::Task<Meeting> IpcMeetingsRepository::getMeeting(QString meetingId) {
    // The coroutine holds its own reference, so the channel outlives the wait even if this
    // repository is destroyed meanwhile. Nothing after the wait may touch the repository's
    // members.
    const std::shared_ptr<ClientMethodChannel> channel = channel_;
    // The id goes as a bare text, the form idOf expects on the other side.
    auto asking = channel->invokeMethod(QStringLiteral("getMeeting"), IpcValue(meetingId.toStdString()));
    const IpcValue meeting = co_await std::move(asking);
    co_return Meeting::fromJson(ipcValueToJson(meeting));
}

kit::Stream<std::vector<MeetingUtterance>> IpcMeetingsRepository::watchMeetingUtterances(QString meetingId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchMeetingUtterances"), IpcValue(meetingId.toStdString())),
                    [](const IpcValue& value) {
                        const kit::Json list = ipcValueToJson(value);
                        // An empty array passes and gives an empty list; null or an object is
                        // refused.
                        if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of utterances"), kit::dumpJsonText(list));
                        std::vector<MeetingUtterance> utterances;
                        for (const auto& utterance : list) utterances.push_back(MeetingUtterance::fromJson(utterance));
                        return utterances;
                    });
}

kit::Stream<std::optional<Meeting>> IpcMeetingsRepository::watchDocumentMeeting(QString documentId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchDocumentMeeting"), IpcValue(documentId.toStdString())),
                    [](const IpcValue& value) -> std::optional<Meeting> {
                        const kit::Json json = ipcValueToJson(value);
                        // Null stands for a list without a meeting and must be caught before
                        // Meeting::fromJson, which is only for a meeting's JSON.
                        if (json.is_null()) return std::nullopt;
                        return Meeting::fromJson(json);
                    });
}

QCoro::Task<> IpcMeetingsRepository::insertMeeting(QString, QString, DateTime) {
    notOverIpc("insertMeeting");
    // Never reached, but it makes this function a coroutine: the error is kept in the task and
    // thrown where that is awaited. Without it the call itself would throw. The two refusals below
    // work the same way.
    co_return;
}

QCoro::Task<> IpcMeetingsRepository::insertMeetingUtterance(QString, QString, std::int64_t, std::chrono::milliseconds, std::chrono::milliseconds,
                                                            QString) {
    notOverIpc("insertMeetingUtterance");
    co_return;
}

QCoro::Task<> IpcMeetingsRepository::updateFinishedAtOnMeeting(QString, DateTime) {
    notOverIpc("updateFinishedAtOnMeeting");
    co_return;
}

QCoro::Task<> IpcMeetingsRepository::insertMeetingRecording(QString meetingId, AudioSource source, std::chrono::microseconds startOffset,
                                                            std::int64_t lengthInBytes) {
    const std::shared_ptr<ClientMethodChannel> channel = channel_;
    // The handler reads these four keys by name. A chunk of 3200 bytes from the microphone at 1.5
    // seconds has the source "mic", the startTimeOffset 1500000 and the lengthInBytes 3200.
    const kit::Json chunk{{"meetingId", meetingId},
                          {"source", converters::audioSourceName(source)},
                          {"startTimeOffset", std::int64_t(startOffset.count())},
                          {"lengthInBytes", lengthInBytes}};
    auto inserting = channel->invokeMethod(QStringLiteral("insertMeetingRecording"), jsonToIpcValue(chunk));
    // The answer holds no value; it is awaited so that the task ends after the other side has
    // answered.
    co_await std::move(inserting);
}

QCoro::Task<> IpcMeetingsRepository::markMeetingRecordingAcknowledged(std::int64_t recordingId) {
    const std::shared_ptr<ClientMethodChannel> channel = channel_;
    // A bare integer, which the handler takes with as_i64; a text or an object would be refused
    // there.
    auto marking = channel->invokeMethod(QStringLiteral("markMeetingRecordingAcknowledged"), IpcValue(recordingId));
    co_await std::move(marking);
}

kit::Stream<std::vector<UnacknowledgedRecording>> IpcMeetingsRepository::watchUnacknowledgedMeetingRecordings(QString meetingId) {
    return kit::map(
        channel_->receiveBroadcastStream(QStringLiteral("watchUnacknowledgedMeetingRecordings"), IpcValue(meetingId.toStdString())),
        [](const IpcValue& value) {
            const kit::Json list = ipcValueToJson(value);
            // Checked before the loop, because iterating over an object would visit its values as
            // if they were recordings.
            if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of recordings"), kit::dumpJsonText(list));
            std::vector<UnacknowledgedRecording> recordings;
            recordings.reserve(list.size());
            for (const auto& recording : list) recordings.push_back(UnacknowledgedRecording::fromJson(recording));
            return recordings;
        });
}

// Each lambda holds the shared repository and not this handler, so the repository lives at least
// as long as the lambdas. The map keys are the names IpcMeetingsRepository calls; renaming one
// means changing both.
IpcMeetingsRepositoryHandler::IpcMeetingsRepositoryHandler(EngineContext& context, std::shared_ptr<MeetingsRepository> repository) {
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams;
    streams[QStringLiteral("watchMeetingUtterances")] = [repository](const IpcValue& arguments) {
        return kit::map(repository->watchMeetingUtterances(meetingIdOf(arguments)), [](const std::vector<MeetingUtterance>& utterances) {
            kit::Json list = kit::Json::array();
            for (const auto& utterance : utterances) list.push_back(utterance.toJson());
            return jsonToIpcValue(list);
        });
    };
    streams[QStringLiteral("watchDocumentMeeting")] = [repository](const IpcValue& arguments) {
        // Without a meeting an empty IpcValue is sent, which the client reads as null and turns
        // back into nullopt.
        return kit::map(repository->watchDocumentMeeting(idOf(arguments, QStringLiteral("documentId"))),
                        [](const std::optional<Meeting>& meeting) { return meeting ? jsonToIpcValue(meeting->toJson()) : IpcValue(); });
    };
    streams[QStringLiteral("watchUnacknowledgedMeetingRecordings")] = [repository](const IpcValue& arguments) {
        return kit::map(repository->watchUnacknowledgedMeetingRecordings(meetingIdOf(arguments)),
                        [](const std::vector<UnacknowledgedRecording>& recordings) { return jsonToIpcValue(recordingsJson(recordings)); });
    };
    std::map<QString, IpcStreamChannelHandler::MethodAnswer> answers;
    // The arguments are taken by value, so they stay in the coroutine's frame while the repository
    // is awaited.
    answers[QStringLiteral("getMeeting")] = [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
        auto reading = repository->getMeeting(meetingIdOf(arguments));
        const Meeting meeting = co_await std::move(reading);
        co_return jsonToIpcValue(meeting.toJson());
    };
    answers[QStringLiteral("insertMeetingRecording")] = [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
        // All four arguments are read and converted before the insert begins, so a missing one or
        // an unknown source name fails with nothing stored.
        const QString meetingId = ipcTextArgument(arguments, "meetingId");
        const QString sourceName = ipcTextArgument(arguments, "source");
        const AudioSource source = converters::audioSourceFromName(sourceName);
        const std::chrono::microseconds startOffset(ipcIntegerArgument(arguments, "startTimeOffset"));
        const std::int64_t lengthInBytes = ipcIntegerArgument(arguments, "lengthInBytes");
        auto inserting = repository->insertMeetingRecording(meetingId, source, startOffset, lengthInBytes);
        co_await std::move(inserting);
        co_return IpcValue();
    };
    answers[QStringLiteral("markMeetingRecordingAcknowledged")] = [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
        // Points into the arguments, which this frame owns, and is null when the payload is no
        // such integer; the check must precede the dereference below.
        const auto* recordingId = arguments.as_i64();
        if (!recordingId)
            throw kit::ArgumentError(QString::fromStdString(arguments.debug()), QStringLiteral("recordingId"), QStringLiteral("Expected an integer"));
        auto marking = repository->markMeetingRecordingAcknowledged(*recordingId);
        co_await std::move(marking);
        co_return IpcValue();
    };
    // Comes last because both maps are moved in: an entry added after this would not be served.
    channel_ = std::make_unique<IpcStreamChannelHandler>(context, kMeetingsRepositoryChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers));
}

// Defined here, where IpcStreamChannelHandler is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
IpcMeetingsRepositoryHandler::~IpcMeetingsRepositoryHandler() = default;

kit::Stream<std::optional<Meeting>> WatchDocumentMeetingUseCase::call(QString documentId) const {
    // The repository's watch may give an equal meeting again after a change; distinct passes a
    // value on only if it differs from the one before.
    return kit::distinct(repository_->watchDocumentMeeting(std::move(documentId)));
}

kit::Stream<std::vector<MeetingUtterance>> WatchMeetingUtterancesUseCase::call(QString meetingId) const {
    // Compares whole lists, so a change to one utterance gives the full list again. Of the lists
    // A, A, B, the watcher gets A and B.
    return kit::distinct(repository_->watchMeetingUtterances(std::move(meetingId)));
}

}  // namespace quillane
