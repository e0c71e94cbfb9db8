/*
 * Implements the settings for both ends of one channel. The local repository writes typed
 * preferences and turns a refused write into an exception; the handler exposes it by method name,
 * decoding arguments and encoding replies. The window's repository calls those names and keeps
 * field copies that its watch streams refresh, so its synchronous getters need no round trip.
 * Updates there change the copy first and restore it if the call fails. The method names and
 * encodings on the two sides have to stay in step.
 */
#include "ui/quillane/business_logic/settings/settings_repository.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/preference_answers.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// Preference::setValue reports failure by its return value; throwing here lets the failure travel
// through the task and, for a window's call, back over the channel.
template <class T>
void store(Preference<T>& entry, const T& value) {
    if (!entry.setValue(value)) throw kit::StateError(QStringLiteral("Could not store the setting %1").arg(entry.key()));
}

// Accepts text only, an empty one included; another kind of value is refused with ArgumentError
// carrying its debug form. The ordering and dialog readers build on this, so they refuse both a
// non-text value and an unknown name.
QString textValueOf(const IpcValue& value) {
    const auto* text = value.as_string();
    if (!text) throw kit::ArgumentError(QString::fromStdString(value.debug()), QStringLiteral("value"), QStringLiteral("Expected text"));
    return QString::fromStdString(*text);
}

bool boolOf(const IpcValue& value) {
    const auto* flag = value.as_bool();
    if (!flag) throw kit::ArgumentError(QString::fromStdString(value.debug()), QStringLiteral("value"), QStringLiteral("Expected a bool"));
    return *flag;
}

IpcValue text(const QString& value) { return IpcValue(value.toStdString()); }
IpcValue orderingValue(const OrderingOption& option) { return text(orderingOptionName(option)); }
OrderingOption orderingOf(const IpcValue& value) { return orderingOptionByName(textValueOf(value)); }
IpcValue flagValue(const bool& value) { return IpcValue(value); }
DoNotShowAgainDialogType dialogOf(const IpcValue& value) { return dialogTypeByName(textValueOf(value)); }

// Sends names in set order rather than enum numbers, so getDoNotShowAgainDialogs at the window's
// end can rebuild the same sequence by name.
IpcValue dialogsValue(const DialogSet& dialogs) {
    QStringList names;
    for (const auto dialog : dialogs) names.push_back(dialogTypeName(dialog));
    return ipcTextList(names);
}

}  // namespace

// Nothing is awaited here, but co_return makes the function a coroutine, so an exception from
// store fails the returned task instead of being thrown at the call. QCoro tasks start at once, so
// the write has been attempted by the time the call returns. The updates and setters below work
// alike.
QCoro::Task<> LocalSettingsRepository::updateInboxOrderingOption(OrderingOption option) {
    store(settings_->inboxOrderingOption, option);
    co_return;
}
QCoro::Task<> LocalSettingsRepository::updateTodayOrderingOption(OrderingOption option) {
    store(settings_->todayOrderingOption, option);
    co_return;
}
QCoro::Task<> LocalSettingsRepository::updateAllTasksOrderingOption(OrderingOption option) {
    store(settings_->allTasksOrderingOption, option);
    co_return;
}
QCoro::Task<> LocalSettingsRepository::updateShowCoverImage(bool value) {
    store(settings_->showCoverImage, value);
    co_return;
}
QCoro::Task<> LocalSettingsRepository::setPlatform(QString platform) {
    store(settings_->platform, platform);
    co_return;
}
QCoro::Task<> LocalSettingsRepository::setDeviceUuid(QString uuid) {
    store(settings_->deviceUuid, uuid);
    co_return;
}
QCoro::Task<> LocalSettingsRepository::setCountry(QString country) {
    store(settings_->country, country);
    co_return;
}

QCoro::Task<> LocalSettingsRepository::addDoNotShowAgainDialog(DoNotShowAgainDialogType type) {
    // Works on a copy of the stored set, which is then written back whole.
    DialogSet dialogs = settings_->doNotShowAgainDialogs.getValue();
    // A dialog already present ends the call without a write, which keeps the set free of
    // duplicates and its order unchanged.
    if (std::find(dialogs.begin(), dialogs.end(), type) != dialogs.end()) co_return;
    dialogs.push_back(type);
    store(settings_->doNotShowAgainDialogs, dialogs);
}

// Five separate writes, not one transaction: if the third fails, country and platform are already
// empty while the orderings keep their values. The orderings repeat the defaults given in
// LocalSettings and must change with them. Platform becomes an empty text, not its "macos"
// default.
QCoro::Task<> LocalSettingsRepository::clear() {
    store(settings_->country, QString());
    store(settings_->platform, QString());
    store(settings_->inboxOrderingOption, OrderingOption::none);
    store(settings_->todayOrderingOption, OrderingOption::groupByDueDate);
    store(settings_->allTasksOrderingOption, OrderingOption::none);
    co_return;
}

