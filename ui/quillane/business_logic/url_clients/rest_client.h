#pragma once

#include "kit/http/http_client.h"
#include "kit/json/json.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace quillane {

class ErrorReportingService;
class HttpRequestHeadersGenerator;

// What an operation of a generated REST client yields: the response as received, the decoded
// body for a status of 200 to 299 (absent for an empty body), and the raw body text as `error`
// for any other status. Error statuses are answers, not exceptions.
template <class T>
struct RestResponse {
    kit::HttpResponse base;
    std::optional<T> body;
    std::optional<QString> error;

    int status() const { return base.status; }
};

// An operation whose response has no body to decode.
using RestNoBody = std::monostate;

struct RestQueryParameter {
    QString name;
    std::optional<QString> value;  // a parameter without a value is left out
};

// The client a generated REST API is made from: a base URL and an HTTP client with its
// interceptors. Paths are resolved below the base URL's own path.
class RestClient {
public:
    RestClient(QUrl baseUrl, std::shared_ptr<kit::HttpClient> http) : baseUrl_(std::move(baseUrl)), http_(std::move(http)) {}

    // The generated clients' assembly: AuthenticationInterceptor, then LoggingResponseInterceptor,
    // over a new HTTP client of its own. The bearer goes over https to the base URL's host and
    // to `backendHosts` (and to loopback), nowhere else.
    static RestClient create(QUrl baseUrl, std::shared_ptr<HttpRequestHeadersGenerator> headers, QSet<QString> backendHosts,
                             std::shared_ptr<ErrorReportingService> errors);

    const QUrl& baseUrl() const { return baseUrl_; }
    QUrl resolve(const QString& path, const QList<RestQueryParameter>& query = {}) const;

    // Sends one request; a JSON body is written as JSON text with the content type
    // "application/json" unless a header gives another.
    QCoro::Task<kit::HttpResponse> send(QByteArray method, QString path, QList<RestQueryParameter> query = {},
                                        std::optional<kit::Json> body = {},
                                        QList<QPair<QByteArray, QByteArray>> headers = {}) const;

private:
    QUrl baseUrl_;
    std::shared_ptr<kit::HttpClient> http_;
};

// A model of a REST API: read from a JSON object, written as one, named by typeName().
template <class T>
concept RestModel = requires(const T& model, const kit::Json& json) {
    { T::fromJson(json) } -> std::same_as<T>;
    { model.toJson() } -> std::same_as<kit::Json>;
    { T::typeName() } -> std::convertible_to<QString>;
};

namespace rest_detail {
bool isSuccess(int status);
// The body as JSON; malformed text fails with kit::FormatException.
kit::Json parseBody(const kit::HttpResponse& response);
[[noreturn]] void throwUnexpectedShape(const QString& typeName, const char* expected);

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
}  // namespace rest_detail

// Decodes a JSON body as T: a list (null elements left out) of models, one model from an
// object, or the JSON itself.
template <class T>
T decodeRestBody(const kit::Json& json) {
    if constexpr (std::is_same_v<T, kit::Json>) {
        return json;
    } else if constexpr (rest_detail::IsVector<T>::value) {
        using E = typename T::value_type;
        if (!json.is_array()) rest_detail::throwUnexpectedShape(E::typeName(), "a JSON list");
        T list;
        for (const auto& element : json) {
            if (!element.is_null()) list.push_back(decodeRestBody<E>(element));
        }
        return list;
    } else {
        static_assert(RestModel<T>, "a REST body decodes to a model, a list of models or JSON");
        if (!json.is_object()) rest_detail::throwUnexpectedShape(T::typeName(), "a JSON object");
        return T::fromJson(json);
    }
}

// The generated clients' response conversion: an error status keeps its raw text in `error`,
// an empty body gives no body, anything else is decoded as T (text stays text).
template <class T>
RestResponse<T> toRestResponse(kit::HttpResponse response) {
    RestResponse<T> result;
    if (!rest_detail::isSuccess(response.status)) {
        result.error = QString::fromUtf8(response.body);
    } else if constexpr (std::is_same_v<T, RestNoBody>) {
        // Nothing to decode.
    } else if (!response.body.isEmpty()) {
        if constexpr (std::is_same_v<T, QString>) {
            result.body = QString::fromUtf8(response.body);
        } else {
            result.body = decodeRestBody<T>(rest_detail::parseBody(response));
        }
    }
    result.base = std::move(response);
    return result;
}

}  // namespace quillane
