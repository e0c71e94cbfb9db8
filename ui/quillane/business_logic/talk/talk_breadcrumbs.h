#pragma once

// The dictation's trail in error reports (category "talk") and its opening analytics event.

#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/business_logic/talk/talk_messages.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillane {
class ErrorReportingService;
}

namespace quillane::talk {

// Where the dictation dialog was opened from.
enum class TalkOpenedSource { quickCreate, homeLongPress, document, task, inbox, today, quickCommand, shortcuts };
// "quick_create", "home_long_press", "list", "task", "inbox", "today", "quick_command", "shortcuts"
QString sourceText(TalkOpenedSource source);

// "Talk opened" with the one property "source".
struct TalkAnalyticsEvent {
    static AnalyticsEvent opened(TalkOpenedSource source);
};

class TalkBreadcrumbLogger {
public:
    explicit TalkBreadcrumbLogger(ErrorReportingService& errors) : errors_(errors) {}

    void opened(TalkOpenedSource source);
    void closed(TalkOpenedSource source);
    void sessionStarted(std::int64_t timeOffsetInMinutes, const QString& traceId);
    void sessionPaused(bool manual);
    void sessionResumed(bool manual);
    void sessionSubmitted(TalkLocation location, const std::optional<QString>& resourceId, const QString& traceId);
    void sessionFinalized(TalkLocation location, const std::optional<QString>& resourceId, const QString& traceId);
    void sessionCancelled(const QString& traceId);
    void websocketConnected();
    void websocketDisconnected();
    void microphonePermissionRequested(bool granted);

private:
    void leave(const QString& message, const QString& type, kit::Json data);
    ErrorReportingService& errors_;
};

}  // namespace quillane::talk
