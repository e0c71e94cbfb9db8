/*
 * Turns each HTTP response into a log text and a breadcrumb, with secrets and e-mail addresses
 * redacted on the way. The two builders share one text format. A status of 300 or more goes to
 * error reporting as an exception, a lower one to the HTTP log. The two loggers differ in the
 * order of these steps and in how the breadcrumb shows absent values.
 */
#include "ui/quillane/business_logic/backend/request_log.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/utils/loggers.h"

#include <QRegularExpression>

namespace quillane {

namespace {

QString redactEmailAddresses(QString text) {
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+)"));
    return text.replace(address, QStringLiteral("<redacted e-mail>"));
}

QString methodOf(const kit::HttpRequest& request) {
    return request.method.isEmpty() ? QString::fromLatin1(kUnknownMethod) : QString::fromLatin1(request.method);
}

QString reasonOf(const kit::HttpResponse& response) {
    return response.reason.isEmpty() ? QString::fromLatin1(kUnknownMessage) : QString::fromUtf8(response.reason);
}

// The body as logged: the placeholder when empty, and nothing of an identity answer.
QString bodyOf(const kit::HttpResponse& response) {
    // Emptiness is tested first, so an empty identity answer is logged as empty and not as
    // redacted.
    if (response.body.isEmpty()) return QString::fromLatin1(kEmptyBody);
    if (carriesIdentity(response.request.url)) return QString::fromLatin1(kRedactedBody);
    return QString::fromUtf8(response.body);
}

QString logTextOf(const kit::HttpResponse& response) {
    return requestLogText(methodOf(response.request), loggedUrl(response.request.url, QString::fromLatin1(kUnknownUrl)),
                          response.status, reasonOf(response), bodyOf(response));
}

// Only the path is used, so requests that differ just in their query, such as /lists?page=1 and
// /lists?page=2, are reported under the same path.
QString fingerprintPath(const QUrl& url) { return url.path().isEmpty() ? QStringLiteral("unknown") : url.path(); }

}  // namespace

QString requestLogText(const QString& method, const QString& url, int status, const QString& reason, const QString& body) {
    // Line breaks become spaces to keep the body on one line, as the text's own parts are
    // separated by line breaks.
    const QString shown = redactEmailAddresses(redactSecrets(body)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto text = QStringLiteral("Request: %1 %2\nResponse: %3 %4\nBody: %5").arg(method, url).arg(status).arg(reason, shown);
    // For status 404 and body "not found" the text ends with "Body: not found" and then "Error:
    // not found". A 302 gets no such line, although the loggers treat it as failed.
    if (status >= 400 && status < 600) text += QStringLiteral("\nError: ") + shown;
    return text;
}

// Compares whole path segments at any depth: /v1/accounts/42 matches, /v1/accounting does not. A
// new endpoint that answers with identity data must have a segment in this list, or bodyOf logs
// its body.
bool carriesIdentity(const QUrl& url) {
    static const QStringList identitySegments = {QStringLiteral("account"), QStringLiteral("accounts"), QStringLiteral("sign-in"),
                                                 QStringLiteral("send-sign-in-email")};
    const auto segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(segments.begin(), segments.end(), [](const QString& s) { return identitySegments.contains(s); });
}

// The caller chooses what stands for an empty URL, and that text is returned as it is.
QString loggedUrl(const QUrl& url, const QString& missing) { return url.isEmpty() ? missing : redactSecrets(redactedUrl(url)); }

void logResponseText(ErrorReportingService& errors, const QString& text, bool failed, const QString& path, const QString& status) {
    if (failed) {
        // The exception is wrapped without being thrown; path and status accompany it, so the same
        // path with 404 and with 500 is reported under different keys.
        errors.report(std::make_exception_ptr(kit::Exception(text)), {QStringLiteral("http"), path, status});
    } else {
        httpLogger().info(text);
    }
}

// Takes JSON values and not strings, so that a caller can pass null for what it does not know.
void leaveResponseBreadcrumb(ErrorReportingService& errors, const char* category, kit::Json method, kit::Json url, kit::Json statusCode,
                             kit::Json reason) {
    Breadcrumb crumb;
    crumb.type = QStringLiteral("http");
    crumb.category = QString::fromLatin1(category);
    kit::Json data = kit::Json::object();
    data["method"] = std::move(method);
    data["url"] = std::move(url);
    data["status_code"] = std::move(statusCode);
    data["reason"] = std::move(reason);
    crumb.data.emplace(std::move(data));
    // Detached because the loggers are plain functions that cannot await; they return without
    // waiting for the breadcrumb to be stored.
    kit::startDetached(errors.addBreadcrumb(std::move(crumb)));
}

QString RestRequestLogBuilder::call(const kit::HttpResponse& response) const { return logTextOf(response); }

QString HttpRequestLogBuilder::call(const kit::HttpResponse& response) const { return logTextOf(response); }

// Starts the breadcrumb before the text is logged or reported, and fills an absent method, URL or
// reason with the same placeholders as the text.
void RestRequestLogger::call(const kit::HttpResponse& response) const {
    leaveResponseBreadcrumb(*errors_, kBreadcrumbCategory, methodOf(response.request),
                            loggedUrl(response.request.url, QString::fromLatin1(kUnknownUrl)), response.status, reasonOf(response));
    logResponseText(*errors_, builder_.call(response), response.status >= 300, fingerprintPath(response.request.url),
                    QString::number(response.status));
}

void HttpRequestLogger::call(const kit::HttpResponse& response) const {
    logResponseText(*errors_, builder_.call(response), response.status >= 300, fingerprintPath(response.request.url),
                    QString::number(response.status));
    // An empty URL is taken to mean that the response carries no request.
    const bool hasRequest = !response.request.url.isEmpty();
    // Without a request, method and URL are null here and not placeholders; an empty reason stays
    // an empty string. The log text above still shows the placeholders.
    leaveResponseBreadcrumb(*errors_, kBreadcrumbCategory,
                            hasRequest ? kit::Json(response.request.method.toStdString()) : kit::Json(),
                            hasRequest ? kit::Json(loggedUrl(response.request.url, {})) : kit::Json(), response.status,
                            response.reason.toStdString());
}

}  // namespace quillane