IpcSettingsRepository::IpcSettingsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kSettingsRepositoryChannel)) {}

IpcSettingsRepository::~IpcSettingsRepository() = default;

// All seven subscriptions are made before the first await, so the streams start together. Each
// listener stores its value before signalling, so once this completes the getters return values
// from the server.
QCoro::Task<> IpcSettingsRepository::initialize() {
    // One completer for each stream, addressed by the fixed indexes 0 to 6 below. A further watch
    // needs a larger count as well as its own index; an index without a listener would keep the
    // final loop waiting.
    std::vector<kit::Completer<void>> arrived(7);
    const auto firstOf = [&arrived](std::size_t index) { return [signal = arrived[index]]() mutable { signal.complete(); }; };
    // `keep` runs before `first`, and decoding before both: a value that is not text, or an
    // ordering name that is unknown, throws before its stream is marked as arrived.
    const auto watchText = [this](const char* method, std::function<void(const QString&)> keep, std::function<void()> first) {
        watches_.push_back(channel_->receiveBroadcastStream(QString::fromLatin1(method)).listen([keep, first](const IpcValue& value) {
            keep(textValueOf(value));
            first();
        }));
    };
    // Country and device id have no copy in this class, so their values are dropped, yet
    // initialize still waits for their first arrival.
    watchText("watchCountry", [](const QString&) {}, firstOf(0));
    watchText("watchDeviceUuid", [](const QString&) {}, firstOf(1));
    watchText("watchPlatform", [this](const QString& value) { platform_ = value; }, firstOf(2));
    watchText("watchInboxOrderingOption", [this](const QString& value) { inbox_ = orderingOptionByName(value); }, firstOf(3));
    watchText("watchTodayOrderingOption", [this](const QString& value) { today_ = orderingOptionByName(value); }, firstOf(4));
    watchText("watchAllTasksOrderingOption", [this](const QString& value) { allTasks_ = orderingOptionByName(value); }, firstOf(5));
    auto coverDone = firstOf(6);
    watches_.push_back(channel_->receiveBroadcastStream(QStringLiteral("watchShowCoverImage")).listen([this, coverDone](const IpcValue& value) mutable {
        showCoverImage_ = boolOf(value);
        coverDone();
    }));
    // Waiting in index order does not require arrival in that order, since a future already
    // completed is passed straight through.
    for (auto& signal : arrived) co_await signal.future();
}

// `copy` refers to a field of this object and is used again after the await, so the repository
// must live until the call ends. The new option is set before anything is sent, so a getter called
// right after sees it.
QCoro::Task<> IpcSettingsRepository::updateOrdering(OrderingOption& copy, OrderingOption option, QString method) {
    const OrderingOption previous = copy;
    copy = option;
    std::exception_ptr failure;
    try {
        IpcValue name = orderingValue(option);
        co_await channel_->invokeMethod(method, std::move(name));
    } catch (...) {
        failure = std::current_exception();
    }
    // Example: today_ is groupByDueDate and is updated to none. If the call fails with today_
    // still none, it returns to groupByDueDate; if a watch event made it groupByLabel meanwhile,
    // that value stays. The caller gets the failure in both cases.
    if (!failure) co_return;
    // Not stored: the copy goes back, unless another change has come meanwhile.
    if (copy == option) copy = previous;
    std::rethrow_exception(failure);
}

QCoro::Task<> IpcSettingsRepository::updateInboxOrderingOption(OrderingOption option) {
    co_await updateOrdering(inbox_, option, QStringLiteral("updateInboxOrderingOption"));
}
QCoro::Task<> IpcSettingsRepository::updateTodayOrderingOption(OrderingOption option) {
    co_await updateOrdering(today_, option, QStringLiteral("updateTodayOrderingOption"));
}
QCoro::Task<> IpcSettingsRepository::updateAllTasksOrderingOption(OrderingOption option) {
    co_await updateOrdering(allTasks_, option, QStringLiteral("updateAllTasksOrderingOption"));
}

