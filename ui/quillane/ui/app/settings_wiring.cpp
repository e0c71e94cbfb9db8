/*
 * Connects the settings pages and the staff's test panels to one engine's container. Each maker
 * looks up its use cases, wraps them in callbacks that own them by shared pointer, and hands the
 * bundle to a new view model or widget. Services taken with `maybeGet` are optional, and their
 * callbacks stay unset or do nothing when the container has none. The permission panel differs
 * from the others: it keeps a pointer to the container and looks its services up late.
 * `makeStaffTools` stacks three of the panels and a tutorial button in one column.
 */
#include "ui/quillane/ui/app/settings_wiring.h"

#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/business_logic/integrations/integration_repository.h"
#include "ui/quillane/business_logic/integrations/models/integration_use_cases.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/dev/debug_page.h"
#include "kit/router/router.h"
#include "ui/quillane/ui/dev/feature_flags_list.h"
#include "ui/quillane/ui/dev/test_centres.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/quillane/ui/settings/features_view_model.h"
#include "ui/quillane/ui/settings/integrations_view_model.h"
#include "ui/quillane/ui/tasks/task_sound_effects.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

namespace quillane {

namespace {

// A request whose answer nobody reads; its failure still reaches the awaiting caller.
QCoro::Task<> withoutAnswer(QCoro::Task<std::optional<kit::Json>> request) {
    // The request is a by-value parameter, so the coroutine frame owns it until the answer has
    // arrived. No exception is caught here, which is how a failure gets through.
    co_await std::move(request);
}

}  // namespace

std::shared_ptr<FeaturesViewModel> makeFeaturesViewModel(DIContainer& c) {
    auto watchSettings = c.get<WatchAccountSettingsUseCase>();
    auto changeSettings = c.get<ChangeAccountSettingsUseCase>();
    auto email = c.get<GetAccountEmailUseCase>();
    // The domain is read from the environment when the model is made, so a later change of the
    // variable does not reach this model.
    auto staff = std::make_shared<QuillaneEmployeeValidator>(qEnvironmentVariable("QUILLANE_STAFF_EMAIL_DOMAIN"));
    auto fetch = c.get<talk::FetchAvailableTalkLanguagesUseCase>();
    auto languages = c.get<talk::WatchAvailableTalkLanguagesUseCase>();
    auto getRecording = c.get<talk::GetTalkRecordingEnabledUseCase>();
    auto setRecording = c.get<talk::SetTalkRecordingEnabledUseCase>();
    auto sounds = c.maybeGet<TaskSoundEffects>();
    FeaturesViewModel::Services s;
    s.watchSettings = [watchSettings] { return watchSettings->call(); };
    s.changeSettings = [changeSettings](FeaturesViewModel::SettingsChange change) {
        // The change is carried over field by field. A field added to `SettingsChange` is silently
        // dropped until it is copied here as well.
        ChangeAccountSettingsUseCase::Arguments arguments;
        arguments.appearance = change.appearance;
        arguments.lastViewedListsEnabled = change.lastViewedListsEnabled;
        arguments.soundEnabled = change.soundEnabled;
        arguments.talkLanguageCode = std::move(change.talkLanguageCode);
        return changeSettings->call(std::move(arguments));
    };
    s.accountEmail = [email] { return email->call(); };
    s.isStaff = [staff](const std::optional<QString>& address) { return staff->call(address); };
    // The inner coroutine takes `fetch` as a parameter and captures nothing. A lambda's captures
    // live in its closure object, here a temporary that is gone once the task has been returned,
    // while parameters are copied into the coroutine frame and survive each suspension.
    s.fetchLanguages = [fetch]() -> QCoro::Task<> {
        // The fetch stores the languages, which come back through the watch.
        return [](std::shared_ptr<talk::FetchAvailableTalkLanguagesUseCase> use) -> QCoro::Task<> { co_await use->call(); }(fetch);
    };
    s.watchLanguages = [languages] { return languages->call(); };
    s.talkRecordingEnabled = [getRecording] { return getRecording->call(); };
    s.setTalkRecordingEnabled = [setRecording](bool enabled) { return setRecording->call(enabled); };
    // Without a sound service the callback stays unset, so the view model has to test it before
    // calling.
    if (sounds) s.playSoundEnabledSound = [sounds] { sounds->playSoundEnabledSound(); };
    return std::make_shared<FeaturesViewModel>(std::move(s));
}

std::shared_ptr<IntegrationsViewModel> makeIntegrationsViewModel(DIContainer& c) {
    auto watch = c.get<WatchIntegrationsUseCase>();
    return std::make_shared<IntegrationsViewModel>([watch] { return watch->call(); });
}

std::shared_ptr<IntegrationDetailViewModel> makeIntegrationDetailViewModel(DIContainer& c) {
    auto rows = c.get<IntegrationRepository>();
    auto watchSettings = c.get<WatchAccountSettingsUseCase>();
    auto details = c.get<GetIntegrationDetailsUseCase>();
    auto action = c.get<IntegrationActionUseCase>();
    auto setting = c.get<UpdateIntegrationSettingUseCase>();
    auto urls = c.maybeGet<UrlHandler>();
    IntegrationDetailViewModel::Services s;
    s.watchIntegrationUrl = [rows](QString id) {
        // The stored row is turned into its cache form to get the address. A row that is not in
        // the store gives an empty optional, and the stream goes on, so the page can still pick up
        // a row that arrives later.
        return kit::map(rows->watchIntegration(std::move(id)), [](const std::optional<Integration>& row) -> std::optional<QString> {
            if (!row) return std::nullopt;
            return IntegrationMapper::localToCache(*row).integrationUrl;
        });
    };
    s.watchSettings = [watchSettings] { return watchSettings->call(); };
    s.getDetails = [details](QString url) { return details->call(std::move(url)); };
    // The use case answers with optional JSON, while the page's callback only reports completion
    // or failure; `withoutAnswer` bridges the two task types.
    s.performAction = [action](QString method, QString endpoint) { return withoutAnswer(action->call(std::move(method), std::move(endpoint))); };
    s.updateSetting = [setting](QString url, QString key, QString value) {
        return withoutAnswer(setting->call(std::move(url), std::move(key), std::move(value)));
    };
    // A server-named address opens only through the handler (http, https, mailto).
    if (urls) s.openUrl = [urls](QString url) { urls->openUrl(url); };
    return std::make_shared<IntegrationDetailViewModel>(std::move(s));
}

// The model is initialized before the page is built around it, and the page shares its ownership
// through `page.model`. The returned widget belongs to `parent`.
QWidget* makeDebugPage(DIContainer& c, QWidget* parent) {
    auto entries = c.get<WatchDebugLogEntriesUseCase>();
    auto jobs = c.get<WatchPendingJobsUseCase>();
    auto folder = c.get<FetchDebugLogDirectoryUseCase>();
    DebugViewModel::Services s;
    s.watchEntries = [entries] { return entries->call(); };
    s.watchPendingJobs = [jobs] { return jobs->call(); };
    s.logDirectory = [folder] { return folder->call(); };
    auto model = std::make_shared<DebugViewModel>(std::move(s));
    model->initialize();
    DebugPage::Services page;
    page.model = model;
    page.copy = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    // The app's own log folder: the one file address this program opens.
    page.openFolder = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return new DebugPage(std::move(page), parent);
}

QWidget* makeFeatureFlagsList(DIContainer& c, QWidget* parent) {
    auto repository = c.get<FeatureFlagsRepository>();
    auto watch = c.get<WatchFeatureFlagsUseCase>();
    // Both writing use cases work on the one `repository` fetched above, so overriding and
    // clearing a flag act on the same store.
    auto overrideFlag = std::make_shared<OverrideFeatureFlagUseCase>(repository);
    auto clearFlag = std::make_shared<ClearFeatureFlagSourceUseCase>(repository);
    FeatureFlagsViewModel::Services s;
    s.watchFlags = [watch] { return watch->call(); };
    s.overrideFlag = [overrideFlag](QString key, bool value) { return overrideFlag->call(std::move(key), value); };
    s.clearFlag = [clearFlag](QString key) { return clearFlag->call(std::move(key)); };
    auto model = std::make_shared<FeatureFlagsViewModel>(std::move(s));
    model->initialize();
    return new FeatureFlagsList(std::move(model), parent);
}

QWidget* makeNotificationsTestCenter(DIContainer& c, QWidget* parent) {
    NotificationsTestCenterModel::Services s;
    s.notifications = c.get<LocalNotificationsService>();
    s.counter = c.get<NotificationBurstCounter>();
    auto errors = c.maybeGet<ErrorReportingService>();
    // Error reporting is optional. Without it, an error handed over by the panel is dropped here.
    auto report = [errors](std::exception_ptr error) {
        if (errors) errors->report(std::move(error));
    };
    return new NotificationsTestCenter(std::make_shared<NotificationsTestCenterModel>(std::move(s)), report, parent);
}

namespace {

// The switch has no default label, so compilers that warn about unhandled enumerators point here
// when a status is added. The return after it covers a value outside the named ones and keeps
// every path returning a string.
QString statusName(zyn::SystemAudioPermissionStatus status) {
    switch (status) {
    case zyn::SystemAudioPermissionStatus::granted: return QStringLiteral("granted");
    case zyn::SystemAudioPermissionStatus::denied: return QStringLiteral("denied");
    case zyn::SystemAudioPermissionStatus::canAsk: return QStringLiteral("canAsk");
    }
    return QString();
}

// An overload of its own, because the microphone's status is a different enum with a fourth value,
// `restricted`.
QString statusName(zyn::MicrophonePermissionStatus status) {
    switch (status) {
    case zyn::MicrophonePermissionStatus::granted: return QStringLiteral("granted");
    case zyn::MicrophonePermissionStatus::denied: return QStringLiteral("denied");
    case zyn::MicrophonePermissionStatus::canAsk: return QStringLiteral("canAsk");
    case zyn::MicrophonePermissionStatus::restricted: return QStringLiteral("restricted");
    }
    return QString();
}

// The status a permission's check or request answers, by name.
QCoro::Task<QString> systemAudioStatus(std::shared_ptr<SystemAudioService> service, bool request) {
    // The conditional evaluates one branch only, so a plain status check never calls
    // `requestPermission` and cannot bring up a prompt through it.
    auto asking = request ? service->requestPermission() : service->checkPermissionStatus();
    co_return statusName(co_await std::move(asking));
}

// The service is taken by value, so the coroutine frame keeps it alive while the user is still
// deciding, even if the row that asked has gone meanwhile.
QCoro::Task<QString> microphoneStatus(std::shared_ptr<MicrophoneService> service, bool request) {
    auto asking = request ? service->askForPermission() : service->permissionStatus();
    co_return statusName(co_await std::move(asking));
}

// A row's service, taken from the container when the row first asks for it.
template <class Service>
std::function<std::shared_ptr<Service>()> onFirstUse(DIContainer& c) {
    // A shared slot holding a shared pointer. The returned function is copied into several
    // callbacks, and a plain captured pointer would be copied along with it, giving each copy its
    // own lookup. With the shared slot, whichever of `status`, `request` and `openSettings` runs
    // first fills it, and the other two find the service there.
    auto held = std::make_shared<std::shared_ptr<Service>>();
    // The container is held as a raw pointer and may first be used long after this returns, so it
    // must outlive the panel.
    return [container = &c, held] {
        if (!*held) *held = container->get<Service>();
        return *held;
    };
}

}  // namespace

QWidget* makePermissionsTestCenter(DIContainer& c, QWidget* parent) {
    PermissionRowServices audio;
    audio.label = QStringLiteral("System audio");
    const auto system = onFirstUse<SystemAudioService>(c);
    // `system()` runs inside the callback, not while the panel is being built. Calling it out here
    // would fetch the service at once and undo the late lookup.
    audio.status = [system] { return systemAudioStatus(system(), false); };
    audio.request = [system] { return systemAudioStatus(system(), true); };
    audio.openSettings = [system] { return system()->openAppSettings(); };
    PermissionRowServices microphone;
    microphone.label = QStringLiteral("Microphone");
    const auto mic = onFirstUse<MicrophoneService>(c);
    microphone.status = [mic] { return microphoneStatus(mic(), false); };
    microphone.request = [mic] { return microphoneStatus(mic(), true); };
    microphone.openSettings = [mic] { return mic()->openAppSettings(); };
    return new PermissionsTestCenter(std::move(audio), std::move(microphone), parent);
}

// Stacks the tools in the order in which they are added, with `tools` as the parent of each, so
// deleting the returned widget deletes them all. The router may be null.
QWidget* makeStaffTools(DIContainer& c, kit::router::Router* router, std::weak_ptr<InAppTutorialViewModel> tutorial, QWidget* parent) {
    auto* tools = new QWidget(parent);
    auto* column = new QVBoxLayout(tools);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(makeFeatureFlagsList(c, tools));
    zyn::ZynButton::Props start;
    start.label = QStringLiteral("start in-app tutorial");
    start.borderRadius = 8;
    start.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
    // The pages are closed first, so the tutorial starts over the first page and not over the
    // settings. The tutorial is held weakly: the button does not prolong its life, and once it is
    // gone a press only closes pages.
    start.onPressed = [router, tutorial] {
        if (router) router->popUntilIndex(0);
        if (auto t = tutorial.lock()) t->debugStartTutorial();
    };
    auto* button = new zyn::ZynButton(std::move(start), tools);
    button->setObjectName(QStringLiteral("startInAppTutorialButton"));
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addWidget(makePermissionsTestCenter(c, tools));
    column->addWidget(makeNotificationsTestCenter(c, tools));
    // Shown while the flag is on, read from the cache (a change counts at once).
    if (auto flags = c.maybeGet<FeatureFlagsCache>()) {
        // The listener is stored with the cache itself, so a strong pointer inside it could keep
        // the cache alive through its own listener. The weak one avoids that cycle.
        std::weak_ptr<FeatureFlagsCache> weak = flags;
        QPointer<QWidget> guarded(button);
        auto follow = [weak, guarded] {
            // A cache that has gone counts as the flag being off, and the button is hidden.
            auto f = weak.lock();
            if (guarded) guarded->setVisible(f && f->getValue(feature_flags::inAppTutorial));
        };
        const auto id = flags->addListener(follow);
        // The listener's life is tied to the button: when the button is destroyed, the listener is
        // taken out of the cache, if that still exists. The lambda captures just the weak cache
        // and the id, so it touches nothing of the dying widget.
        QObject::connect(button, &QObject::destroyed, [weak, id] {
            if (auto f = weak.lock()) f->removeListener(id);
        });
        // Applies the flag's present value. Without this call the button would keep its default
        // visibility until the next change of the cache.
        follow();
    } else {
        // With no flag cache there is nothing to turn the button on, so it stays hidden for good.
        button->hide();
    }
    return tools;
}

}  // namespace quillane
