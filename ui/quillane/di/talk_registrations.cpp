// The rows of the dictation: its breadcrumbs once per engine; the socket factory, the API, the
// settings service, the session and the use cases anew on each request, over the container's
// repositories and services (in a window, the helper's over the IPC).
#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/utils/divider_randomizer.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/meetings/meeting_api.h"
#include "ui/quillane/business_logic/meetings/meeting_session.h"
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"
#include "ui/quillane/utils/held_call.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/business_logic/talk/talk_service.h"
#include "ui/quillane/business_logic/talk/talk_session.h"
#include "ui/quillane/business_logic/talk/talk_settings.h"
#include "ui/quillane/business_logic/talk/talk_socket_factory.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/utils/package_info_extensions.h"

namespace quillane::registrations {

using namespace quillane::talk;

void registerTalkRows(DIContainer& container) {
    container.registerLazySingleton<TalkBreadcrumbLogger>([](DIContainer& c) {
        // The logger keeps a reference; the engine's error reporting outlives every request.
        auto errors = c.get<ErrorReportingService>();
        return std::shared_ptr<TalkBreadcrumbLogger>(new TalkBreadcrumbLogger(*errors), [errors](TalkBreadcrumbLogger* logger) {
            delete logger;
        });
    });
    container.registerFactory<TalkSocketFactory>([](DIContainer& c) {
        auto flags = c.get<GetFeatureFlagValueUseCase>();
        auto recording = c.get<GetTalkRecordingEnabledUseCase>();
        const auto endpoints = c.get<EndpointUrlConfig>();
        TalkSocketFactory::Collaborators collaborators{
            c.get<AuthTokenSource>(),
            [flags](QString key) { return flags->call(std::move(key)); },
            [recording] { return recording->call(); },
            c.get<ErrorReportingService>(),
            QUrl(endpoints->zynpowersSocketUrl),
            QUrl(endpoints->zynpowersExperimentalSocketUrl),
        };
        return std::make_shared<TalkSocketFactory>(std::move(collaborators));
    });
    container.registerFactory<TalkApi>([](DIContainer& c) {
        auto sockets = c.get<TalkSocketFactory>();
        return std::make_shared<TalkApi>(c.get<ErrorReportingService>(), c.get<TalkBreadcrumbLogger>(),
                                         [sockets](QString contentType, QString language, QString traceId) {
                                             return sockets->call(std::move(contentType), std::move(language), std::move(traceId));
                                         });
    });
    // A new meeting connection for each meeting session, on the dictation's socket settings.
    container.registerFactory<meetings::MeetingWriter>([](DIContainer& c) {
        auto flags = c.get<GetFeatureFlagValueUseCase>();
        const auto endpoints = c.get<EndpointUrlConfig>();
        meetings::MeetingApi::Collaborators collaborators{
            c.get<ErrorReportingService>(),
            c.get<ai_voice::ZynPowers>(),
            c.get<AuthTokenSource>(),
            [flags](QString key) { return flags->call(std::move(key)); },
            QUrl(endpoints->zynpowersSocketUrl),
            QUrl(endpoints->zynpowersExperimentalSocketUrl),
        };
        return std::shared_ptr<meetings::MeetingWriter>(std::make_shared<meetings::MeetingApi>(std::move(collaborators)));
    });
    // A new recording session for each meeting; its capture use cases are taken when it starts
    // and stops (a server engine has none that records).
    container.registerFactory<meetings::MeetingSession>([](DIContainer& c) {
        DIContainer* engine = &c;
        meetings::NaiveInMemoryMeetingSession::Collaborators collaborators{
            [engine] { return engine->get<meetings::MeetingWriter>(); },
            [engine] { return callHeld(engine->get<StartSystemAudioUseCase>()); },
            [engine] { return callHeld(engine->get<StopSystemAudioUseCase>()); },
        };
        return std::shared_ptr<meetings::MeetingSession>(std::make_shared<meetings::NaiveInMemoryMeetingSession>(std::move(collaborators)));
    });
    container.registerFactory<TalkService>([](DIContainer& c) {
        return std::make_shared<TalkService>(c.get<ai_voice::ZynPowers>(), c.get<ErrorReportingService>());
    });
    container.registerFactory<FetchAvailableTalkLanguagesUseCase>([](DIContainer& c) {
        return std::make_shared<FetchAvailableTalkLanguagesUseCase>(c.get<TalkService>(), c.get<TalkRepository>());
    });
    registerUseCaseOver<WatchAvailableTalkLanguagesUseCase, TalkRepository>(container);
    registerUseCaseOver<GetTalkRecordingEnabledUseCase, TalkRepository>(container);
    registerUseCaseOver<SetTalkRecordingEnabledUseCase, TalkRepository>(container);
    container.registerFactory<GetTalkDeviceInfoUseCase>([](DIContainer& c) {
        return std::make_shared<GetTalkDeviceInfoUseCase>(PackageInfoExtensions::versionName(), c.get<DeviceInfoService>());
    });
    container.registerFactory<TalkSession>([](DIContainer& c) {
        auto ids = c.get<IdGenerator>();
        // Each session asks the engine's container for its own API when it starts.
        DIContainer* engine = &c;
        TalkSession::Collaborators collaborators{
            c.get<ErrorReportingService>(),
            c.get<TalkBreadcrumbLogger>(),
            [engine] { return engine->get<TalkApi>(); },
            c.get<GetTalkDeviceInfoUseCase>(),
            TalkWriters{[ids] { return ids->generate(); }, DividerDeltaNodeGenerator(), c.get<CreateTaskUseCase>(),
                        c.get<AddTaskToBoxUseCase>(), c.get<AddTaskToDocumentUseCase>(), c.get<AddNodeToDocumentUseCase>()},
        };
        return std::make_shared<TalkSession>(std::move(collaborators));
    });
}

}  // namespace quillane::registrations
