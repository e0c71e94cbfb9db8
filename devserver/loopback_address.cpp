/*
 * Splits the text into host and port, then checks the port, the address and the loopback rule in
 * that order, returning a message at the first failure.
 */
#include "devserver/loopback_address.h"

namespace devserver {

std::expected<ListenAddress, QString> parseListenAddress(const QString& text) {
    QString hostText;
    QString portText;
    if (text.startsWith(u'[')) {
        const auto close = text.indexOf(u']');
        // For "[::1]:8080" the bracket closes at 4, so the host is the 3 characters from 1 and the
        // port starts at 6.
        if (close < 0 || close + 1 >= text.size() || text.at(close + 1) != u':')
            return std::unexpected(QStringLiteral("expected [HOST]:PORT, got \"%1\"").arg(text));
        hostText = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else {
        const auto colon = text.lastIndexOf(u':');
        // Exactly one colon may appear here, so "::1:8080" without brackets is refused instead of
        // being split at a guess.
        if (colon <= 0 || text.indexOf(u':') != colon)
            return std::unexpected(QStringLiteral("expected HOST:PORT, got \"%1\"").arg(text));
        hostText = text.left(colon);
        portText = text.mid(colon + 1);
    }
    bool portOk = false;
    const uint port = portText.toUInt(&portOk);
    if (!portOk || port > 65535)
        return std::unexpected(QStringLiteral("invalid port \"%1\"").arg(portText));

    QHostAddress host;
    // setAddress reads literal addresses only and looks up no names, so "localhost" fails here.
    if (!host.setAddress(hostText))
        return std::unexpected(
            QStringLiteral("\"%1\" is not an IP address (host names are not accepted)").arg(hostText));
    if (!host.isLoopback())
        return std::unexpected(QStringLiteral(
            "refusing to listen on %1: only loopback addresses (127.0.0.0/8, ::1) are allowed")
                                   .arg(host.toString()));
    return ListenAddress{host, static_cast<quint16>(port)};
}

}  // namespace devserver
