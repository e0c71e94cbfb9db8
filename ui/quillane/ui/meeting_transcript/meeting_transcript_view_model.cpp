/*
 * Reads one meeting, then turns every list of utterances from its stream into numbered speakers
 * and dated stubs for the page. initialize() may run once; it fills meeting_ before it subscribes,
 * so the start time is known when utterances arrive. onUtterances() replaces the utterances and
 * the speaker numbers together, and utteranceAt() combines both on demand. dispose() drops the
 * alive_ token, which tells a suspended read or a late event not to touch the object.
 */
#include "ui/quillane/ui/meeting_transcript/meeting_transcript_view_model.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/database/column_converters.h"

#include <chrono>
#include <utility>

namespace quillane {

namespace {

QDateTime coreDateTimeOf(const DateTime& value) {
    return QDateTime::fromString(converters::dateTimeToSql(value), Qt::ISODateWithMs);
}

QString text(const QDateTime& value) { return value.toString(Qt::ISODateWithMs); }

}  // namespace

MeetingStub meetingStubFromMeeting(const Meeting& meeting) {
    MeetingStub stub;
    stub.id = meeting.id;
    stub.documentId = meeting.documentId;
    stub.startedAt = coreDateTimeOf(meeting.startedAt);
    // Without an end the duration stays empty. Otherwise it is cut to whole seconds: 59 min 59.9 s
    // becomes 3599 s.
    if (meeting.finishedAt)
        stub.duration = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::milliseconds(stub.startedAt.msecsTo(coreDateTimeOf(*meeting.finishedAt))));
    return stub;
}

QString toString(const MeetingStub& meeting) {
    return QStringLiteral("MeetingStub(id: %1, documentId: %2, startedAt: %3, duration: %4)")
        .arg(meeting.id, meeting.documentId, text(meeting.startedAt),
             meeting.duration ? QString::number(meeting.duration->count()) + QLatin1Char('s') : QStringLiteral("null"));
}

QString SpeakerStub::toString() const {
    return QStringLiteral("SpeakerStub(index: %1, userStub: %2)").arg(index).arg(userStub.value_or(QStringLiteral("null")));
}

QString UtteranceStub::toString() const {
    // All four values go into one arg() call, so a transcript that contains "%1" is not filled in
    // again.
    return QStringLiteral("UtteranceStub(id: %1, speaker: %2, timestamp: %3, transcript: %4)")
        .arg(id, speaker.toString(), text(timestamp), transcript);
}

MeetingTranscriptViewModel::MeetingTranscriptViewModel(std::shared_ptr<ErrorReportingService> errors,
                                                       std::shared_ptr<GetMeetingUseCase> getMeeting,
                                                       std::shared_ptr<WatchMeetingUtterancesUseCase> watchUtterances)
    : errors_(std::move(errors)), getMeeting_(std::move(getMeeting)), watchUtterances_(std::move(watchUtterances)) {}

MeetingTranscriptViewModel::~MeetingTranscriptViewModel() {
    if (!isDisposed()) dispose();
}

QCoro::Task<> MeetingTranscriptViewModel::initialize(QString meetingId) {
    // The flag is set before the first wait, so a second call fails even while the first is still
    // reading, or after it failed.
    if (std::exchange(initialized_, true)) throw kit::StateError(QStringLiteral("The transcript is already initialized"));
    // Local copies live in the coroutine's frame and stay usable if the view model is destroyed
    // during the wait.
    const std::weak_ptr<bool> alive = alive_;
    const std::shared_ptr<GetMeetingUseCase> getMeeting = getMeeting_;
    const std::shared_ptr<ErrorReportingService> errors = errors_;
    try {
        auto reading = getMeeting->call(meetingId);
        const Meeting meeting = co_await std::move(reading);
        if (alive.expired()) co_return;
        meeting_ = meetingStubFromMeeting(meeting);
        subscription_ = watchUtterances_->call(meetingId).listen(
            [this, alive](const std::vector<MeetingUtterance>& utterances) {
                if (!alive.expired()) onUtterances(utterances);
            },
            [errors](std::exception_ptr error) {
                if (errors) errors->report(std::move(error), {QStringLiteral("meeting summaries"), QStringLiteral("view model"), QStringLiteral("meeting not found")});
            });
    } catch (...) {
        if (errors)
            errors->report(std::current_exception(), {QStringLiteral("meeting summaries"), QStringLiteral("view model"), QStringLiteral("meeting not found")});
    }
    if (!alive.expired()) notifyListeners();
}

void MeetingTranscriptViewModel::onUtterances(std::vector<MeetingUtterance> utterances) {
    utterances_ = std::move(utterances);
    speakers_.clear();
    // Numbering restarts with each list, and size() is the next free number. Speakers 7, 3, 7, 9
    // get 0, 1, 0, 2; if an earlier utterance of 9 arrives, 9 becomes 0, 7 becomes 1 and 3 becomes
    // 2.
    for (const MeetingUtterance& u : utterances_)
        if (!speakers_.count(u.speakerId)) speakers_.emplace(u.speakerId, SpeakerStub{static_cast<int>(speakers_.size()), std::nullopt});
    notifyListeners();
}

UtteranceStub MeetingTranscriptViewModel::utteranceAt(int index) const {
    // A negative index turns into a huge one, so at() throws for it as for any index past the end.
    const MeetingUtterance& u = utterances_.at(static_cast<std::size_t>(index));
    UtteranceStub stub;
    stub.id = u.id;
    stub.speaker = speakers_.at(u.speakerId);
    const QDateTime start = meeting_ ? meeting_->startedAt : QDateTime();
    stub.timestamp = start.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(u.startTimeOffset).count());
    stub.transcript = u.transcript;
    return stub;
}

void MeetingTranscriptViewModel::dispose() {
    if (isDisposed()) return;
    // Dropped before cancelling, so an event delivered meanwhile already finds the token expired.
    alive_.reset();
    subscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
