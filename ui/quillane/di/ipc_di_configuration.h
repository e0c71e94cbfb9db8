#pragma once

#include "ui/quillane/di/di_configuration.h"

#include <qcoro/qcorotask.h>

namespace quillane {

class EngineContext;

// Where the server configuration keeps its files; empty fields take the installation's own
// places (the database in the application-support folder, reports and preferences beside it,
// debug-log folders in the system's temporary directory).
struct ServerConfigurationPaths {
    QString databaseFile;
    QString errorReportsFile;
    QString temporaryDirectory;
    QString preferencesFile;
};

inline const QString kClientMustNotCreateDatabase = QStringLiteral("Client must not create an instance of ZynDatabase");

// Builds the engine's role configuration, once per engine at start-up (after the engine's role
// and its helper-interface end exist). The server opens the installation's one database, builds
// what exists once per installation and registers an IPC handler per served interface on
// `context`; a client builds the IPC proxies of the same interfaces (those of the domains arrive
// with them).
QCoro::Task<DIConfiguration> createIpcDIConfiguration(EngineContext& context, QString webApiKey, bool isServer,
                                                      ServerConfigurationPaths paths = {});

}  // namespace quillane
