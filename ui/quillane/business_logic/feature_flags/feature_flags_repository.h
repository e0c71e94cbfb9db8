#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/database/feature_flag.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ZynDatabase;

inline const QString kFeatureFlagsRepositoryChannel = QStringLiteral("FeatureFlagsRepository");

// The current value of every feature flag, kept in the table feature_flags.
class FeatureFlagsRepository {
public:
    virtual ~FeatureFlagsRepository() = default;
    // Every row, again after each change of the table.
    virtual kit::Stream<std::vector<FeatureFlag>> watchFeatureFlags() = 0;
    // The key's row, or none while there is none.
    virtual kit::Stream<std::optional<FeatureFlag>> watchFeatureFlagByKey(QString key) = 0;
    virtual QCoro::Task<std::optional<FeatureFlag>> getFeatureFlagByKey(QString key) = 0;
    // The rows among the keys, in the table's order; keys without a row are left out.
    virtual QCoro::Task<std::vector<FeatureFlag>> getFeatureFlagsByKeys(QStringList keys) = 0;
    // Inserts the row, replacing one of the same key.
    virtual QCoro::Task<> upsertFeatureFlag(FeatureFlag flag) = 0;
    // Changes only what is given of the key's row; nothing without a row.
    virtual QCoro::Task<> updateFeatureFlag(QString key, std::optional<bool> setByUser, std::optional<bool> value) = 0;
    virtual QCoro::Task<> clearFeatureFlags() = 0;
};

class ZynDatabaseFeatureFlagsRepository final : public FeatureFlagsRepository {
public:
    explicit ZynDatabaseFeatureFlagsRepository(ZynDatabase* database) : database_(database) {}

    kit::Stream<std::vector<FeatureFlag>> watchFeatureFlags() override;
    kit::Stream<std::optional<FeatureFlag>> watchFeatureFlagByKey(QString key) override;
    QCoro::Task<std::optional<FeatureFlag>> getFeatureFlagByKey(QString key) override;
    QCoro::Task<std::vector<FeatureFlag>> getFeatureFlagsByKeys(QStringList keys) override;
    QCoro::Task<> upsertFeatureFlag(FeatureFlag flag) override;
    QCoro::Task<> updateFeatureFlag(QString key, std::optional<bool> setByUser, std::optional<bool> value) override;
    QCoro::Task<> clearFeatureFlags() override;

private:
    ZynDatabase* database_;
};

// A window's proxy over "FeatureFlagsRepository".
class IpcFeatureFlagsRepository final : public FeatureFlagsRepository {
public:
    explicit IpcFeatureFlagsRepository(EngineContext& context);

    kit::Stream<std::vector<FeatureFlag>> watchFeatureFlags() override;
    kit::Stream<std::optional<FeatureFlag>> watchFeatureFlagByKey(QString key) override;
    QCoro::Task<std::optional<FeatureFlag>> getFeatureFlagByKey(QString key) override;
    QCoro::Task<std::vector<FeatureFlag>> getFeatureFlagsByKeys(QStringList keys) override;
    QCoro::Task<> upsertFeatureFlag(FeatureFlag flag) override;
    QCoro::Task<> updateFeatureFlag(QString key, std::optional<bool> setByUser, std::optional<bool> value) override;
    QCoro::Task<> clearFeatureFlags() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the repository on "FeatureFlagsRepository". Other methods are answered
// with null; other streams get nothing, as the channel's clients expect.
class IpcFeatureFlagsRepositoryHandler {
public:
    IpcFeatureFlagsRepositoryHandler(EngineContext& context, std::shared_ptr<FeatureFlagsRepository> repository);
    IpcFeatureFlagsRepositoryHandler(const IpcFeatureFlagsRepositoryHandler&) = delete;
    IpcFeatureFlagsRepositoryHandler& operator=(const IpcFeatureFlagsRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
