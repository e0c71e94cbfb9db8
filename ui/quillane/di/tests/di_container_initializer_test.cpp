/*
 * Builds the dependency container of a server engine and of client engines inside one test process
 * and checks what each role registers, what it can resolve and where calls end up. Types are
 * looked up in the containers by interface, and the result is cast to a concrete class to tell a
 * real object from an inter-process proxy. Later tests act on a window's proxies and then read the
 * server's objects, its database or its files in the shared temporary folder. A server container
 * has to exist before a client's is built, and calls that are not awaited need a pump() before
 * their effect is checked.
 */
#include "ui/quillane/di/di_container_initializer.h"

#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "kit/engine/engine_instance.h"
#include "ui/quillane/business_logic/users/users_repository.h"

#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"
#include "ui/quillane/business_logic/sidebar/ipc_sidebar.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/quillane/business_logic/teams/ipc_teams_sync_engine.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_sync_engine.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/debug_log/ipc_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"
#include "ui/quillane/business_logic/account/account_event_handler.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/documents_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/sync_engine/ipc_documents_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_handler.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/ipc_di_configuration.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/updates/ipc_updates_sync_engine.h"
#include "ui/quillane/business_logic/updates/update_sync_parts.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/quillane/di/catch_up_configuration.h"
#include "ui/zyn_image_cache/cache_folder.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <string>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace quillane {
namespace {

// The rows in registration order: infrastructure, repositories, services, the first and the
// second run of use cases, then the closing REST clients.
const QStringList kRegistrationOrder = {
    "quillane::DIContainerState",
    "kit::HttpClient",
    "quillane::HttpRequestHeadersGenerator",
    "quillane::UrlClientFactory",
    "quillane::EndpointUrlConfig",
    "quillane::ZynDatabase",
    "quillane::WebsocketErrorLogger",
    "quillane::AccountRepository",
    "quillane::AnalyticsRepository",
    "quillane::DebugLogRepository",
    "quillane::TasksRepository",
    "quillane::DocumentsRepository",
    "quillane::MessagesRepository",
    "quillane::SourceAppsRepository",
    "quillane::DeltaDocumentsRepository",
    "quillane::UsersRepository",
    "quillane::CollaboratorTeamsRepository",
    "quillane::TeamsRepository",
    "quillane::AttachmentsRepository",
    "quillane::UpdatesRepository",
    "quillane::AuthTokenSource",
    "quillane::AuthService",
    "quillane::AuthRepository",
    "quillane::SettingsRepository",
    "quillane::FeatureFlagsRepository",
    "quillane::RemoteConfigService",
    "quillane::LocalNotificationsService",
    "quillane::PushNotificationsService",
    "quillane::SpacesRepository",
    "quillane::InAppReviewRepository",
    "quillane::IntercomRepository",
    "quillane::AppUpdateService",
    "quillane::MicrophoneService",
    "quillane::SystemAudioService",
    "quillane::AppUpdateScheduleRepository",
    "quillane::AppVersionRepository",
    "quillane::MonitorService",
    "quillane::AuthenticatedService",
    "quillane::AppStateService",
    "quillane::ErrorReportingService",
    "quillane::AnalyticsService",
    "quillane::FaviconService",
    "quillane::QuillaneUserSocket",
    "quillane::AccountEventHandler",
    "quillane::SyncEngine<quillane::AccountEvent>",
    "quillane::AccountService",
    "quillane::CollaboratorsService",
    "quillane::TeamDeleter",
    "quillane::TeamEventHandler",
    "quillane::TeamsService",
    "quillane::SyncEngine<quillane::TeamEvent>",
    "quillane::AttachmentDeleter",
    "quillane::AttachmentsEventHandler",
    "quillane::AttachmentsService",
    "quillane::SyncEngine<quillane::AttachmentEvent>",
    "quillane::AccountDeleter",
    "quillane::UpdateEventHandler",
    "quillane::UpdatesService",
    "quillane::SyncEngine<quillane::UpdateEvent>",
    "quillane::integrations::IntegrationsHttpService",
    "quillane::integrations::IntegrationActionApiClient",
    "quillane::IntegrationRepository",
    "quillane::IntegrationsService",
    "quillane::UpdateIntegrationsUseCase",
    "quillane::WatchIntegrationsUseCase",
    "quillane::GetIntegrationDetailsUseCase",
    "quillane::IntegrationActionUseCase",
    "quillane::UpdateIntegrationSettingUseCase",
    "quillane::PersistentJobQueue",
    "quillane::DeviceInfoService",
    "quillane::UserNotificationService",
    "quillane::UrlHandler",
    "zyn::ImageCacheService",
    "quillane::RealtimeDocumentSyncEngine",
    "quillane::UpdateDeleter",
    "quillane::DeltaDocumentPersistence",
    "quillane::MessagesStore",
    "quillane::TaskDeleter",
    "quillane::TasksEventHandler",
    "quillane::TasksService",
    "quillane::SyncEngine<quillane::TaskEvent>",
    "quillane::MeetingsRepository",
    "quillane::DocumentDeleter",
    "quillane::DocumentsEventHandler",
    "quillane::DocumentsService",
    "quillane::SyncEngine<quillane::DocumentEvent>",
    "quillane::PersistentDeltaDocumentChannel",
    "quillane::RealtimeDocumentService",
    "quillane::ZynRealtimeDocumentSyncEngine",
    "quillane::DeltaDocumentSynchronizer",
    "quillane::WatchPresentUsersInDocumentUseCase",
    "quillane::GetPersistedDeltaDocumentUseCase",
    "quillane::WatchDocumentsForestUseCase",
    "quillane::ForegroundDeltaDocument",
    "quillane::SidebarRepository",
    "quillane::SidebarEventHandler",
    "quillane::SidebarDeleter",
    "quillane::SidebarService",
    "quillane::SyncEngine<quillane::SidebarEvent>",
    "quillane::WatchSidebarGroupsUseCase",
    "quillane::WatchStarredDocumentIdsUseCase",
    "quillane::WatchCollapsedSidebarItemsUseCase",
    "quillane::WatchForceHideSidebarUseCase",
    "quillane::WatchAutoHideSidebarEnabledUseCase",
    "quillane::ToggleSidebarItemCollapsedUseCase",
    "quillane::ToggleSidebarVisibilityUseCase",
    "quillane::UpdateForceHideSidebarUseCase",
    "quillane::CreateSidebarGroupUseCase",
    "quillane::RenameSidebarGroupUseCase",
    "quillane::MoveSidebarGroupUseCase",
    "quillane::ToggleExpandedSidebarGroupUseCase",
    "quillane::AddDocumentToLastViewedGroupUseCase",
    "quillane::StarDocumentUseCase",
    "quillane::UnstarDocumentUseCase",
    "quillane::MoveOrCopySidebarItemUseCase",
    "quillane::MoveSidebarPageUseCase",
    "quillane::DeleteSidebarGroupUseCase",
    "quillane::MaybeMigrateItemsFromMoreToTopItemsUseCase",
    "quillane::SidebarItemHighlightService",
    "quillane::BoxesRepository",
    "quillane::BoxEventHandler",
    "quillane::BoxDeleter",
    "quillane::BoxesService",
    "quillane::SyncEngine<quillane::BoxEvent>",
    "quillane::AddTaskToBoxUseCase",
    "quillane::RearrangeTaskInBoxUseCase",
    "quillane::MaybeAddTaskToBoxUseCase",
    "quillane::RemoveTaskFromBoxUseCase",
    "quillane::WatchTasksInBoxUseCase",
    "quillane::UpdateInboxPostTaskCreationUseCase",
    "quillane::CreateTaskAndUpdateInboxUseCase",
    "quillane::ChangeTaskAssigneeUseCase",
    "quillane::GetAccountIdUseCase",
    "quillane::GetAccountIdOrNullUseCase",
    "quillane::WatchAccountIdUseCase",
    "quillane::WatchAccountExistsUseCase",
    "quillane::WatchAccountUserUseCase",
    "quillane::WatchAccountSettingsUseCase",
    "quillane::GetInitialSyncDoneUseCase",
    "quillane::MarkInitialSyncAsDoneUseCase",
    "quillane::WatchInitialSyncDoneUseCase",
    "quillane::WatchBannerIsDismissedUseCase",
    "quillane::DismissBannerUseCase",
    "quillane::ChangeAccountProfileUseCase",
    "quillane::ChangeAccountSettingsUseCase",
    "quillane::DeleteAccountUseCase",
    "quillane::WatchCollaboratorTeamsUseCase",
    "quillane::GetAccountDeviceUseCase",
    "quillane::AddDeviceToAccountUseCase",
    "quillane::TaskReminderUpdateWatcher",
    "quillane::WatchUpdatesUseCase",
    "quillane::MarkUpdateReadUseCase",
    "quillane::MarkUpdateUnreadUseCase",
    "quillane::MarkUpdatesReadUseCase",
    "quillane::MarkUpdateQuickActionDoneUseCase",
    "quillane::DeleteUpdatesUseCase",
    "quillane::CreateTeamUseCase",
    "quillane::ChangeTeamNameUseCase",
    "quillane::ChangeTeamCoverImageUseCase",
    "quillane::UploadTeamCoverImageUseCase",
    "quillane::DeleteTeamUseCase",
    "quillane::InviteTeamMemberUseCase",
    "quillane::RemoveTeamMemberUseCase",
    "quillane::AcceptTeamInviteUseCase",
    "quillane::SyncTeamsWithServerUseCase",
    "quillane::WatchAllTeamsUseCase",
    "quillane::WatchTeamByIdUseCase",
    "quillane::WatchTeamsForCurrentUserUseCase",
    "quillane::WatchMembersByTeamIdUseCase",
    "quillane::WatchIsUserTeamMemberUseCase",
    "quillane::WatchTeamAvatarByTeamIdUseCase",
    "quillane::WatchCoverImageByTeamIdUseCase",
    "quillane::UpdateDisabledSpacesWhenDeletingTeamUseCase",
    "quillane::AttachmentUploadQueue",
    "quillane::AttachmentHttpService",
    "quillane::FileDialogInteractionService",
    "quillane::AttachmentDownloadService",
    "quillane::UploadAttachmentUseCase",
    "quillane::GetPredefinedImagesUseCase",
    "quillane::ChangeAvatarUseCase",
    "quillane::DownloadFileUseCase",
    "quillane::DownloadAndSaveAttachmentUseCase",
    "quillane::WatchPredefinedAvatarImagesUseCase",
    "quillane::WatchPredefinedCoverImagesUseCase",
    "quillane::PickAttachmentUseCase",
    "quillane::DeleteAttachmentUseCase",
    "quillane::DeleteAttachmentsUseCase",
    "quillane::UndeleteAttachmentUseCase",
    "quillane::UpdateFeatureFlagsUseCase",
    "quillane::GetFeatureFlagValueUseCase",
    "quillane::GetActiveFeatureFlagKeysUseCase",
    "quillane::WatchFeatureFlagValueUseCase",
    "quillane::WatchFeatureFlagsUseCase",
    "quillane::OverrideFeatureFlagsNotSetByUserUseCase",
    "quillane::FeatureFlagsCache",
    "quillane::HomeWidgetService",
    "quillane::SetupHomeWidgetsUseCase",
    "quillane::UpdateHomeWidgetAuthenticationStateUseCase",
    "quillane::UpdateHomeWidgetAccountIdUseCase",
    "quillane::UpdateHomeWidgetAllListsUseCase",
    "quillane::UpdateWidgetEnabledUseCase",
    "quillane::RequestUpdateAllWidgetsUseCase",
    "quillane::RequestUpdateWidgetsOfKindUseCase",
    "quillane::WatchHomeWidgetBackgroundActionsUseCase",
    "quillane::WatchCreateOnInboxFromHomeWidgetUseCase",
    "quillane::WatchCreateNewTaskFromHomeWidgetUseCase",
    "quillane::RequestNotificationPermissionsUseCase",
    "quillane::WatchAppLinksUseCase",
    "quillane::GetAppLaunchLinkUseCase",
    "quillane::SendMessageUseCase",
    "quillane::DeleteMessageUseCase",
    "quillane::DismissInteractiveMessageUseCase",
    "quillane::MarkAllMessagesForTaskAsReadUseCase",
    "quillane::WatchMessageByIdUseCase",
    "quillane::WatchMessagesForTaskIdUseCase",
    "quillane::JobQueueHasPendingJobsUseCase",
    "quillane::TrackEventUseCase",
    "quillane::WatchDeepLinksUseCase",
    "quillane::GetInitialUriUseCase",
    "quillane::WatchConnectionStateForUiUseCase",
    "quillane::AddDebugLogEntryUseCase",
    "quillane::WatchDebugLogEntriesUseCase",
    "quillane::WatchPendingJobsUseCase",
    "quillane::FetchDebugLogDirectoryUseCase",
    "quillane::GetInitialPathUseCase",
    "quillane::GetTaskByIdUseCase",
    "quillane::WatchTaskByIdUseCase",
    "quillane::WatchTaskAccessUseCase",
    "quillane::WatchAttachmentsByTaskIdUseCase",
    "quillane::WatchAvailableTaskLabelsUseCase",
    "quillane::SearchTaskLabelsUseCase",
    "quillane::WatchNotifiableTasksUseCase",
    "quillane::GetTasksDependenciesUseCase",
    "quillane::WatchTaskItemModelsByIdsUseCase",
    "quillane::WatchTaskItemModelByIdUseCase",
    "quillane::WatchTaskParentsBySubtaskIdUseCase",
    "quillane::GetTaskParentsUseCase",
    "quillane::PrintTaskUseCase",
    "quillane::CreateTaskUseCase",
    "quillane::ChangeTaskReminderUseCase",
    "quillane::AddSubtaskIdsToTaskUseCase",
    "quillane::RemoveSubtaskFromTaskUseCase",
    "quillane::AddAttachmentToTaskUseCase",
    "quillane::RemoveAttachmentFromTaskUseCase",
    "quillane::MarkSubtasksIncompleteUseCase",
    "quillane::InAppReviewService",
    "quillane::CanRequestReviewUseCase",
    "quillane::RequestReviewUseCase",
    "quillane::AddTaskIdsToDocumentUseCase",
    "quillane::RemoveTaskFromDocumentUseCase",
    "quillane::AddSublistToDocumentUseCase",
    "quillane::RemoveSublistFromDocumentUseCase",
    "quillane::AddAttachmentToDocumentUseCase",
    "quillane::RemoveAttachmentFromDocumentUseCase",
    "quillane::AddNodeToDocumentUseCase",
    "quillane::DeleteNodeFromDocumentUseCase",
    "quillane::DeleteTaskNodeFromDocumentUseCase",
    "quillane::DisconnectTaskFromDocumentOrTaskUseCase",
    "quillane::DisconnectSublistFromDocumentUseCase",
    "quillane::MarkTasksInDocumentIncompleteUseCase",
    "quillane::UpdateTaskTitleInDocumentsUseCase",
    "quillane::ChangeTaskTitleUseCase",
    "quillane::DeleteTasksUseCase",
    "quillane::UndeleteTasksUseCase",
    "quillane::DeleteDocumentUseCase",
    "quillane::UndeleteDocumentUseCase",
    "quillane::LeaveDocumentUseCase",
    "quillane::TrackMarketingListCreatedEventsUseCase",
    "quillane::CreateNewDocumentUseCase",
    "quillane::MoveSublistNodeUseCase",
    "quillane::MoveSublistUseCase",
    "quillane::ConvertTaskToSublistUseCase",
    "quillane::ConvertSublistToTaskUseCase",
    "quillane::ShareDocumentWithUserUseCase",
    "quillane::TrackMarketingShareEventsUseCase",
    "quillane::UnshareDocumentWithUserUseCase",
    "quillane::ShareDocumentWithTeamUseCase",
    "quillane::UnshareDocumentWithTeamUseCase",
    "quillane::ChangeDocumentOwnershipUseCase",
    "quillane::EnableDocumentShareLinkUseCase",
    "quillane::DisableDocumentShareLinkUseCase",
    "quillane::UpdateDocumentTitleUseCase",
    "quillane::UpdateDocumentEmojiUseCase",
    "quillane::UpdateDocumentCoverImageUseCase",
    "quillane::UpdateDocumentShowCompletedTasksUseCase",
    "quillane::RequestDocumentAccessUseCase",
    "quillane::GetDocumentUseCase",
    "quillane::WatchDocumentByIdUseCase",
    "quillane::WatchDocumentsByIdsUseCase",
    "quillane::WatchDocumentsOwnedByTeamUseCase",
    "quillane::WatchDocumentDirectUserSubscribersUseCase",
    "quillane::WatchAllDocumentUserSubscribersUseCase",
    "quillane::WatchDocumentTeamSubscribersUseCase",
    "quillane::WatchParentDocumentIdBySublistIdUseCase",
    "quillane::WatchSublistsByDocumentIdUseCase",
    "quillane::WatchAttachmentsByDocumentIdUseCase",
    "quillane::WatchAllDocumentsUseCase",
    "quillane::WatchAllShareableDocumentsUseCase",
    "quillane::GetCoverImageByDocumentIdUseCase",
    "quillane::WatchCoverImageByDocumentIdUseCase",
    "quillane::WatchDocumentLoadingStateUseCase",
    "quillane::WatchDocumentStarStateUseCase",
    "quillane::PrintDocumentUseCase",
    "quillane::DocumentContainsTaskByIdUseCase",
    "quillane::MoveNodeBetweenDocumentsUseCase",
    "quillane::AddTaskToDocumentUseCase",
    "quillane::MoveTaskBetweenDocumentsUseCase",
    "quillane::MoveTaskFromBoxToDocumentUseCase",
    "quillane::MoveTaskFromQuillaneToDocumentUseCase",
    "quillane::AddTaskToQuillaneUseCase",
    "quillane::MoveTaskFromBoxToQuillaneUseCase",
    "quillane::MoveAttachmentBetweenDocumentsUseCase",
    "quillane::ZynBackend",
    "quillane::SendEmailLinkService",
    "quillane::SendSignInLinkToEmailUseCase",
    "quillane::LoginUseCase",
    "quillane::LoginWithEmailLinkUseCase",
    "quillane::CheckSignInLinkUseCase",
    "quillane::SupportsSignInMethodUseCase",
    "quillane::CheckAuthenticationStateUseCase",
    "quillane::GetAccountEmailUseCase",
    "quillane::ClearAuthUseCase",
    "quillane::GetLoginEmailUseCase",
    "quillane::SetLoginEmailUseCase",
    "quillane::GetLoginLinkUseCase",
    "quillane::SetLoginLinkUseCase",
    "quillane::SourceAppsService",
    "quillane::SourceAppsCache",
    "quillane::SyncAllSourceAppsUseCase",
    "quillane::GetSourceAppUseCase",
    "quillane::GetSourceAppIdFromApplicationIdUseCase",
    "quillane::CreateSourceAppWhenNotRegisteredUseCase",
    "quillane::UsersService",
    "quillane::UsersCache",
    "quillane::SortMeFirstUseCase",
    "quillane::WatchAllUsersUseCase",
    "quillane::SearchUsersUseCase",
    "quillane::GetAvailableAssigneesUseCase",
    "quillane::GetUserByIdUseCase",
    "quillane::InviteUserUseCase",
    "quillane::CheckEmailForInvitationUseCase",
    "quillane::UrlGenerator",
    "quillane::IdGenerator",
    "quillane::SharedContentService",
    "quillane::IsValidSharedContentUseCase",
    "quillane::LinkPreviewReader",
    "quillane::GetUrlTitleUseCase",
    "quillane::WatchPendingAppUpdateUseCase",
    "quillane::UpdateAppUseCase",
    "quillane::SnoozePendingAppUpdateUseCase",
    "quillane::AppUpdateInstalledUseCase",
    "quillane::DismissAppUpdateInstalledUseCase",
    "quillane::WatchTodayOrderingOptionUseCase",
    "quillane::PersistTodayOrderingOptionUseCase",
    "quillane::WatchInboxOrderingOptionUseCase",
    "quillane::PersistInboxOrderingOptionUseCase",
    "quillane::WatchAllTasksOrderingOptionUseCase",
    "quillane::PersistAllTasksOrderingOptionUseCase",
    "quillane::WatchTasksInTodayUseCase",
    "quillane::WatchAllTasksUseCase",
    "quillane::IntercomService",
    "quillane::GetIntercomUserHashUseCase",
    "quillane::EnableIntercomIdentityVerificationUseCase",
    "quillane::GetIntercomMessengerEnabledUseCase",
    "quillane::GetHelpCenterUrlUseCase",
    "quillane::UnsplashImageSearchService",
    "quillane::SearchImageUseCase",
    "quillane::SelectTeamCoverImageUseCase",
    "quillane::SelectListCoverImageUseCase",
    "quillane::GetFaviconFromUrlUseCase",
    "quillane::integrations::IntegrationsApi",
    "quillane::ai_voice::ZynPowers",
};

// GoogleTest makes a new fixture object for each test, so each one starts with an empty folder and
// therefore without stored rows, preferences or reports. The engines come from the base fixture:
// server_ is there from the start, while startClient() adds a window's engine.
class RoleRegistrationsTest : public testing::IpcFixture {
protected:
    // Runs the production set-up for one engine: build the configuration, let the test change it,
    // then fill the container. The role follows from the context's isolateInfo(), so the same
    // helper serves both sides. The tests call it once per engine and keep the returned reference,
    // which points to the engine's own container and not to a copy.
    DIContainer& containerOf(EngineContext& context, const std::function<void(DIConfiguration&)>& adjust = {}) {
        // Server and client get the same four paths. A test can therefore open a file under dir
        // itself and see what the server wrote, without going through the container.
        ServerConfigurationPaths paths{dir.filePath("db.sqlite"), dir.filePath("reports.jsonl"), dir.path(),
                                       dir.filePath("preferences.json")};
        // The configuration is built asynchronously, and for a client it does not complete until
        // the server's side answers. Calling this for a client before the server's container has
        // been filled would leave the await with nothing to finish it.
        DIConfiguration configuration =
            await(createIpcDIConfiguration(context, "web-api-key", context.isolateInfo().isServer, paths));
        // The hook runs before the configuration is moved into the container, because the rows are
        // built from what the container receives. The emptiness check is needed since the
        // parameter defaults to an empty function, and calling an empty std::function throws
        // std::bad_function_call.
        if (adjust) adjust(configuration);
        DIContainer& container = DIContainer::of(context);
        // The configuration is moved from here, so the local must not be read afterwards. Tests
        // that need it reach the container's copy through DIContainerState.
        initializeDIContainer(container, std::move(configuration), false);
        return container;
    }

