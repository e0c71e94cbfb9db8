#pragma once

#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/backend/generated_mapping.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

// One request of a generated REST API: a path relative to the client's base URL (with an
// optional path parameter appended to it), query parameters in order (an absent value is left
// out) and an optional JSON body.
struct RestRequest {
    QByteArray method = "GET";
    QString path;
    std::optional<QString> pathParameter;
    std::vector<std::pair<QString, std::optional<QString>>> query;
    std::optional<kit::Json> body;
};

// Query values as the generated clients write them.
inline std::optional<QString> queryValue(std::optional<QString> text) { return text; }
inline std::optional<QString> queryValue(std::optional<std::int64_t> number) {
    return number ? std::optional(QString::number(*number)) : std::nullopt;
}
inline std::optional<QString> queryValue(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }

// The answer of a generated operation: the response as received (status, reason, headers),
// `body` the decoded model for a status of 200 to 299 with a body, `error` the raw body text for
// any other status. An error status is a normal answer: callers decide by the status.
template <class T>
struct RestResponse {
    kit::HttpResponse base;
    std::optional<T> body;
    std::optional<QString> error;

    int statusCode() const { return base.status; }
    bool isSuccessful() const { return base.status >= 200 && base.status < 300; }
};

// The JSON converter of one generated API: request bodies to JSON text, response bodies through
// the API's CustomJsonDecoder.
class ModelJsonConverter {
public:
    explicit ModelJsonConverter(std::shared_ptr<GeneratedMapping> mapping)
        : mapping_(std::move(mapping)), decoder_(mapping_) {}

    GeneratedMapping& mapping() { return *mapping_; }

    // The body written as JSON text with "content-type: application/json" unless the request
    // names a content type already.
    static void encodeBody(const kit::Json& body, kit::HttpRequest& request);

    // Outside 200 to 299 only `error` is set; an empty body gives no `body`; otherwise the body
    // is decoded as JSON (a malformed one fails with kit::FormatException) and then as T.
    template <class T>
    RestResponse<T> convertResponse(kit::HttpResponse response) const {
        RestResponse<T> converted;
        converted.base = std::move(response);
        if (!converted.isSuccessful()) {
            converted.error = QString::fromUtf8(converted.base.body);
        } else if (!converted.base.body.isEmpty()) {
            converted.body = decoder_.template decode<T>(kit::parseJson(converted.base.body));
        }
        return converted;
    }

private:
    std::shared_ptr<GeneratedMapping> mapping_;
    CustomJsonDecoder decoder_;
};

// A generated API's REST client: base URL, interceptors (run in order around the HTTP client),
// converter and HTTP client. send() raises only what the transport raises
// (kit::HttpTransportException) and what the converter raises for an unreadable success body;
// a path parameter that would leave its path segment ("", ".", "..") fails with
// kit::ArgumentError before anything is sent.
class RestClient {
public:
    RestClient(QUrl baseUrl, std::vector<std::shared_ptr<kit::HttpInterceptor>> interceptors,
               std::shared_ptr<ModelJsonConverter> converter, std::shared_ptr<kit::HttpClient> client);

    const QUrl& baseUrl() const { return baseUrl_; }
    ModelJsonConverter& converter() { return *converter_; }

    // The absolute URL of a request: the base URL's path, the path and the path parameter (one
    // percent-encoded segment), then the query in order.
    QUrl urlOf(const RestRequest& request) const;

    QCoro::Task<kit::HttpResponse> send(RestRequest request);

    template <class T>
    QCoro::Task<RestResponse<T>> call(RestRequest request) {
        auto response = co_await send(std::move(request));
        co_return converter_->template convertResponse<T>(std::move(response));
    }

private:
    QUrl baseUrl_;
    std::vector<std::shared_ptr<kit::HttpInterceptor>> interceptors_;
    std::shared_ptr<ModelJsonConverter> converter_;
    std::shared_ptr<kit::HttpClient> client_;
};

}  // namespace quillane
