#pragma once

// The two halves of createIpcDIConfiguration, each in a file of its own. Private to the
// container's configuration.
#include "ui/quillane/di/ipc_di_configuration.h"

namespace quillane::registrations {

// The server engine's configuration: the installation's one database and what exists once per
// installation, with an IPC handler per served interface (server_di_configuration.cpp).
QCoro::Task<DIConfiguration> createServerConfiguration(EngineContext& context, QString webApiKey, ServerConfigurationPaths paths);

// A client engine's configuration: the IPC proxies of the same interfaces
// (client_di_configuration.cpp).
QCoro::Task<DIConfiguration> createClientConfiguration(EngineContext& context, QString webApiKey);

}  // namespace quillane::registrations
