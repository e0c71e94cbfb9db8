#pragma once

#include "ui/quillane/business_logic/backend/rest_client.h"

#include <QSet>

#include <memory>

namespace quillane {

class AuthTokenSource;
class DIContainer;
class ErrorReportingService;
class HttpRequestHeadersGenerator;

// The default plain HTTP client: nothing persisted (no disk cache, cookies only in memory, no
// stored credentials), no interceptors of its own.
std::shared_ptr<kit::HttpClient> httpClientFactory();

// The assembly every generated REST client shares: the base URL (an endpoint setting, https or
// loopback http as endpointBaseUrl checks), AuthenticationInterceptor then
// LoggingResponseInterceptor, a new ModelJsonConverter of its own over the engine's mapping,
// and the HTTP client (a new one from httpClientFactory when none is given). The bearer goes
// over https to the base URL's host and to `bearerHosts`, or to loopback, nowhere else.
std::shared_ptr<RestClient> createGeneratedRestClient(const QUrl& baseUrl, std::shared_ptr<HttpRequestHeadersGenerator> headers,
                                                      std::shared_ptr<ErrorReportingService> errors,
                                                      std::shared_ptr<GeneratedMapping> mapping,
                                                      std::shared_ptr<kit::HttpClient> http = {}, QSet<QString> bearerHosts = {});

// The engine's one GeneratedMapping: the registry's, registered there on first use.
std::shared_ptr<GeneratedMapping> engineGeneratedMapping(DIContainer& registry);

// The request headers over an authentication service, with the application's version name.
std::shared_ptr<HttpRequestHeadersGenerator> headersGeneratorOf(std::shared_ptr<AuthTokenSource> auth,
                                                                std::shared_ptr<ErrorReportingService> errors);

// A generated client whose interceptors take their defaults from the registry: its
// AuthTokenSource and ErrorReportingService, and the engine's GeneratedMapping; the HTTP
// client is a new one of its own.
std::shared_ptr<RestClient> createGeneratedRestClient(DIContainer& registry, const QUrl& baseUrl);

}  // namespace quillane
