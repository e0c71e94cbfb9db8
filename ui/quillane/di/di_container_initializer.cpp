/*
 * Builds one shared state object from the role configuration, fills in its checkers and passes it
 * to the row functions one after another. The container stores that state as a singleton and the
 * row functions receive it too, so builders that run long after this function has returned still
 * read the same configuration and checkers.
 */
#include "ui/quillane/di/di_container_initializer.h"

#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane {

namespace registrations {

// Throws on any input, so a row can call it where a value would otherwise be returned. The field
// name must be Latin-1 text.
void fieldNotSet(const DIContainerState& state, const char* field) {
    throw DependencyException(QStringLiteral("%1 is not set in the %2 configuration")
                                  .arg(QString::fromLatin1(field), state.configuration.isServer ? QStringLiteral("server")
                                                                                                : QStringLiteral("client")));
}

}  // namespace registrations

void initializeDIContainer(DIContainer& container, DIConfiguration configuration, bool pushMessagingSupported) {
    auto state = std::make_shared<DIContainerState>();
    state->configuration = std::move(configuration);
    state->pushMessagingSupported = pushMessagingSupported;
    // The slots are filled before the rows are registered, since builders pass a checker on
    // without testing it for null.
    for (auto& checker : state->checkers) checker = std::make_shared<EventConsistencyChecker>();
    container.registerSingleton<DIContainerState>(state);

    const registrations::State rows = state;
    registrations::registerInfrastructureRows(container, rows);
    registrations::registerRepositoryRows(container, rows);
    registrations::registerServiceRows(container, rows);
    registrations::registerTaskSyncRows(container, rows);
    registrations::registerDocumentSyncRows(container, rows);
    registrations::registerDeltaDocumentRows(container, rows);
    registrations::registerSidebarAndBoxRows(container, rows);
    registrations::registerFirstUseCaseRows(container, rows);
    registrations::registerSecondUseCaseRows(container, rows);
    registrations::registerViewModelRows(container, rows);
    registrations::registerClosingRows(container, rows);
}

}  // namespace quillane
