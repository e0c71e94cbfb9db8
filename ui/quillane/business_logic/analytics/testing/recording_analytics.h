#pragma once

#include "ui/quillane/business_logic/analytics/analytics_service.h"

#include <QString>

#include <vector>

namespace quillane::testing {

// Stands where the backend's analytics endpoint is: keeps each event it was asked to track as
// "<name> <properties>" (the name alone without properties).
struct RecordingAnalytics final : AnalyticsService {
    std::vector<QString> tracked;
    QCoro::Task<> trackEvent(QString name, QString, AnalyticsContext, std::optional<kit::Json> properties) override {
        tracked.push_back(properties ? name + QLatin1Char(' ') + QString::fromStdString(properties->dump()) : name);
        co_return;
    }
};

}  // namespace quillane::testing
