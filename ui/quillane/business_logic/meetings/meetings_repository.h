#pragma once

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/meeting.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class IpcStreamChannelHandler;
class ZynDatabase;

inline const QString kMeetingsRepositoryChannel = QStringLiteral("MeetingsRepository");

// A stored recording chunk of a meeting that the backend has not acknowledged yet.
struct UnacknowledgedRecording {
    std::int64_t id = 0;
    AudioSource source = AudioSource::mic;
    std::chrono::microseconds startTimeOffset{0};
    std::int64_t lengthInBytes = 0;

    bool operator==(const UnacknowledgedRecording&) const = default;
    // {"id", "source" (its name), "startTimeOffset" (whole microseconds), "lengthInBytes"}.
    kit::Json toJson() const;
    // Fails when a key is missing or of another type, or the source is neither "system" nor "mic".
    static UnacknowledgedRecording fromJson(const kit::Json& json);
    // "UnacknowledgedRecording{id: 3, source: mic, startTimeOffset: 0:00:01.500000, lengthInBytes: 3200}"
    QString toString() const;
};

// The meetings of lists and their transcripts: the three writes that list events make (in the
// server engine only) and the reads of the transcript page; and a meeting's stored recording
// chunks, each kept until the backend acknowledges it.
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
    // Stores a chunk of `lengthInBytes` bytes of `source` at `startOffset`, not acknowledged.
    virtual QCoro::Task<> insertMeetingRecording(QString meetingId, AudioSource source, std::chrono::microseconds startOffset,
                                                 std::int64_t lengthInBytes) = 0;
    virtual QCoro::Task<> markMeetingRecordingAcknowledged(std::int64_t recordingId) = 0;
    // The meeting's chunks not acknowledged yet, by start offset, again after each change.
    virtual kit::Stream<std::vector<UnacknowledgedRecording>> watchUnacknowledgedMeetingRecordings(QString meetingId) = 0;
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
    QCoro::Task<> insertMeetingRecording(QString meetingId, AudioSource source, std::chrono::microseconds startOffset,
                                         std::int64_t lengthInBytes) override;
    QCoro::Task<> markMeetingRecordingAcknowledged(std::int64_t recordingId) override;
    kit::Stream<std::vector<UnacknowledgedRecording>> watchUnacknowledgedMeetingRecordings(QString meetingId) override;

private:
    ZynDatabase* database_;
};

// A window's meetings, over "MeetingsRepository": the reads and the recording chunks go to the
// server engine, the meeting writes fail ("<operation>() is not supported over IPC").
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
    QCoro::Task<> insertMeetingRecording(QString meetingId, AudioSource source, std::chrono::microseconds startOffset,
                                         std::int64_t lengthInBytes) override;
    QCoro::Task<> markMeetingRecordingAcknowledged(std::int64_t recordingId) override;
    kit::Stream<std::vector<UnacknowledgedRecording>> watchUnacknowledgedMeetingRecordings(QString meetingId) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's meetings: "getMeeting" (the meeting's JSON), "insertMeetingRecording"
// ({"meetingId", "source", "startTimeOffset" in microseconds, "lengthInBytes"}) and
// "markMeetingRecordingAcknowledged" (the chunk's id), and the streams "watchMeetingUtterances"
// (lists of utterance JSON), "watchDocumentMeeting" (the meeting's JSON or null) and
// "watchUnacknowledgedMeetingRecordings" (lists of UnacknowledgedRecording JSON), one
// subscription per client stream.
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

// Stores a recording chunk of a meeting, not acknowledged.
class AddMeetingRecordingUseCase {
public:
    explicit AddMeetingRecordingUseCase(std::shared_ptr<MeetingsRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call(QString meetingId, AudioSource source, std::chrono::microseconds startTimeOffset, std::int64_t lengthInBytes) const {
        return repository_->insertMeetingRecording(std::move(meetingId), source, startTimeOffset, lengthInBytes);
    }

private:
    std::shared_ptr<MeetingsRepository> repository_;
};

class MarkMeetingRecordingAcknowledgedUseCase {
public:
    explicit MarkMeetingRecordingAcknowledgedUseCase(std::shared_ptr<MeetingsRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call(std::int64_t recordingId) const { return repository_->markMeetingRecordingAcknowledged(recordingId); }

private:
    std::shared_ptr<MeetingsRepository> repository_;
};

// The meeting's chunks the backend has not acknowledged yet, by start offset.
class WatchUnacknowledgedMeetingRecordingsUseCase {
public:
    explicit WatchUnacknowledgedMeetingRecordingsUseCase(std::shared_ptr<MeetingsRepository> repository)
        : repository_(std::move(repository)) {}
    kit::Stream<std::vector<UnacknowledgedRecording>> call(QString meetingId) const {
        return repository_->watchUnacknowledgedMeetingRecordings(std::move(meetingId));
    }

private:
    std::shared_ptr<MeetingsRepository> repository_;
};

}  // namespace quillane
