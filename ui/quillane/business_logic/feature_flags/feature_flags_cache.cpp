/*
 * Keeps the latest list of flags in memory, fed by a subscription that initialize() opens and that
 * dispose() or the destructor cancels. Each list passes through receive(), which stores it,
 * releases those awaiting ready() if it is the first, and then notifies the listeners.
 */
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"

#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"

namespace quillane {

FeatureFlagsCache::FeatureFlagsCache(std::shared_ptr<FeatureFlagsRepository> repository)
    : watchFlags_(std::make_shared<WatchFeatureFlagsUseCase>(std::move(repository))) {}

FeatureFlagsCache::~FeatureFlagsCache() { subscription_.cancel(); }

void FeatureFlagsCache::initialize() {
    // Cancelling first keeps a repeated call from leaving two subscriptions feeding receive().
    subscription_.cancel();
    subscription_ = watchFlags_->call().listen([this](const std::vector<FeatureFlag>& flags) { receive(flags); });
}

bool FeatureFlagsCache::getValue(const FeatureFlagDefinition& definition) const {
    for (const auto& flag : flags_) {
        if (flag.key == definition.key) return flag.value;
    }
    // Without a row the answer is false, whatever the definition's defaultValue says.
    return false;
}

QCoro::Task<> FeatureFlagsCache::ready() {
    // After the first list no completer is queued, since receive() completes them only once.
    if (ready_) return []() -> QCoro::Task<> { co_return; }();
    waiting_.emplace_back();
    return waiting_.back().future();
}

void FeatureFlagsCache::receive(std::vector<FeatureFlag> flags) {
    // A list that still arrives after dispose() must neither change the flags nor notify.
    if (isDisposed()) return;
    flags_ = std::move(flags);
    if (!ready_) {
        ready_ = true;
        // Waiters resume inside complete(); take them out first so none sees a changing list.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& completer : waiting) completer.complete();
    }
    notifyListeners();
}

void FeatureFlagsCache::dispose() {
    subscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
