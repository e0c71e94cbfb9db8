#pragma once

#include "kit/async/completer.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definition.h"
#include "ui/quillane/database/feature_flag.h"
#include "ui/zyn_utils/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quillane {

class FeatureFlagsRepository;
class WatchFeatureFlagsUseCase;

// The engine's copy of the feature flags, read synchronously by views. Listeners hear of each
// new list; ready() completes once the first list has arrived.
class FeatureFlagsCache final : public zyn::DisposeAwareChangeNotifier {
public:
    explicit FeatureFlagsCache(std::shared_ptr<FeatureFlagsRepository> repository);
    ~FeatureFlagsCache() override;

    // (Re)subscribes to the flags.
    void initialize();
    const std::vector<FeatureFlag>& flags() const { return flags_; }
    // The cached value of the definition's key; false without a cached row.
    bool getValue(const FeatureFlagDefinition& definition) const;
    bool isReady() const { return ready_; }
    // Completes when the first list has arrived (at once after that).
    QCoro::Task<> ready();
    // Ends the subscription and releases the listeners.
    void dispose() override;

private:
    void receive(std::vector<FeatureFlag> flags);

    std::shared_ptr<WatchFeatureFlagsUseCase> watchFlags_;
    std::vector<FeatureFlag> flags_;
    bool ready_ = false;
    std::vector<kit::Completer<void>> waiting_;
    kit::Subscription subscription_;
};

}  // namespace quillane
