#pragma once

#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/backend/generated_mapping.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace quillane {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request of a generated REST API: a path relative to the client's base URL (with an
// optional path parameter appended to it, and the rest of the path after it), query parameters
// in order (an absent value is left out), extra headers and an optional JSON body.
struct RestRequest {
    QByteArray method = "GET";
    QString path;
    std::optional<QString> pathParameter;
    QString pathSuffix;
    std::vector<std::pair<QString, std::optional<QString>>> query;
    std::optional<kit::Json> body;
    HttpHeaderList headers;
};

// Query values as the generated clients write them.
inline std::optional<QString> queryValue(std::optional<QString> text) { return text; }
inline std::optional<QString> queryValue(std::optional<std::int64_t> number) {
    return number ? std::optional(QString::number(*number)) : std::nullopt;
}
inline std::optional<QString> queryValue(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }

// The body type of an operation that decodes nothing.
using RestNoBody = std::monostate;

// The answer of a generated operation: the response as received (status, reason, headers, the
// raw body), `body` the decoded value for a status of 200 to 299 with a body, `error` the raw
// body text for any other status. An error status is a normal answer: callers decide by the
// status.
template <class T>
struct RestResponse {
    kit::HttpResponse base;
    std::optional<T> body;
    std::optional<QString> error;

    int statusCode() const { return base.status; }
    bool isSuccessful() const { return base.status >= 200 && base.status < 300; }
};

// The JSON text form of a decoded body, as the response log shows it; nothing for no body.
template <class T>
std::optional<QString> restBodyText(const std::optional<T>& body) {
    if (!body) return std::nullopt;
    if constexpr (std::is_same_v<T, RestNoBody>) {
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, QString>) {
        return *body;
    } else if constexpr (std::is_same_v<T, kit::Json>) {
        return kit::dumpJsonText(*body);
    } else if constexpr (IsModelList<T>::value) {
        kit::Json list = kit::Json::array();
        for (const auto& element : *body) list.push_back(element.toJson());
        return kit::dumpJsonText(list);
    } else {
        return kit::dumpJsonText(body->toJson());
    }
}

// The JSON converter of one generated API: request bodies to JSON text, response bodies through
// the API's own CustomJsonDecoder over the engine's GeneratedMapping.
class ModelJsonConverter {
public:
    explicit ModelJsonConverter(std::shared_ptr<GeneratedMapping> mapping) : mapping_(std::move(mapping)), decoder_(mapping_) {}

    GeneratedMapping& mapping() { return *mapping_; }

    // The body written as JSON text with "content-type: application/json" unless the request
    // names a content type already.
    static void encodeBody(const kit::Json& body, kit::HttpRequest& request);

    // Outside 200 to 299 only `error` is set; an empty body gives no `body`; text stays text;
    // anything else is decoded as JSON (a malformed one fails with kit::FormatException) and
    // then as T.
    template <class T>
    RestResponse<T> convertResponse(kit::HttpResponse response) const {
        RestResponse<T> converted;
        converted.base = std::move(response);
        if (!converted.isSuccessful()) {
            converted.error = QString::fromUtf8(converted.base.body);
        } else if (!converted.base.body.isEmpty()) {
            if constexpr (std::is_same_v<T, RestNoBody>) {
                // Nothing to decode.
            } else if constexpr (std::is_same_v<T, QString>) {
                converted.body = QString::fromUtf8(converted.base.body);
            } else {
                converted.body = decoder_.template decode<T>(kit::parseJson(converted.base.body));
            }
        }
        return converted;
    }

private:
    std::shared_ptr<GeneratedMapping> mapping_;
    CustomJsonDecoder decoder_;
};

// A generated API's REST client: base URL, interceptors (run in order around the HTTP client),
// converter and HTTP client. The interceptors see the converted response: for a success the
// decoded body's JSON text, for an error status no body. Operations raise only what the
// transport raises (kit::HttpTransportException) and what the converter raises for an
// unreadable success body; a path parameter that would leave its path segment ("", ".", "..")
// fails with kit::ArgumentError before anything is sent.
class RestClient {
public:
    RestClient(QUrl baseUrl, std::vector<std::shared_ptr<kit::HttpInterceptor>> interceptors,
               std::shared_ptr<ModelJsonConverter> converter, std::shared_ptr<kit::HttpClient> client);

    const QUrl& baseUrl() const { return baseUrl_; }
    ModelJsonConverter& converter() { return *converter_; }

    // The absolute URL of a request: the base URL's path, the path, the path parameter (one
    // percent-encoded segment) and the suffix, then the query in order.
    QUrl urlOf(const RestRequest& request) const;

    // Sends a request and answers with the response as received (interceptors included).
    QCoro::Task<kit::HttpResponse> send(RestRequest request);

    // One typed operation: registers the factory of T's model in the mapping (unless there
    // already), sends, and converts.
    template <class T>
    QCoro::Task<RestResponse<T>> call(RestRequest request) {
        addFactoryOf<T>();
        auto converted = std::make_shared<std::optional<RestResponse<T>>>();
        Conversion convert = [converter = converter_, converted](kit::HttpResponse raw) {
            converted->emplace(converter->template convertResponse<T>(raw));
            const auto text = restBodyText((*converted)->body);
            raw.body = text ? text->toUtf8() : QByteArray();
            return raw;
        };
        // Named, not a temporary of the co_await expression: the compiler destroys those twice.
        auto sending = run(std::move(request), std::move(convert));
        co_await std::move(sending);
        co_return std::move(**converted);
    }

private:
    using Conversion = std::function<kit::HttpResponse(kit::HttpResponse)>;
    QCoro::Task<kit::HttpResponse> run(RestRequest request, Conversion convert);

    template <class T>
    void addFactoryOf() {
        if constexpr (IsModelList<T>::value) {
            converter_->mapping().addIfAbsent<typename T::value_type>();
        } else if constexpr (!std::is_same_v<T, kit::Json> && !std::is_same_v<T, RestNoBody> && !std::is_same_v<T, QString>) {
            converter_->mapping().addIfAbsent<T>();
        }
    }

    QUrl baseUrl_;
    std::vector<std::shared_ptr<kit::HttpInterceptor>> interceptors_;
    std::shared_ptr<ModelJsonConverter> converter_;
    std::shared_ptr<kit::HttpClient> client_;
};

}  // namespace quillane
