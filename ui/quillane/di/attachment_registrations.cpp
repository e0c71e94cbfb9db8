// The attachments' use cases and the services they run on in every engine: the upload queue,
// the REST side, the file picker and the download to disk.
#include "ui/quillane/business_logic/attachments/dialogs/file_dialog_choosers.h"
#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/attachments/use_cases/upload_attachment_use_case.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

// The endpoints whose own scheme, host and port may receive the bearer of a download.
std::vector<QUrl> bearerEndpoints(const EndpointUrlConfig& endpoints) {
    return {QUrl(endpoints.backendUrl), QUrl(endpoints.integrationsUrl), QUrl(endpoints.zynpowersUrl)};
}

void registerAttachmentServices(DIContainer& container) {
    container.registerLazySingleton<AttachmentUploadQueue>([](DIContainer& c) {
        auto headers = c.get<HttpRequestHeadersGenerator>();
        auto engine = c.get<SyncEngine<AttachmentEvent>>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<AttachmentUploadQueue>(std::move(headers), QUrl(EndpointUrlConfig::builtIn().backendUrl), std::move(engine),
                                                       std::move(errors));
    });
    container.registerLazySingleton<AttachmentHttpService>([](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        auto headers = c.get<HttpRequestHeadersGenerator>();
        auto errors = c.get<ErrorReportingService>();
        // A pasted image's URL is anybody's: the ID token goes only to the configured endpoints.
        auto downloads = std::make_shared<UrlClientFactory>(std::move(headers), QSet<QString>{},
                                                            AttachmentHttpService::endpointBearerRule(bearerEndpoints(EndpointUrlConfig::builtIn())));
        return std::make_shared<AttachmentHttpService>(std::move(backend), std::move(downloads), std::move(errors));
    });
    container.registerLazySingleton<FileDialogInteractionService>(
        [](DIContainer&) { return std::make_shared<FileSelectorService>(systemOpenFileChooser()); });
    container.registerLazySingleton<AttachmentDownloadService>(
        [](DIContainer&) { return std::make_shared<DesktopAttachmentDownloadService>(systemSaveFileChooser(), QUrl(EndpointUrlConfig::builtIn().backendUrl)); });
}

}  // namespace

void registerAttachmentUseCaseRows(DIContainer& container) {
    registerAttachmentServices(container);
    container.registerFactory<UploadAttachmentUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<AttachmentEvent>>();
        auto queue = c.get<AttachmentUploadQueue>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<UploadAttachmentUseCase>(std::move(engine), std::move(queue), std::move(errors));
    });
    container.registerFactory<GetPredefinedImagesUseCase>([](DIContainer& c) {
        auto http = c.get<AttachmentHttpService>();
        auto attachments = c.get<AttachmentsRepository>();
        return std::make_shared<GetPredefinedImagesUseCase>(std::move(http), std::move(attachments));
    });
    container.registerFactory<ChangeAvatarUseCase>([](DIContainer& c) {
        auto files = c.get<FileDialogInteractionService>();
        auto queue = c.get<AttachmentUploadQueue>();
        return std::make_shared<ChangeAvatarUseCase>(std::move(files), std::move(queue));
    });
    registerUseCaseOver<DownloadFileUseCase, AttachmentHttpService>(container);
    registerUseCaseOver<DownloadAndSaveAttachmentUseCase, AttachmentDownloadService>(container);
    registerUseCaseOver<WatchPredefinedAvatarImagesUseCase, AttachmentsRepository>(container);
    registerUseCaseOver<WatchPredefinedCoverImagesUseCase, AttachmentsRepository>(container);
    registerUseCaseOver<PickAttachmentUseCase, FileDialogInteractionService>(container);
    registerUseCaseOver<DeleteAttachmentUseCase, SyncEngine<AttachmentEvent>>(container);
    registerUseCaseOver<DeleteAttachmentsUseCase, SyncEngine<AttachmentEvent>>(container);
    registerUseCaseOver<UndeleteAttachmentUseCase, SyncEngine<AttachmentEvent>>(container);
}

}  // namespace quillane::registrations
