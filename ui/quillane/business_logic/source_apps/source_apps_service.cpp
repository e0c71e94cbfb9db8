#include "ui/quillane/business_logic/source_apps/source_apps_service.h"

#include "kit/async/exception.h"
#include "kit/http/http_client.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/backend/zyn_backend_answers.h"

#include <QUuid>

namespace quillane {

namespace {

QByteArray textPart(const QByteArray& boundary, const char* name, const QString& value) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value.toUtf8() + "\r\n";
}

// A boundary that none of the parts contains, so that no name or identifier can end a part
// early or add one of its own.
QByteArray boundaryFor(const QList<QByteArray>& contents) {
    for (;;) {
        const QByteArray boundary = "quillane-" + QUuid::createUuid().toByteArray(QUuid::Id128);
        if (std::none_of(contents.begin(), contents.end(), [&](const QByteArray& c) { return c.contains(boundary); })) return boundary;
    }
}

QString required(const std::optional<QString>& value, const char* name) {
    if (!value) throw kit::FormatException(QStringLiteral("A source app lacks \"%1\"").arg(QString::fromLatin1(name)), QString());
    return *value;
}

SourceAppPlatformType platformTypeOf(swagger::SourceAppPlatformPlatform platform) {
    switch (platform) {
        case swagger::SourceAppPlatformPlatform::macos: return SourceAppPlatformType::macos;
        case swagger::SourceAppPlatformPlatform::ios: return SourceAppPlatformType::ios;
        case swagger::SourceAppPlatformPlatform::android: return SourceAppPlatformType::android;
        case swagger::SourceAppPlatformPlatform::windows: return SourceAppPlatformType::windows;
        case swagger::SourceAppPlatformPlatform::swaggerGeneratedUnknown: break;
    }
    throw kit::FormatException(QStringLiteral("A source app's platform is none of macos, ios, android, windows"), QString());
}

}  // namespace

SourceAppsService::SourceAppsService(std::shared_ptr<ZynBackend> backend, QUrl restBaseUrl,
                                     std::shared_ptr<HttpRequestHeadersGenerator> headers, std::shared_ptr<HttpRequestLogger> logger,
                                     std::shared_ptr<kit::HttpClient> http)
    : backend_(std::move(backend)),
      restBaseUrl_(std::move(restBaseUrl)),
      headers_(std::move(headers)),
      logger_(std::move(logger)),
      http_(std::move(http)) {}

QCoro::Task<std::vector<swagger::SourceAppResponse>> SourceAppsService::getAllSourceApps() {
    const auto backend = backend_;
    const auto response = co_await backend->sourceAppsGet();
    co_return allSourceAppsOf(response);
}

QCoro::Task<std::optional<swagger::SourceAppResponse>> SourceAppsService::getSourceApp(QString identifier) {
    const auto backend = backend_;
    const auto response = co_await backend->sourceAppsIdentifierGet(std::move(identifier));
    co_return sourceAppOf(response);
}

QByteArray SourceAppsService::registrationBody(const QByteArray& boundary, const QByteArray& icon, const QString& name,
                                               const QString& platform, const QString& platformId) {
    return textPart(boundary, "app_icon", u'@' + kIconFileName) + textPart(boundary, "name", name) + textPart(boundary, "platform", platform) +
           textPart(boundary, "platform_id", platformId) + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"app_icon\"; filename=\"" +
           kIconFileName.toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + icon + "\r\n--" + boundary + "--\r\n";
}

QCoro::Task<std::optional<swagger::SourceAppResponse>> SourceAppsService::createSourceApp(QByteArray icon, QString name, QString platform,
                                                                                          QString platformId) {
    const auto headers = headers_;
    const auto logger = logger_;
    const auto http = http_;
    kit::HttpRequest request;
    request.method = "POST";
    request.url = QUrl(restBaseUrl_.toString(QUrl::StripTrailingSlash) + QStringLiteral("/source_apps"));
    const bool bearer = mayCarryBearer(request.url, {restBaseUrl_.host()});
    request.headers = co_await headers->call(bearer);
    const QByteArray boundary = boundaryFor({icon, name.toUtf8(), platform.toUtf8(), platformId.toUtf8()});
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.body = registrationBody(boundary, icon, name, platform, platformId);
    const kit::HttpResponse response = co_await http->send(std::move(request));
    logger->call(response);
    if (response.status != 200 && response.status != 201) co_return std::nullopt;
    co_return swagger::SourceAppResponse::fromJson(kit::parseJson(response.body));
}

SourceApp SourceAppsMapper::remoteToLocal(const swagger::SourceAppResponse& remote) {
    SourceApp app;
    app.id = required(remote.uuid, "uuid");
    for (const auto& icon : remote.appIcons) app.appIcons.push_back({required(icon.size, "size"), required(icon.url, "url")});
    for (const auto& name : remote.names) app.names.push_back({required(name.locale, "locale"), required(name.name, "name")});
    for (const auto& platform : remote.platforms) {
        if (!platform.platform) throw kit::FormatException(QStringLiteral("A source app lacks \"platform\""), QString());
        app.platforms.push_back({platform.ids, platformTypeOf(*platform.platform)});
    }
    app.checksum = remote.checksum;
    return app;
}

QCoro::Task<> SourceAppsCache::put(SourceApp app) {
    const QString id = app.id;
    apps_.put(id, std::move(app));
    co_return;
}

QCoro::Task<std::optional<SourceApp>> SourceAppsCache::getById(QString id) { co_return apps_.get(id); }

}  // namespace quillane
