#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definition.h"
#include "ui/quillane/database/feature_flag.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class FeatureFlagsRepository;
class RemoteConfigService;

// Runs its steps in one database transaction that may await (the server database's
// awaitingTransaction).
using FeatureFlagsTransaction = std::function<QCoro::Task<>(std::function<QCoro::Task<>()> steps)>;

// Refreshes the remote values, then rewrites the table: one row per definition, the user's own
// values kept, the others taken from the remote configuration, rows of unknown keys dropped.
// The rewrite runs in one transaction, so neither a failure halfway nor a crash loses the
// user's values and watchers never see a half-written table; the remote fetch (which may retry
// for minutes) runs before it, outside the write lock.
class UpdateFeatureFlagsUseCase {
public:
    UpdateFeatureFlagsUseCase(std::shared_ptr<FeatureFlagsRepository> repository, std::shared_ptr<RemoteConfigService> remoteConfig,
                              FeatureFlagsTransaction transaction, std::vector<FeatureFlagDefinition> definitions);
    QCoro::Task<> call();

private:
    static QCoro::Task<> run(std::shared_ptr<FeatureFlagsRepository> repository, std::shared_ptr<RemoteConfigService> remoteConfig,
                             FeatureFlagsTransaction transaction, std::vector<FeatureFlagDefinition> definitions);
    static QCoro::Task<> rewrite(std::shared_ptr<FeatureFlagsRepository> repository, std::shared_ptr<RemoteConfigService> remoteConfig,
                                 std::vector<FeatureFlagDefinition> definitions);

    std::shared_ptr<FeatureFlagsRepository> repository_;
    std::shared_ptr<RemoteConfigService> remoteConfig_;
    FeatureFlagsTransaction transaction_;
    std::vector<FeatureFlagDefinition> definitions_;
};

class GetFeatureFlagValueUseCase {
public:
    explicit GetFeatureFlagValueUseCase(std::shared_ptr<FeatureFlagsRepository> repository) : repository_(std::move(repository)) {}
    // The stored value; none without a row.
    QCoro::Task<std::optional<bool>> call(QString key);

private:
    std::shared_ptr<FeatureFlagsRepository> repository_;
};

// The keys whose stored value is true, in the definitions' order: what the socket tells the
// backend at each connection.
class GetActiveFeatureFlagKeysUseCase {
public:
    GetActiveFeatureFlagKeysUseCase(std::shared_ptr<GetFeatureFlagValueUseCase> getValue, std::vector<FeatureFlagDefinition> definitions);
    QCoro::Task<QStringList> call();

private:
    std::shared_ptr<GetFeatureFlagValueUseCase> getValue_;
    std::vector<FeatureFlagDefinition> definitions_;
};

class WatchFeatureFlagValueUseCase {
public:
    explicit WatchFeatureFlagValueUseCase(std::shared_ptr<FeatureFlagsRepository> repository) : repository_(std::move(repository)) {}
    // The key's value (none while there is no row), each change once.
    kit::Stream<std::optional<bool>> call(QString key);

private:
    std::shared_ptr<FeatureFlagsRepository> repository_;
};

class WatchFeatureFlagsUseCase {
public:
    explicit WatchFeatureFlagsUseCase(std::shared_ptr<FeatureFlagsRepository> repository) : repository_(std::move(repository)) {}
    // Every row, each different list once.
    kit::Stream<std::vector<FeatureFlag>> call();

private:
    std::shared_ptr<FeatureFlagsRepository> repository_;
};

// Sets one flag's value on this installation: stored as set by the user, so the remote value is
// ignored from then on.
class OverrideFeatureFlagUseCase {
public:
    explicit OverrideFeatureFlagUseCase(std::shared_ptr<FeatureFlagsRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call(QString key, bool value);

private:
    std::shared_ptr<FeatureFlagsRepository> repository_;
};

// Drops this installation's value of a flag: no longer set by the user, the stored value kept
// until the remote configuration is applied again at the next start.
class ClearFeatureFlagSourceUseCase {
public:
    explicit ClearFeatureFlagSourceUseCase(std::shared_ptr<FeatureFlagsRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call(QString key);

private:
    std::shared_ptr<FeatureFlagsRepository> repository_;
};

// Sets the given values on the stored flags the user did not set and marks them as set by the
// user. The writes are started, not awaited; keys without a row are skipped.
class OverrideFeatureFlagsNotSetByUserUseCase {
public:
    explicit OverrideFeatureFlagsNotSetByUserUseCase(std::shared_ptr<FeatureFlagsRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<> call(std::map<QString, bool> values);

private:
    std::shared_ptr<FeatureFlagsRepository> repository_;
};

}  // namespace quillane
