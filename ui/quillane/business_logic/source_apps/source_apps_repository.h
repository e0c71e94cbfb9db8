#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/ipc/client_method_channel.h"

#include <QString>
#include <qcoro/qcorotask.h>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ZynDatabase;

// The source app of each task that has an external source, by task id.
struct BulkSourceAppData {
    std::map<QString, SourceApp> dataByTaskId;
    friend bool operator==(const BulkSourceAppData&, const BulkSourceAppData&) = default;
};

// The apps tasks are captured from: the local copy of the backend's catalogue.
class SourceAppsRepository {
public:
    virtual ~SourceAppsRepository() = default;
    // The task's source app (without its checksum), none while the task has none; again after
    // every change of either table.
    virtual kit::Stream<std::optional<SourceApp>> watchSourceAppByTaskId(QString taskId) = 0;
    // Only tasks whose source app is stored have an entry; again after every change.
    virtual kit::Stream<BulkSourceAppData> watchSourceAppsByTaskIds(QStringList taskIds) = 0;
    virtual QCoro::Task<std::optional<SourceApp>> getSourceAppById(QString id) = 0;
    // The last row (in table order) one of whose platforms lists the application id exactly.
    virtual QCoro::Task<std::optional<SourceApp>> getSourceAppByApplicationId(QString applicationId) = 0;
    // Inserts the row, replacing one of the same id.
    virtual QCoro::Task<> upsert(SourceApp sourceApp) = 0;
    // Inserts all rows in one transaction, each replacing one of the same id.
    virtual QCoro::Task<> upsertMultiple(std::vector<SourceApp> sourceApps) = 0;
    virtual QCoro::Task<> deleteSourceApp(QString id) = 0;
};

class ZynDatabaseSourceAppsRepository final : public SourceAppsRepository {
public:
    explicit ZynDatabaseSourceAppsRepository(ZynDatabase* database) : database_(database) {}
    kit::Stream<std::optional<SourceApp>> watchSourceAppByTaskId(QString taskId) override;
    kit::Stream<BulkSourceAppData> watchSourceAppsByTaskIds(QStringList taskIds) override;
    QCoro::Task<std::optional<SourceApp>> getSourceAppById(QString id) override;
    QCoro::Task<std::optional<SourceApp>> getSourceAppByApplicationId(QString applicationId) override;
    QCoro::Task<> upsert(SourceApp sourceApp) override;
    QCoro::Task<> upsertMultiple(std::vector<SourceApp> sourceApps) override;
    QCoro::Task<> deleteSourceApp(QString id) override;

private:
    ZynDatabase* database_;
};

inline const QString kSourceAppsRepositoryChannel = QStringLiteral("SourceAppsRepository");

class IpcSourceAppsRepository final : public SourceAppsRepository {
public:
    explicit IpcSourceAppsRepository(EngineContext& context);
    kit::Stream<std::optional<SourceApp>> watchSourceAppByTaskId(QString taskId) override;
    kit::Stream<BulkSourceAppData> watchSourceAppsByTaskIds(QStringList taskIds) override;
    QCoro::Task<std::optional<SourceApp>> getSourceAppById(QString id) override;
    QCoro::Task<std::optional<SourceApp>> getSourceAppByApplicationId(QString applicationId) override;
    QCoro::Task<> upsert(SourceApp sourceApp) override;
    QCoro::Task<> upsertMultiple(std::vector<SourceApp> sourceApps) override;
    QCoro::Task<> deleteSourceApp(QString id) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's repository on "SourceAppsRepository" (other methods are
// answered with null, other streams get nothing).
std::shared_ptr<void> serveSourceAppsRepository(EngineContext& context, std::function<std::shared_ptr<SourceAppsRepository>()> repository);

}  // namespace quillane
