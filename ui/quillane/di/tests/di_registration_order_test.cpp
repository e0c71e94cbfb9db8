/*
 * Pins the order in which the server and client engines register their types. The fixture supplies
 * the server engine, starts a client on request and gives access to the container behind each. A
 * test reads the registered type names from a container and passes them with kRegistrationOrder to
 * firstDifference, which reduces two long lists to one short line or to an empty string. Adding,
 * removing, renaming or moving a registration therefore needs the same edit at the same place in
 * the list. A second test resolves the shared state object from the server container and looks at
 * the checkers it gives out per domain.
 */
#include "ui/quillane/di/tests/role_registrations_fixture.h"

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
    "quillane::talk::TalkRepository",
    "quillane::IntercomRepository",
    "quillane::RecentEmojiRepository",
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
    "quillane::GetMeetingUseCase",
    "quillane::WatchDocumentMeetingUseCase",
    "quillane::WatchMeetingUtterancesUseCase",
    "quillane::AddMeetingRecordingUseCase",
    "quillane::MarkMeetingRecordingAcknowledgedUseCase",
    "quillane::WatchUnacknowledgedMeetingRecordingsUseCase",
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
    "quillane::RequestInstalledWidgetsInfo",
    "quillane::UpdateHomeWidgetTaskOrderUseCase",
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
    "quillane::talk::TalkBreadcrumbLogger",
    "quillane::talk::TalkSocketFactory",
    "quillane::talk::TalkApi",
    "quillane::meetings::MeetingWriter",
    "quillane::meetings::MeetingSession",
    "quillane::talk::TalkService",
    "quillane::talk::FetchAvailableTalkLanguagesUseCase",
    "quillane::talk::WatchAvailableTalkLanguagesUseCase",
    "quillane::talk::GetTalkRecordingEnabledUseCase",
    "quillane::talk::SetTalkRecordingEnabledUseCase",
    "quillane::talk::GetTalkDeviceInfoUseCase",
    "quillane::talk::TalkSession",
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
    "quillane::MarketingService",
    "quillane::WatchShowCoverImageUseCase",
    "quillane::ToggleShowCoverImageUseCase",
    "quillane::GetDoNotShowAgainDialogsUseCase",
    "quillane::AddDoNotShowAgainDialogUseCase",
    "quillane::WatchDisabledSpacesUseCase",
    "quillane::SetDisabledSpacesUseCase",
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
    "quillane::WakelockService",
    "quillane::ToggleWakelockUseCase",
    "quillane::ForegroundAppService",
    "quillane::CheckMicrophonePermissionUseCase",
    "quillane::RequestMicrophonePermissionUseCase",
    "quillane::OpenMicrophoneAppSettingsUseCase",
    "quillane::StartMicrophoneStreamUseCase",
    "quillane::StopMicrophoneStreamUseCase",
    "quillane::PauseMicrophoneStreamUseCase",
    "quillane::ResumeMicrophoneStreamUseCase",
    "quillane::CheckSystemAudioPermissionUseCase",
    "quillane::RequestSystemAudioPermissionUseCase",
    "quillane::OpenSystemAudioAppSettingsUseCase",
    "quillane::StartSystemAudioUseCase",
    "quillane::StopSystemAudioUseCase",
    "quillane::WatchSystemAudioPermissionUseCase",
    "quillane::integrations::IntegrationsApi",
    "quillane::ai_voice::ZynPowers",
};

