#include "ui/quillane/business_logic/backend/rest_client.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

// A path parameter keeps only the unreserved characters; everything else ("/", "?", "#", "%"
// included) is percent-encoded, so a parameter is always one literal segment (no "%2e%2e" or
// "%2F" for a server to decode into another path).
QString pathSegment(const QString& parameter) {
    if (parameter.isEmpty() || parameter == u'.' || parameter == QLatin1String(".."))
        throw kit::ArgumentError(parameter, QStringLiteral("pathParameter"), QStringLiteral("Not a path segment"));
    return QString::fromLatin1(QUrl::toPercentEncoding(parameter));
}

// A list in a query value ("active_flags") keeps its commas as they are.
const QByteArray kQueryValueKeeps = ",";

// Parameters by value: the frame owns what it needs while it waits.
QCoro::Task<kit::HttpResponse> sendAndConvert(std::shared_ptr<kit::HttpClient> client, std::function<kit::HttpResponse(kit::HttpResponse)> convert,
                                              kit::HttpRequest request) {
    auto sending = client->send(std::move(request));
    co_return convert(co_await std::move(sending));
}

}  // namespace

void ModelJsonConverter::encodeBody(const kit::Json& body, kit::HttpRequest& request) {
    request.body = QByteArray::fromStdString(kit::dumpJson(body));
    if (request.header("content-type").isEmpty()) request.setHeader("content-type", "application/json");
}

RestClient::RestClient(QUrl baseUrl, std::vector<std::shared_ptr<kit::HttpInterceptor>> interceptors,
                       std::shared_ptr<ModelJsonConverter> converter, std::shared_ptr<kit::HttpClient> client)
    : baseUrl_(std::move(baseUrl)), interceptors_(std::move(interceptors)), converter_(std::move(converter)), client_(std::move(client)) {}

QUrl RestClient::urlOf(const RestRequest& request) const {
    QString text = baseUrl_.toString(QUrl::FullyEncoded | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith(u'/')) text.chop(1);
    text += request.path;
    if (request.pathParameter) text += pathSegment(*request.pathParameter);
    text += request.pathSuffix;
    QStringList query;
    for (const auto& [name, value] : request.query) {
        if (value) query.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(*value, kQueryValueKeeps)));
    }
    if (!query.isEmpty()) text += u'?' + query.join(u'&');
    QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    if (!url.isValid()) throw kit::ArgumentError(text, QStringLiteral("url"), url.errorString());
    return url;
}

QCoro::Task<kit::HttpResponse> RestClient::send(RestRequest request) {
    Conversion unchanged = [](kit::HttpResponse raw) { return raw; };
    auto sending = run(std::move(request), std::move(unchanged));
    co_return co_await std::move(sending);
}

QCoro::Task<kit::HttpResponse> RestClient::run(RestRequest request, Conversion convert) {
    kit::HttpRequest http;
    http.method = request.method;
    http.url = urlOf(request);
    for (const auto& [name, value] : request.headers) http.setHeader(name, value);
    if (request.body) ModelJsonConverter::encodeBody(*request.body, http);
    // The chain from the last interceptor inwards; each step owns a copy of the next one. The
    // innermost step converts, so that every interceptor sees the converted response.
    kit::HttpInterceptor::Next next = [client = client_, convert = std::move(convert)](kit::HttpRequest r) {
        return sendAndConvert(client, convert, std::move(r));
    };
    for (auto it = interceptors_.rbegin(); it != interceptors_.rend(); ++it) {
        next = [interceptor = *it, inner = std::move(next)](kit::HttpRequest r) { return interceptor->intercept(std::move(r), inner); };
    }
    auto sending = next(std::move(http));
    co_return co_await std::move(sending);
}

}  // namespace quillane