    // Resolves every registered row; the failures by type name, with their messages.
    static std::map<QString, QString> resolveEveryRow(DIContainer& container) {
        // Keeping failures in a map by type name lets one comparison cover the whole container. A
        // mismatch then prints the names and messages concerned, and the order in which rows
        // failed has no influence.
        std::map<QString, QString> failures;
        // The list of names is held by value before anything is resolved, so the loop does not
        // depend on the container's own storage while factories run.
        const QStringList names = container.registeredTypeNames();
        for (const QString& name : names) {
            // The try block sits inside the loop, so a row that throws is recorded and the
            // following rows are still resolved. Around the loop it would hide every failure after
            // the first.
            try {
                // A factory that returns null without throwing is a failure too. The "(null)" text
                // keeps it apart from rows that threw a message.
                if (!container.getByName(name)) failures[name] = "(null)";
            } catch (...) {
                // std::current_exception() has to be read within the handler, where the exception
                // is still active. Catching everything and converting it here also covers
                // exception types that do not derive from std::exception.
                failures[name] = errorMessage(std::current_exception());
            }
        }
        return failures;
    }

    // The folder is deleted with its contents when the fixture object is destroyed, so no database
    // or preferences file carries over into the next test.
    QTemporaryDir dir;
};

// The first place where two orders part, with the names on both sides; empty when they match.
std::string firstDifference(const QStringList& actual, const QStringList& expected) {
    // Comparing the shared length first keeps both index accesses in range when the lists differ
    // in size. With actual A, B, C and expected A, X, common is 2 and the result is "at 1: B
    // instead of X"; the extra C is not mentioned, because the first difference ends the search.
    const qsizetype common = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (actual[i] != expected[i]) {
            return "at " + std::to_string(i) + ": " + actual[i].toStdString() + " instead of " +
                   expected[i].toStdString();
        }
    }
    // Getting here means the shorter list is a prefix of the longer one, so the name at index
    // common is the first one without a partner. With actual A, B, C and expected A, B, the result
    // is "extra from C".
    if (actual.size() > common) return "extra from " + actual[common].toStdString();
    if (expected.size() > common) return "missing from " + expected[common].toStdString();
    // The empty string stands for equal orders, which is why the callers compare the result with
    // "".
    return {};
}

