#pragma once

// A marketing service that keeps the names of the reports made to it, in order: this platform's
// own service reports nothing, so there would be nothing to look at.
#include "ui/quillane/business_logic/app_services/marketing_service.h"

#include <QStringList>

namespace quillane::testing {

class RecordingMarketingService final : public MarketingService {
public:
    QCoro::Task<std::shared_ptr<const MarketingAttribution>> getAttribution() override {
        co_return std::make_shared<const NoopMarketingAttribution>();
    }
    void reportListShared() override { reports << QStringLiteral("listShared"); }
    void reportThirdListShared() override { reports << QStringLiteral("thirdListShared"); }
    void reportFifthListShared() override { reports << QStringLiteral("fifthListShared"); }
    void reportListCreated() override { reports << QStringLiteral("listCreated"); }
    void reportThirdListCreated() override { reports << QStringLiteral("thirdListCreated"); }
    void reportFifthListCreated() override { reports << QStringLiteral("fifthListCreated"); }

    QStringList reports;
};

}  // namespace quillane::testing
