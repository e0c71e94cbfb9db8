#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace devserver::testing {

// Points an app process's server endpoints (REST, web pages, realtime and zynpowers sockets) at
// the stand-in listening at `baseUrl` ("http://127.0.0.1:<port>"), so that nothing it starts
// reaches past loopback.
void insertStandInEndpoints(QProcessEnvironment& env, const QString& baseUrl);

}  // namespace devserver::testing
