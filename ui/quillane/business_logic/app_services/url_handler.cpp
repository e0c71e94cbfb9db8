#include "ui/quillane/business_logic/app_services/url_handler.h"

#include <QDesktopServices>
#include <QUrl>

namespace quillane {

bool UrlHandler::mayOpen(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid()) return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !address.host().isEmpty();
    // "mailto:someone@example.com": a recipient, nothing else that a handler could take as a
    // file or a command.
    return scheme == QLatin1String("mailto") && !address.path().isEmpty() && address.host().isEmpty();
}

void UrlHandlerImpl::openUrl(const QString& url, std::optional<UrlHandlerLaunchMode>) {
    if (!mayOpen(url) || !QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode))) throw kit::Exception(QStringLiteral("Could not open ") + url);
}

}  // namespace quillane
