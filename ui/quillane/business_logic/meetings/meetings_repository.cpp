#include "ui/quillane/business_logic/meetings/meetings_repository.h"

#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace q = queries;

namespace {

std::vector<MeetingUtterance> utterancesOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<MeetingUtterance> utterances;
    utterances.reserve(rows.size());
    for (const auto& row : rows) utterances.push_back(MeetingUtterance::fromRow(row));
    return utterances;
}

QString idOf(const IpcValue& arguments, const QString& name) {
    const kit::Json id = ipcValueToJson(arguments);
    if (!id.is_string()) throw kit::ArgumentError(kit::dumpJsonText(id), name, QStringLiteral("Expected a text"));
    return id.get<QString>();
}

QString meetingIdOf(const IpcValue& arguments) { return idOf(arguments, QStringLiteral("meetingId")); }

[[noreturn]] void notOverIpc(const char* operation) {
    throw kit::UnsupportedError(QString::fromLatin1(operation) + QStringLiteral("() is not supported over IPC"));
}

}  // namespace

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
                                            if (rows.size() > 1)
                                                throw kit::StateError(QStringLiteral("A list has more than one meeting"));
                                            if (rows.empty()) return std::nullopt;
                                            return Meeting::fromRow(rows.front());
                                        })
        .stream();
}

QCoro::Task<> ZynDatabaseMeetingsRepository::insertMeeting(QString meetingId, QString documentId, DateTime startedAt) {
    co_await database_->sql().locked([&] {
        database_->write(q::insertOrIgnoreMeeting, {meetingId, documentId, converters::dateTimeToSql(startedAt), kit::sqlNull()});
    });
}

QCoro::Task<> ZynDatabaseMeetingsRepository::insertMeetingUtterance(QString utteranceId, QString meetingId, std::int64_t speakerId,
                                                                    std::chrono::milliseconds startOffset, std::chrono::milliseconds endOffset,
                                                                    QString transcript) {
    co_await database_->sql().locked([&] {
        database_->write(q::insertOrIgnoreMeetingUtterance, {utteranceId, meetingId, std::int64_t(startOffset.count()),
                                                             std::int64_t(endOffset.count()), transcript, speakerId});
    });
}

QCoro::Task<> ZynDatabaseMeetingsRepository::updateFinishedAtOnMeeting(QString meetingId, DateTime finishedAt) {
    co_await database_->sql().locked([&] { database_->write(q::updateMeetingEndDate, {converters::dateTimeToSql(finishedAt), meetingId}); });
}

IpcMeetingsRepository::IpcMeetingsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kMeetingsRepositoryChannel)) {}

QCoro::Task<Meeting> IpcMeetingsRepository::getMeeting(QString meetingId) {
    const std::shared_ptr<ClientMethodChannel> channel = channel_;
    auto asking = channel->invokeMethod(QStringLiteral("getMeeting"), IpcValue(meetingId.toStdString()));
    const IpcValue meeting = co_await std::move(asking);
    co_return Meeting::fromJson(ipcValueToJson(meeting));
}

kit::Stream<std::vector<MeetingUtterance>> IpcMeetingsRepository::watchMeetingUtterances(QString meetingId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchMeetingUtterances"), IpcValue(meetingId.toStdString())),
                    [](const IpcValue& value) {
                        const kit::Json list = ipcValueToJson(value);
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
                        if (json.is_null()) return std::nullopt;
                        return Meeting::fromJson(json);
                    });
}

QCoro::Task<> IpcMeetingsRepository::insertMeeting(QString, QString, DateTime) {
    notOverIpc("insertMeeting");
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
        return kit::map(repository->watchDocumentMeeting(idOf(arguments, QStringLiteral("documentId"))),
                        [](const std::optional<Meeting>& meeting) { return meeting ? jsonToIpcValue(meeting->toJson()) : IpcValue(); });
    };
    std::map<QString, IpcStreamChannelHandler::MethodAnswer> answers;
    answers[QStringLiteral("getMeeting")] = [repository](IpcValue arguments) -> QCoro::Task<IpcValue> {
        auto reading = repository->getMeeting(meetingIdOf(arguments));
        const Meeting meeting = co_await std::move(reading);
        co_return jsonToIpcValue(meeting.toJson());
    };
    channel_ = std::make_unique<IpcStreamChannelHandler>(context, kMeetingsRepositoryChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers));
}

IpcMeetingsRepositoryHandler::~IpcMeetingsRepositoryHandler() = default;

kit::Stream<std::optional<Meeting>> WatchDocumentMeetingUseCase::call(QString documentId) const {
    return kit::distinct(repository_->watchDocumentMeeting(std::move(documentId)));
}

kit::Stream<std::vector<MeetingUtterance>> WatchMeetingUtterancesUseCase::call(QString meetingId) const {
    return kit::distinct(repository_->watchMeetingUtterances(std::move(meetingId)));
}

}  // namespace quillane
