// Every channel the server configuration serves answers a method it does not know as the
// channel's peers expect: most with an argument error naming the method, the channels whose
// windows read a null reply as "not served here" (an older helper answering a newer window)
// with null.
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/di/tests/role_registrations_fixture.h"

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_sync_engine.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/app_state/storage_health.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachments_sync_engine.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/boxes/ipc_boxes.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/debug_log/ipc_debug_log_repository.h"
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/sync_engine/ipc_documents_sync_engine.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/sidebar/ipc_sidebar.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/sync_engine/ipc_tasks_sync_engine.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/teams/ipc_teams_sync_engine.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/updates/ipc_updates_sync_engine.h"
#include "ui/quillane/business_logic/updates/updates_repository.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <vector>

namespace quillane {
namespace {

// Runs one table-driven pass from a window engine: for each row it opens a bare channel by name,
// invokes a method called noSuchMethod and compares the outcome with the row's expected message. A
// null message means the call must return a null value, while any other message means the call
// must throw a RemoteException carrying that exact text. All rows share one server and one window,
// and the checks inside the loop are non-fatal, so one run reports every channel that answers
// differently.
TEST_F(RoleRegistrationsTest, EveryServedChannelAnswersAMethodItDoesNotKnowAsItsPeersExpect) {
    // The returned container is dropped, so the call is here only for its effect on the server
    // engine. It comes before the window is started, the same order the window proxy tests use.
    containerOf(*server_);
    EngineContext& window = startClient();
    const QString cannotHandle = QStringLiteral("Cannot handle method call!");
    // A default-constructed QString is null, which Qt keeps distinct from an empty one. The loop
    // asks isNull(), so writing an empty literal in a row would instead mean "refuses with an
    // empty message".
    const QString null;  // answered with null
    const struct {
        // Passed as the name of the channel to open, and put in front of each failure text, since
        // all rows fail from the same few lines.
        QString channel;
        // The full expected text of the refusal, compared for equality and not as a fragment, or
        // the null string above when the reply should be null.
        QString message;
    } channels[] = {
        {kAccountRepositoryChannel, cannotHandle},
        {kAccountSyncEngineChannel, cannotHandle},
        {kAnalyticsRepositoryChannel, null},
        {kAppStateServiceChannel, null},
        {kAppUpdateScheduleChannel, null},
        {kAppVersionRepositoryChannel, null},
        {kAttachmentsRepositoryChannel, null},
        {kAttachmentsSyncEngineChannel, cannotHandle},
        {kAuthenticatedServiceChannel, cannotHandle},
        {kAuthRepositoryChannel, null},
        {kAuthServiceChannel, null},
        {kBoxesRepositoryChannel, cannotHandle},
        {kBoxesSyncEngineChannel, cannotHandle},
        {kCollaboratorTeamsRepositoryChannel, cannotHandle},
        {kCollaboratorsServiceChannel, cannotHandle},
        {kDebugLogRepositoryChannel, cannotHandle},
        // The bodies' repository and the spaces' one word their refusals in their own ways.
        {kDeltaDocumentsRepositoryChannel, QStringLiteral("Unknown method call.")},
        {kDocumentsRepositoryChannel, null},
        {kDocumentsSyncEngineChannel, cannotHandle},
        {kErrorReportingServiceChannel, cannotHandle},
        {kFeatureFlagsRepositoryChannel, null},
        {kInAppReviewRepositoryChannel, cannotHandle},
        {kIntegrationRepositoryChannel, cannotHandle},
        {kIntegrationsServiceChannel, cannotHandle},
        {kIntercomRepositoryChannel, null},
        {kLocalNotificationsServiceChannel, cannotHandle},
        {kMessagesRepositoryChannel, null},
        {kMonitorServiceChannel, cannotHandle},
        {kPushNotificationsServiceChannel, cannotHandle},
        {kQuillaneChannelChannel, null},
        {kQuillaneUserSocketChannel, null},
        {kRealtimeDocumentSyncEngineChannel, null},
        {kRecentEmojiRepositoryChannel, cannotHandle},
        {kRecoveringPersistentJobQueueChannel, cannotHandle},
        {kSettingsRepositoryChannel, cannotHandle},
        {kSidebarRepositoryChannel, cannotHandle},
        {kSidebarSyncEngineChannel, cannotHandle},
        {kSourceAppsRepositoryChannel, null},
        {kSpacesRepositoryChannel, QStringLiteral("Unsupported method")},
        {kStorageHealthChannel, cannotHandle},
        {talk::kTalkRepositoryChannel, cannotHandle},
        {kTasksRepositoryChannel, cannotHandle},
        {kTasksSyncEngineChannel, cannotHandle},
        {kTeamsRepositoryChannel, cannotHandle},
        {kTeamsSyncEngineChannel, cannotHandle},
        {kUpdatesRepositoryChannel, cannotHandle},
        {kUpdatesSyncEngineChannel, cannotHandle},
        {kUsersRepositoryChannel, cannotHandle},
    };
    // Pins the length of the table, so adding or removing a row means changing this number too.
    // The assertion is fatal and stops the test before any channel is called.
    ASSERT_EQ(std::size(channels), 48u);
    for (const auto& row : channels) {
        // A raw channel lets the test send a method name of its own choosing, where a typed proxy
        // offers only its own calls. A new one is made for each row, on the same window engine.
        ClientMethodChannel raw(window, row.channel);
        try {
            // A refusal surfaces here as an exception out of await, so the lines below in the try
            // block run only when the channel sent back a value.
            const IpcValue answer = await(raw.invokeMethod(QStringLiteral("noSuchMethod"), IpcValue(std::string("x"))));
            // Getting here means there was no refusal. For kTasksRepositoryChannel, whose row
            // holds "Cannot handle method call!", any returned value is therefore a failure, even
            // null.
            if (!row.message.isNull()) {
                ADD_FAILURE() << row.channel.toStdString() << " answered " << answer.debug();
            } else {
                // For a row such as kMessagesRepositoryChannel a reply is right, but it has to be
                // null; another value would mean that the unknown method was taken for a real one.
                EXPECT_TRUE(answer.is_null()) << row.channel.toStdString() << " answered " << answer.debug();
            }
        } catch (const RemoteException& refusal) {
            // Catches a refusal where null was expected. The message comparison below can't do
            // this alone, because a null QString compares equal to an empty one, so a refusal with
            // an empty message would match.
            EXPECT_FALSE(row.message.isNull()) << row.channel.toStdString() << " refused: " << refusal.message().toStdString();
            // The exception caught here is the RemoteException raised on the window's side; the
            // class thrown at the other end is checked by its name, as text.
            EXPECT_EQ(refusal.originalExceptionClass(), "ArgumentError") << row.channel.toStdString();
            EXPECT_EQ(refusal.message(), row.message) << row.channel.toStdString();
        } catch (const kit::Exception& other) {
            // Handlers are tried in order, so this one gets just the kit exceptions that are not a
            // RemoteException, whatever the row expects. Catching them keeps the loop going;
            // otherwise the first would end the test and leave the later channels unchecked.
            ADD_FAILURE() << row.channel.toStdString() << " failed otherwise: " << other.typeName().toStdString() << ": "
                          << other.message().toStdString();
        }
    }
}

}  // namespace
}  // namespace quillane
