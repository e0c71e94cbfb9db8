/*
 * Keeps the time of the next update check and the last seen application version in preferences,
 * and carries both over IPC channels. One PreferenceEntry per value is shared by the storing
 * class, the Ipc class and the handler. A value set through an Ipc class is encoded, sent, decoded
 * by the handler and passed to the repository it serves. The check time can be set and watched but
 * has no getter, while the version can be fetched and set but not watched.
 */
#include "ui/quillane/business_logic/settings/app_update_repositories.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/preference_answers.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// Times count microseconds in memory but milliseconds in the store and on the channel, so each
// converter divides or multiplies by this.
constexpr std::int64_t kMicrosPerMilli = 1000;

// Drops what is below a millisecond: 1500999 microseconds are stored as 1500 and read back as
// 1500000.
QString millisText(const zyn::UtcDateTime& time) { return QString::number(time.microsecondsSinceEpoch() / kMicrosPerMilli); }

// A text that is not a number reads as the epoch: the check is then due at once.
zyn::UtcDateTime timeOfText(const QString& text) {
    // The flag tells a stored 0 from a failed conversion. Text such as abc, or a number too large
    // for the type, clears it and gives the epoch.
    bool ok = false;
    const qlonglong millis = text.toLongLong(&ok);
    return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(ok ? millis * kMicrosPerMilli : 0);
}

IpcValue millisValue(const zyn::UtcDateTime& time) { return IpcValue(static_cast<long long>(time.microsecondsSinceEpoch() / kMicrosPerMilli)); }

// Stricter than timeOfText: a value on the channel that is not an integer throws and does not fall
// back to the epoch. It decodes the argument on the server and the stream's values on the client.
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

// The version as it is, stored and on the channel; a reply that is not text reads as none.
QString versionText(const QString& version) { return version; }
// The result always holds a text, even an empty one, so none comes only from the entry's default.
std::optional<QString> versionOf(const QString& text) { return text; }

IpcValue optionalVersionValue(const std::optional<QString>& version) { return version ? IpcValue(version->toStdString()) : IpcValue(); }

// A null pointer from as_string covers both null, sent for no version, and values of other types,
// so a reply never throws here.
std::optional<QString> optionalVersionOf(const IpcValue& value) {
    const std::string* text = value.as_string();
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

IpcValue versionValue(const QString& version) { return IpcValue(version.toStdString()); }

// An argument has to be text: null, which a reply may hold, is refused here, so a version once set
// cannot be unset over the channel.
QString versionOfArgument(const IpcValue& value) {
    const std::string* text = value.as_string();
    if (!text) throw kit::ArgumentError(std::nullopt, QStringLiteral("arguments"), QStringLiteral("Expected a version"));
    return QString::fromStdString(*text);
}

// Reads an optional but writes a plain text, hence the different converters for reply and
// argument.
const PreferenceEntry<std::optional<QString>, QString> kLastSeenVersion{
    .key = AppVersionRepository::kLastSeenAppVersionKey,
    .defaultValue = std::nullopt,
    .toText = versionText,
    .fromText = versionOf,
    .getMethod = QStringLiteral("getLastSeenVersion"),
    .setMethod = QStringLiteral("setLastSeenVersion"),
    .watchMethod = {},
    .reply = {optionalVersionValue, optionalVersionOf},
    .argument = {versionValue, versionOfArgument},
};

}  // namespace

// Setter and stream share this one Preference, built from the entry and the streaming preferences.
SharedPreferencesAppUpdateScheduleRepository::SharedPreferencesAppUpdateScheduleRepository(std::shared_ptr<StreamingPreferences> preferences)
    : nextCheck_(std::make_unique<Preference<zyn::UtcDateTime>>(kNextCheck.preference(std::move(preferences)))) {}

// Defaulted here, where Preference is a complete type, because the unique_ptr member has to delete
// it.
SharedPreferencesAppUpdateScheduleRepository::~SharedPreferencesAppUpdateScheduleRepository() = default;

// Failure to store is raised as a StateError, which reaches the caller on awaiting the task.
QCoro::Task<> SharedPreferencesAppUpdateScheduleRepository::setNextCheckTime(zyn::UtcDateTime time) {
    if (!nextCheck_->setValue(time)) throw kit::StateError(QStringLiteral("Could not store the next update check"));
    co_return;
}

kit::Stream<zyn::UtcDateTime> SharedPreferencesAppUpdateScheduleRepository::watchNextCheckTime() { return nextCheck_->watch(); }

IpcAppUpdateScheduleRepository::IpcAppUpdateScheduleRepository(EngineContext& context) : calls_(context, kAppUpdateScheduleChannel) {}

// The entry brings the method name and the encoder, so the time leaves as integer milliseconds.
QCoro::Task<> IpcAppUpdateScheduleRepository::setNextCheckTime(zyn::UtcDateTime time) { return calls_.set(kNextCheck, time); }

kit::Stream<zyn::UtcDateTime> IpcAppUpdateScheduleRepository::watchNextCheckTime() { return calls_.watch(kNextCheck); }

QCoro::Task<std::optional<QString>> SharedPreferencesAppVersionRepository::getLastSeenAppVersion() { co_return kLastSeenVersion.read(*store_); }

QCoro::Task<> SharedPreferencesAppVersionRepository::setLastSeenAppVersion(QString version) {
    // Written as plain text without JSON quotes, unlike the settings whose entries store JSON.
    kLastSeenVersion.write(*store_, version);
    co_return;
}

IpcAppVersionRepository::IpcAppVersionRepository(EngineContext& context) : calls_(context, kAppVersionRepositoryChannel) {}

QCoro::Task<std::optional<QString>> IpcAppVersionRepository::getLastSeenAppVersion() { return calls_.get(kLastSeenVersion); }

QCoro::Task<> IpcAppVersionRepository::setLastSeenAppVersion(QString version) { return calls_.set(kLastSeenVersion, version); }

// Offers no getter, as the entry has no get method: a client learns the time from the stream.
// Other methods are answered with null.
IpcAppUpdateScheduleRepositoryHandler::IpcAppUpdateScheduleRepositoryHandler(EngineContext& context, std::shared_ptr<AppUpdateScheduleRepository> repository)
    : channel_(PreferenceAnswers(std::move(repository))
                   .set(kNextCheck, &AppUpdateScheduleRepository::setNextCheckTime)
                   .watch(kNextCheck, &AppUpdateScheduleRepository::watchNextCheckTime)
                   .serve(context, kAppUpdateScheduleChannel, IpcStreamChannelHandler::MethodCalls::answerNull,
                          IpcStreamChannelHandler::OtherStreams::ignore)) {}

// The null given for an unknown method reads as no version in optionalVersionOf, so a wrong method
// name raises no error.
IpcAppVersionRepositoryHandler::IpcAppVersionRepositoryHandler(EngineContext& context, std::shared_ptr<AppVersionRepository> repository)
    : channel_(PreferenceAnswers(std::move(repository))
                   .get(kLastSeenVersion, &AppVersionRepository::getLastSeenAppVersion)
                   .set(kLastSeenVersion, &AppVersionRepository::setLastSeenAppVersion)
                   .serve(context, kAppVersionRepositoryChannel, IpcStreamChannelHandler::MethodCalls::answerNull,
                          IpcStreamChannelHandler::OtherStreams::ignore)) {}

}  // namespace quillane
