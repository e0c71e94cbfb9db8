#pragma once

// The integrations catalogue, refreshed from the integrations API into the stored rows and
// watched by the settings list; and what an integration's settings page does: fetch its
// details, run the actions it offers and change its settings, each a direct request to the
// addresses the integrations API handed out.
#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/integrations/models/integration_view_models.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class GetActiveFeatureFlagKeysUseCase;
class IntegrationRepository;
namespace integrations {
class IntegrationsHttpService;
}

// Runs its steps in one transaction of the server's database (its awaitingTransaction).
using IntegrationsTransaction = std::function<QCoro::Task<>(std::function<QCoro::Task<>()> steps)>;

// Fetches the catalogue with the active flags and, in one transaction, stores each entry that
// has an id and deletes the rows no longer offered. A failed fetch keeps the stored rows; an
// empty catalogue deletes nothing; an entry without a required field rolls the whole refresh
// back and fails.
class UpdateIntegrationsUseCase {
public:
    UpdateIntegrationsUseCase(std::shared_ptr<IntegrationRepository> repository, std::shared_ptr<integrations::IntegrationsHttpService> http,
                              std::shared_ptr<GetActiveFeatureFlagKeysUseCase> activeFlags, IntegrationsTransaction transaction)
        : repository_(std::move(repository)), http_(std::move(http)), activeFlags_(std::move(activeFlags)),
          transaction_(std::move(transaction)) {}
    QCoro::Task<> call() const;

private:
    std::shared_ptr<IntegrationRepository> repository_;
    std::shared_ptr<integrations::IntegrationsHttpService> http_;
    std::shared_ptr<GetActiveFeatureFlagKeysUseCase> activeFlags_;
    IntegrationsTransaction transaction_;
};

// The stored catalogue as the settings list shows it, again after each change.
class WatchIntegrationsUseCase {
public:
    explicit WatchIntegrationsUseCase(std::shared_ptr<IntegrationRepository> repository) : repository_(std::move(repository)) {}
    kit::Stream<std::vector<IntegrationModel>> call() const;

private:
    std::shared_ptr<IntegrationRepository> repository_;
};

// The details at an entry's `integrationUrl` with the active flags; none when the request fails
// or the answer has no id. An answer that lacks a required field fails.
class GetIntegrationDetailsUseCase {
public:
    GetIntegrationDetailsUseCase(std::shared_ptr<integrations::IntegrationsHttpService> http,
                                 std::shared_ptr<GetActiveFeatureFlagKeysUseCase> activeFlags)
        : http_(std::move(http)), activeFlags_(std::move(activeFlags)) {}
    QCoro::Task<std::optional<IntegrationDetail>> call(QString integrationUrl) const;

private:
    std::shared_ptr<integrations::IntegrationsHttpService> http_;
    std::shared_ptr<GetActiveFeatureFlagKeysUseCase> activeFlags_;
};

// An action of an account or the connect address: "GET" and "POST" give the answer's object (or
// none), "DELETE" nothing; any other method (case counts) fails with kit::ArgumentError.
class IntegrationActionUseCase {
public:
    explicit IntegrationActionUseCase(std::shared_ptr<integrations::IntegrationsHttpService> http) : http_(std::move(http)) {}
    QCoro::Task<std::optional<kit::Json>> call(QString method, QString endpoint) const;

private:
    std::shared_ptr<integrations::IntegrationsHttpService> http_;
};

// Posts {"key", "value"} to the details' `settingsUrl`: the setting's id and its new control
// value ("on"/"off", or the chosen option's id).
class UpdateIntegrationSettingUseCase {
public:
    explicit UpdateIntegrationSettingUseCase(std::shared_ptr<integrations::IntegrationsHttpService> http) : http_(std::move(http)) {}
    QCoro::Task<std::optional<kit::Json>> call(QString settingUrl, QString key, QString value) const;

private:
    std::shared_ptr<integrations::IntegrationsHttpService> http_;
};

}  // namespace quillane
