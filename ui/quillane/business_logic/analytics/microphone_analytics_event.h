#pragma once

#include "ui/quillane/business_logic/analytics/analytics_event.h"

namespace quillane {

// The answer to the microphone permission prompt.
struct MicrophoneAnalyticsEvent {
    static inline const QString kPermissionRequested = QStringLiteral("Microphone permission requested");
    static AnalyticsEvent permissionRequested(bool granted) { return AnalyticsEvent{kPermissionRequested, kit::Json{{"granted", granted}}}; }
};

}  // namespace quillane
