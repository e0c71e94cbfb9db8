#pragma once

#include "ui/quillane/business_logic/url_clients/url_client.h"

#include <QTemporaryFile>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quillane {

class ErrorReportingService;
class UrlClientFactory;
class ZynBackend;

namespace swagger {
struct PredefinedImage;
}

// The REST side of attachments: downloads of pasted URLs to private temporary files, and the
// built-in images.
class AttachmentHttpService {
public:
    AttachmentHttpService(std::shared_ptr<ZynBackend> backend, std::shared_ptr<UrlClientFactory> downloads,
                          std::shared_ptr<ErrorReportingService> errors);

    // The content of a 200 answer in a temporary file of a private (0700) folder, named after
    // the URL's last segment (kept as its extension, for the type lookup); none for a failed
    // request, another status, or a body longer than an upload may be (kMaxUploadBytes: its
    // reading stops there). Never fails.
    QCoro::Task<std::shared_ptr<QTemporaryFile>> download(QUrl uri);
    // The built-in images; empty for any status but 200 and for a failed request.
    QCoro::Task<std::vector<swagger::PredefinedImage>> getPredefinedImages();

    // The bearer only for URLs of the configured endpoints' own scheme, host and port.
    static UrlClient::BearerRule endpointBearerRule(std::vector<QUrl> endpoints);
    // The last "/"-separated segment of a URL's text, made safe as a file name's end: no path
    // separators, no leading dots, printable, at most 64 characters.
    static QString safeNameSegment(const QString& uriText);

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<UrlClientFactory> downloads_;
    std::shared_ptr<ErrorReportingService> errors_;
};

}  // namespace quillane
