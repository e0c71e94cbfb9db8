/*
 * Turns the text typed into a link field into a URL, and decides whether confirming that text
 * applies, removes or refuses the link. The decision runs the same conversion, so text it calls
 * applicable always yields a URL.
 */
#include "ui/zyn_design/src/widgets/editor_toolbar/link_url_rules.h"

#include <QRegularExpression>

namespace zyn {

namespace {
// "example.com:8080", "localhost:3000/path": a host then a port, which a URL parser reads as
// the scheme "example.com" or "localhost".
bool isHostAndPort(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(localhost|[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+):\d+([/?#].*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}
}  // namespace

std::optional<QUrl> maybeAddMissingScheme(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!isHostAndPort(trimmed)) {
        const QUrl parsed(trimmed, QUrl::StrictMode);
        if (!parsed.isValid()) return std::nullopt;
        if (!parsed.scheme().isEmpty()) return parsed;
    }
    const QUrl withScheme(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    if (!withScheme.isValid() || withScheme.host().isEmpty()) return std::nullopt;
    return withScheme;
}

UrlConfirm urlConfirmAction(const QString& text) {
    if (text.trimmed().isEmpty()) return UrlConfirm::remove;
    return maybeAddMissingScheme(text) ? UrlConfirm::apply : UrlConfirm::invalid;
}

}  // namespace zyn
