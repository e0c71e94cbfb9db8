/*
 * Puts together a REST client from a base URL, the header and logging interceptors, a JSON
 * converter and an HTTP client. The registry overload looks up the shared services and passes them
 * to the overload that does the assembly. Clients built from one registry share its
 * GeneratedMapping, while converter and interceptors are new for each client.
 */
#include "ui/quillane/business_logic/backend/generated_rest_client.h"

#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/utils/package_info_extensions.h"

namespace quillane {

std::shared_ptr<kit::HttpClient> httpClientFactory() {
    // QNetworkAccessManager keeps cookies in memory only and has no cache unless one is set,
    // which is the ephemeral set-up wanted here.
    return std::make_shared<kit::HttpClient>();
}

std::shared_ptr<RestClient> createGeneratedRestClient(const QUrl& baseUrl, std::shared_ptr<HttpRequestHeadersGenerator> headers,
                                                      std::shared_ptr<ErrorReportingService> errors,
                                                      std::shared_ptr<GeneratedMapping> mapping, std::shared_ptr<kit::HttpClient> http,
                                                      QSet<QString> bearerHosts) {
    // The check takes text, so the URL is written out fully encoded and parsed again strictly; a
    // rejected URL throws here, before anything is built.
    QUrl checked = endpointBaseUrl(baseUrl.toString(QUrl::FullyEncoded));
    // Lower case because mayCarryBearer looks hosts up in lower case. The host must be read before
    // checked is moved into the client below.
    bearerHosts.insert(checked.host().toLower());
    std::vector<std::shared_ptr<kit::HttpInterceptor>> interceptors{
        std::make_shared<AuthenticationInterceptor>(std::move(headers), std::move(bearerHosts)),
        std::make_shared<LoggingResponseInterceptor>(std::move(errors))};
    return std::make_shared<RestClient>(std::move(checked), std::move(interceptors), std::make_shared<ModelJsonConverter>(std::move(mapping)),
                                        http ? std::move(http) : httpClientFactory());
}

std::shared_ptr<GeneratedMapping> engineGeneratedMapping(DIContainer& registry) {
    // Registers only when absent: replacing the mapping would separate later clients from the
    // factories that earlier ones have added.
    if (!registry.isRegistered<GeneratedMapping>()) registry.registerSingleton(std::make_shared<GeneratedMapping>());
    return registry.get<GeneratedMapping>();
}

namespace {
// The coroutine takes the pointer by value, so its frame keeps the service alive while the token
// is awaited. Failures pass through to HttpRequestHeadersGenerator::call, which handles them.
QCoro::Task<std::optional<QString>> tokenOf(std::shared_ptr<AuthTokenSource> auth) {
    auto asking = auth->getToken();
    co_return co_await std::move(asking);
}
}  // namespace

std::shared_ptr<HttpRequestHeadersGenerator> headersGeneratorOf(std::shared_ptr<AuthTokenSource> auth,
                                                                std::shared_ptr<ErrorReportingService> errors) {
    // The lambda only calls tokenOf and is not a coroutine itself, since a coroutine lambda's
    // captures live in the closure and not in the coroutine frame.
    return std::make_shared<HttpRequestHeadersGenerator>([auth = std::move(auth)] { return tokenOf(auth); },
                                                         PackageInfoExtensions::versionName(), std::move(errors));
}

std::shared_ptr<RestClient> createGeneratedRestClient(DIContainer& registry, const QUrl& baseUrl) {
    auto errors = registry.get<ErrorReportingService>();
    return createGeneratedRestClient(baseUrl, headersGeneratorOf(registry.get<AuthTokenSource>(), errors), errors,
                                     engineGeneratedMapping(registry));
}

}  // namespace quillane
