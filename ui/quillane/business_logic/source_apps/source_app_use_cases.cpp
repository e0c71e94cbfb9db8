/*
 * Moves source apps between the backend service, the local repository and the cache. Reads go to
 * the nearest store first and on to the next only on a miss, while backend records pass through
 * SourceAppsMapper before they are stored. The coroutines copy their shared pointers before the
 * first suspension, so they don't touch the use case object after it.
 */
#include "ui/quillane/business_logic/source_apps/source_app_use_cases.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_service.h"
#include "ui/zyn_utils/host_platform.h"

namespace quillane {

namespace {

kit::ArgumentError noSourceAppFor(const QString& key) {
    return kit::ArgumentError(key, QString(), QStringLiteral("No source app found for ") + key);
}

}  // namespace

QCoro::Task<> SyncAllSourceAppsUseCase::call() {
    const auto service = service_;
    const auto repository = repository_;
    const auto remote = co_await service->getAllSourceApps();
    std::vector<SourceApp> apps;
    apps.reserve(remote.size());
    for (const auto& app : remote) apps.push_back(SourceAppsMapper::remoteToLocal(app));
    co_await repository->upsertMultiple(std::move(apps));
}

QCoro::Task<SourceApp> GetSourceAppUseCase::call(QString id) {
    const auto cache = cache_;
    const auto repository = repository_;
    if (auto cached = co_await cache->getById(id)) co_return *cached;
    auto stored = co_await repository->getSourceAppById(id);
    // A miss is not cached, so a later call for the same id asks the repository again.
    if (!stored) throw noSourceAppFor(id);
    co_await cache->put(*stored);
    co_return *stored;
}

QCoro::Task<QString> GetSourceAppIdFromApplicationIdUseCase::call(QString applicationId) {
    const auto repository = repository_;
    const auto stored = co_await repository->getSourceAppByApplicationId(applicationId);
    if (!stored) throw noSourceAppFor(applicationId);
    co_return std::move(stored->id);
}

QCoro::Task<> CreateSourceAppWhenNotRegisteredUseCase::call(QString applicationId, QString name, QByteArray icon) {
    const auto service = service_;
    const auto repository = repository_;
    // The table is asked first, so an application known there costs no request. One that only the
    // backend knows ends at the next check, with nothing stored by this call.
    if (co_await repository->getSourceAppByApplicationId(applicationId)) co_return;
    if (co_await service->getSourceApp(applicationId)) co_return;
    const QString platform = zyn::hostPlatform().operatingSystem;
    const auto created = co_await service->createSourceApp(std::move(icon), std::move(name), platform, applicationId);
    // An empty answer to the creation stores nothing and raises no error.
    if (created) co_await repository->upsert(SourceAppsMapper::remoteToLocal(*created));
}

}  // namespace quillane
