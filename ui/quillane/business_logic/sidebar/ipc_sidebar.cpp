/*
 * Carries the sidebar's state between a window and the server engine over one named channel. On
 * the window's side, setters send their value as a JSON message and the watch methods decode the
 * server's broadcast streams; initialize() feeds two of those streams into the copies that the
 * getters answer from. On the server's side, the handler decodes each call, applies it to the
 * wrapped repository and streams that repository's values back. Method names and JSON shapes are
 * matched by hand on both sides, so they have to change together.
 */
#include "ui/quillane/business_logic/sidebar/ipc_sidebar.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"

namespace quillane {

namespace {

// Refuses anything but a real JSON boolean, so 1 or "true" is an error and not converted. The name
// serves only to tell the reader of the error which value was bad.
bool boolOf(const kit::Json& json, const char* name) {
    if (!json.is_boolean()) throw kit::ArgumentError(kit::dumpJsonText(json), QString::fromLatin1(name), QStringLiteral("Expected a boolean"));
    return json.get<bool>();
}

std::vector<SidebarItem> collapsedOf(const kit::Json& json) { return sidebarItemsFromJson(json, "collapsedSidebarItems", "SidebarRepository"); }

}  // namespace

IpcSidebarRepository::IpcSidebarRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kSidebarRepositoryChannel)) {}

IpcSidebarRepository::~IpcSidebarRepository() = default;

QCoro::Task<> IpcSidebarRepository::initialize() {
    // Counts first values, not events. If groups arrive twice and then both flags once, pending
    // goes 3, 2, 2, 1, 0: the second groups event finds its flag already false and returns. The
    // completer is therefore completed once only.
    struct Arrivals {
        int pending = 3;
        kit::Completer<void> done;
        void arrived(bool& first) {
            if (!first) return;
            first = false;
            if (--pending == 0) done.complete();
        }
    };
    // The callbacks stay in subscriptions_ after this coroutine has finished, so the counter and
    // the flags are shared and captured by value. References to locals would dangle at the next
    // event.
    auto arrivals = std::make_shared<Arrivals>();
    auto firstGroups = std::make_shared<bool>(true);
    auto firstVisible = std::make_shared<bool>(true);
    auto firstForceHide = std::make_shared<bool>(true);
    // The copy is stored before the arrival is reported, so whoever awaits initialize() finds it
    // filled. Capturing this relies on subscriptions_ being the last member: it is destroyed
    // first, before the copies the callbacks write to.
    subscriptions_.push_back(watchSidebarGroups().listen([this, arrivals, firstGroups](const SidebarGroups& groups) {
        groups_ = groups;
        arrivals->arrived(*firstGroups);
    }));
    subscriptions_.push_back(watchVisible().listen([this, arrivals, firstVisible](bool visible) {
        visible_ = visible;
        arrivals->arrived(*firstVisible);
    }));
    // The interface has no getter for forceHide, so no copy is kept and only the arrival counts.
    subscriptions_.push_back(watchForceHide().listen([arrivals, firstForceHide](bool) { arrivals->arrived(*firstForceHide); }));
    co_await arrivals->done.future();
}

// No stream brings this number from the server, so a value set by another window does not show up
// here.
std::int64_t IpcSidebarRepository::sequenceId() {
    if (!sequenceId_) throw kit::StateError(QStringLiteral("The sidebar's sequence id is not known in this engine"));
    return *sequenceId_;
}

SidebarGroups IpcSidebarRepository::sidebarGroups() {
    if (!groups_) throw kit::StateError(QStringLiteral("The sidebar's groups have not arrived yet"));
    return *groups_;
}

void IpcSidebarRepository::send(const QString& method, kit::Json arguments) {
    const auto channel = channel_;
    const IpcValue value = jsonToIpcValue(arguments);
    // The lambda captures nothing on purpose. Its closure is a temporary that may be gone while
    // the coroutine is still suspended, whereas parameters live in the coroutine's own frame. The
    // shared channel also stays alive if the proxy is destroyed during the call.
    kit::startDetached([](std::shared_ptr<ClientMethodChannel> channel, QString method, IpcValue value) -> QCoro::Task<> {
        co_await channel->invokeMethod(std::move(method), std::move(value));
    }(channel, method, value));
}

void IpcSidebarRepository::setSequenceId(std::int64_t sequenceId) {
    sequenceId_ = sequenceId;
    send(QStringLiteral("setSequenceId"), sequenceId);
}

void IpcSidebarRepository::setSidebarGroups(SidebarGroups groups) {
    // Encoding comes first because the move below leaves groups without a dependable value.
    send(QStringLiteral("setSidebarGroups"), sidebarGroupsJson(groups));
    groups_ = std::move(groups);
}

void IpcSidebarRepository::setVisible(bool visible) {
    visible_ = visible;
    send(QStringLiteral("setVisible"), visible);
}

void IpcSidebarRepository::setForceHide(bool forceHide) { send(QStringLiteral("setForceHide"), forceHide); }

// Both values travel as one array, the item first and the flag second; handle() reads them by
// position and insists on exactly two.
void IpcSidebarRepository::setSidebarItemCollapsed(SidebarItem item, bool collapsed) {
    kit::Json arguments = kit::Json::array();
    arguments.push_back(item.toJson());
    arguments.push_back(collapsed);
    send(QStringLiteral("setSidebarItemCollapsed"), std::move(arguments));
}

