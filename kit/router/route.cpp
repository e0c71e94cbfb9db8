/*
 * Cuts route text into path segments and query pairs, writes it out again, and fills the pattern
 * table. Patterns and requested paths go through the same segment helper, so both follow one rule
 * about slashes. The path is kept as written, while query keys and values are stored decoded and
 * encoded again on output.
 */
#include "kit/router/route.h"

#include <QUrl>

namespace kit::router {

namespace {

// Encodes "&", "=", "+" and "%" too, so a key or value holding them comes back whole from parse().
QString encode(const QString& text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); }

}  // namespace

std::vector<QString> pathSegments(const QString& path) {
    std::vector<QString> segments;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) segments.push_back(part);
    return segments;
}

// The range is half open and `end` may pass the size; an empty range gives "/", not an empty text.
QString joinSegments(const std::vector<QString>& segments, std::size_t begin, std::size_t end) {
    QString path;
    for (std::size_t i = begin; i < end && i < segments.size(); ++i) path += QLatin1Char('/') + segments[i];
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString RouteLocation::toString() const {
    if (query.empty()) return path;
    QString text = path + QLatin1Char('?');
    bool first = true;
    for (const auto& [key, value] : query) {
        if (!first) text += QLatin1Char('&');
        first = false;
        text += encode(key) + QLatin1Char('=') + encode(value);
    }
    return text;
}

RouteLocation RouteLocation::parse(const QString& text) {
    RouteLocation location;
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? text : text.left(mark);
    const std::vector<QString> segments = pathSegments(path);
    location.path = joinSegments(segments, 0, segments.size());
    if (mark >= 0) {
        // Pairs are cut before decoding, so an encoded "%26" or "%3D" stays inside its value:
        // "a=1%262" gives a = "1&2".
        for (const QString& pair : text.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            const QString key = equals < 0 ? pair : pair.left(equals);
            const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
            auto decode = [](QString part) {
                // "+" must become a space before percent decoding; the other way round "%2B" would
                // end as a space as well.
                part.replace(QLatin1Char('+'), QLatin1Char(' '));
                return QUrl::fromPercentEncoding(part.toUtf8());
            };
            location.query.emplace_back(decode(key), decode(value));
        }
    }
    return location;
}

std::optional<QString> RouteData::queryValue(const QString& key) const {
    for (const auto& [k, v] : request.query)
        if (k == key) return v;
    return std::nullopt;
}

QString RouteData::pathParameter(const QString& name) const {
    const auto it = pathParameters.find(name);
    return it == pathParameters.end() ? QString() : it->second;
}

QString RouteData::toString() const {
    QString parameters;
    for (const auto& [key, value] : pathParameters) {
        if (!parameters.isEmpty()) parameters += QStringLiteral(", ");
        parameters += key + QStringLiteral(": ") + value;
    }
    // The three-argument arg() fills the markers in one pass, so a "%1" inside a path is not taken
    // for a marker.
    return QStringLiteral("RouteData(path: %1, fullPath: %2, pathParameters: {%3})").arg(path, request.toString(), parameters);
}

QString Page::toString() const { return QStringLiteral("Page(kind: %1, name: %2)").arg(kind, name); }

RouteMap& RouteMap::add(const QString& pattern, RouteBuilder builder) {
    entries_.push_back(Entry{pattern, pathSegments(pattern), std::move(builder)});
    return *this;
}

RouteMap& RouteMap::onUnknown(RouteBuilder builder) {
    unknown_ = std::move(builder);
    return *this;
}

}  // namespace kit::router
