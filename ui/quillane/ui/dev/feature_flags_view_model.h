#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/database/feature_flag.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace quillane {

// The developers' list of feature flags: every stored flag as the table holds it, again after
// each change; a switch sets a flag on this installation, the fire mark drops that again.
class FeatureFlagsViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    struct Services {
        std::function<kit::Stream<std::vector<FeatureFlag>>()> watchFlags;
        std::function<QCoro::Task<>(QString key, bool value)> overrideFlag;
        std::function<QCoro::Task<>(QString key)> clearFlag;
    };
    explicit FeatureFlagsViewModel(Services services) : services_(std::move(services)) {}
    ~FeatureFlagsViewModel() override { subscription_ = {}; }

    // Follows the stored flags, replacing an earlier subscription.
    void initialize();
    void dispose() override;
    const std::vector<FeatureFlag>& flags() const { return flags_; }

    // Neither is awaited; a failure leaves the shown value as it is.
    void overrideFeatureFlag(const QString& key, bool value);
    void clearFeatureFlag(const QString& key);

private:
    Services services_;
    std::vector<FeatureFlag> flags_;
    kit::Subscription subscription_;
};

}  // namespace quillane
