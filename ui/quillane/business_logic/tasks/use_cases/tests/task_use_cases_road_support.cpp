// Tracking for the use-case road tests, apart from the device's headers (see the test).
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"

#include <memory>
#include <vector>

namespace quillane::testing {
namespace {

// Keeps the names it was asked to track; nothing is sent.
struct LocalAnalytics final : AnalyticsService {
    explicit LocalAnalytics(std::shared_ptr<std::vector<QString>> tracked) : tracked(std::move(tracked)) {}
    std::shared_ptr<std::vector<QString>> tracked;
    QCoro::Task<> trackEvent(QString name, QString, AnalyticsContext, std::optional<kit::Json>) override {
        tracked->push_back(name);
        co_return;
    }
};

}  // namespace

std::shared_ptr<TrackEventUseCase> localTracking(const QString& preferencesFile, std::shared_ptr<std::vector<QString>> tracked) {
    return std::make_shared<TrackEventUseCase>(
        std::make_shared<SharedPreferencesAnalyticsRepository>(std::make_shared<JsonFilePreferencesStore>(preferencesFile)),
        std::make_shared<LocalAnalytics>(std::move(tracked)), std::make_shared<DeviceInfoPlusService>());
}

}  // namespace quillane::testing
