/*
 * Runs preference calls over one method channel through free coroutines that share ownership of
 * the channel, so a pending call does not depend on the object that started it.
 */
#include "ui/quillane/business_logic/settings/ipc_preference_calls.h"

#include "ui/quillane/ipc/client_method_channel.h"

namespace quillane {

namespace {

// The shared_ptr is taken by value, so the coroutine frame keeps the channel until the reply
// arrives; a member coroutine would hold only `this`.
QCoro::Task<IpcValue> invoked(std::shared_ptr<ClientMethodChannel> channel, QString method, IpcValue arguments) {
    auto calling = channel->invokeMethod(std::move(method), std::move(arguments));
    co_return co_await std::move(calling);
}

// Drops the reply's value, while a failed call still fails the returned task.
QCoro::Task<> answered(QCoro::Task<IpcValue> call) { co_await std::move(call); }

}  // namespace

IpcPreferenceCalls::IpcPreferenceCalls(EngineContext& context, const QString& channel)
    : channel_(std::make_shared<ClientMethodChannel>(context, channel)) {}

QCoro::Task<> IpcPreferenceCalls::call(const QString& method, IpcValue arguments) const { return answered(invoke(method, std::move(arguments))); }

QCoro::Task<IpcValue> IpcPreferenceCalls::invoke(const QString& method, IpcValue arguments) const {
    return invoked(channel_, method, std::move(arguments));
}

kit::Stream<IpcValue> IpcPreferenceCalls::receive(const QString& method) const { return channel_->receiveBroadcastStream(method); }

}  // namespace quillane
