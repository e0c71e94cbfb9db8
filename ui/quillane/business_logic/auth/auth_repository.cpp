/*
 * Keeps the login e-mail and login link and empties the local data, either directly or through an
 * IPC channel. ZynAuthRepository does the work on the database, preferences and secret store;
 * IpcAuthRepository offers the same calls but sends each by name over the channel, where
 * IpcAuthRepositoryHandler passes it to the repository it was given. Both ends use the same
 * channel name and must agree on the method names and on null standing for an absent text.
 */
#include "ui/quillane/business_logic/auth/auth_repository.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// Turns a store's false into an exception, so that a lost write is not taken for success; the
// second argument completes the sentence, as in "Could not store the login e-mail".
void written(bool stored, const QString& what) {
    if (!stored) throw kit::StateError(QStringLiteral("Could not store the %1").arg(what));
}

// Null means that nothing is stored, while an empty text stays a text. Any other kind is a
// malformed answer and throws.
std::optional<QString> optionalText(const IpcValue& value) {
    if (value.is_null()) return std::nullopt;
    const auto* text = value.as_string();
    if (!text) throw kit::FormatException(QStringLiteral("Expected text"), QString::fromStdString(value.debug()));
    return QString::fromStdString(*text);
}

// The counterpart of optionalText on the answering side.
IpcValue textValue(const std::optional<QString>& text) { return text ? IpcValue(text->toStdString()) : IpcValue(); }

// Unlike optionalText it refuses null as well, because the setters have no notion of an absent
// value.
QString authTextArgument(const IpcValue& value) {
    const auto* text = value.as_string();
    if (!text) throw kit::ArgumentError(QString::fromStdString(value.debug()), QStringLiteral("value"), QStringLiteral("Expected text"));
    return QString::fromStdString(*text);
}

}  // namespace

ZynAuthRepository::ZynAuthRepository(std::function<void()> resetDatabase, std::shared_ptr<StreamingPreferences> preferences,
                                     std::shared_ptr<SecretStore> secrets)
    : resetDatabase_(std::move(resetDatabase)), preferences_(std::move(preferences)), secrets_(std::move(secrets)) {}

QCoro::Task<> ZynAuthRepository::emptyDatabase() {
    // The database first: when it fails, the preferences stay.
    resetDatabase_();
    // Takes the login e-mail along, which lives in the preferences. If clearing fails, this throws
    // and the login link stays.
    written(preferences_->clear(), QStringLiteral("cleared preferences"));
    // The link lies in the secret store, which clearing the preferences does not reach, so it
    // needs its own removal.
    co_await secrets_->remove(kLoginLinkKey);
}

QCoro::Task<std::optional<QString>> ZynAuthRepository::getLoginEmail() { co_return preferences_->getString(kLoginEmailKey); }

QCoro::Task<> ZynAuthRepository::setLoginEmail(QString email) {
    written(preferences_->setString(kLoginEmailKey, email), QStringLiteral("login e-mail"));
    // Makes this a coroutine, so a failed write surfaces when the task is awaited.
    co_return;
}

QCoro::Task<std::optional<QString>> ZynAuthRepository::getLoginLink() { co_return co_await secrets_->read(kLoginLinkKey); }

QCoro::Task<> ZynAuthRepository::setLoginLink(QString link) { co_await secrets_->write(kLoginLinkKey, link); }

QCoro::Task<> ZynAuthRepository::removeLoginLink() { co_await secrets_->remove(kLoginLinkKey); }

IpcAuthRepository::IpcAuthRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kAuthRepositoryChannel)) {}

QCoro::Task<> IpcAuthRepository::emptyDatabase() { co_await channel_->invokeMethod(QStringLiteral("emptyDatabase")); }

QCoro::Task<std::optional<QString>> IpcAuthRepository::getLoginEmail() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getLoginEmail"));
    co_return optionalText(answer);
}

// The handler's answer is ignored; success is simply that the call did not throw.
QCoro::Task<> IpcAuthRepository::setLoginEmail(QString email) {
    IpcValue argument(email.toStdString());
    co_await channel_->invokeMethod(QStringLiteral("setLoginEmail"), std::move(argument));
}

QCoro::Task<std::optional<QString>> IpcAuthRepository::getLoginLink() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getLoginLink"));
    co_return optionalText(answer);
}

QCoro::Task<> IpcAuthRepository::setLoginLink(QString link) {
    IpcValue argument(link.toStdString());
    co_await channel_->invokeMethod(QStringLiteral("setLoginLink"), std::move(argument));
}

QCoro::Task<> IpcAuthRepository::removeLoginLink() { co_await channel_->invokeMethod(QStringLiteral("removeLoginLink")); }

// Registers one answer for each method that IpcAuthRepository invokes. The setters answer true,
// the getters a text or null, and the rest null.
IpcAuthRepositoryHandler::IpcAuthRepositoryHandler(EngineContext& context, std::shared_ptr<AuthRepository> repository) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    const auto r = repository;
    std::map<QString, Answer> answers{
        {QStringLiteral("emptyDatabase"), [r](IpcValue) -> QCoro::Task<IpcValue> {
             // The repository is handed to the inner coroutine as a parameter because parameters
             // are copied into its frame, whereas captures live in the lambda object and would
             // dangle if that went away while the coroutine was suspended. The other answers
             // follow the same pattern.
             return [](std::shared_ptr<AuthRepository> s) -> QCoro::Task<IpcValue> {
                 co_await s->emptyDatabase();
                 co_return IpcValue();
             }(r);
         }},
        {QStringLiteral("getLoginEmail"), [r](IpcValue) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AuthRepository> s) -> QCoro::Task<IpcValue> { co_return textValue(co_await s->getLoginEmail()); }(r);
         }},
        {QStringLiteral("setLoginEmail"), [r](IpcValue value) -> QCoro::Task<IpcValue> {
             // The argument is checked before the inner coroutine exists, so a value that is no
             // text throws from the call itself and the repository is not touched.
             return [](std::shared_ptr<AuthRepository> s, QString email) -> QCoro::Task<IpcValue> {
                 co_await s->setLoginEmail(email);
                 co_return IpcValue(true);
             }(r, authTextArgument(value));
         }},
        {QStringLiteral("getLoginLink"), [r](IpcValue) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AuthRepository> s) -> QCoro::Task<IpcValue> { co_return textValue(co_await s->getLoginLink()); }(r);
         }},
        {QStringLiteral("setLoginLink"), [r](IpcValue value) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AuthRepository> s, QString link) -> QCoro::Task<IpcValue> {
                 co_await s->setLoginLink(link);
                 co_return IpcValue(true);
             }(r, authTextArgument(value));
         }},
        {QStringLiteral("removeLoginLink"), [r](IpcValue) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AuthRepository> s) -> QCoro::Task<IpcValue> {
                 co_await s->removeLoginLink();
                 co_return IpcValue();
             }(r);
         }},
    };
    // The map of stream starters is empty, as this channel serves method calls only. The answers
    // hold shared ownership of the repository, which therefore lives at least as long as they do.
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kAuthRepositoryChannel, std::map<QString, IpcStreamChannelHandler::StreamStarter>{},
                                                         IpcStreamChannelHandler::MethodCalls::answerNull, std::move(answers));
}

}  // namespace quillane
