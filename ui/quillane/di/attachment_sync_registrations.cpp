// The attachments' sync rows: the deleter, the event handler, the channel service, the sync
// engine and the revival of stored attachment jobs.
#include "ui/quillane/business_logic/attachments/event_sourcing/attachments_sync_engine.h"
#include "ui/quillane/business_logic/attachments/services/attachments_service.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/di/sync_engine_rows.h"

namespace quillane::registrations {

void registerAttachmentServiceRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<AttachmentDeleter>([state](DIContainer& c) {
        auto attachments = c.get<AttachmentsRepository>();
        return std::make_shared<AttachmentDeleter>(state->checker(SyncDomain::attachment), std::move(attachments));
    });
    container.registerLazySingleton<AttachmentsEventHandler>([](DIContainer& c) {
        auto deleter = c.get<AttachmentDeleter>();
        auto attachments = c.get<AttachmentsRepository>();
        return std::make_shared<AttachmentsEventHandler>(std::move(deleter), std::move(attachments));
    });
    container.registerLazySingleton<AttachmentsService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto deleter = c.get<AttachmentDeleter>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<AttachmentsService>(std::move(socket), std::move(deleter), std::move(account), std::move(errors),
                                                    std::move(logger));
    });
    container.registerLazySingleton<SyncEngine<AttachmentEvent>>([state](DIContainer& c) {
        if (state->configuration.attachmentsSyncEngineBuilder) {
            if (auto engine = state->configuration.attachmentsSyncEngineBuilder()) return engine;
        }
        auto account = c.get<AccountRepository>();
        auto attachments = c.get<AttachmentsRepository>();
        auto handler = c.get<AttachmentsEventHandler>();
        auto deleter = c.get<AttachmentDeleter>();
        auto service = c.get<AttachmentsService>();
        return buildSyncEngine<AttachmentEvent>(
            c, state, SyncDomain::attachment,
            [updater = AttachmentEventDefaultUpdater(account)](const AttachmentEvent& e) { return updater.call(e); },
            [handler](const AttachmentEvent& e) { return handler->call(e); },
            std::make_shared<AttachmentsEventReferencesProvider>(attachments), std::move(deleter), std::move(service));
    });
}

void registerAttachmentJobRevival(DIContainer& container, const State& state) {
    registerJobRevival<AttachmentEvent, AttachmentDeleter, AttachmentsService>(container, state);
}

}  // namespace quillane::registrations
