/*
 * Mirrors the watched flag list into `flags_` for listeners; overrides and clears write only
 * through the services, so their effect shows once the stream delivers again.
 */
#include "ui/quillane/ui/dev/feature_flags_view_model.h"

#include "kit/async/detached.h"

namespace quillane {

void FeatureFlagsViewModel::initialize() {
    // Dropped before the check below, so an earlier subscription ends even when there is no
    // stream.
    subscription_ = {};
    if (!services_.watchFlags) return;
    subscription_ = services_.watchFlags().listen([this](const std::vector<FeatureFlag>& flags) {
        if (isDisposed()) return;
        flags_ = flags;
        notifyListeners();
    });
}

void FeatureFlagsViewModel::dispose() {
    subscription_ = {};
    DisposeAwareChangeNotifier::dispose();
}

void FeatureFlagsViewModel::overrideFeatureFlag(const QString& key, bool value) {
    if (services_.overrideFlag) kit::startDetached(services_.overrideFlag(key, value));
}

void FeatureFlagsViewModel::clearFeatureFlag(const QString& key) {
    if (services_.clearFlag) kit::startDetached(services_.clearFlag(key));
}

}  // namespace quillane
