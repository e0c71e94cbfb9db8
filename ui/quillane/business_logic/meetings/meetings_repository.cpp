#include "ui/quillane/business_logic/meetings/meetings_repository.h"

#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

namespace quillane {

namespace q = queries;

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

}  // namespace quillane
