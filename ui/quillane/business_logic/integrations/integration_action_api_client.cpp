/*
 * Sends GET, POST and DELETE requests along one path: the URL text is parsed first, then a client
 * is awaited from the factory, the request is sent and its response logged. get and post pass the
 * response on to objectResult, while deleteUrl ignores its body.
 */
#include "ui/quillane/business_logic/integrations/integration_action_api_client.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/business_logic/integrations/integrations_api.h"
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "ui/quillane/business_logic/url_clients/url_query.h"
#include "ui/quillane/business_logic/url_clients/url_request_logger.h"

namespace quillane::integrations {

namespace {

// Strict mode rejects malformed text instead of repairing it; the error holds the text as
// redactSecrets returns it, not the raw URL.
QUrl parseUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) throw kit::ArgumentError(redactSecrets(text), QStringLiteral("url"), QStringLiteral("Not a valid URL"));
    return url;
}

// The body of a 200 or 201 as a JSON object: the JSON itself, or a JSON string holding the
// text of one. Anything else (other statuses, other JSON, text that is not JSON) is no result.
std::optional<kit::Json> objectResult(const UrlResponse& response) {
    if (response.status != 200 && response.status != 201) return std::nullopt;
    // Covers both parses below, so bad JSON inside a string also ends as no result.
    try {
        auto json = kit::parseJson(response.data);
        // Unwraps one level: a string holding {"a":1} gives that object, a string holding another
        // JSON string gives nothing.
        if (json.is_string()) json = kit::parseJson(json.get_ref<const std::string&>());
        if (json.is_object()) return json;
    } catch (const kit::FormatException&) {
    }
    return std::nullopt;
}

}  // namespace

// Parameters are taken by value, so the coroutine keeps them across its suspensions; the
// IntegrationActionApiClient itself must live until the task ends.
QCoro::Task<std::optional<kit::Json>> IntegrationActionApiClient::get(std::optional<QString> activeFlags, QString url) const {
    const auto target = withQueryParameter(parseUrl(url), QString::fromLatin1(IntegrationsApi::kActiveFlagsParameter), activeFlags);
    auto client = co_await clients_->create();
    auto asking = client->request("GET", target);
    const auto response = co_await std::move(asking);
    logger_->call(response);
    co_return objectResult(response);
}

QCoro::Task<std::optional<kit::Json>> IntegrationActionApiClient::post(QString url, std::optional<kit::Json> body) const {
    const auto target = parseUrl(url);
    std::optional<QByteArray> bytes;
    HttpHeaders headers;
    // Without a body neither bytes nor a Content-Type header are set.
    if (body) {
        bytes = QByteArray::fromStdString(kit::dumpJson(*body));
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    auto client = co_await clients_->create();
    auto asking = client->request("POST", target, std::move(bytes), std::move(headers));
    const auto response = co_await std::move(asking);
    logger_->call(response);
    co_return objectResult(response);
}

QCoro::Task<> IntegrationActionApiClient::deleteUrl(QString url) const {
    const auto target = parseUrl(url);
    auto client = co_await clients_->create();
    auto asking = client->request("DELETE", target);
    logger_->call(co_await std::move(asking));
}

}  // namespace quillane::integrations