// Compares names and resolves nothing, so a row counts here even if its factory refuses to work in
// that role, as ZynDatabase does in a client. A new registration has to be entered in
// kRegistrationOrder at the position where it is registered, for both roles alike. Reducing the
// comparison to one string keeps a failure readable, where printing two lists of several hundred
// names would not.
TEST_F(RoleRegistrationsTest, BothRolesRegisterTheSameRowsInOrder) {
    EngineContext& client = startClient();
    EXPECT_EQ(firstDifference(containerOf(*server_).registeredTypeNames(), kRegistrationOrder), "");
    EXPECT_EQ(firstDifference(containerOf(client).registeredTypeNames(), kRegistrationOrder), "");
}

// First resolves everything, then looks closer at selected rows: whether the interface is backed
// by the server's class, and whether two requests give the same object or two.
TEST_F(RoleRegistrationsTest, TheServerResolvesEveryRegisteredRow) {
    DIContainer& c = containerOf(*server_);
    // Expecting an empty map means the server has no tolerated failures, unlike the client, whose
    // test lists its own. Later lines may thus use get() without guarding against a refusal.
    EXPECT_EQ(resolveEveryRow(c), (std::map<QString, QString>{}));

    // Both sides are compared by value, through the dereferenced pointer. Comparing addresses
    // would not work, because the container holds an object of its own.
    EXPECT_EQ(*c.get<EndpointUrlConfig>(), EndpointUrlConfig::builtIn());
    // Shows that the path given to the configuration reached the database object, which later
    // tests rely on when they read its tables.
    EXPECT_EQ(c.get<ZynDatabase>()->filePath(), dir.filePath("db.sqlite"));
    // get() returns the interface type, and std::dynamic_pointer_cast yields null if the object
    // behind it is of another class. The checks below use the same pattern: non-null proves the
    // expected class, and null proves its absence.
    const auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(c.get<PersistentJobQueue>());
    // An ASSERT, since the next line dereferences the pointer and a fatal failure leaves the test
    // before that happens.
    ASSERT_NE(queue, nullptr);
    // Building the container does not start the queue. It sleeps until something calls wakeUp(),
    // so jobs stored during a test stay in the table.
    EXPECT_TRUE(queue->isSleeping());
    // Compares addresses: the container has to hand out the very queue held in the configuration.
    // A second queue object would sleep and wake independently of the one the configuration uses.
    EXPECT_EQ(c.get<PersistentJobQueue>(), c.get<DIContainerState>()->configuration.jobQueue);
    EXPECT_EQ(c.get<DIContainerState>()->configuration.webApiKey, "web-api-key");
    // Lazy singletons are one object per engine, factories a new one per request.
    EXPECT_EQ(c.get<ZynDatabase>(), c.get<ZynDatabase>());
    EXPECT_EQ(c.get<ErrorReportingService>(), c.get<ErrorReportingService>());
    EXPECT_EQ(c.get<ai_voice::ZynPowers>(), c.get<ai_voice::ZynPowers>());
    // For the rows made anew, both pointers live until the end of the full expression. The first
    // object is therefore still allocated when the second is made, and the two addresses cannot
    // coincide by reuse of memory.
    EXPECT_NE(c.get<AddDebugLogEntryUseCase>(), c.get<AddDebugLogEntryUseCase>());
    EXPECT_NE(c.get<integrations::IntegrationsHttpService>(), c.get<integrations::IntegrationsHttpService>());
    EXPECT_NE(c.get<WatchPendingJobsUseCase>(), c.get<WatchPendingJobsUseCase>());
    EXPECT_NE(c.get<DeviceInfoService>(), c.get<DeviceInfoService>());
    // The server reports itself; it serves the same service to the windows.
    EXPECT_EQ(std::dynamic_pointer_cast<IpcErrorReportingService>(c.get<ErrorReportingService>()), nullptr);
    // The server's own objects, never proxies: the realtime socket over the Phoenix client, the
    // anonymous id in its preferences file, the debug log.
    EXPECT_NE(std::dynamic_pointer_cast<PhoenixQuillaneUserSocket>(c.get<QuillaneUserSocket>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SharedPreferencesAnalyticsRepository>(c.get<AnalyticsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynAccountRepository>(c.get<AccountRepository>()), nullptr);
    // The sync engine is a template over the event type, so each domain has a row of its own and
    // has to be checked separately. AccountEvent and TeamEvent engines share no base through which
    // one check could cover both.
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<AccountEvent>>(c.get<SyncEngine<AccountEvent>>()), nullptr);
    EXPECT_EQ(c.get<SyncEngine<AccountEvent>>(), c.get<SyncEngine<AccountEvent>>());
    EXPECT_NE(std::dynamic_pointer_cast<ZynCollaboratorsService>(c.get<CollaboratorsService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseIntegrationRepository>(c.get<IntegrationRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynIntegrationsService>(c.get<IntegrationsService>()), nullptr);
    EXPECT_EQ(c.get<IntegrationsService>(), c.get<IntegrationsService>());
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<TeamEvent>>(c.get<SyncEngine<TeamEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<UpdateEvent>>(c.get<SyncEngine<UpdateEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseUpdatesRepository>(c.get<UpdatesRepository>()), nullptr);
    // The watcher is requested twice to prove it is shared. With one object per request, each
    // caller would hold a separate watcher.
    EXPECT_EQ(c.get<TaskReminderUpdateWatcher>(), c.get<TaskReminderUpdateWatcher>());
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseCollaboratorTeamsRepository>(c.get<CollaboratorTeamsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDebugLogRepository>(c.get<DebugLogRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TaskRepositoryWithEvents>(c.get<TasksRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSidebarRepository>(c.get<SidebarRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<SidebarEvent>>(c.get<SyncEngine<SidebarEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynDatabaseBoxesRepository>(c.get<BoxesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<BoxEvent>>(c.get<SyncEngine<BoxEvent>>()), nullptr);
    // This use case and the next are concrete classes without a proxy counterpart, so there is no
    // class to tell apart and a successful resolve is all that is checked.
    EXPECT_NE(c.get<MaybeMigrateItemsFromMoreToTopItemsUseCase>(), nullptr);
    EXPECT_NE(c.get<AddTaskToBoxUseCase>(), nullptr);
    EXPECT_EQ(c.get<SidebarItemHighlightService>(), c.get<SidebarItemHighlightService>());
    EXPECT_EQ(c.get<TasksRepository>(), c.get<TasksRepository>());
    // Nothing to capture in the server: the no-op microphone and system audio.
    EXPECT_NE(std::dynamic_pointer_cast<NoopMicrophoneService>(c.get<MicrophoneService>()), nullptr);
    EXPECT_EQ(c.get<MicrophoneService>(), c.get<MicrophoneService>());
    // The no-op microphone answers the permission question with denied instead of failing, so code
    // asking for it on the server gets an ordinary answer.
    EXPECT_EQ(await(c.get<MicrophoneService>()->permissionStatus()), zyn::MicrophonePermissionStatus::denied);
    EXPECT_NE(std::dynamic_pointer_cast<NoopSystemAudioService>(c.get<SystemAudioService>()), nullptr);
    // The id is requested and awaited before the file is opened, since the check below reads the
    // preferences with a second store object. It sees what is on disk, not what the repository may
    // hold in memory.
    const QString anonymousId = await(c.get<AnalyticsRepository>()->anonymousId());
    // Comparing the stored value with the id also fails if the key is missing, because an absent
    // optional is unequal to any string.
    EXPECT_EQ(JsonFilePreferencesStore(dir.filePath("preferences.json")).getString(kAnalyticsAnonymousIdKey), anonymousId);
}

// The server's socket gathers its connect parameters for every connection attempt, through the
// configuration's own collaborators. Nobody is signed in through the cloud sign-in here, so each
// gathering fails on the ID token and is reported to the server's reports file, and the next
// attempt waits for its reconnect delay; after disconnect() nothing is gathered any more.
TEST_F(RoleRegistrationsTest, TheServersSocketGathersItsParametersForEveryAttempt) {
    using namespace std::chrono_literals;
    // The container is built without a sign-in, which is the precondition for this test: with a
    // user present the gathering would not stop at the missing token.
    DIContainer& c = containerOf(*server_);
    const auto socket = std::dynamic_pointer_cast<PhoenixQuillaneUserSocket>(c.get<QuillaneUserSocket>());
    ASSERT_NE(socket, nullptr);
    // The reports of the ID token the gathering could not get (one JSON line per report).
    const auto failedGatherings = [&] {
        // Pumping first lets pending report writes reach the file, so the count reflects all that
        // has happened up to this call.
        pump();
        QFile reports(dir.filePath("reports.jsonl"));
        // The file does not exist before the first report, so failing to open it counts as zero
        // reports and not as an error.
        if (!reports.open(QIODevice::ReadOnly)) return 0;
        int count = 0;
        for (const QByteArray& line : reports.readAll().split('\n')) {
            // Each report ends with a line break, so splitting leaves an empty last piece. An
            // empty text is not valid JSON and has to be skipped before parsing.
            if (line.isEmpty()) continue;
            const kit::Json report = kit::Json::parse(line.toStdString());
            // The full text is compared, so reports of other failures in the same file are not
            // counted. A report without an "exception" entry falls back to the empty string and
            // does not match.
            if (report.value("exception", std::string()) == "UserUnauthenticatedException: No user is signed in") ++count;
        }
        return count;
    };

    // Awaiting connect() hands the failure of the first attempt to the caller. Later attempts are
    // started by timers, so nobody awaits them and their failures can be seen in the reports file
    // alone.
    EXPECT_THROW(await(socket->connect()), kit::PhoenixException);
    EXPECT_EQ(failedGatherings(), 1);
    // The failed attempt leaves the client in place, which is what makes the retries below
    // possible. It goes away with disconnect().
    ASSERT_NE(socket->client(), nullptr);
    // The delays are those before the second, third and fourth attempt. The count starts at 1 and
    // goes to 2 after the zero delay, to 3 after one second and to 4 after two more.
    for (const auto delay : {0ms, 1000ms, 2000ms}) {
        // Adds the delay to the failure messages of this round, since the same checks run three
        // times and would otherwise look alike.
        SCOPED_TRACE(delay.count());
        const int before = failedGatherings();
        // A real delay is checked from both sides: one millisecond short of it nothing may have
        // been gathered, and the last millisecond has to trigger the attempt. For 2000 ms that
        // means 1999 ms without a change, then 1 ms with one.
        if (delay > 0ms) {
            clock_.elapse(delay - 1ms);
            EXPECT_EQ(failedGatherings(), before);
            clock_.elapse(1ms);
        } else {
            // The first retry is due without any waiting, so the due work is run without moving
            // the clock. Subtracting a millisecond as above would give a negative time here.
            clock_.flush();
        }
        EXPECT_EQ(failedGatherings(), before + 1);
        // An attempt that fails before it has its parameters must not leave the socket looking
        // connected.
        EXPECT_FALSE(socket->isConnectedNow());
    }

    // Disconnecting has to cancel the waiting retry as well as drop the client, since a timer left
    // behind would gather parameters once more.
    await(socket->disconnect());
    EXPECT_EQ(socket->client(), nullptr);
    // 64 seconds are 32 times the last delay seen above, which leaves ample time for a retry that
    // had survived the disconnect.
    clock_.elapse(64s);
    // One gathering by connect() and three by the retries make 4, the same number as before the
    // clock moved.
    EXPECT_EQ(failedGatherings(), 4);
    EXPECT_FALSE(socket->isConnectedNow());
}

// A client resolves the rows its configuration already fills; every other row names what the
// client configuration still lacks or, for the database, refuses as it always will. The
// authentication service's proxy gives the windows their token, so everything that sends
// requests with it resolves.
TEST_F(RoleRegistrationsTest, AClientResolvesEveryRowItsConfigurationFills) {
    // A client's configuration waits for the server's account repository.
    containerOf(*server_);
    EngineContext& client = startClient();
    DIContainer& c = containerOf(client);
    // Rows that need the database fail with this same text, because the refusal passes unchanged
    // through the factories that asked for it. The message in the map below thus names the cause
    // and not the row that was requested.
    const QString noDatabase = "Client must not create an instance of ZynDatabase";
    const std::map<QString, QString> expected = {
        {"quillane::ZynDatabase", noDatabase},
        // The remote configuration is fetched by the server only.
        {"quillane::RemoteConfigService", "remoteConfigService is not set in the client configuration"},
        {"quillane::UpdateFeatureFlagsUseCase", "remoteConfigService is not set in the client configuration"},
        // The catalogue is refreshed into the server's database; windows watch it through the proxy.
        {"quillane::UpdateIntegrationsUseCase", noDatabase},
        // The task sync's parts live in the server; a window's engine is the proxy. A window's
        // body cache is its own, over the repository's proxy, so it resolves.
        {"quillane::UpdateDeleter", noDatabase},
        {"quillane::UpdateEventHandler", noDatabase},
        {"quillane::UpdatesService", noDatabase},
        {"quillane::MessagesStore", noDatabase},
        {"quillane::TaskDeleter", noDatabase},
        {"quillane::TasksEventHandler", noDatabase},
        {"quillane::TasksService", noDatabase},
        // So do the lists' sync parts.
        {"quillane::MeetingsRepository", noDatabase},
        {"quillane::DocumentDeleter", noDatabase},
        {"quillane::DocumentsEventHandler", noDatabase},
        {"quillane::DocumentsService", noDatabase},
        // The rich-text bodies' engine and synchronizer run on the server's queue; a window's
        // RealtimeDocumentSyncEngine is the proxy.
        {"quillane::ZynRealtimeDocumentSyncEngine", "ZynRealtimeDocumentSyncEngine needs the server's RecoveringPersistentJobQueue"},
        {"quillane::DeltaDocumentSynchronizer", "DeltaDocumentSynchronizer needs the server's RecoveringPersistentJobQueue"},
        // The captures need the window's engine and its plug-ins; this client has a bare
        // messenger, so its microphone is the no-op one.
        {"quillane::SystemAudioService", "systemAudioServiceBuilder is not set in the client configuration"},
    };
    // The maps have to be equal in both directions. A row that stops resolving fails the test, and
    // so does a listed row that starts to resolve or fails for a different reason, so the list has
    // to be kept current.
    EXPECT_EQ(resolveEveryRow(c), expected);
    EXPECT_NE(std::dynamic_pointer_cast<IpcRealtimeDocumentSyncEngine>(c.get<RealtimeDocumentSyncEngine>()), nullptr);
    // Every editor gets a foreground document of its own.
    EXPECT_NE(c.get<ForegroundDeltaDocument>(), c.get<ForegroundDeltaDocument>());
    // From here on the client mirrors the server's test: the same interfaces are requested, and
    // the cast has to find the proxy class where the server had the real one.
    EXPECT_NE(std::dynamic_pointer_cast<IpcTasksSyncEngine>(c.get<SyncEngine<TaskEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcSidebarRepository>(c.get<SidebarRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcSidebarSyncEngine>(c.get<SyncEngine<SidebarEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcBoxesRepository>(c.get<BoxesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcBoxesSyncEngine>(c.get<SyncEngine<BoxEvent>>()), nullptr);
    // The use cases have no proxy of their own. They resolve in a window because the repositories
    // and engines beneath them do.
    EXPECT_NE(c.get<StarDocumentUseCase>(), nullptr);
    EXPECT_NE(c.get<RearrangeTaskInBoxUseCase>(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcDocumentsSyncEngine>(c.get<SyncEngine<DocumentEvent>>()), nullptr);
    // The served interfaces are the proxies of the server's.
    EXPECT_NE(std::dynamic_pointer_cast<IpcErrorReportingService>(c.get<ErrorReportingService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcRecoveringPersistentJobQueue>(c.get<PersistentJobQueue>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcQuillaneUserSocket>(c.get<QuillaneUserSocket>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcDebugLogRepository>(c.get<DebugLogRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcTasksRepository>(c.get<TasksRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAnalyticsRepository>(c.get<AnalyticsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAccountRepository>(c.get<AccountRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAccountSyncEngine>(c.get<SyncEngine<AccountEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcCollaboratorsService>(c.get<CollaboratorsService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcIntegrationRepository>(c.get<IntegrationRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcIntegrationsService>(c.get<IntegrationsService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcTeamsSyncEngine>(c.get<SyncEngine<TeamEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcTeamsRepository>(c.get<TeamsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcMessagesRepository>(c.get<MessagesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcUsersRepository>(c.get<UsersRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcCollaboratorTeamsRepository>(c.get<CollaboratorTeamsRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcUpdatesRepository>(c.get<UpdatesRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcUpdatesSyncEngine>(c.get<SyncEngine<UpdateEvent>>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAuthService>(c.get<AuthService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAuthRepository>(c.get<AuthRepository>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAppStateService>(c.get<AppStateService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcAuthenticatedService>(c.get<AuthenticatedService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcMonitorService>(c.get<MonitorService>()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<IpcSettingsRepository>(c.get<SettingsRepository>()), nullptr);
    // No setting has been stored in this test, so this is what a window sees for an untouched
    // option. The value is returned directly, without an await.
    EXPECT_EQ(c.get<SettingsRepository>()->todayOrderingOption(), OrderingOption::groupByDueDate);
}

// The counterpart to the bare client above, which ends up with a no-op microphone and no system
// audio service. Here the window's engine is handed to the configuration, and both rows get their
// working classes.
TEST_F(RoleRegistrationsTest, AWindowWhoseEngineStartUpKnowsGetsTheWorkingCaptureServices) {
    containerOf(*server_);
    EngineContext& client = startClient();
    kit::EngineInstance window;
    // The captures are set through the hook because they must be in the configuration before the
    // container is filled. The window is captured by reference and therefore has to be declared
    // first.
    DIContainer& c = containerOf(client, [&](DIConfiguration& configuration) { configureWindowCaptures(configuration, window); });
    const auto microphone = std::dynamic_pointer_cast<ZynMicrophoneService>(c.get<MicrophoneService>());
    // Stops the test here if the no-op class came back, since the state is read through this
    // pointer below.
    ASSERT_NE(microphone, nullptr);
    EXPECT_EQ(c.get<MicrophoneService>(), c.get<MicrophoneService>());
    // Obtaining the service does not begin a recording; it rests in the stopped state until asked.
    EXPECT_EQ(microphone->state(), MicrophoneState::stopped);
    EXPECT_NE(std::dynamic_pointer_cast<ZynSystemAudioService>(c.get<SystemAudioService>()), nullptr);
}

// The server configuration serves its error reporting and the quick-command relay; a window's
// reports reach the server's service, which writes them to its file.
TEST_F(RoleRegistrationsTest, TheServerServesItsChannelsToTheWindows) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);
    // std::make_exception_ptr wraps the error without throwing it. The exception and the stack
    // text are passed to the window's proxy, so they have to cross the channel in a form the
    // server can write down.
    await(windowContainer.get<ErrorReportingService>()->logException(
        std::make_exception_ptr(kit::StateError("a window's failure")), QStringLiteral("#0 somewhere")));
    // The pump comes before the file is opened, so that the server has had the chance to write the
    // report.
    pump();
    QFile reports(dir.filePath("reports.jsonl"));
    // The file comes into being with a report, so a failure to open it already means that nothing
    // arrived.
    ASSERT_TRUE(reports.open(QIODevice::ReadOnly));
    EXPECT_TRUE(reports.readAll().contains("a window's failure"));

    // Talks to the relay over its bare method channel and not through a class from the container,
    // so the check covers the handler the server registered under this name.
    ClientMethodChannel quickCommand(window, kQuickCommandChannel);
    // An empty value is the relay's normal reply. What counts is that a handler answers at all,
    // which it does only if the server configuration installed one.
    EXPECT_EQ(await(quickCommand.invokeMethod("register")), IpcValue());
    // Error reporting, the account, users and analytics repositories, the debug log, the tasks repository and the
    // four repositories of the task views, the quick-command relay, the user socket with its
    // channels, the job queue, the account's sync engine, the collaborators' service and teams, the
    // teams repository, the tasks', teams', documents', attachments' and feed's sync engines, the
    // attachments and feed repositories, the
    // authentication service and repository, the monitor, the connection's life, the application
    // state, the settings, the sidebar's and the boxes' repositories and sync engines, the push
    // notifications, the rich-text bodies' sync engine, the desktop notifications, the push
    // service, the integrations repository and the integrations channel's service.
    EXPECT_EQ(serverContainer.get<DIContainerState>()->configuration.handlers.size(), 46u);
    // A window's notification services reach the server's.
    await(windowContainer.get<LocalNotificationsService>()->requestPermissions());
    // Absent values have to cross the channel too: neither a launch notification nor a device
    // token exists here, and each has to arrive as an empty optional and not as an error.
    EXPECT_EQ(await(windowContainer.get<LocalNotificationsService>()->getAppLaunchNotificationLink()), std::nullopt);
    EXPECT_EQ(await(windowContainer.get<PushNotificationsService>()->getDeviceToken()), std::nullopt);
    // A window asks the server's authentication service and application state.
    EXPECT_FALSE(await(windowContainer.get<AuthService>()->isAuthenticated()));
    // The state object is compared in its serialized form. Nothing in this test has moved the
    // application on, so it is still in its first state.
    EXPECT_EQ(serialize(await(windowContainer.get<AppStateService>()->getState())), "initializing");
    // A window's tasks repository answers with the server's rows.
    Task task;
    task.id = "t";
    task.ownerId = "alice";
    task.authorId = "alice";
    task.title = "Served";
    // Written on the server and read in the window on the next line, which tests the direction
    // from server to window. The user below goes the other way.
    await(serverContainer.get<TasksRepository>()->upsertTask(task));
    const auto seen = await(windowContainer.get<TasksRepository>()->getTaskById("t"));
    // The optional has to hold a task before its title is read, so an empty answer ends the test
    // here.
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, QStringLiteral("Served"));
    // A user a window stores is the server's row, and the window reads it back.
    User ada;
    ada.id = "ada";
    ada.email = "ada@example.com";
    ada.firstName = "Ada";
    ada.lastName = "Lovelace";
    ada.serviceAccount = false;
    await(windowContainer.get<UsersRepository>()->upsert(ada));
    // Compares the whole user and not just its id, so a field lost on the way from the window
    // would show.
    EXPECT_EQ(await(serverContainer.get<UsersRepository>()->getUserById("ada")), ada);
    // An id without a row is left out of the answer: asking for "ada" and "nobody" yields a list
    // with one user and no placeholder or error.
    EXPECT_EQ(await(windowContainer.get<UsersRepository>()->getUsersByIds({"ada", "nobody"})), std::vector<User>{ada});
}

// The server says the account was deleted: the helper's account handler signs out through the
// connection's sign-out use case (it used to fail for want of one).
TEST_F(RoleRegistrationsTest, ADeletedAccountSignsTheHelperOut) {
    // The container alone is enough for this test. The event is handed straight to the handler
    // below, so no connection to a backend and no window is needed.
    DIContainer& serverContainer = containerOf(*server_);
    // The use case is the precondition of the sign-out, so its absence ends the test before the
    // handler is run.
    ASSERT_NE(serverContainer.get<DIContainerState>()->configuration.logoutUseCase, nullptr);
    // A failure in the handler would surface at this await, because await passes on the error of
    // what it waits for, as the socket test shows with its expected exception.
    await(serverContainer.get<AccountEventHandler>()->call(AccountEvent(AccountEvent::Deleted{}, "acc", 6)));
    EXPECT_FALSE(await(serverContainer.get<AuthService>()->isAuthenticated()));
}

// The signed-out user's clean-up, as the application state service runs it, empties the image
// cache folder every engine shares through the container's ImageCacheService, also what another
// process stored there (no engine's index knows of it), beside the database.
TEST_F(RoleRegistrationsTest, TheSignedOutUsersCleanUpEmptiesTheSharedImageCache) {
    // Whether the variable existed is stored separately from its value, because qgetenv() returns
    // an empty array both for an unset variable and for an empty one.
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    // Has to happen before the container is built and the image service is requested, since the
    // cache folder is derived from this variable. Set later, the service would already point to
    // the folder of the user who runs the test.
    qputenv("XDG_DATA_HOME", dir.filePath("xdg-data").toUtf8());
    // The environment belongs to the whole process, so it has to be put back for the tests that
    // follow. Doing it in a destructor covers the early returns of the ASSERT macros below as well
    // as the normal end.
    struct Restore {
        bool had;
        QByteArray value;
        // An unset variable is unset again and not given an empty value, since code reading it can
        // tell the two apart.
        ~Restore() { had ? qputenv("XDG_DATA_HOME", value) : qunsetenv("XDG_DATA_HOME"); }
    } restore{hadDataHome, previousDataHome};

    DIContainer& serverContainer = containerOf(*server_);
    auto images = serverContainer.get<zyn::ImageCacheService>();
    // The clean-up further down deletes the contents of this folder. The test therefore stops
    // unless the folder lies inside its own temporary directory.
    ASSERT_TRUE(images->config().folder.startsWith(dir.filePath("xdg-data")));
    // A second handle on the same directory, independent of the service. It lets the test write
    // and read files without the service's index taking notice.
    const zyn::CacheFolder folder(images->config().folder);
    const QStringList urls{"http://127.0.0.1:1/avatar.png", "http://127.0.0.1:1/cover.jpg"};
    // The addresses act as keys here; the content is written directly and nothing is downloaded.
    // The hex escape ends before the letter P, which is not a hex digit, so the data is four bytes
    // long.
    for (const QString& url : urls) ASSERT_TRUE(folder.write(zyn::CacheRecord{url, 1, 1, 4}, QByteArray("\x89PNG")));
    // Runs after the first two entries and before the third. The order matters: the index then
    // holds two addresses, while the folder has an entry the index has not seen.
    images->fillIndex();
    ASSERT_TRUE(folder.write(zyn::CacheRecord{"http://127.0.0.1:1/other-process.png", 2, 2, 4}, QByteArray("\x89PNG")));
    // This value and the two below are set so that their absence at the end proves a deletion.
    // Without them the empty results would be true from the start.
    await(serverContainer.get<AuthRepository>()->setLoginEmail("leaving@example.com"));
    await(serverContainer.get<InAppReviewRepository>()->setLastReviewRequestedTime(zyn::LocalDateTime::now()));
    await(serverContainer.get<IntercomRepository>()->setUserHash("hash-of-leaving"));

    // The call returns the clean-up as a function and does not run it; the deletion happens when
    // that function is invoked and awaited on the next line.
    auto clearAccount = makeClearAccount(*server_, serverContainer.get<ErrorReportingService>());
    await(clearAccount());
    EXPECT_EQ(await(serverContainer.get<InAppReviewRepository>()->getLastReviewRequestedTime()), std::nullopt);
    EXPECT_EQ(await(serverContainer.get<IntercomRepository>()->getUserHash()), std::nullopt);
    // Record and data are looked up separately for each address, so a clean-up that removed one
    // and left the other would be noticed.
    for (const QString& url : urls + QStringList{"http://127.0.0.1:1/other-process.png"}) {
        EXPECT_FALSE(folder.readRecord(url).has_value()) << url.toStdString();
        EXPECT_FALSE(folder.readData(url).has_value()) << url.toStdString();
    }
    // Listing the directory complements the lookups by address: it also finds files that belong to
    // none of the three, such as leftovers under another name.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(await(serverContainer.get<AuthRepository>()->getLoginEmail()), std::nullopt);
}

// A window's proxies reach the server's real objects through both containers: the job it sees
// pending is the one stored in the server's database, the anonymous id is the server's, and
// its debug-log entries land in the server's log.
TEST_F(RoleRegistrationsTest, AWindowsProxiesReachTheServersObjects) {
    // One long run through several domains with shared state: the account set early on is the
    // author of the team later, and the job list gathered in seen keeps growing from section to
    // section. Moving a section therefore changes what later checks will find.
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);

    // Keeps each list that arrives, so the first and the latest can both be checked. It is
    // declared before the subscription and so outlives it, which keeps the reference in the
    // callback valid.
    std::vector<std::vector<PendingJob>> seen;
    const kit::Subscription pending = windowContainer.get<WatchPendingJobsUseCase>()->call().listen(
        [&](const std::vector<PendingJob>& jobs) { seen.push_back(jobs); });
    // Lets the first, still empty list arrive before any job is stored. The check on seen.front()
    // depends on it.
    pump();
    EXPECT_FALSE(await(windowContainer.get<JobQueueHasPendingJobsUseCase>()->call()));
    const auto serverQueue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(serverContainer.get<PersistentJobQueue>());
    ASSERT_NE(serverQueue, nullptr);
    // Neither this call nor putToSleep() is awaited, so each is followed by a pump before the
    // server's queue is examined.
    windowContainer.get<PersistentJobQueue>()->wakeUp();
    pump();
    EXPECT_FALSE(serverQueue->isSleeping());
    // The queue is also put back to sleep for the rest of the test. The jobs stored below are
    // meant to remain pending, and the counts of one and two rely on that.
    windowContainer.get<PersistentJobQueue>()->putToSleep();
    pump();
    EXPECT_TRUE(serverQueue->isSleeping());

    // Writes the row through a separate persistence object on the server's database, past the
    // queue itself. The window's list can show the job only by following the table.
    ZynDatabaseJobPersistence(*serverContainer.get<ZynDatabase>())
        .persist(PersistedJob{"job-1", "SendEventToServerJob", kit::Json::object(), JobRetryOptions{}});
    pump();
    EXPECT_TRUE(await(windowContainer.get<JobQueueHasPendingJobsUseCase>()->call()));
    // The list must be non-empty before front() and back() are called, which is undefined
    // behaviour on an empty vector.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().empty());
    // The latest list has exactly the one job, and the size is asserted before the element is read
    // by index.
    ASSERT_EQ(seen.back().size(), 1u);
    EXPECT_EQ(seen.back()[0].id, "job-1");

    EXPECT_EQ(await(windowContainer.get<AnalyticsRepository>()->anonymousId()),
              await(serverContainer.get<AnalyticsRepository>()->anonymousId()));


    // The account id a window sets is the server's, stored beside the anonymous id in the one
    // preferences file.
    windowContainer.get<AccountRepository>()->setAccountId("account-1");
    // Setting the id is not awaited, so the pump gives it time to reach the server's repository
    // and the preferences file.
    pump();
    EXPECT_EQ(serverContainer.get<AccountRepository>()->accountId(), "account-1");
    // A fresh store object reads the file from disk, after both values have been written.
    JsonFilePreferencesStore stored(dir.filePath("preferences.json"));
    // The anonymous id must still be there after the account was stored: both live in one file,
    // and writing one key must not drop the other.
    EXPECT_TRUE(stored.getString(kAnalyticsAnonymousIdKey).has_value());
    // A missing key becomes an empty string, in which the id is not found, so the check fails
    // cleanly. Only the presence of the id is tested, as the stored text may hold more than that.
    EXPECT_TRUE(stored.getString(kAccountPreferenceKey).value_or(QString()).contains("account-1"));

    std::vector<QString> logged;
    // The subscription on the server starts before the window logs its entry, so the new entry is
    // delivered to it.
    const kit::Subscription entries = serverContainer.get<WatchDebugLogEntriesUseCase>()->call().listen(
        [&](const DebugLogEntry& entry) { logged.push_back(entry.title); });
    await(windowContainer.get<AddDebugLogEntryUseCase>()->call(std::nullopt, "From a window", std::nullopt,
                                                               DebugLogEntryCategory::auxiliary("test")));
    pump();
    // Comparing the whole list also rules out that the entry was logged twice, once in the window
    // and once on the server.
    EXPECT_EQ(logged, std::vector<QString>{"From a window"});

    // A window's profile change goes through the server's account sync engine, which stores
    // its send job beside the other.
    await(windowContainer.get<ChangeAccountProfileUseCase>()->call("Ada", "Lovelace"));
    pump();
    // The two jobs are "job-1" from above and the one for the profile change.
    ASSERT_EQ(seen.back().size(), 2u);
    // Searches the list without relying on its order. The defaults in value() matter, because
    // "job-1" was stored with empty arguments: its kind reads as an empty string and it is passed
    // over without an error.
    EXPECT_TRUE(std::any_of(seen.back().begin(), seen.back().end(), [](const PendingJob& job) {
        return job.arguments.value("kind", std::string()) == "AccountEvent" &&
               job.arguments.value("event", kit::Json::object()).value("firstName", std::string()) == "Ada";
    }));

    // A window's new team goes through the server's teams sync engine: applied to the server's
    // rows at once, with the signed-in account as its author.
    await(windowContainer.get<SyncEngine<TeamEvent>>()->sendEvent(TeamEvent(TeamEvent::Created{"Team", {}, "", ""}, "team-1")));
    pump();
    const auto team = await(serverContainer.get<TeamsRepository>()->getTeamById("team-1"));
    ASSERT_TRUE(team.has_value());
    // The event carries no author. The id comes from the account that the window set further up,
    // so this also shows that the engine works with the server's account.
    EXPECT_EQ(team->authorId, "account-1");
    EXPECT_EQ(team->memberCount, 1);

    // A window's feed is the server's rows; marking an entry read there goes through the server's
    // feed engine, which applies it and keeps its send job.
    const UpdateType invited = UpdateType::fromJson(kit::Json{{"runtimeType", "UpdateInvitedToTeam"}, {"teamId", "team-1"}, {"actorId", "bob"}});
    // The entry is given straight to the server's handler, as though it had arrived from the
    // backend. It only has to exist as a row; the engine and its queue come into play when the
    // window marks it read.
    await(serverContainer.get<UpdateEventHandler>()->call(
        UpdateEvent(UpdateEvent::Created{invited}, "entry-1", 1, zyn::UtcDateTime::now())));
    // Unlike seen, this holds just the latest list, because each delivery replaces the one before
    // it.
    std::vector<UpdateModel> feed;
    const kit::Subscription shown =
        windowContainer.get<WatchUpdatesUseCase>()->call().listen([&](const std::vector<UpdateModel>& list) { feed = list; });
    pump();
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_FALSE(feed[0].read);
    await(windowContainer.get<MarkUpdatesReadUseCase>()->call({"entry-1"}));
    pump();
    // Checked again, as the list has been replaced since the last check: marking the entry read
    // must leave it in the feed.
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_TRUE(feed[0].read);
    // The table holds jobs from earlier sections by now, so the test looks for one matching job
    // and does not count. Kind and runtimeType together single out the event that marks an entry
    // read.
    EXPECT_TRUE(std::any_of(seen.back().begin(), seen.back().end(), [](const PendingJob& job) {
        return job.arguments.value("kind", std::string()) == "UpdateEvent" &&
               job.arguments.value("event", kit::Json::object()).value("runtimeType", std::string()) == "read";
    }));
    // A body a window starts is made by the server's own engine, which queues its first push.
    EXPECT_EQ(serverContainer.get<RealtimeDocumentSyncEngine>(), serverContainer.get<ZynRealtimeDocumentSyncEngine>());
    const auto notes = DocumentIdentifier::task("task-77");
    // Starting the document is not awaited, so the pump is needed before the server's tables are
    // read.
    windowContainer.get<RealtimeDocumentSyncEngine>()->createInitialDocument(notes, {"test"});
    pump();
    const auto bodies = serverContainer.get<DeltaDocumentPersistence>();
    // get() returns its result directly and cannot wait for the database. The body has to be
    // loaded by an awaited preload() first.
    await(bodies->preload(notes));
    ASSERT_TRUE(bodies->get(notes));
    // The body is at version 0 while its first push is still waiting in the queue.
    EXPECT_EQ(bodies->get(notes)->version, 0);
    // Queries the job table by name, since the jobs of the account, team and feed sections share
    // it. Exactly one push is expected, so a window and a server that both queued one would be
    // noticed.
    const auto pushes =
        serverContainer.get<ZynDatabase>()->sql().select("SELECT name FROM jobs WHERE name = 'PushDeltaDocumentChangeToServerJob'");
    EXPECT_EQ(pushes.size(), 1u);
    // A window's integrations list follows the server's table.
    std::vector<std::vector<IntegrationModel>> integrations;
    const kit::Subscription catalogue = windowContainer.get<WatchIntegrationsUseCase>()->call().listen(
        [&](const std::vector<IntegrationModel>& models) { integrations.push_back(models); });
    pump();
    // Inserted after the window has subscribed, directly into the server's repository. The window
    // learns of it through the stream alone.
    await(serverContainer.get<IntegrationRepository>()->upsert(Integration{"linear", "Linear", "issues", "icon", "D", 1, "https://i/linear"}));
    pump();
    ASSERT_FALSE(integrations.empty());
    // Looks at the latest list, because the subscription may have delivered the empty table
    // before.
    ASSERT_EQ(integrations.back().size(), 1u);
    EXPECT_EQ(integrations.back()[0].id, "linear");
}

// The refusal is tested through both ways of asking: get() throws, while maybeGet() turns the same
// refusal into a null pointer.
TEST_F(RoleRegistrationsTest, AClientCannotMakeTheDatabase) {
    containerOf(*server_);
    EngineContext& client = startClient();
    DIContainer& c = containerOf(client);
    // A try block is used in place of EXPECT_THROW because the message is checked too. Reaching
    // the line after get() means nothing was thrown and counts as a failure; an exception of
    // another type leaves the test and is reported by GoogleTest.
    try {
        c.get<ZynDatabase>();
        ADD_FAILURE();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Client must not create an instance of ZynDatabase");
    }
    EXPECT_EQ(c.maybeGet<ZynDatabase>(), nullptr);
}

// The server engine has no launch URL; a window's is the helper's pending deep link, opened
// before the window started (a window already open hears it on its deep-link stream instead).
TEST_F(RoleRegistrationsTest, TheInitialPathIsTheHelpersPendingDeepLinkInWindowsOnly) {
    // The helper is attached to the server's engine before the client starts, so the link has
    // somewhere to be kept until a window asks.
    HelperInterfaceServer helper(*server_, [](int) {});
    EngineContext& client = startClient();
    DIContainer& serverContainer = containerOf(*server_);
    // Opened before the client's container is built, so the link is already pending when that
    // window asks for its initial path.
    helper.openDeepLink("quillane://app/lists/abc?focus=1");
    pump();
    DIContainer& clientContainer = containerOf(client);

    EXPECT_EQ(await(serverContainer.get<GetInitialPathUseCase>()->call()), std::nullopt);
    EXPECT_EQ(await(clientContainer.get<GetInitialPathUseCase>()->call()), std::optional<QString>("/lists/abc"));
    // Handed out once.
    EXPECT_EQ(await(clientContainer.get<GetInitialUriUseCase>()->call()), std::nullopt);
}

// A window's task event reaches the server's task sync engine through the proxy on
// "TasksSyncEngine": the server applies it to its database at once and stores its send job,
// which a restarted queue revives as a task event job.
TEST_F(RoleRegistrationsTest, AWindowsTaskEventIsAppliedAndQueuedByTheServersEngine) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);
    const auto engine = serverContainer.get<SyncEngine<TaskEvent>>();
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<TaskEvent>>(engine), nullptr);
    EXPECT_EQ(engine, serverContainer.get<SyncEngine<TaskEvent>>());
    // The task deleter is made anew for each request, although the engine that uses the same
    // domain's parts is shared. The list deleter in the next test behaves the other way.
    EXPECT_NE(serverContainer.get<TaskDeleter>(), serverContainer.get<TaskDeleter>());
    // This is the server's own repository and not a proxy, so the id is in place without a pump.
    // It matches the owner of the task below.
    serverContainer.get<AccountRepository>()->setAccountId("alice");

    Task task;
    task.id = "t";
    task.ownerId = "alice";
    task.authorId = "alice";
    task.title = "Open";
    // The row has to exist first, as completing a task changes a stored row. Writing it through
    // the repository adds no send job, which is why a single job is expected below.
    await(serverContainer.get<TasksRepository>()->upsertTask(task));
    // Waiting for sendEvent() covers the trip to the server and the change to its database, so the
    // row can be read right afterwards without a pump.
    await(windowContainer.get<SyncEngine<TaskEvent>>()->sendEvent(TaskEvent::completed({.id = "t"})));
    const auto stored = await(serverContainer.get<TasksRepository>()->getTaskById("t"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->completedAt.has_value());
    // Reads the stored job as text, in the form a queue would find after a restart.
    const auto jobs = serverContainer.get<ZynDatabase>()->sql().select("SELECT name, arguments FROM jobs");
    ASSERT_EQ(jobs.size(), 1u);
    // The reviver gets nothing but the stored name and the parsed arguments. A non-null result
    // shows that these two columns are enough to rebuild the job.
    const auto revived = serverContainer.get<DIContainerState>()->configuration.sendEventJobReviver->revive(
        jobs[0].text("name"), kit::Json::parse(jobs[0].text("arguments").toStdString()));
    EXPECT_NE(revived, nullptr);
}

// A window's list event crosses "DocumentsSyncEngine": the server engine writes the list row at
// once and stores a "DocumentEvent" job that the reviver brings back.
TEST_F(RoleRegistrationsTest, AWindowsListEventIsAppliedAndQueuedByTheServersEngine) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);
    const auto engine = serverContainer.get<SyncEngine<DocumentEvent>>();
    EXPECT_NE(std::dynamic_pointer_cast<ZynSyncEngine<DocumentEvent>>(engine), nullptr);
    // Two requests give the same list deleter, in contrast to the task deleter, so any state it
    // holds is shared by all its users on this engine.
    EXPECT_EQ(serverContainer.get<DocumentDeleter>(), serverContainer.get<DocumentDeleter>());
    // Set before the event is sent, because the new list takes its owner from the signed-in
    // account.
    serverContainer.get<AccountRepository>()->setAccountId("alice");

    // The event names just an id and a title. The other fields of the row are filled in by the
    // server's engine when it applies the event.
    await(windowContainer.get<SyncEngine<DocumentEvent>>()->sendEvent(DocumentEvent::created({.id = "l", .title = "Plans"})));
    const auto stored = await(serverContainer.get<DocumentsRepository>()->getDocumentById("l"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->title, QStringLiteral("Plans"));
    // "alice" is not part of the event, so finding her here proves that the owner came from the
    // account set above.
    EXPECT_EQ(stored->ownerId, QStringLiteral("alice"));
    EXPECT_EQ(stored->isSeen, true);
    // The window reads the row back through its own repository proxy.
    const auto read = await(windowContainer.get<DocumentsRepository>()->getDocumentById("l"));
    // Compares the complete optionals: the window must find a row, and it must equal the one the
    // server read.
    EXPECT_EQ(read, stored);
    const auto jobs = serverContainer.get<ZynDatabase>()->sql().select("SELECT name, arguments FROM jobs");
    ASSERT_EQ(jobs.size(), 1u);
    // Parsed once and used twice, for the check of the kind and for the reviver, which expects
    // parsed arguments and not text.
    const auto arguments = kit::Json::parse(jobs[0].text("arguments").toStdString());
    // The kind tells which type of event the arguments hold, since jobs of several domains lie in
    // the same table.
    EXPECT_EQ(arguments["kind"], "DocumentEvent");
    EXPECT_NE(serverContainer.get<DIContainerState>()->configuration.sendEventJobReviver->revive(jobs[0].text("name"), arguments), nullptr);
}

TEST_F(RoleRegistrationsTest, EachDomainHasItsOwnChecker) {
    // The state is kept in a shared pointer, so it can be queried after the container reference
    // itself has gone out of use.
    const auto state = containerOf(*server_).get<DIContainerState>();
    EXPECT_NE(state->checker(SyncDomain::task), nullptr);
    // Compares addresses: tasks and lists must not share one checker object, so what one domain's
    // checker does has no effect on the other's.
    EXPECT_NE(state->checker(SyncDomain::task), state->checker(SyncDomain::document));
}

}  // namespace
}  // namespace quillane
