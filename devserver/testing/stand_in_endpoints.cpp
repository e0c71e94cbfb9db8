#include "devserver/testing/stand_in_endpoints.h"

namespace devserver::testing {

void insertStandInEndpoints(QProcessEnvironment& env, const QString& baseUrl) {
    env.insert("QUILLANE_BACKEND_URL", baseUrl);
    env.insert("QUILLANE_APP_URL", baseUrl + "/app");
    env.insert("QUILLANE_INTEGRATIONS_URL", baseUrl + "/integrations");
    env.insert("QUILLANE_WEBSITE_URL", baseUrl + "/website");
    env.insert("QUILLANE_ZYNPOWERS_URL", baseUrl + "/zynpowers");
    QString socket = baseUrl;
    socket.replace("http://", "ws://");
    env.insert("QUILLANE_REALTIME_SOCKET_URL", socket + "/socket/websocket");
    env.insert("QUILLANE_ZYNPOWERS_SOCKET_URL", socket + "/zynpowers");
}

}  // namespace devserver::testing
