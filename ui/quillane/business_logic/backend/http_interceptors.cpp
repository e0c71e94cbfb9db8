#include "ui/quillane/business_logic/backend/http_interceptors.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/utils/loggers.h"

#include <QHostAddress>

namespace quillane {

namespace {

// Paths whose bodies carry e-mail addresses, user hashes or tokens.
bool isIdentityPath(const QString& path) {
    static const QStringList prefixes = {QStringLiteral("/account"), QStringLiteral("/accounts"),
                                         QStringLiteral("/sign-in"), QStringLiteral("/send-sign-in-email")};
    for (const auto& p : prefixes) {
        if (path.startsWith(p)) return true;
    }
    return false;
}
}  // namespace

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> HttpRequestHeadersGenerator::call(bool withBearer) {
    std::optional<QString> token;
    if (withBearer) {
        try {
            token = co_await token_();
        } catch (...) {
            errors_->report(std::current_exception(), {QStringLiteral("HttpRequestHeadersGenerator"), QStringLiteral("getToken")});
        }
    }
    QList<QPair<QByteArray, QByteArray>> headers{{"accept", "application/json"}};
    if (token) headers.append({"X-Custom-Bearer", "Bearer " + token->toUtf8()});
    headers.append({"X-Custom-Release-Version", versionName_.toUtf8()});
    co_return headers;
}

bool mayCarryBearer(const QUrl& url, const QSet<QString>& backendHosts) {
    const auto host = url.host().toLower();
    if (isLoopbackHost(host)) return true;
    return url.scheme() == QStringLiteral("https") && backendHosts.contains(host);
}

bool isOpenableOutsideUrl(const QUrl& url) {
    const auto scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

QCoro::Task<kit::HttpResponse> AuthenticationInterceptor::intercept(kit::HttpRequest request, Next next) {
    auto headers = co_await headers_->call(mayCarryBearer(request.url, hosts_));
    for (const auto& [name, value] : headers) request.setHeader(name, value);
    co_return co_await next(std::move(request));
}

QString requestLogText(const kit::HttpResponse& r) {
    QString body = r.body.isEmpty() ? QStringLiteral("<Empty Body>") : QString::fromUtf8(r.body);
    if (isIdentityPath(r.request.url.path()) && !r.body.isEmpty()) body = QStringLiteral("<Redacted Body>");
    body = redactSecrets(body).replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto text = QStringLiteral("Request: %1 %2\nResponse: %3 %4\nBody: %5")
                    .arg(QString::fromLatin1(r.request.method), redactedUrl(r.request.url))
                    .arg(r.status)
                    .arg(r.reason.isEmpty() ? QStringLiteral("<Unknown Message>") : QString::fromUtf8(r.reason), body);
    if (r.status >= 400 && r.status < 600) text += QStringLiteral("\nError: ") + body;
    return text;
}

QCoro::Task<kit::HttpResponse> LoggingResponseInterceptor::intercept(kit::HttpRequest request, Next next) {
    auto response = co_await next(std::move(request));
    Breadcrumb crumb;
    crumb.type = QStringLiteral("http");
    crumb.category = QStringLiteral("rest");
    kit::Json data = kit::Json::object();
    data["method"] = response.request.method.toStdString();
    data["url"] = redactedUrl(response.request.url);
    data["status_code"] = response.status;
    data["reason"] = response.reason.toStdString();
    crumb.data.emplace(std::move(data));
    kit::startDetached(errors_->addBreadcrumb(std::move(crumb)));
    const auto text = requestLogText(response);
    if (response.status >= 300) {
        const auto path = response.request.url.path();
        errors_->report(std::make_exception_ptr(kit::Exception(text)),
                        {QStringLiteral("http"), path.isEmpty() ? QStringLiteral("unknown") : path, QString::number(response.status)});
    } else {
        httpLogger().info(text);
    }
    co_return response;
}

}  // namespace quillane
