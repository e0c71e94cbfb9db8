/*
 * Carries the account repository across engines over one channel. The client class turns
 * repository calls into named methods and streams, and the handler class turns those back into
 * calls on the repository it was given. The helpers at the top convert and check the values on
 * both sides, with null standing for an absent id or absent settings. Method and stream names are
 * plain strings, so a name changed in one class must change in the other. Await initialize()
 * before relying on cached reads, since the cache starts out empty.
 */
#include "ui/quillane/business_logic/account/ipc_account_repository.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// Null means there is no account id. A value of any other type than text is an error rather than
// an absence, so a mismatch between the two sides cannot pass for a sign-out.
std::optional<QString> optionalAccountIdOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    const auto* text = value.as_string();
    if (!text) throw kit::FormatException(QStringLiteral("Expected the account id as text"), QString::fromStdString(value.debug()));
    return QString::fromStdString(*text);
}

std::optional<AccountSettings> optionalSettingsOf(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    return AccountSettings::fromJson(ipcValueToJson(value));
}

// The name only labels the error. The same check serves answers and stream values on the client
// and arguments in the handler.
bool boolOf(const IpcValue& value, const char* name) {
    const auto* flag = value.as_bool();
    if (!flag) throw kit::ArgumentError(QString::fromStdString(value.debug()), QString::fromLatin1(name), QStringLiteral("Expected a bool"));
    return *flag;
}

// The reverse of optionalAccountIdOf(): an absent id becomes null, which that function reads back
// as absent.
IpcValue optionalAccountIdValue(const std::optional<QString>& text) { return text ? IpcValue(text->toStdString()) : IpcValue(); }

IpcValue optionalSettingsValue(const std::optional<AccountSettings>& settings) {
    return settings ? jsonToIpcValue(settings->toJson()) : IpcValue();
}

// One item that is not text rejects the whole list, so the repository is never handed part of it.
// An empty list is accepted and gives an empty result.
QStringList textListOf(const IpcValue& value) {
    const kit::Json list = ipcValueToJson(value);
    if (!list.is_array()) throw kit::ArgumentError(QString::fromStdString(value.debug()), QStringLiteral("ids"), QStringLiteral("Expected a list of texts"));
    QStringList texts;
    for (const auto& item : list) {
        if (!item.is_string()) throw kit::ArgumentError(QString::fromStdString(value.debug()), QStringLiteral("ids"), QStringLiteral("Expected a list of texts"));
        texts.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return texts;
}

}  // namespace

IpcAccountRepository::IpcAccountRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kAccountRepositoryChannel)) {}

QCoro::Task<> IpcAccountRepository::initialize() {
    // The listeners hold copies of the completers, not references: the watches stay open after
    // this coroutine has finished and its locals are gone.
    kit::Completer<void> idArrived;
    kit::Completer<void> settingsArrived;
    // Both watches open before the first wait, so the two values may arrive in either order. Each
    // listener fills the cache before completing, so a caller resuming from initialize() finds it
    // filled. A null id counts as an arrival too, so starting without an account does not wait
    // forever.
    accountIdWatch_ = watchAccountId().listen([this, idArrived](const std::optional<QString>& id) mutable {
        accountId_ = id;
        idArrived.complete();
    });
    settingsWatch_ = watchAccountSettings().listen([this, settingsArrived](const std::optional<AccountSettings>& settings) mutable {
        settings_ = settings;
        settingsArrived.complete();
    });
    co_await idArrived.future();
    co_await settingsArrived.future();
}

QString IpcAccountRepository::accountId() const {
    // Looks only at the cache, so this throws until an id has arrived or been set here, even if
    // the server engine already has one. Code that may run before sign-in uses accountIdOrNull().
    if (!accountId_) throw kit::StateError(QStringLiteral("Account ID is not set yet."));
    return *accountId_;
}

void IpcAccountRepository::setAccountId(const QString& id) {
    // The cache changes before the message goes out, so a read right after this call sees the new
    // id. Whatever the watch delivers later replaces it.
    accountId_ = id;
    send(QStringLiteral("setAccountId"), IpcValue(id.toStdString()));
}

