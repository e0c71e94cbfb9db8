/*
 * Builds the GET request for the list of integrations and leaves sending and decoding to the
 * RestClient.
 */
#include "ui/quillane/business_logic/integrations/integrations_api.h"

namespace quillane::integrations {

QCoro::Task<RestResponse<std::vector<Integration>>> IntegrationsApi::internalIntegrationsGet(std::optional<QString> activeFlags) const {
    RestRequest request{.method = "GET", .path = QString::fromLatin1(kIntegrationsPath)};
    // Added even when the flags are absent; dropping an empty value is left to the client.
    request.query.emplace_back(QString::fromLatin1(kActiveFlagsParameter), std::move(activeFlags));
    auto sending = client_->call<std::vector<Integration>>(std::move(request));
    co_return co_await std::move(sending);
}

}  // namespace quillane::integrations
