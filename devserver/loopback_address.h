#pragma once

#include <QHostAddress>
#include <QString>

#include <expected>

namespace devserver {

struct ListenAddress {
    QHostAddress host;
    quint16 port = 0;
};

// Reads "HOST:PORT" ("[::1]:PORT" for IPv6). Only loopback hosts are accepted: 127.0.0.0/8 and
// ::1. Anything else is refused with a message that says why.
std::expected<ListenAddress, QString> parseListenAddress(const QString& text);

}  // namespace devserver
