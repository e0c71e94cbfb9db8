/*
 * Connects the HTTP service with the repository and the models of the user interface. Updating
 * fetches the catalogue, maps it completely and then stores it in one transaction; watching maps
 * the stored rows again on each change. Failed requests for the catalogue or the details are
 * swallowed, while those of actions and setting changes reach the caller.
 */
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"

namespace quillane {

namespace {

// The transaction's body: every row upserted, then the rows no longer offered deleted (none for
// an empty catalogue or an answer that gave none).
QCoro::Task<> storeCatalogue(std::shared_ptr<IntegrationRepository> repository, std::shared_ptr<const std::vector<Integration>> rows,
                             std::shared_ptr<const QStringList> ids) {
    // The rows are written one after another. With a and b stored and b and c fetched, b and c are
    // upserted and a is then deleted.
    for (const auto& row : *rows) co_await repository->upsert(row);
    if (!ids->isEmpty()) co_await repository->deleteAllExcept(*ids);
}

}  // namespace

QCoro::Task<> UpdateIntegrationsUseCase::call() const {
    // The members are copied into the frame, so the steps after a wait do not need these
    // dependencies to be still held by the use case.
    auto repository = repository_;
    auto http = http_;
    auto activeFlags = activeFlags_;
    // Outside the try block, so a failure to read the flags reaches the caller, unlike a failed
    // request.
    const QStringList keys = co_await activeFlags->call();
    std::vector<integrations::Integration> catalogue;
    try {
        catalogue = co_await http->getIntegrations(integrations::joinActiveFlagKeys(keys));
    } catch (...) {
        // Offline or refused: the stored catalogue stays as it was.
        co_return;
    }
    // Mapped before the transaction: a missing field fails before anything is written.
    auto rows = std::make_shared<std::vector<Integration>>();
    auto ids = std::make_shared<QStringList>();
    for (const auto& entry : catalogue) {
        // An entry without an id has no key to be stored or kept under, so it is skipped.
        if (!entry.id) continue;
        rows->push_back(IntegrationMapper::remoteToLocal(entry));
        // The id is taken from the mapped row, so deleteAllExcept compares exactly what was
        // stored.
        ids->push_back(rows->back().id);
    }
    // The function may run later, so it shares ownership of the rows and ids. It is not a
    // coroutine itself: it hands them to storeCatalogue as by-value parameters, which that
    // coroutine's frame keeps.
    std::function<QCoro::Task<>()> store = [repository, rows, ids]() { return storeCatalogue(repository, rows, ids); };
    auto stored = transaction_(std::move(store));
    co_await std::move(stored);
}

kit::Stream<std::vector<IntegrationModel>> WatchIntegrationsUseCase::call() const {
    // The mapping captures nothing, so the stream does not depend on this use case staying alive.
    return kit::map(repository_->watchIntegrations(), [](const std::vector<Integration>& rows) {
        std::vector<IntegrationModel> models;
        models.reserve(rows.size());
        for (const auto& row : rows) models.push_back(IntegrationMapper::localToCache(row));
        return models;
    });
}

QCoro::Task<std::optional<IntegrationDetail>> GetIntegrationDetailsUseCase::call(QString integrationUrl) const {
    auto http = http_;
    auto activeFlags = activeFlags_;
    const QStringList keys = co_await activeFlags->call();
    std::optional<integrations::IntegrationResponse> response;
    try {
        response = co_await http->getIntegration(integrations::joinActiveFlagKeys(keys), integrationUrl);
    } catch (...) {
        // The page shows no details for a request that failed.
        co_return std::nullopt;
    }
    // A request that succeeded without a result is still an empty optional here, and the mapper
    // receives it as such.
    co_return IntegrationDetailMapper::remoteToCache(response);
}

QCoro::Task<std::optional<kit::Json>> IntegrationActionUseCase::call(QString method, QString endpoint) const {
    auto http = http_;
    // The comparison is exact and case-sensitive: "get" matches no branch and ends in the
    // ArgumentError. Inside a coroutine that error surfaces when the task is awaited, not at the
    // call.
    if (method == QLatin1String("GET")) co_return co_await http->getAction(endpoint);
    if (method == QLatin1String("POST")) co_return co_await http->postAction(endpoint);
    if (method == QLatin1String("DELETE")) {
        co_await http->deleteAction(endpoint);
        // A delete yields no JSON, so its success looks the same as an action that returned no
        // result.
        co_return std::nullopt;
    }
    throw kit::ArgumentError(method, QStringLiteral("method"), QStringLiteral("Only 'GET', 'POST', 'DELETE' supported!"));
}

QCoro::Task<std::optional<kit::Json>> UpdateIntegrationSettingUseCase::call(QString settingUrl, QString key, QString value) const {
    auto http = http_;
    // A failed post is not caught, so the caller learns that the setting was not confirmed.
    co_return co_await http->postAction(settingUrl, integrations::settingChangeBody(key, value));
}

}  // namespace quillane
