#pragma once

#include "ui/quillane/business_logic/backend/source_app_models.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/utils/memory_cache.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class HttpClient;
}

namespace quillane {

class HttpRequestHeadersGenerator;
class HttpRequestLogger;
class ZynBackend;

// The backend's catalogue of source apps: list all, look one up, register a new one.
class SourceAppsService {
public:
    // The name the registration's icon carries on the wire, in both of its "app_icon" fields.
    static inline const QString kIconFileName = QStringLiteral("temp.jpg");

    // `restBaseUrl` is the REST base of the endpoint configuration (https, or loopback http).
    SourceAppsService(std::shared_ptr<ZynBackend> backend, QUrl restBaseUrl, std::shared_ptr<HttpRequestHeadersGenerator> headers,
                      std::shared_ptr<HttpRequestLogger> logger, std::shared_ptr<kit::HttpClient> http);

    // Any status but 200 fails with "Failed to get all source apps".
    QCoro::Task<std::vector<swagger::SourceAppResponse>> getAllSourceApps();
    // The identifier travels as one path segment; none for any status but 200.
    QCoro::Task<std::optional<swagger::SourceAppResponse>> getSourceApp(QString identifier);
    // A multipart POST "/source_apps" of the fields "app_icon" ("@temp.jpg"), "name", "platform",
    // "platform_id" and the icon's bytes as the file part "app_icon" named "temp.jpg". The body
    // is built from the bytes: no file is written. None for any status but 200 and 201.
    QCoro::Task<std::optional<swagger::SourceAppResponse>> createSourceApp(QByteArray icon, QString name, QString platform,
                                                                           QString platformId);

    // The registration's multipart body for the boundary.
    static QByteArray registrationBody(const QByteArray& boundary, const QByteArray& icon, const QString& name, const QString& platform,
                                       const QString& platformId);

private:
    std::shared_ptr<ZynBackend> backend_;
    QUrl restBaseUrl_;
    std::shared_ptr<HttpRequestHeadersGenerator> headers_;
    std::shared_ptr<HttpRequestLogger> logger_;
    std::shared_ptr<kit::HttpClient> http_;
};

// The backend's form of a source app as a stored row.
struct SourceAppsMapper {
    // Fails (kit::FormatException) without "uuid", an icon's "size" or "url", a name's "locale"
    // or "name", or a platform's "platform".
    static SourceApp remoteToLocal(const swagger::SourceAppResponse& remote);
};

// The source apps read once, by id, for the engine's life.
class SourceAppsCache {
public:
    QCoro::Task<> put(SourceApp app);
    QCoro::Task<std::optional<SourceApp>> getById(QString id);

private:
    MemoryCache<SourceApp> apps_;
};

}  // namespace quillane
