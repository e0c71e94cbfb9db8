#include "ui/quillane/business_logic/app_services/url_handler.h"

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace quillane {

bool UrlHandler::mayOpen(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid()) return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !address.host().isEmpty();
    if (scheme != QLatin1String("mailto") || !address.host().isEmpty()) return false;
    // "mailto:someone@example.com", or a message without recipient that only fills in its
    // subject and body ("mailto:?body=<link>", the share menu's "E-mail link"). A query key other
    // than those two is refused without recipient, and an attachment never: a mail program may
    // take it as a local file to send.
    const QUrlQuery query(address);
    bool onlyText = true;
    for (const auto& [key, value] : query.queryItems()) {
        const QString name = key.toLower();
        if (name == QLatin1String("attach") || name == QLatin1String("attachment")) return false;
        if (name != QLatin1String("subject") && name != QLatin1String("body")) onlyText = false;
    }
    if (!address.path().isEmpty()) return true;
    return !query.isEmpty() && onlyText;
}

void UrlHandlerImpl::openUrl(const QString& url, std::optional<UrlHandlerLaunchMode>) {
    if (!mayOpen(url) || !QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode))) throw kit::Exception(QStringLiteral("Could not open ") + url);
}

}  // namespace quillane
