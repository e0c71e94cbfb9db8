#pragma once

#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// Where a marketing-attribution service says the installation came from, by field name.
class MarketingAttribution {
public:
    virtual ~MarketingAttribution() = default;
    virtual QVariantMap data() const = 0;
};

// An attribution without data.
class NoopMarketingAttribution final : public MarketingAttribution {
public:
    QVariantMap data() const override { return {}; }
};

// A marketing-attribution and campaign-reporting service. Reports take nothing and are not
// awaited: a list shared or created, and the third and fifth of each.
class MarketingService {
public:
    virtual ~MarketingService() = default;
    virtual QCoro::Task<std::shared_ptr<const MarketingAttribution>> getAttribution() = 0;
    virtual void reportListShared() = 0;
    virtual void reportThirdListShared() = 0;
    virtual void reportFifthListShared() = 0;
    virtual void reportListCreated() = 0;
    virtual void reportThirdListCreated() = 0;
    virtual void reportFifthListCreated() = 0;
};

// This platform's: no campaign reporting, so reports do nothing and the attribution is empty.
class NoopMarketingService final : public MarketingService {
public:
    QCoro::Task<std::shared_ptr<const MarketingAttribution>> getAttribution() override {
        co_return std::make_shared<const NoopMarketingAttribution>();
    }
    void reportListShared() override {}
    void reportThirdListShared() override {}
    void reportFifthListShared() override {}
    void reportListCreated() override {}
    void reportThirdListCreated() override {}
    void reportFifthListCreated() override {}
};

}  // namespace quillane
