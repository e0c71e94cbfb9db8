#pragma once

#include "ui/quillane/database/source_app.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class SourceAppsCache;
class SourceAppsRepository;
class SourceAppsService;

// Copies the backend's catalogue into the table in one batch; any failure (request, status,
// mapping, write) propagates and nothing is written.
class SyncAllSourceAppsUseCase {
public:
    SyncAllSourceAppsUseCase(std::shared_ptr<SourceAppsService> service, std::shared_ptr<SourceAppsRepository> repository)
        : service_(std::move(service)), repository_(std::move(repository)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<SourceAppsService> service_;
    std::shared_ptr<SourceAppsRepository> repository_;
};

// The cached source app, else the stored one (then cached); none fails with the argument error
// "No source app found for <id>".
class GetSourceAppUseCase {
public:
    GetSourceAppUseCase(std::shared_ptr<SourceAppsCache> cache, std::shared_ptr<SourceAppsRepository> repository)
        : cache_(std::move(cache)), repository_(std::move(repository)) {}
    QCoro::Task<SourceApp> call(QString id);

private:
    std::shared_ptr<SourceAppsCache> cache_;
    std::shared_ptr<SourceAppsRepository> repository_;
};

// The id of the stored source app of an application identifier; none fails with the argument
// error "No source app found for <applicationId>".
class GetSourceAppIdFromApplicationIdUseCase {
public:
    explicit GetSourceAppIdFromApplicationIdUseCase(std::shared_ptr<SourceAppsRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<QString> call(QString applicationId);

private:
    std::shared_ptr<SourceAppsRepository> repository_;
};

// Registers the application with the backend when neither the table nor the backend knows it,
// and stores what the backend created. The platform is this host's as the backend names it.
class CreateSourceAppWhenNotRegisteredUseCase {
public:
    CreateSourceAppWhenNotRegisteredUseCase(std::shared_ptr<SourceAppsService> service, std::shared_ptr<SourceAppsRepository> repository)
        : service_(std::move(service)), repository_(std::move(repository)) {}
    QCoro::Task<> call(QString applicationId, QString name, QByteArray icon);

private:
    std::shared_ptr<SourceAppsService> service_;
    std::shared_ptr<SourceAppsRepository> repository_;
};

}  // namespace quillane
