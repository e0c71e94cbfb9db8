#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/meeting.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class IpcStreamChannelHandler;
class ZynDatabase;

inline const QString kMeetingsRepositoryChannel = QStringLiteral("MeetingsRepository");

// The meetings of lists and their transcripts: the three writes that list events make (in the
// server engine only) and the reads of the transcript page.
class MeetingsRepository {
public:
    virtual ~MeetingsRepository() = default;
    // Fails when there is no such meeting.
    virtual QCoro::Task<Meeting> getMeeting(QString meetingId) = 0;
    // The meeting's utterances by start offset, again after each change.
    virtual kit::Stream<std::vector<MeetingUtterance>> watchMeetingUtterances(QString meetingId) = 0;
    // The list's meeting, none while it has none; an error when it has more than one.
    virtual kit::Stream<std::optional<Meeting>> watchDocumentMeeting(QString documentId) = 0;
    // A meeting already stored under the id stays as it is.
    virtual QCoro::Task<> insertMeeting(QString meetingId, QString documentId, DateTime startedAt) = 0;
    // An utterance already stored under the id stays as it is.
    virtual QCoro::Task<> insertMeetingUtterance(QString utteranceId, QString meetingId, std::int64_t speakerId,
                                                 std::chrono::milliseconds startOffset, std::chrono::milliseconds endOffset,
                                                 QString transcript) = 0;
    virtual QCoro::Task<> updateFinishedAtOnMeeting(QString meetingId, DateTime finishedAt) = 0;
};

class ZynDatabaseMeetingsRepository final : public MeetingsRepository {
public:
    explicit ZynDatabaseMeetingsRepository(ZynDatabase* database) : database_(database) {}
    QCoro::Task<Meeting> getMeeting(QString meetingId) override;
    kit::Stream<std::vector<MeetingUtterance>> watchMeetingUtterances(QString meetingId) override;
    kit::Stream<std::optional<Meeting>> watchDocumentMeeting(QString documentId) override;
    QCoro::Task<> insertMeeting(QString meetingId, QString documentId, DateTime startedAt) override;
    QCoro::Task<> insertMeetingUtterance(QString utteranceId, QString meetingId, std::int64_t speakerId, std::chrono::milliseconds startOffset,
                                         std::chrono::milliseconds endOffset, QString transcript) override;
    QCoro::Task<> updateFinishedAtOnMeeting(QString meetingId, DateTime finishedAt) override;

private:
    ZynDatabase* database_;
};

// A window's meetings, over "MeetingsRepository": the reads go to the server engine, the writes
// fail ("<operation>() is not supported over IPC").
class IpcMeetingsRepository final : public MeetingsRepository {
public:
    explicit IpcMeetingsRepository(EngineContext& context);
    QCoro::Task<Meeting> getMeeting(QString meetingId) override;
    kit::Stream<std::vector<MeetingUtterance>> watchMeetingUtterances(QString meetingId) override;
    kit::Stream<std::optional<Meeting>> watchDocumentMeeting(QString documentId) override;
    QCoro::Task<> insertMeeting(QString meetingId, QString documentId, DateTime startedAt) override;
    QCoro::Task<> insertMeetingUtterance(QString utteranceId, QString meetingId, std::int64_t speakerId, std::chrono::milliseconds startOffset,
                                         std::chrono::milliseconds endOffset, QString transcript) override;
    QCoro::Task<> updateFinishedAtOnMeeting(QString meetingId, DateTime finishedAt) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's meetings: "getMeeting" (the meeting's JSON) and the streams
// "watchMeetingUtterances" (lists of utterance JSON) and "watchDocumentMeeting" (the meeting's
// JSON or null), one subscription per client stream.
class IpcMeetingsRepositoryHandler {
public:
    IpcMeetingsRepositoryHandler(EngineContext& context, std::shared_ptr<MeetingsRepository> repository);
    ~IpcMeetingsRepositoryHandler();

private:
    std::unique_ptr<IpcStreamChannelHandler> channel_;
};

// The transcript page's reads.
class GetMeetingUseCase {
public:
    explicit GetMeetingUseCase(std::shared_ptr<MeetingsRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Meeting> call(QString meetingId) const { return repository_->getMeeting(std::move(meetingId)); }

private:
    std::shared_ptr<MeetingsRepository> repository_;
};

// The list's meeting, again only when it changes.
class WatchDocumentMeetingUseCase {
public:
    explicit WatchDocumentMeetingUseCase(std::shared_ptr<MeetingsRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<std::optional<Meeting>> call(QString documentId) const;

private:
    std::shared_ptr<MeetingsRepository> repository_;
};

// The utterances, again only when they differ from the list before.
class WatchMeetingUtterancesUseCase {
public:
    explicit WatchMeetingUtterancesUseCase(std::shared_ptr<MeetingsRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<std::vector<MeetingUtterance>> call(QString meetingId) const;

private:
    std::shared_ptr<MeetingsRepository> repository_;
};

}  // namespace quillane
