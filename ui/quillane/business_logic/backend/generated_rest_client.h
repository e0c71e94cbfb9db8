#pragma once

#include "ui/quillane/business_logic/backend/rest_client.h"

#include <QSet>

#include <memory>

namespace quillane {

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

}  // namespace quillane
