/*
 * Turns URLs into temporary files and loads the built-in images, giving an empty result instead of
 * an exception when a request fails. Exceptions from requests, apart from an oversized body, go to
 * the error reporting service, as do failed file writes; unexpected statuses simply give nothing.
 * The static helpers decide which URLs get the bearer and how a URL's end becomes part of a file
 * name.
 */
#include "ui/quillane/business_logic/attachments/services/attachment_http_service.h"

#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/backend/image_models.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

namespace quillane {

namespace {

// Fills in 443 or 80 when the URL names no port. Other schemes give -1, so two such URLs without
// ports still compare equal.
int portOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QStringLiteral("https") ? 443 : scheme == QStringLiteral("http") ? 80 : -1);
}

void report(ErrorReportingService& errors, const QString& message) {
    const auto error = std::make_exception_ptr(kit::StateError(message));
    errors.report(error, {}, errorStackTrace(error));
}

}  // namespace

AttachmentHttpService::AttachmentHttpService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<UrlClientFactory> downloads,
                                             std::shared_ptr<ErrorReportingService> errors)
    : backend_(std::move(backend)), downloads_(std::move(downloads)), errors_(std::move(errors)) {}

// The endpoints are moved into the returned rule, so it can outlive the caller's list. Scheme,
// host and port must all match one endpoint; an empty list never matches.
UrlClient::BearerRule AttachmentHttpService::endpointBearerRule(std::vector<QUrl> endpoints) {
    return [endpoints = std::move(endpoints)](const QUrl& url) {
        for (const QUrl& endpoint : endpoints) {
            if (endpoint.scheme().toLower() == url.scheme().toLower() && endpoint.host().toLower() == url.host().toLower() &&
                portOf(endpoint) == portOf(url))
                return true;
        }
        return false;
    };
}

QString AttachmentHttpService::safeNameSegment(const QString& uriText) {
    // With no slash, lastIndexOf gives -1 and the whole text is taken.
    QString segment = uriText.mid(uriText.lastIndexOf(u'/') + 1);
    QString safe;
    // Percent signs are replaced too, so an encoded "b%20c.png" becomes "b_20c.png".
    for (const QChar c : segment) safe += c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' ? c : u'_';
    while (safe.startsWith(u'.')) safe.remove(0, 1);
    // Keeps the tail and not the head, so a long name still ends in its extension.
    return safe.right(64);
}

QCoro::Task<std::shared_ptr<QTemporaryFile>> AttachmentHttpService::download(QUrl uri) {
    std::optional<UrlResponse> response;
    std::exception_ptr failure;
    try {
        auto client = co_await downloads_->create();
        // What could not be uploaded is not fetched whole either.
        client->setMaxResponseBytes(kMaxUploadBytes);
        response = co_await client->request("GET", uri);
    } catch (const UrlResponseTooLargeException&) {
        // An oversized body gives a null file without a report, unlike the exceptions caught
        // below.
        co_return std::shared_ptr<QTemporaryFile>();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report(*errors_, QStringLiteral("Failed to download attachment with error: %1").arg(kit::describeException(failure)));
        co_return std::shared_ptr<QTemporaryFile>();
    }
    if (response->status != 200) co_return std::shared_ptr<QTemporaryFile>();
    // A unique name in a private folder: nothing planted there can be overwritten, and two
    // downloads of URLs that end alike never meet. The name keeps the segment at its end, so the
    // type lookup still sees its extension.
    auto file = std::make_shared<QTemporaryFile>(privateTemporaryFolder(QStringLiteral("quillane-downloads")) + QStringLiteral("/XXXXXX-") +
                                                 safeNameSegment(uri.toString(QUrl::FullyEncoded)));
    // The flush pushes buffered bytes to disk; without it, a reader opening the file by name could
    // miss the end.
    if (!file->open() || file->write(response->data) != response->data.size() || !file->flush()) {
        report(*errors_, QStringLiteral("Failed to download attachment with error: cannot write %1").arg(file->fileName()));
        co_return std::shared_ptr<QTemporaryFile>();
    }
    // The caller must hold the pointer while it uses the path: QTemporaryFile deletes its file
    // when the last owner lets go.
    co_return file;
}

QCoro::Task<std::vector<swagger::PredefinedImage>> AttachmentHttpService::getPredefinedImages() {
    std::exception_ptr failure;
    try {
        auto response = co_await backend_->predefinedImagesGet();
        // A 200 without a body falls through to the empty list.
        if (response.statusCode() == 200 && response.body) co_return std::move(*response.body);
        co_return std::vector<swagger::PredefinedImage>{};
    } catch (...) {
        failure = std::current_exception();
    }
    report(*errors_, QStringLiteral("Failed to get predefined images with error: %1").arg(kit::describeException(failure)));
    co_return std::vector<swagger::PredefinedImage>{};
}

}  // namespace quillane