// Follows the same steps as updateOrdering for the flag: true changed to false reads false at
// once, and a failed call makes it true again before the exception is passed on.
QCoro::Task<> IpcSettingsRepository::updateShowCoverImage(bool value) {
    const bool previous = showCoverImage_;
    showCoverImage_ = value;
    std::exception_ptr failure;
    try {
        IpcValue flag(value);
        co_await channel_->invokeMethod(QStringLiteral("updateShowCoverImage"), std::move(flag));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (showCoverImage_ == value) showCoverImage_ = previous;
    std::rethrow_exception(failure);
}

// Each call asks the channel for a stream of its own and decodes the events, independently of the
// subscriptions made by initialize and of the copy it keeps. The other watches do the same with
// the decoder for their type.
kit::Stream<OrderingOption> IpcSettingsRepository::watchInboxOrderingOption() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchInboxOrderingOption")), orderingOf);
}
kit::Stream<OrderingOption> IpcSettingsRepository::watchTodayOrderingOption() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchTodayOrderingOption")), orderingOf);
}
kit::Stream<OrderingOption> IpcSettingsRepository::watchAllTasksOrderingOption() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAllTasksOrderingOption")), orderingOf);
}
kit::Stream<bool> IpcSettingsRepository::watchShowCoverImage() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchShowCoverImage")), boolOf);
}
kit::Stream<QString> IpcSettingsRepository::watchPlatform() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchPlatform")), textValueOf);
}
kit::Stream<QString> IpcSettingsRepository::watchDeviceUuid() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchDeviceUuid")), textValueOf);
}
kit::Stream<QString> IpcSettingsRepository::watchCountry() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchCountry")), textValueOf);
}

// No copy of the dialogs is kept here, so there is nothing to undo; a failure simply reaches the
// awaiter.
QCoro::Task<> IpcSettingsRepository::addDoNotShowAgainDialog(DoNotShowAgainDialogType type) {
    IpcValue name = text(dialogTypeName(type));
    co_await channel_->invokeMethod(QStringLiteral("addDoNotShowAgainDialog"), std::move(name));
}

QCoro::Task<DialogSet> IpcSettingsRepository::getDoNotShowAgainDialogs() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getDoNotShowAgainDialogs"));
    DialogSet dialogs;
    // An unknown name fails the whole call with ArgumentError, unlike the reader of the stored
    // set, which skips it.
    for (const QString& name : ipcTextsOf(answer)) dialogs.push_back(dialogTypeByName(name));
    co_return dialogs;
}

// The copies take the values the server's clear writes, before the call is sent. No earlier values
// are remembered, so after a failure they stay until a watch event replaces them. showCoverImage_
// is left alone because the server's clear does not touch it either.
QCoro::Task<> IpcSettingsRepository::clear() {
    platform_ = QString();
    inbox_ = OrderingOption::none;
    today_ = OrderingOption::groupByDueDate;
    allTasks_ = OrderingOption::none;
    co_await channel_->invokeMethod(QStringLiteral("clear"));
}

IpcSettingsRepositoryHandler::IpcSettingsRepositoryHandler(EngineContext& context, std::shared_ptr<LocalSettingsRepository> repository) {
    using R = LocalSettingsRepository;
    // Every registered answer and stream shares ownership of the repository. Arguments are decoded
    // before the repository's method is called, so a malformed one changes nothing. `serve` must
    // come last, as it moves the collected answers and streams into the channel handler.
    channel_ = PreferenceAnswers(std::move(repository))
                   .answer(QStringLiteral("clear"), &R::clear)
                   .answer(QStringLiteral("setCountry"), &R::setCountry, textValueOf)
                   .answer(QStringLiteral("setDeviceUuid"), &R::setDeviceUuid, textValueOf)
                   .answer(QStringLiteral("setPlatform"), &R::setPlatform, textValueOf)
                   .answer(QStringLiteral("updateInboxOrderingOption"), &R::updateInboxOrderingOption, orderingOf)
                   .answer(QStringLiteral("updateTodayOrderingOption"), &R::updateTodayOrderingOption, orderingOf)
                   .answer(QStringLiteral("updateAllTasksOrderingOption"), &R::updateAllTasksOrderingOption, orderingOf)
                   .answer(QStringLiteral("updateShowCoverImage"), &R::updateShowCoverImage, boolOf)
                   .answer(QStringLiteral("addDoNotShowAgainDialog"), &R::addDoNotShowAgainDialog, dialogOf)
                   .get(QStringLiteral("getDoNotShowAgainDialogs"), &R::getDoNotShowAgainDialogs, dialogsValue)
                   .watch(QStringLiteral("watchCountry"), &R::watchCountry, text)
                   .watch(QStringLiteral("watchDeviceUuid"), &R::watchDeviceUuid, text)
                   .watch(QStringLiteral("watchPlatform"), &R::watchPlatform, text)
                   .watch(QStringLiteral("watchInboxOrderingOption"), &R::watchInboxOrderingOption, orderingValue)
                   .watch(QStringLiteral("watchTodayOrderingOption"), &R::watchTodayOrderingOption, orderingValue)
                   .watch(QStringLiteral("watchAllTasksOrderingOption"), &R::watchAllTasksOrderingOption, orderingValue)
                   .watch(QStringLiteral("watchShowCoverImage"), &R::watchShowCoverImage, flagValue)
                   .serve(context, kSettingsRepositoryChannel, IpcStreamChannelHandler::MethodCalls::refuse,
                          IpcStreamChannelHandler::OtherStreams::cannotRegister);
}

}  // namespace quillane