void IpcAccountRepository::setSequenceId(std::int64_t sequenceId) {
    sequenceId_ = sequenceId;
    send(QStringLiteral("setSequenceId"), IpcValue(sequenceId));
}

void IpcAccountRepository::setAccountSettings(const AccountSettings& settings) {
    settings_ = settings;
    send(QStringLiteral("setAccountSettings"), jsonToIpcValue(settings.toJson()));
}

// Nothing is cached here, unlike in the setters: the call waits for the server engine, and the
// result is seen through watchBannerIsDismissed().
QCoro::Task<> IpcAccountRepository::addDismissedBannerIds(QStringList ids) {
    co_await channel_->invokeMethod(QStringLiteral("addDismissedBannerIds"), ipcTextList(ids));
}

QCoro::Task<> IpcAccountRepository::clear() {
    // Emptied before the server engine is asked, so local reads already show no account while the
    // call is under way.
    sequenceId_ = 0;
    accountId_.reset();
    settings_.reset();
    co_await channel_->invokeMethod(QStringLiteral("clear"));
}

QCoro::Task<bool> IpcAccountRepository::getInitialSyncDone() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getInitialSyncDone"));
    // The pointer tells only whether the answer is a bool. An answer of false still gives a
    // non-null pointer and is returned as false.
    const auto* done = answer.as_bool();
    if (!done) throw kit::FormatException(QStringLiteral("Expected the initial-sync flag"), QString::fromStdString(answer.debug()));
    co_return *done;
}

QCoro::Task<> IpcAccountRepository::updateInitialSyncDone(bool done) {
    co_await channel_->invokeMethod(QStringLiteral("updateInitialSyncDone"), IpcValue(done));
}

QCoro::Task<bool> IpcAccountRepository::addSharedList(QString documentId) {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("addSharedList"), IpcValue(documentId.toStdString()));
    co_return boolOf(answer, "added");
}

QCoro::Task<std::int64_t> IpcAccountRepository::getSharedListCount() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getSharedListCount"));
    const auto* count = answer.as_i64();
    if (!count) throw kit::FormatException(QStringLiteral("Expected the shared-list count"), QString::fromStdString(answer.debug()));
    co_return *count;
}

// Named "watchAccount", yet it carries just the id, as text or null.
kit::Stream<std::optional<QString>> IpcAccountRepository::watchAccountId() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAccount")), optionalAccountIdOf);
}

kit::Stream<std::optional<AccountSettings>> IpcAccountRepository::watchAccountSettings() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAccountSettings")), optionalSettingsOf);
}

kit::Stream<bool> IpcAccountRepository::watchInitialSyncDone() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchInitialSyncDone")),
                    [](const IpcValue& value) { return boolOf(value, "initialSyncDone"); });
}

// The banner id travels as the stream's argument, and the handler picks its banner branch only if
// that argument is text.
kit::Stream<bool> IpcAccountRepository::watchBannerIsDismissed(QString bannerId) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchBannerIsDismissed"), IpcValue(bannerId.toStdString())),
                    [](const IpcValue& value) { return boolOf(value, "isDismissed"); });
}

// Lets the setters return at once; they get no result back from the server engine.
void IpcAccountRepository::send(QString method, IpcValue arguments) {
    // The channel is shared so that a send still in flight outlives this repository.
    kit::startDetached([](std::shared_ptr<ClientMethodChannel> channel, QString name, IpcValue value) -> QCoro::Task<> {
        // The lambda takes its values as parameters instead of capturing them. A coroutine keeps
        // its parameters in its own frame, whereas captures would vanish with the temporary lambda
        // at the end of the statement, while the call may still be suspended.
        co_await channel->invokeMethod(std::move(name), std::move(value));
    }(channel_, std::move(method), std::move(arguments)));
}

