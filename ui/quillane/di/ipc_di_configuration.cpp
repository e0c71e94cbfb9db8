/*
 * Chooses the server's or the client's configuration builder by role and awaits it. The paths are
 * passed only to the server's; a client call ignores them.
 */
#include "ui/quillane/di/ipc_di_configuration.h"

#include "ui/quillane/di/ipc_di_roles.h"

namespace quillane {

QCoro::Task<DIConfiguration> createIpcDIConfiguration(EngineContext& context, QString webApiKey, bool isServer,
                                                      ServerConfigurationPaths paths) {
    if (isServer) co_return co_await registrations::createServerConfiguration(context, std::move(webApiKey), std::move(paths));
    co_return co_await registrations::createClientConfiguration(context, std::move(webApiKey));
}

}  // namespace quillane
