#pragma once

// What the transcript page shows of one meeting: when it started and how long it took (read
// once, at opening), and its utterances in order as the list's events bring them, each with its
// speaker numbered by first appearance ("Speaker 1" is whoever spoke first) and its time.

#include "kit/async/subscription.h"
#include "ui/quillane/database/meeting.h"
#include "ui/quillane/ui/document/page/meeting_stub.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ErrorReportingService;
class GetMeetingUseCase;
class WatchMeetingUtterancesUseCase;

// The meeting as the page shows it.
MeetingStub meetingStubFromMeeting(const Meeting& meeting);
// "MeetingStub(id: <id>, documentId: <document id>, startedAt: <start>, duration: <duration>)".
QString toString(const MeetingStub& meeting);

struct SpeakerStub {
    int index = 0;  // 0-based, in order of first appearance
    // Never known for meetings.
    std::optional<QString> userStub;
    friend bool operator==(const SpeakerStub& a, const SpeakerStub& b) { return a.index == b.index; }
    // "SpeakerStub(index: <index>, userStub: <user>)".
    QString toString() const;
};

struct UtteranceStub {
    QString id;
    SpeakerStub speaker;
    QDateTime timestamp;  // the meeting's start plus the utterance's start offset
    QString transcript;
    friend bool operator==(const UtteranceStub&, const UtteranceStub&) = default;
    // "UtteranceStub(id: <id>, speaker: <speaker>, timestamp: <time>, transcript: <text>)".
    QString toString() const;
};

class MeetingTranscriptViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    MeetingTranscriptViewModel(std::shared_ptr<ErrorReportingService> errors, std::shared_ptr<GetMeetingUseCase> getMeeting,
                               std::shared_ptr<WatchMeetingUtterancesUseCase> watchUtterances);
    ~MeetingTranscriptViewModel() override;

    // Once: reads the meeting and follows its utterances. A meeting that cannot be read is
    // reported (["meeting summaries", "view model", "meeting not found"]) and not followed.
    QCoro::Task<> initialize(QString meetingId);

    // None until read (and when it could not be).
    const std::optional<MeetingStub>& meeting() const { return meeting_; }
    int utterancesCount() const { return static_cast<int>(utterances_.size()); }
    UtteranceStub utteranceAt(int index) const;

    void dispose() override;

private:
    void onUtterances(std::vector<MeetingUtterance> utterances);

    std::shared_ptr<ErrorReportingService> errors_;
    std::shared_ptr<GetMeetingUseCase> getMeeting_;
    std::shared_ptr<WatchMeetingUtterancesUseCase> watchUtterances_;
    std::optional<MeetingStub> meeting_;
    std::vector<MeetingUtterance> utterances_;
    std::map<std::int64_t, SpeakerStub> speakers_;
    kit::Subscription subscription_;
    bool initialized_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
