#pragma once

#include "ui/quillane/di/di_configuration.h"

#include <qcoro/qcorotask.h>

namespace kit {
class EngineInstance;
}  // namespace kit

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

// A window's microphone and system-audio services, over the plug-ins of its engine. Start-up adds
// them to a client configuration whose engine it knows; without them a client's microphone is
// the no-op one and its system audio is missing.
void configureWindowCaptures(DIConfiguration& configuration, kit::EngineInstance& engine);

}  // namespace quillane
