#pragma once

#include "ui/quillane/business_logic/backend/rest_client.h"
#include "ui/quillane/business_logic/integrations/integration_models.h"

#include <memory>

namespace quillane::integrations {

// The generated client of the integrations API, over a RestClient with the API's base URL
// (see createGeneratedRestClient).
class IntegrationsApi {
public:
    static constexpr const char* kIntegrationsPath = "/internal/integrations";
    static constexpr const char* kActiveFlagsParameter = "active_flags";

    static std::shared_ptr<IntegrationsApi> create(std::shared_ptr<RestClient> client) {
        return std::make_shared<IntegrationsApi>(std::move(client));
    }
    explicit IntegrationsApi(std::shared_ptr<RestClient> client) : client_(std::move(client)) {}

    // GET "/internal/integrations", with "active_flags" unless it is absent: a list of
    // Integration (null elements left out) for a success status; any status is an answer, not
    // an exception.
    QCoro::Task<RestResponse<std::vector<Integration>>> internalIntegrationsGet(std::optional<QString> activeFlags = {}) const;

private:
    std::shared_ptr<RestClient> client_;
};

}  // namespace quillane::integrations
