#pragma once

// The row builders the registration tables share, and the tables themselves (one function per
// stretch of the registration sequence). Private to the container's initialisation.

#include "ui/quillane/di/di_container_initializer.h"

namespace quillane {
class ChangeTaskCompletedUseCase;
}  // namespace quillane

namespace quillane::registrations {

using State = std::shared_ptr<const DIContainerState>;

[[noreturn]] void fieldNotSet(const DIContainerState& state, const char* field);

// A row that yields the configuration's object.
template <class T>
DIContainer::Builder<T> fromConfiguration(const State& state, std::shared_ptr<T> DIConfiguration::* field, const char* name) {
    return [state, field, name](DIContainer&) {
        if (!(state->configuration.*field)) fieldNotSet(*state, name);
        return state->configuration.*field;
    };
}

// A row that calls the configuration's builder.
template <class T>
DIContainer::Builder<T> fromConfigurationBuilder(const State& state, DIConfiguration::Builder<T> DIConfiguration::* field,
                                                 const char* name) {
    return [state, field, name](DIContainer&) {
        if (!(state->configuration.*field)) fieldNotSet(*state, name);
        return (state->configuration.*field)();
    };
}

// A singleton of the configuration's object; while the role leaves the field empty, a row that
// says so on request.
template <class T>
void registerConfigurationSingleton(DIContainer& container, const State& state, std::shared_ptr<T> DIConfiguration::* field,
                                    const char* name) {
    if (state->configuration.*field) {
        container.registerSingleton<T>(state->configuration.*field);
    } else {
        container.registerLazySingleton<T>(fromConfiguration(state, field, name));
    }
}

// A use case over the one collaborator its row names.
template <class UseCase, class Collaborator>
void registerUseCaseOver(DIContainer& container) {
    container.registerFactory<UseCase>([](DIContainer& c) { return std::make_shared<UseCase>(c.get<Collaborator>()); });
}

// Infrastructure, repositories, services and the rest of the engine's shared objects.
void registerInfrastructureRows(DIContainer& container, const State& state);
void registerRepositoryRows(DIContainer& container, const State& state);
void registerServiceRows(DIContainer& container, const State& state);
// The task domain's sync: account, deleters, event handler, tasks service and sync engine.
void registerTaskSyncRows(DIContainer& container, const State& state);
// The lists' sync: meetings' writes, list deleter, event handler, lists service and sync engine.
void registerDocumentSyncRows(DIContainer& container, const State& state);
// The rich-text bodies' sync (server engine): the delta-documents channel, the error-context
// service, the sync engine and the synchronizer.
void registerDeltaDocumentRows(DIContainer& container, const State& state);
// The sidebar's and the boxes' rows: repositories, sync, job revival and use cases.
void registerSidebarAndBoxRows(DIContainer& container, const State& state);
// The first run of use cases: tasks and documents; account, teams, sidebar, boxes and
// attachments; sign-in, connection, settings and app services.
void registerFirstUseCaseRows(DIContainer& container, const State& state);
// The second run of use cases.
void registerSecondUseCaseRows(DIContainer& container, const State& state);
// A ChangeTaskCompletedUseCase built for a use case that reopens tasks, over the task sync
// engine and the tasks repository.
std::shared_ptr<ChangeTaskCompletedUseCase> buildChangeTaskCompletedUseCase(DIContainer& c);
// The lists' content and lifecycle use cases (membership events and body patches), the task
// title's and the tasks' deletion and restoration, in the second run after the task edits they
// build on.
void registerDocumentContentUseCaseRows(DIContainer& container);
// The feature flags: the refresh, the use cases and the engine's cache.
void registerFeatureFlagRows(DIContainer& container);
// The home widgets, the notification permissions and the application's links.
void registerNotificationAndWidgetRows(DIContainer& container);
// The task conversation's use cases and the teams' (with the hidden spaces' clean-up on a team's
// deletion), in the first run.
void registerMessageUseCaseRows(DIContainer& container);
// The dictation: breadcrumbs, socket factory, API, settings service, session and use cases.
void registerTalkRows(DIContainer& container);
void registerTeamUseCaseRows(DIContainer& container);
// The screens' view models and per-target factories.
void registerViewModelRows(DIContainer& container, const State& state);
// The REST clients, the navigator observers and the foreground document.
void registerClosingRows(DIContainer& container, const State& state);
// The account domain's rows: the users repository among the repositories; the event handler,
// sync engine, channel service and deleter among the services; its use cases in the first run.
void registerAccountRepositoryRows(DIContainer& container, const State& state);
void registerAccountServiceRows(DIContainer& container, const State& state);
void registerAccountUseCaseRows(DIContainer& container);
// The teams' and the attachments' deleter, event handler, channel service and sync engine, and
// the revival of their stored send jobs, registered by the account domain's service rows.
void registerTeamServiceRows(DIContainer& container, const State& state);
void registerTeamJobRevival(DIContainer& container, const State& state);
void registerAttachmentServiceRows(DIContainer& container, const State& state);
void registerAttachmentJobRevival(DIContainer& container, const State& state);
// The activity feed's rows, registered by the account domain's functions after its own.
void registerUpdatesRepositoryRows(DIContainer& container, const State& state);
void registerUpdatesServiceRows(DIContainer& container, const State& state);
void registerUpdatesUseCaseRows(DIContainer& container);
// The attachments' use cases with the upload queue, the REST side, the picker and the saving.
void registerAttachmentUseCaseRows(DIContainer& container);
// The backend client's row, registered first among the closing rows, and the icon service's,
// among the services.
void registerBackendRow(DIContainer& container);
// The sign-in's link service (the web API key and the app's address) and use cases.
void registerSignInRows(DIContainer& container, const State& state);
void registerFaviconRow(DIContainer& container);
// The source apps: the backend's catalogue, the cache and the use cases.
void registerSourceAppRows(DIContainer& container);
// The users beyond the table: the backend's accounts, the cache and the use cases.
void registerUserRows(DIContainer& container);
// The integrations: the stored catalogue, its channel, the refresh and the settings pages' use
// cases.
void registerIntegrationRows(DIContainer& container, const State& state);
// The support messenger, the cover images and favicons, the update notice and the list views.
void registerAppServiceRows(DIContainer& container);
// The device: the wake lock, the application in front, and the microphone and system-audio use
// cases over the engine's services.
void registerDeviceServiceRows(DIContainer& container, const State& state);
// The links of lists and tasks, identifiers, shared content and the titles of web pages.
void registerLinkRows(DIContainer& container);

}  // namespace quillane::registrations
