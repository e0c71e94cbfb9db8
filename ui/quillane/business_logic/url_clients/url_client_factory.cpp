/*
 * Awaits the generated headers, then builds a client around them, so one client keeps the same
 * token throughout its life.
 */
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"

#include "ui/quillane/business_logic/backend/http_interceptors.h"

namespace quillane {

QCoro::Task<std::unique_ptr<UrlClient>> UrlClientFactory::create() {
    auto headers = co_await headers_->call();
    co_return std::make_unique<UrlClient>(std::move(headers), bearerHosts_, UrlClient::kDefaultMaxRedirects, bearerRule_);
}

}  // namespace quillane
