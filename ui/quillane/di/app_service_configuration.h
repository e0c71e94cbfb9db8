#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class AccountRepository;
class AuthService;
class EngineContext;
class ErrorReportingService;
class PersistentJobQueue;
class QuillaneUserSocket;
class SecretStore;
class StreamingPreferences;
struct DIConfiguration;

// The server's authentication service: the identity client of the configured backend, its
// sign-in restored from the secret store, served on "AuthService".
QCoro::Task<std::shared_ptr<AuthService>> createServerAuthService(EngineContext& context, DIConfiguration& configuration,
                                                                  std::shared_ptr<ErrorReportingService> errorReporting,
                                                                  std::shared_ptr<SecretStore> secrets);

// The server's sign-in repository (the address in the preferences, the link in the secret store),
// served on "AuthRepository".
void configureServerAuthRepository(EngineContext& context, DIConfiguration& configuration, std::function<void()> resetDatabase,
                                   std::shared_ptr<StreamingPreferences> preferences, std::shared_ptr<SecretStore> secrets);

// The server's monitor, connection lifecycle and application state, with their handlers.
void configureServerConnection(EngineContext& context, DIConfiguration& configuration, std::shared_ptr<AuthService> auth,
                               std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<QuillaneUserSocket> socket,
                               std::shared_ptr<PersistentJobQueue> jobQueue, std::shared_ptr<AccountRepository> accounts);

// A window's proxies of the same services.
void configureClientAppServices(EngineContext& context, DIConfiguration& configuration);

}  // namespace quillane
