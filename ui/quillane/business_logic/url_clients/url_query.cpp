/*
 * Replaces all query items of one name with a single item at the end, keeping the others encoded
 * and in order.
 */
#include "ui/quillane/business_logic/url_clients/url_query.h"

#include <QStringList>

namespace quillane {

QUrl withQueryParameter(QUrl url, const QString& name, const std::optional<QString>& value) {
    const QString encodedName = QString::fromLatin1(QUrl::toPercentEncoding(name));
    QStringList items;
    if (url.hasQuery()) {
        for (const auto& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const auto key = item.section(QLatin1Char('='), 0, 0);
            // Names are compared decoded, so "%61" matches "a".
            if (QUrl::fromPercentEncoding(key.toLatin1()) != name) items.append(item);
        }
    }
    QString item = encodedName;
    // A null value leaves the bare name; an empty one gives "name=". Commas stay literal.
    if (value) item += QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(*value, ","));
    items.append(item);
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

}  // namespace quillane