IpcAccountRepositoryHandler::IpcAccountRepositoryHandler(EngineContext& context, std::shared_ptr<AccountRepository> repository)
    : repository_(std::move(repository)), channel_(context, kAccountRepositoryChannel) {
    // These handlers use the other members through this. channel_ is declared last in the class
    // and is therefore destroyed first, before the subscriptions and the repository its handlers
    // rely on; keep that order.
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
    // The second handler erases the sink's entry, dropping the subscription that listen() stored
    // for it.
    channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                  [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Picks the repository call by method name. Arguments are checked before the repository is
// touched, so a malformed call changes nothing. Branches with an answer return it directly; the
// rest fall through to the null answer at the end.
QCoro::Task<IpcValue> IpcAccountRepositoryHandler::handle(IpcMethodCall call) {
    // The call is a by-value parameter living in the coroutine's frame, so this reference and the
    // pointers into its arguments stay valid across the awaits.
    const QString& method = call.method;
    if (method == QLatin1String("clear")) {
        co_await repository_->clear();
    } else if (method == QLatin1String("setSequenceId")) {
        const auto* sequenceId = call.arguments.as_i64();
        if (!sequenceId) {
            throw kit::ArgumentError(QString::fromStdString(call.arguments.debug()), QStringLiteral("sequenceId"),
                                     QStringLiteral("Expected an integer"));
        }
        repository_->setSequenceId(*sequenceId);
    } else if (method == QLatin1String("setAccountId")) {
        const auto* id = call.arguments.as_string();
        if (!id) {
            throw kit::ArgumentError(QString::fromStdString(call.arguments.debug()), QStringLiteral("accountId"),
                                     QStringLiteral("Expected text"));
        }
        repository_->setAccountId(QString::fromStdString(*id));
    } else if (method == QLatin1String("setAccountSettings")) {
        repository_->setAccountSettings(AccountSettings::fromJson(ipcValueToJson(call.arguments)));
    } else if (method == QLatin1String("addDismissedBannerIds")) {
        co_await repository_->addDismissedBannerIds(textListOf(call.arguments));
    } else if (method == QLatin1String("getInitialSyncDone")) {
        co_return IpcValue(co_await repository_->getInitialSyncDone());
    } else if (method == QLatin1String("updateInitialSyncDone")) {
        co_await repository_->updateInitialSyncDone(boolOf(call.arguments, "done"));
    } else if (method == QLatin1String("addSharedList")) {
        const auto* id = call.arguments.as_string();
        if (!id) {
            throw kit::ArgumentError(QString::fromStdString(call.arguments.debug()), QStringLiteral("documentId"),
                                     QStringLiteral("Expected text"));
        }
        co_return IpcValue(co_await repository_->addSharedList(QString::fromStdString(*id)));
    } else if (method == QLatin1String("getSharedListCount")) {
        co_return IpcValue(co_await repository_->getSharedListCount());
    } else {
        throw cannotHandleMethodCall(method);
    }
    co_return IpcValue();
}

// Chooses a source by the sink's method name, converts its values to IPC values, and feeds them to
// the sink at the end.
void IpcAccountRepositoryHandler::listen(const ServerEventSinkPtr& sink) {
    kit::Stream<IpcValue> source;
    const QString& method = sink->method();
    if (method == QLatin1String("watchAccount")) {
        source = kit::map(repository_->watchAccountId(), optionalAccountIdValue);
    } else if (method == QLatin1String("watchAccountSettings")) {
        source = kit::map(repository_->watchAccountSettings(), optionalSettingsValue);
    } else if (method == QLatin1String("watchBannerIsDismissed") && sink->arguments().as_string()) {
        // A banner request whose argument is not text fails the condition above and ends in the
        // refusal below, so this dereference always has text.
        source = kit::map(repository_->watchBannerIsDismissed(QString::fromStdString(*sink->arguments().as_string())),
                          [](bool dismissed) { return IpcValue(dismissed); });
    } else if (method == QLatin1String("watchInitialSyncDone")) {
        source = kit::map(repository_->watchInitialSyncDone(), [](bool done) { return IpcValue(done); });
    } else {
        // The error goes out before the close, so the client learns why its stream ends. Returning
        // here leaves no subscription behind.
        sink->addError(std::make_exception_ptr(
            kit::ArgumentError(method, QStringLiteral("sink.method"), QStringLiteral("Cannot register event sink handler!"))));
        sink->close();
        return;
    }
    // Keyed by the sink's id, so two sinks watching the same method each keep their own
    // subscription. The values were already converted above, hence the converter that returns them
    // unchanged.
    subscriptions_[sink->id()] = serveStream(source, sink, [](const IpcValue& value) { return value; });
}

}  // namespace quillane
