#pragma once

#include "devserver/testing/dev_server_process.h"

#include <QUrl>

namespace quillane::testing {

// The stand-in backend's address as the realtime endpoint: ws, on loopback.
inline QUrl realtimeEndpointOf(const devserver::testing::DevServerProcess& server) {
    QUrl endpoint(server.baseUrl());
    endpoint.setScheme(QStringLiteral("ws"));
    return endpoint;
}

}  // namespace quillane::testing
