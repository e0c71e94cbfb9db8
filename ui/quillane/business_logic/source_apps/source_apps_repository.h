#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/ipc/client_method_channel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace quillane {

class ZynDatabase;

// The source app of each task that has an external source, by task id.
struct BulkSourceAppData {
    std::map<QString, SourceApp> dataByTaskId;
    friend bool operator==(const BulkSourceAppData&, const BulkSourceAppData&) = default;
};

// The apps tasks are captured from; here only what task views read.
class SourceAppsRepository {
public:
    virtual ~SourceAppsRepository() = default;
    // Only tasks whose source app is stored have an entry; again after every change.
    virtual kit::Stream<BulkSourceAppData> watchSourceAppsByTaskIds(QStringList taskIds) = 0;
};

class ZynDatabaseSourceAppsRepository final : public SourceAppsRepository {
public:
    explicit ZynDatabaseSourceAppsRepository(ZynDatabase* database) : database_(database) {}
    kit::Stream<BulkSourceAppData> watchSourceAppsByTaskIds(QStringList taskIds) override;

private:
    ZynDatabase* database_;
};

inline const QString kSourceAppsRepositoryChannel = QStringLiteral("SourceAppsRepository");

class IpcSourceAppsRepository final : public SourceAppsRepository {
public:
    explicit IpcSourceAppsRepository(EngineContext& context);
    kit::Stream<BulkSourceAppData> watchSourceAppsByTaskIds(QStringList taskIds) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's repository on "SourceAppsRepository".
std::shared_ptr<void> serveSourceAppsRepository(EngineContext& context, std::function<std::shared_ptr<SourceAppsRepository>()> repository);

}  // namespace quillane
