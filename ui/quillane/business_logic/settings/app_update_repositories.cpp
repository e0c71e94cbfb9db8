#include "ui/quillane/business_logic/settings/app_update_repositories.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/preference_answers.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

constexpr std::int64_t kMicrosPerMilli = 1000;

QString millisText(const zyn::UtcDateTime& time) { return QString::number(time.microsecondsSinceEpoch() / kMicrosPerMilli); }

// A text that is not a number reads as the epoch: the check is then due at once.
zyn::UtcDateTime timeOfText(const QString& text) {
    bool ok = false;
    const qlonglong millis = text.toLongLong(&ok);
    return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(ok ? millis * kMicrosPerMilli : 0);
}

IpcValue millisValue(const zyn::UtcDateTime& time) { return IpcValue(static_cast<long long>(time.microsecondsSinceEpoch() / kMicrosPerMilli)); }

zyn::UtcDateTime timeOfValue(const IpcValue& value) {
    const std::int64_t* millis = value.as_i64();
    if (!millis) throw kit::ArgumentError(std::nullopt, QStringLiteral("arguments"), QStringLiteral("Expected milliseconds since the epoch"));
    return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(*millis * kMicrosPerMilli);
}

// Due at once (the epoch) until set.
const PreferenceEntry<zyn::UtcDateTime> kNextCheck{
    .key = AppUpdateScheduleRepository::kNextCheckKey,
    .defaultValue = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0),
    .toText = millisText,
    .fromText = timeOfText,
    .getMethod = {},
    .setMethod = QStringLiteral("setNextCheckTime"),
    .watchMethod = QStringLiteral("watchNextCheckTime"),
    .reply = {millisValue, timeOfValue},
    .argument = {millisValue, timeOfValue},
};

}  // namespace

SharedPreferencesAppUpdateScheduleRepository::SharedPreferencesAppUpdateScheduleRepository(std::shared_ptr<StreamingPreferences> preferences)
    : nextCheck_(std::make_unique<Preference<zyn::UtcDateTime>>(kNextCheck.preference(std::move(preferences)))) {}

SharedPreferencesAppUpdateScheduleRepository::~SharedPreferencesAppUpdateScheduleRepository() = default;

QCoro::Task<> SharedPreferencesAppUpdateScheduleRepository::setNextCheckTime(zyn::UtcDateTime time) {
    if (!nextCheck_->setValue(time)) throw kit::StateError(QStringLiteral("Could not store the next update check"));
    co_return;
}

kit::Stream<zyn::UtcDateTime> SharedPreferencesAppUpdateScheduleRepository::watchNextCheckTime() { return nextCheck_->watch(); }

IpcAppUpdateScheduleRepository::IpcAppUpdateScheduleRepository(EngineContext& context) : calls_(context, kAppUpdateScheduleChannel) {}

QCoro::Task<> IpcAppUpdateScheduleRepository::setNextCheckTime(zyn::UtcDateTime time) { return calls_.set(kNextCheck, time); }

kit::Stream<zyn::UtcDateTime> IpcAppUpdateScheduleRepository::watchNextCheckTime() { return calls_.watch(kNextCheck); }

QCoro::Task<std::optional<QString>> SharedPreferencesAppVersionRepository::getLastSeenAppVersion() {
    co_return store_->getString(kLastSeenAppVersionKey);
}

QCoro::Task<> SharedPreferencesAppVersionRepository::setLastSeenAppVersion(QString version) {
    store_->setString(kLastSeenAppVersionKey, version);
    co_return;
}

IpcAppVersionRepository::IpcAppVersionRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kAppVersionRepositoryChannel)) {}

QCoro::Task<std::optional<QString>> IpcAppVersionRepository::getLastSeenAppVersion() {
    const auto channel = channel_;
    const IpcValue reply = co_await channel->invokeMethod(QStringLiteral("getLastSeenVersion"));
    const std::string* text = reply.as_string();
    if (!text) co_return std::nullopt;
    co_return QString::fromStdString(*text);
}

QCoro::Task<> IpcAppVersionRepository::setLastSeenAppVersion(QString version) {
    const auto channel = channel_;
    co_await channel->invokeMethod(QStringLiteral("setLastSeenVersion"), IpcValue(version.toStdString()));
}

IpcAppUpdateScheduleRepositoryHandler::IpcAppUpdateScheduleRepositoryHandler(EngineContext& context, std::shared_ptr<AppUpdateScheduleRepository> repository)
    : channel_(PreferenceAnswers(std::move(repository))
                   .set(kNextCheck, &AppUpdateScheduleRepository::setNextCheckTime)
                   .watch(kNextCheck, &AppUpdateScheduleRepository::watchNextCheckTime)
                   .serve(context, kAppUpdateScheduleChannel, IpcStreamChannelHandler::MethodCalls::refuse,
                          IpcStreamChannelHandler::OtherStreams::ignore)) {}

IpcAppVersionRepositoryHandler::IpcAppVersionRepositoryHandler(EngineContext& context, std::shared_ptr<AppVersionRepository> repository) {
    using Repository = std::shared_ptr<AppVersionRepository>;
    const Repository r = std::move(repository);
    std::map<QString, IpcStreamChannelHandler::MethodAnswer> answers{
        {QStringLiteral("getLastSeenVersion"), [r](IpcValue) -> QCoro::Task<IpcValue> {
             return [](Repository s) -> QCoro::Task<IpcValue> {
                 const auto version = co_await s->getLastSeenAppVersion();
                 co_return version ? IpcValue(version->toStdString()) : IpcValue();
             }(r);
         }},
        {QStringLiteral("setLastSeenVersion"), [r](IpcValue arguments) -> QCoro::Task<IpcValue> {
             const std::string* text = arguments.as_string();
             if (!text) throw kit::ArgumentError(std::nullopt, QStringLiteral("arguments"), QStringLiteral("Expected a version"));
             return [](Repository s, QString version) -> QCoro::Task<IpcValue> {
                 co_await s->setLastSeenAppVersion(std::move(version));
                 co_return IpcValue();
             }(r, QString::fromStdString(*text));
         }},
    };
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kAppVersionRepositoryChannel,
                                                         std::map<QString, IpcStreamChannelHandler::StreamStarter>{},
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::ignore);
}

}  // namespace quillane
