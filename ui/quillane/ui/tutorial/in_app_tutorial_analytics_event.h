#pragma once

// The tutorial's analytics events.
#include "kit/json/json.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"

namespace quillane {

struct InAppTutorialAnalyticsEvent {
    static AnalyticsEvent tutorialStarted() { return {QStringLiteral("in_app_tutorial_started"), std::nullopt}; }
    // "step_canceled": the text of the key whose element disappeared.
    static AnalyticsEvent tutorialCanceled(const QString& step) {
        return {QStringLiteral("in_app_tutorial_canceled"), kit::Json::object({{"step_canceled", step.toStdString()}})};
    }
    static AnalyticsEvent tutorialCompleted() { return {QStringLiteral("in_app_tutorial_completed"), std::nullopt}; }
};

}  // namespace quillane
