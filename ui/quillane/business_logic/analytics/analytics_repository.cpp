/*
 * Provides the anonymous id in two ways: straight from the preferences, or by asking over an IPC
 * channel. On the serving side the handler receives the method name, calls the preferences
 * repository and sends the id back as text. The method names are plain strings that the client and
 * the handler must spell alike.
 */
#include "ui/quillane/business_logic/analytics/analytics_repository.h"

#include "kit/async/exception.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <QUuid>

namespace quillane {

QCoro::Task<QString> SharedPreferencesAnalyticsRepository::anonymousId() {
    if (auto stored = preferences_->getString(kAnalyticsAnonymousIdKey)) co_return *stored;
    // Made and stored without a wait in between: every request of the engine's loop sees one id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    preferences_->setString(kAnalyticsAnonymousIdKey, id);
    co_return id;
}

QCoro::Task<> SharedPreferencesAnalyticsRepository::clear() {
    // Removes the key instead of storing a new id; the next anonymousId call then makes one.
    preferences_->remove(kAnalyticsAnonymousIdKey);
    co_return;
}

QCoro::Task<QString> IpcAnalyticsRepository::anonymousId() {
    const IpcValue result = co_await channel_.invokeMethod(QStringLiteral("anonymousId"));
    const auto* text = result.as_string();
    // A null answer, such as the handler gives to a method it does not know, also ends here
    // instead of passing for an empty id.
    if (!text) {
        throw kit::FormatException(QStringLiteral("The anonymous id is not text"), QString::fromStdString(result.debug()));
    }
    co_return QString::fromStdString(*text);
}

QCoro::Task<> IpcAnalyticsRepository::clear() { co_await channel_.invokeMethod(QStringLiteral("clear")); }

IpcAnalyticsRepositoryHandler::IpcAnalyticsRepositoryHandler(EngineContext& context,
                                                             std::shared_ptr<SharedPreferencesAnalyticsRepository> repository)
    : repository_(std::move(repository)), channel_(context, kAnalyticsRepositoryChannel) {
    // The lambda keeps a plain this, so the handler object has to stay in place while the channel
    // can still call it.
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
}

// The call is taken by value so that it lives in the coroutine's frame while the repository is
// awaited.
QCoro::Task<IpcValue> IpcAnalyticsRepositoryHandler::handle(IpcMethodCall call) {
    if (call.method == QLatin1String("anonymousId")) co_return IpcValue((co_await repository_->anonymousId()).toStdString());
    // Another method is answered with null: an older helper answers a newer window so.
    if (call.method == QLatin1String("clear")) co_await repository_->clear();
    co_return IpcValue();
}

}  // namespace quillane