// The first place where two orders part, with the names on both sides; empty when they match.
std::string firstDifference(const QStringList& actual, const QStringList& expected) {
    // Only positions present in both lists can be compared by index, so the shorter length bounds
    // the loop. Without it, a container that registers fewer types would cause a read past the end
    // of its list. With an empty actual list this is 0, the loop is skipped, and the result comes
    // from the size checks below. Both sizes have the same type, which std::min needs in order to
    // deduce its template argument.
    const qsizetype common = std::min(actual.size(), expected.size());
    // Walks from the front so that the earliest mismatch is the one reported. This matters because
    // a single inserted or dropped row shifts the names after it, and those later mismatches are
    // only consequences of the first. Fix the reported position, run the test again, and any
    // independent difference further down will then show up.
    for (qsizetype i = 0; i < common; ++i) {
        // The names are compared as whole, case-sensitive strings, so the namespace and any
        // template argument count. A type moved from quillane into quillane::talk is a difference
        // even if its position stays the same, and so is a SyncEngine row with another event type.
        if (actual[i] != expected[i]) {
            // The index counts from 0, and the actual name comes before the expected one. For
            // example, if a role left out quillane::ZynDatabase, which is at index 5, the next row
            // would move up and the text would be "at 5: quillane::WebsocketErrorLogger instead of
            // quillane::ZynDatabase". A row registered twice in succession reads in a similar way:
            // a second quillane::DIContainerState would give "at 1: quillane::DIContainerState
            // instead of kit::HttpClient".
            return "at " + std::to_string(i) + ": " + actual[i].toStdString() + " instead of " +
                   expected[i].toStdString();
        }
    }
    // Reached only when the shared positions all match, so the shorter list is a prefix of the
    // longer one and the difference lies purely at the end. The index is valid because actual is
    // longer than common, which makes actual[common] the first surplus row. Only that row is
    // named, though more may follow it: two new registrations after quillane::ai_voice::ZynPowers
    // would be reported by the first of them.
    if (actual.size() > common) return "extra from " + actual[common].toStdString();
    // The opposite case, where the container stops early. At most one of these two checks can
    // hold, because common equals the smaller size. If the last two rows were absent, the text
    // would be "missing from quillane::integrations::IntegrationsApi", and
    // quillane::ai_voice::ZynPowers after it would be missing too. An empty actual list gives
    // "missing from quillane::DIContainerState", the very first expected row.
    if (expected.size() > common) return "missing from " + expected[common].toStdString();
    // Same length and same name at each position. The empty string is what the callers compare
    // against, so other outcomes must return some text; a new kind of difference added here has to
    // keep to that.
    return {};
}

// Each role is held against the one fixed list rather than against the other role. Equality
// between the two follows from that, and a change made in both roles at once is still noticed,
// which a direct comparison of server and client would miss. A type that only one role needs would
// break this test, so a role that differs in behaviour has to do so behind the same registered
// type name.
TEST_F(RoleRegistrationsTest, BothRolesRegisterTheSameRowsInOrder) {
    // The server needs no such call, as server_ comes ready from the fixture, but the client
    // exists only once this has run. It is bound as a reference, so the check below looks at the
    // engine the fixture started and not at a copy of its context. Both engines have been started
    // by the time either list is read.
    EngineContext& client = startClient();
    // Comparing the returned text with an empty string, instead of comparing the two lists
    // directly, makes GoogleTest print just the first differing row on failure rather than both
    // lists in full. Only names are read here and no get is called by the test, so a match proves
    // what is registered and in which order, not that each entry can be built.
    EXPECT_EQ(firstDifference(containerOf(*server_).registeredTypeNames(), kRegistrationOrder), "");
    // EXPECT_EQ does not stop the test, so this check still runs when the server's has failed.
    // Reading the two results together helps to place the cause: the same text for both points to
    // registrations the roles have in common, while a failure in one alone points to that role's
    // own setup.
    EXPECT_EQ(firstDifference(containerOf(client).registeredTypeNames(), kRegistrationOrder), "");
}

// Covers a lookup by domain that the name list cannot show: that list proves a DIContainerState is
// registered, but says nothing about what the object returns. Only the server container is
// examined, so no client has to be started.
TEST_F(RoleRegistrationsTest, EachDomainHasItsOwnChecker) {
    // Resolved by type from the container, so this also shows that the first row of the
    // registration list can be obtained on the server. The result is kept in a local so that the
    // expectations below question one and the same state object; otherwise a difference between
    // checkers might come from two states rather than from two domains.
    const auto state = containerOf(*server_).get<DIContainerState>();
    // Checked on its own because the inequality below would also hold if the task checker were
    // null and the document checker were not. With this line, a domain left without a checker is
    // told apart from two domains that have different ones.
    EXPECT_NE(state->checker(SyncDomain::task), nullptr);
    // Compares which object is returned, not what it contains. If one checker served both domains,
    // the two calls would yield equal pointers and this would fail, even though the null check
    // above had passed.
    EXPECT_NE(state->checker(SyncDomain::task), state->checker(SyncDomain::document));
}

}  // namespace
}  // namespace quillane
