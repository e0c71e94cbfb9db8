#pragma once

#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"

#include <QUrl>

namespace quillane::testing {

// The stand-in backend's address as the realtime endpoint: ws, on loopback.
inline QUrl realtimeEndpointOf(const devserver::testing::DevServerProcess& server) {
    QUrl endpoint(server.baseUrl());
    endpoint.setScheme(QStringLiteral("ws"));
    return endpoint;
}

// A user socket to the stand-in that connects with `token`.
inline std::shared_ptr<PhoenixQuillaneUserSocket> devServerSocket(const devserver::testing::DevServerProcess& server, QString token,
                                                                  std::shared_ptr<ErrorReportingService> errors) {
    return std::make_shared<PhoenixQuillaneUserSocket>(
        realtimeEndpointOf(server),
        [token = std::move(token)] {
            QuillaneUserSocketParams params;
            params.token = token;
            return params;
        },
        std::move(errors));
}

}  // namespace quillane::testing
