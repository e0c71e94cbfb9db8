#pragma once

#include "ui/quillane/di/di_configuration.h"

#include <qcoro/qcorotask.h>

namespace quillane {

// Where the server configuration keeps its files; empty fields take the installation's own
// places (the database in the application-support folder, reports beside it).
struct ServerConfigurationPaths {
    QString databaseFile;
    QString errorReportsFile;
    QString temporaryDirectory;
};

inline const QString kClientMustNotCreateDatabase = QStringLiteral("Client must not create an instance of ZynDatabase");

// Builds the engine's role configuration, once per engine at start-up. The server opens the
// installation's one database and builds what exists once per installation; a client builds
// the IPC proxies of the same interfaces (those of the domains arrive with them).
QCoro::Task<DIConfiguration> createIpcDIConfiguration(QString webApiKey, bool isServer, ServerConfigurationPaths paths = {});

}  // namespace quillane