kit::Stream<SidebarGroups> IpcSidebarRepository::watchSidebarGroups() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchSidebarGroups")),
                    [](const IpcValue& value) { return sidebarGroupsFromJson(ipcValueToJson(value)); });
}
kit::Stream<bool> IpcSidebarRepository::watchVisible() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchVisible")),
                    [](const IpcValue& value) { return boolOf(ipcValueToJson(value), "visible"); });
}
kit::Stream<bool> IpcSidebarRepository::watchForceHide() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchForceHide")),
                    [](const IpcValue& value) { return boolOf(ipcValueToJson(value), "forceHide"); });
}
kit::Stream<std::vector<SidebarItem>> IpcSidebarRepository::watchCollapsedSidebarItems() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchCollapsedSidebarItems")),
                    [](const IpcValue& value) { return collapsedOf(ipcValueToJson(value)); });
}

QCoro::Task<> IpcSidebarRepository::clear() {
    // The copies are reset before the wait, so getters already answer 0, no groups and visible
    // while the call is under way. Unlike the setters, this call waits for the server's reply.
    sequenceId_ = 0;
    groups_ = SidebarGroups{};
    visible_ = true;
    co_await channel_->invokeMethod(QStringLiteral("clear"));
}

// The callbacks below use this, which is why channel_ is declared last: it is destroyed first,
// while the repository and the subscriptions still exist.
IpcSidebarRepositoryHandler::IpcSidebarRepositoryHandler(EngineContext& context, std::shared_ptr<SidebarRepository> repository)
    : repository_(std::move(repository)), channel_(std::make_unique<ServerMethodChannel>(context, kSidebarRepositoryChannel)) {
    channel_->setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { co_return handle(call); });
    channel_->setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            const QString method = sink->method();
            if (method == QLatin1String("watchSidebarGroups")) {
                // Keyed by the sink and not by the method, so that several listeners can watch the
                // same stream and each can be cancelled alone.
                subscriptions_[sink->id()] = serveStream(repository_->watchSidebarGroups(), sink,
                                                         [](const SidebarGroups& groups) { return jsonToIpcValue(sidebarGroupsJson(groups)); });
            } else if (method == QLatin1String("watchVisible")) {
                subscriptions_[sink->id()] = serveStream(repository_->watchVisible(), sink, [](bool value) { return IpcValue(value); });
            } else if (method == QLatin1String("watchForceHide")) {
                subscriptions_[sink->id()] = serveStream(repository_->watchForceHide(), sink, [](bool value) { return IpcValue(value); });
            } else if (method == QLatin1String("watchCollapsedSidebarItems")) {
                subscriptions_[sink->id()] = serveStream(repository_->watchCollapsedSidebarItems(), sink, [](const std::vector<SidebarItem>& items) {
                    return jsonToIpcValue(sidebarItemsJson(items));
                });
            } else {
                // The error goes out before the close, so the listener learns the reason before
                // the stream ends. Nothing is stored for this sink, and erasing an absent id later
                // does no harm.
                sink->addError(std::make_exception_ptr(
                    kit::ArgumentError(method, QStringLiteral("sink.method"), QStringLiteral("Cannot register event sink handler!"))));
                sink->close();
            }
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

IpcSidebarRepositoryHandler::~IpcSidebarRepositoryHandler() = default;

IpcValue IpcSidebarRepositoryHandler::handle(const IpcMethodCall& call) {
    const QString& method = call.method;
    const kit::Json arguments = ipcValueToJson(call.arguments);
    if (method == QLatin1String("clear")) {
        // handle() is not a coroutine and cannot await, so the reply does not wait for the
        // repository's clear to finish.
        kit::startDetached(repository_->clear());
    } else if (method == QLatin1String("setSequenceId")) {
        if (!arguments.is_number_integer()) throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("sequenceId"), QStringLiteral("Expected an integer"));
        repository_->setSequenceId(arguments.get<std::int64_t>());
    } else if (method == QLatin1String("setSidebarGroups")) {
        repository_->setSidebarGroups(sidebarGroupsFromJson(arguments));
    } else if (method == QLatin1String("setVisible")) {
        repository_->setVisible(boolOf(arguments, "visible"));
    } else if (method == QLatin1String("setForceHide")) {
        repository_->setForceHide(boolOf(arguments, "forceHide"));
    } else if (method == QLatin1String("setSidebarItemCollapsed")) {
        // Checked before indexing, since the lines below read elements 0 and 1.
        if (!arguments.is_array() || arguments.size() != 2) {
            throw kit::ArgumentError(kit::dumpJsonText(arguments), QStringLiteral("arguments"), QStringLiteral("Expected [item, collapsed]"));
        }
        SidebarItem item = SidebarItem::fromJson(arguments[0]);
        // Both parts are decoded before the repository is called, so a bad flag leaves the record
        // untouched.
        const bool collapsed = boolOf(arguments[1], "collapsed");
        repository_->setSidebarItemCollapsed(std::move(item), collapsed);
    } else {
        throw cannotHandleMethodCall(method);
    }
    // Accepted calls reply with an empty value; changed state reaches the windows through the
    // watched streams.
    return IpcValue();
}

}  // namespace quillane

// Stands outside the namespace, hence the qualified name. It belongs with the header's
// QUILLANE_EXTERN_IPC_SYNC_DOMAIN line for the same event type.
QUILLANE_INSTANTIATE_IPC_SYNC_DOMAIN(quillane::SidebarEvent);
