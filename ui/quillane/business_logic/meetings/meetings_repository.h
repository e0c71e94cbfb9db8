#pragma once

#include "ui/quillane/database/column_converters.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>

namespace quillane {

class ZynDatabase;

// The meetings of lists and their transcripts; here the three writes that list events make.
class MeetingsRepository {
public:
    virtual ~MeetingsRepository() = default;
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
    QCoro::Task<> insertMeeting(QString meetingId, QString documentId, DateTime startedAt) override;
    QCoro::Task<> insertMeetingUtterance(QString utteranceId, QString meetingId, std::int64_t speakerId, std::chrono::milliseconds startOffset,
                                         std::chrono::milliseconds endOffset, QString transcript) override;
    QCoro::Task<> updateFinishedAtOnMeeting(QString meetingId, DateTime finishedAt) override;

private:
    ZynDatabase* database_;
};

}  // namespace quillane
