#include "ui/quillane/business_logic/backend/rest_client.h"

#include "kit/async/exception.h"

namespace quillane {

namespace {

// Characters a path parameter keeps as they are: the unreserved ones, the sub-delimiters, ":"
// and "@" of a path segment, and "%" so that a parameter the caller percent-encoded already
// passes unchanged. "/", "?" and "#" are encoded, so a parameter never leaves its segment.
const QByteArray kSegmentKeeps = "!$&'()*+,;=:@%";

QString pathSegment(const QString& parameter) {
    if (parameter.isEmpty() || parameter == u'.' || parameter == QLatin1String(".."))
        throw kit::ArgumentError(parameter, QStringLiteral("pathParameter"), QStringLiteral("Not a path segment"));
    return QString::fromLatin1(QUrl::toPercentEncoding(parameter, kSegmentKeeps));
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
    QStringList query;
    for (const auto& [name, value] : request.query) {
        if (value) query.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(*value)));
    }
    if (!query.isEmpty()) text += u'?' + query.join(u'&');
    QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    if (!url.isValid()) throw kit::ArgumentError(text, QStringLiteral("url"), url.errorString());
    return url;
}

QCoro::Task<kit::HttpResponse> RestClient::send(RestRequest request) {
    kit::HttpRequest http;
    http.method = request.method;
    http.url = urlOf(request);
    if (request.body) ModelJsonConverter::encodeBody(*request.body, http);
    // The chain from the last interceptor inwards; each step owns a copy of the next one.
    kit::HttpInterceptor::Next next = [client = client_](kit::HttpRequest r) { return client->send(std::move(r)); };
    for (auto it = interceptors_.rbegin(); it != interceptors_.rend(); ++it) {
        next = [interceptor = *it, inner = std::move(next)](kit::HttpRequest r) { return interceptor->intercept(std::move(r), inner); };
    }
    co_return co_await next(std::move(http));
}

}  // namespace quillane
