#pragma once

// The integrations the account can connect, as the server engine keeps them in the table
// integrations, and the windows' proxy on "IntegrationRepository".
#include "kit/async/stream.h"
#include "ui/quillane/database/integration.h"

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

inline const QString kIntegrationRepositoryChannel = QStringLiteral("IntegrationRepository");

class IntegrationRepository {
public:
    virtual ~IntegrationRepository() = default;
    // Every row, again after each change of the table.
    virtual kit::Stream<std::vector<Integration>> watchIntegrations() = 0;
    // The row of the id, none while there is none.
    virtual kit::Stream<std::optional<Integration>> watchIntegration(QString integrationId) = 0;
    // Inserts the row, replacing one of the same id.
    virtual QCoro::Task<> upsert(Integration integration) = 0;
    // Deletes the row of the same id.
    virtual QCoro::Task<> deleteIntegration(Integration integration) = 0;
    // Deletes every row whose id is not among the ids (all rows for none).
    virtual QCoro::Task<> deleteAllExcept(QStringList ids) = 0;
    virtual QCoro::Task<> clear() = 0;
};

class ZynDatabaseIntegrationRepository final : public IntegrationRepository {
public:
    explicit ZynDatabaseIntegrationRepository(ZynDatabase* database) : database_(database) {}
    kit::Stream<std::vector<Integration>> watchIntegrations() override;
    kit::Stream<std::optional<Integration>> watchIntegration(QString integrationId) override;
    QCoro::Task<> upsert(Integration integration) override;
    QCoro::Task<> deleteIntegration(Integration integration) override;
    QCoro::Task<> deleteAllExcept(QStringList ids) override;
    QCoro::Task<> clear() override;

private:
    ZynDatabase* database_;
};

// Every operation on the server engine's repository. Windows never delete a single row.
class IpcIntegrationRepository final : public IntegrationRepository {
public:
    explicit IpcIntegrationRepository(EngineContext& context);
    kit::Stream<std::vector<Integration>> watchIntegrations() override;
    kit::Stream<std::optional<Integration>> watchIntegration(QString integrationId) override;
    QCoro::Task<> upsert(Integration integration) override;
    QCoro::Task<> deleteIntegration(Integration integration) override;
    QCoro::Task<> deleteAllExcept(QStringList ids) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's repository (taken at each call) on "IntegrationRepository"; another
// method fails with "Cannot handle method call!", another stream with "Cannot handle event sink
// method!".
class IpcIntegrationRepositoryHandler {
public:
    IpcIntegrationRepositoryHandler(EngineContext& context, std::function<std::shared_ptr<IntegrationRepository>()> repository);
    IpcIntegrationRepositoryHandler(const IpcIntegrationRepositoryHandler&) = delete;
    IpcIntegrationRepositoryHandler& operator=(const IpcIntegrationRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
