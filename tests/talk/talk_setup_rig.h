/*
 * Gives a test its own temporary permissions file, engine and in-memory store, and builds view
 * models that share them. A test writes the file, drives a view model, and reads back what a
 * request changed there. Members initialise from top to bottom, later ones using earlier ones, and
 * only then does the constructor body register the plug-in, so a permission can be asked for only
 * once the rig is complete. A view model shares ownership of the services and settings but not of
 * the engine, a plain member, so let it go before the rig.
 */
#pragma once

// The talk set-up over the real stack below it: the permissions plug-in of a real engine reading
// a permissions file (as a test run of the app does), the window's microphone and system-audio
// services over that engine, the settings store that keeps the tutorial's choice, and the
// analytics and breadcrumbs they report to.

#include "kit/engine/engine_instance.h"
#include "plugins/pulse/testing/fake_audio_backend.h"
#include "plugins/zyn_permissions/zyn_permissions_plugin.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/testing/recording_analytics.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "ui/quillane/business_logic/settings/local_settings.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/talk/talk_breadcrumbs.h"
#include "ui/quillane/ui/talk/talk_setup_view_model.h"
#include "ui/zyn_audio_recorder/audio_recorder.h"
#include "ui/zyn_system_audio/zyn_system_audio_platform.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace quillane::talk::testing {

struct TalkSetupRig {
    TalkSetupRig() {
        auto registrar = engine.registrarForPlugin("zyn_permissions");
        plugins::ZynPermissionsPlugin::registerWithRegistrar(registrar, std::make_shared<plugins::FakeAudioBackend>(), permissionsPath);
        // A test that never calls permissions() starts with both granted, so only the tutorial can
        // hold its set-up back.
        permissions(R"({"microphone":"granted","systemAudio":"granted"})");
    }

    // What the permissions file says from now on.
    void permissions(const char* json) const {
        // Truncating replaces the whole file, so a key left out of the new text is gone rather
        // than kept from before.
        QFile file(permissionsPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(json);
    }
    // simplified() turns each run of spaces and line breaks into one space, so an indented file
    // compares as a single line. A file that can't be opened reads as an empty string.
    QString permissionsFile() const {
        QFile file(permissionsPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).simplified() : QString();
    }
    // Goes through the same settings that make() hands out and runs to its end, so a view model
    // initialized afterwards finds the choice stored.
    void tutorialSeen() const { kit::runPostedUntilDone(AddDoNotShowAgainDialogUseCase(settings).call(DoNotShowAgainDialogType::talkTutorial)); }

    // Each call makes new use cases over the same services, settings and recorders, so a second
    // view model sees what the first one stored. The collaborators are matched by position, so
    // keep their order.
    std::shared_ptr<TalkSetupViewModel> make() const {
        return std::make_shared<TalkSetupViewModel>(TalkSetupViewModel::Collaborators{
            breadcrumbs,
            trackEvent,
            std::make_shared<CheckMicrophonePermissionUseCase>(microphone),
            std::make_shared<RequestMicrophonePermissionUseCase>(microphone),
            std::make_shared<OpenMicrophoneAppSettingsUseCase>(microphone),
            std::make_shared<CheckSystemAudioPermissionUseCase>(systemAudio),
            std::make_shared<RequestSystemAudioPermissionUseCase>(systemAudio),
            std::make_shared<OpenSystemAudioAppSettingsUseCase>(systemAudio),
            std::make_shared<WatchSystemAudioPermissionUseCase>(systemAudio),
            std::make_shared<GetDoNotShowAgainDialogsUseCase>(settings),
            std::make_shared<AddDoNotShowAgainDialogUseCase>(settings),
        });
    }

    // Declared first so that it is destroyed last: the directory and its file stay until
    // everything below has gone.
    QTemporaryDir dir;
    QString permissionsPath = dir.filePath(QStringLiteral("permissions.json"));
    // Stays above the services built on it, which are then destroyed before it.
    kit::EngineInstance engine;
    std::shared_ptr<MicrophoneService> microphone =
        std::make_shared<ZynMicrophoneService>(std::make_unique<zyn::AudioRecorder>(engine), zyn::MicrophonePermission(engine));
    std::shared_ptr<SystemAudioService> systemAudio =
        std::make_shared<ZynSystemAudioService>(zyn::ZynSystemAudio(engine), zyn::SystemAudioPermission(engine));
    // One store serves both the settings and the analytics repository below.
    std::shared_ptr<quillane::testing::MemoryPreferencesStore> store = std::make_shared<quillane::testing::MemoryPreferencesStore>();
    std::shared_ptr<SettingsRepository> settings =
        std::make_shared<LocalSettingsRepository>(std::make_shared<LocalSettings>(std::make_shared<StreamingPreferences>(store)));
    // Kept by its concrete type, like errors below, so that tests can read what was recorded.
    std::shared_ptr<quillane::testing::RecordingAnalytics> analytics = std::make_shared<quillane::testing::RecordingAnalytics>();
    std::shared_ptr<TrackEventUseCase> trackEvent =
        std::make_shared<TrackEventUseCase>(std::make_shared<SharedPreferencesAnalyticsRepository>(store), analytics,
                                            std::make_shared<DeviceInfoPlusService>());
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    std::shared_ptr<TalkBreadcrumbLogger> breadcrumbs = std::make_shared<TalkBreadcrumbLogger>(*errors);
};

}  // namespace quillane::talk::testing
