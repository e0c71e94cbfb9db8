#pragma once

// What the list page knows of the meeting recorded into a list.

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace quillane {

struct MeetingStub {
    QString id;
    QString documentId;
    QDateTime startedAt;
    // Finish minus start; none while the meeting runs.
    std::optional<std::chrono::seconds> duration;
    friend bool operator==(const MeetingStub&, const MeetingStub&) = default;
};

struct DocumentMeeting;
// The list's meeting as the page shows it: its start, and its length once it has finished.
MeetingStub meetingStubOf(const DocumentMeeting& meeting);

}  // namespace quillane
