// The helper process of the app-services benchmark: the real helper start-up (tool lock, socket,
// the host's IPC server), whose hidden server engine serves, as the helper application does, the
// settings repository over the preferences file, the users repository over the database file
// and the local notifications with their scheduler over the pending-reminders file, all in the
// folder the benchmark names, and sends bare relay frames straight back. It writes its process
// id to <runtime folder>/app-services-bench-helper.pid and ends after its last client.
#include <utility>  // before the messenger header, which uses std::exchange

#include "bench/app_services/app_services_bench_protocol.h"
#include "bench/support/bare_frames.h"
#include "bench/support/helper_process.h"
#include "host/common/entry_points.h"
#include "host/common/host_start.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/notifications/desktop_notifications.h"
#include "ui/quillane/business_logic/notifications/ipc_local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/zyn_local_notifications_service.h"
#include "ui/quillane/business_logic/settings/local_settings.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/engine_context.h"

#include <QDBusConnection>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct AppServicesServer {
    explicit AppServicesServer(kit::BinaryMessenger& engine, const QString& data) : splitter(engine), context(splitter) {
        auto preferences = std::make_shared<quillane::StreamingPreferences>(
            std::make_shared<quillane::JsonFilePreferencesStore>(data + QStringLiteral("/preferences.json")));
        auto settings = std::make_shared<quillane::LocalSettingsRepository>(std::make_shared<quillane::LocalSettings>(preferences));
        handlers.push_back(std::make_shared<quillane::IpcSettingsRepositoryHandler>(context, settings));
        database = std::make_shared<quillane::ZynDatabase>(data + QStringLiteral("/db.sqlite"));
        handlers.push_back(std::make_shared<quillane::IpcUsersRepositoryHandler>(context, std::make_shared<quillane::ZynDatabaseUsersRepository>(*database)));
        auto notifications = std::make_shared<quillane::ZynLocalNotificationsService>(
            std::make_shared<quillane::DesktopNotifications>(QDBusConnection::sessionBus()),
            std::make_shared<quillane::FileSecretStore>(data + QStringLiteral("/notifications.json")),
            std::make_shared<quillane::LoggerErrorReportingService>());
        handlers.push_back(std::make_shared<quillane::IpcLocalNotificationsServiceHandler>(context, [notifications] { return notifications; }));
    }

    quillane::bench::BareFrameSplitter splitter;
    quillane::EngineContext context;
    std::shared_ptr<quillane::ZynDatabase> database;
    std::vector<std::shared_ptr<void>> handlers;
};

}  // namespace

int main() {
    quillane::bench::writeHelperPidFile(quillane::bench::kAppServicesHelperPidFile);
    static bool serving = false;
    const QString data = qEnvironmentVariable(quillane::bench::kAppServicesDataVariable);
    quillane::host::install_ui_program([data](kit::EngineInstance& engine) {
        if (std::exchange(serving, true)) return;  // only the first (hidden) engine serves
        engine.keepAlive(std::make_shared<AppServicesServer>(engine.uiMessenger(), data));
    });
    quillane::host::run_quillane_helper();
    return 0;
}
