#include "ui/quillane/business_logic/app_services/url_handler.h"

#include <QDesktopServices>
#include <QUrl>

namespace quillane {

void UrlHandler::openUrl(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    const bool web = address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !address.host().isEmpty();
    if (!web || !QDesktopServices::openUrl(address)) throw kit::Exception(QStringLiteral("Could not open ") + url);
}

}  // namespace quillane
