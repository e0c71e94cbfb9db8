/*
 * Refreshes, reads, watches and overrides stored feature flags. The refresh waits for the remote
 * configuration first, then reads, clears and refills the table inside the given transaction. The
 * setByUser mark links the operations: a refresh replaces the values of unmarked rows only, an
 * override sets the mark, and clearing the source removes it. The coroutines hold their own copies
 * of the shared pointers and arguments they use, so a use case object may go away while its task
 * is pending.
 */
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/feature_flags/remote_config_service.h"

#include <algorithm>

namespace quillane {

namespace {

QStringList keysOf(const std::vector<FeatureFlagDefinition>& definitions) {
    QStringList keys;
    for (const auto& definition : definitions) keys.push_back(definition.key);
    return keys;
}

}  // namespace

UpdateFeatureFlagsUseCase::UpdateFeatureFlagsUseCase(std::shared_ptr<FeatureFlagsRepository> repository,
                                                     std::shared_ptr<RemoteConfigService> remoteConfig, FeatureFlagsTransaction transaction,
                                                     std::vector<FeatureFlagDefinition> definitions)
    : repository_(std::move(repository)),
      remoteConfig_(std::move(remoteConfig)),
      transaction_(std::move(transaction)),
      definitions_(std::move(definitions)) {}

// Not a coroutine itself: it hands copies of the members to the static run, whose by-value
// parameters live in the coroutine frame. The pending task therefore never reads this object.
QCoro::Task<> UpdateFeatureFlagsUseCase::call() { return run(repository_, remoteConfig_, transaction_, definitions_); }

QCoro::Task<> UpdateFeatureFlagsUseCase::run(std::shared_ptr<FeatureFlagsRepository> repository,
                                             std::shared_ptr<RemoteConfigService> remoteConfig, FeatureFlagsTransaction transaction,
                                             std::vector<FeatureFlagDefinition> definitions) {
    // Has to complete before the rewrite, because rewrite takes its values from getBool.
    auto initialized = remoteConfig->initialize(definitions);
    co_await std::move(initialized);
    // The lambda is a plain function that calls rewrite, and rewrite takes its arguments by value,
    // so the running steps do not depend on the closure staying alive.
    auto rewritten = transaction([repository, remoteConfig, definitions] { return rewrite(repository, remoteConfig, definitions); });
    co_await std::move(rewritten);
}

QCoro::Task<> UpdateFeatureFlagsUseCase::rewrite(std::shared_ptr<FeatureFlagsRepository> repository,
                                                 std::shared_ptr<RemoteConfigService> remoteConfig,
                                                 std::vector<FeatureFlagDefinition> definitions) {
    // Read before the clear below, which would otherwise destroy the user's values. Only defined
    // keys are asked for, so any other row is gone after the clear.
    auto read = repository->getFeatureFlagsByKeys(keysOf(definitions));
    std::vector<FeatureFlag> flags = co_await std::move(read);
    for (const auto& definition : definitions) {
        // A stored row is kept with its own name and description, so edited texts in a definition
        // do not reach it. New rows join flags during the loop, so a missing key that is defined
        // twice still gets one row.
        const bool stored = std::any_of(flags.begin(), flags.end(), [&](const FeatureFlag& f) { return f.key == definition.key; });
        if (!stored) flags.push_back(FeatureFlag{definition.key, definition.name, definition.description, false, false});
    }
    auto cleared = repository->clearFeatureFlags();
    co_await std::move(cleared);
    for (const auto& flag : flags) {
        FeatureFlag written = flag;
        // For example, a stored true without the mark becomes false when getBool answers false,
        // while a stored true with the mark is written back as true.
        if (!flag.setByUser) written.value = remoteConfig->getBool(flag.key);
        auto upserted = repository->upsertFeatureFlag(std::move(written));
        co_await std::move(upserted);
    }
}

QCoro::Task<std::optional<bool>> GetFeatureFlagValueUseCase::call(QString key) {
    // The local copy keeps the repository alive across the suspension, even if this use case is
    // destroyed meanwhile.
    const auto repository = repository_;
    const auto flag = co_await repository->getFeatureFlagByKey(std::move(key));
    if (!flag) co_return std::nullopt;
    co_return std::move(flag->value);
}

GetActiveFeatureFlagKeysUseCase::GetActiveFeatureFlagKeysUseCase(std::shared_ptr<GetFeatureFlagValueUseCase> getValue,
                                                                 std::vector<FeatureFlagDefinition> definitions)
    : getValue_(std::move(getValue)), definitions_(std::move(definitions)) {}

QCoro::Task<QStringList> GetActiveFeatureFlagKeysUseCase::call() {
    const auto getValue = getValue_;
    const auto definitions = definitions_;
    QStringList active;
    for (const auto& definition : definitions) {
        // The keys are looked up one after another, so a change made during the loop may show only
        // in the keys read after it.
        const auto value = co_await getValue->call(definition.key);
        if (value.value_or(false)) active.push_back(definition.key);
    }
    co_return active;
}

kit::Stream<std::optional<bool>> WatchFeatureFlagValueUseCase::call(QString key) {
    // distinct comes after map so that it compares bare values, not rows. When only the mark
    // changes, the mapped values are true and true again, and the second is dropped.
    return kit::distinct(kit::map(repository_->watchFeatureFlagByKey(std::move(key)), [](const std::optional<FeatureFlag>& flag) {
        return flag ? std::optional<bool>(flag->value) : std::nullopt;
    }));
}

kit::Stream<std::vector<FeatureFlag>> WatchFeatureFlagsUseCase::call() { return kit::distinct(repository_->watchFeatureFlags()); }

QCoro::Task<> OverrideFeatureFlagUseCase::call(QString key, bool value) {
    const auto repository = repository_;
    // An update rather than an upsert: a key without a row stays without one, and the override is
    // then stored nowhere.
    auto writing = repository->updateFeatureFlag(std::move(key), true, value);
    co_await std::move(writing);
}

QCoro::Task<> ClearFeatureFlagSourceUseCase::call(QString key) {
    const auto repository = repository_;
    // The empty value leaves the stored one as it is; only the mark changes.
    auto writing = repository->updateFeatureFlag(std::move(key), false, std::nullopt);
    co_await std::move(writing);
}

QCoro::Task<> OverrideFeatureFlagsNotSetByUserUseCase::call(std::map<QString, bool> values) {
    const auto repository = repository_;
    QStringList keys;
    for (const auto& [key, value] : values) keys.push_back(key);
    const auto flags = co_await repository->getFeatureFlagsByKeys(keys);
    for (const auto& flag : flags) {
        if (flag.setByUser) continue;
        const auto found = values.find(flag.key);
        // The rows were requested by this map's own keys; the check guards the dereference of
        // found below.
        if (found == values.end()) continue;
        // Not awaited: the caller goes on while the rows change, and a failing write is the
        // engine's to report, not the caller's.
        kit::startDetached(repository->updateFeatureFlag(flag.key, true, found->second));
    }
}

}  // namespace quillane
