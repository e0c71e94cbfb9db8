#include "ui/quillane/business_logic/delta_documents/ipc_realtime_document_sync_engine.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/ipc_json_arguments.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/held_until_stored.h"
#include "ui/quillane/ipc/ipc_connection_state.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QUuid>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace quillane {

namespace {

QString requiredText(const kit::Json& json, const char* key) {
    return QString::fromStdString(delta_ipc::requiredArgument(json, key).get<std::string>());
}

kit::Json originsJson(const QSet<QString>& origins) {
    QStringList sorted(origins.begin(), origins.end());
    sorted.sort();
    kit::Json list = kit::Json::array();
    for (const auto& origin : sorted) list.push_back(origin.toStdString());
    return list;
}

QSet<QString> originsOf(const kit::Json& json) {
    QSet<QString> origins;
    for (const auto& origin : delta_ipc::requiredArgument(json, "origins")) origins.insert(QString::fromStdString(origin.get<std::string>()));
    return origins;
}

QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Calls nobody waits for: a failure (the other side gone) has no one to tell.
void sendDetached(QCoro::Task<IpcValue> call) {
    kit::startDetached(std::move(call), [](std::exception_ptr) {});
}

}  // namespace

// A named change is the window's until a helper has stored it: until then it is in here, in the
// order the editor made it. A helper answers once it has applied the change: stored, or held in
// its memory because the file refused the write (a full disk), in which case the change stays
// here until that helper says it landed. When the helper goes away, every change in here goes
// again, in order and under its id, to the one that comes next: that one applies each unless
// the one that died had stored it. It knows nothing of the window's observers, so each goes as
// made on the body it holds.
class IpcRealtimeDocumentSyncEngine::Outbox final : public std::enable_shared_from_this<Outbox> {
public:
    explicit Outbox(std::shared_ptr<ClientMethodChannel> channel) : channel_(std::move(channel)) {}

    struct Change {
        QString id;
        kit::Json arguments;
        bool held = false;
        kit::Completer<void> answered;
    };

    QCoro::Task<> push(QString id, kit::Json arguments) {
        auto change = std::make_shared<Change>();
        change->id = std::move(id);
        change->arguments = std::move(arguments);
        changes_.push_back(change);
        kit::startDetached(send(change));
        auto answered = change->answered.future();
        co_await std::move(answered);
    }

    // The helper went away: what it answered or not goes to the next one. Called before the
    // calls to the one that died fail, so the sends queue, in order, for the connection to come.
    void helperLost() {
        ++generation_;
        for (const auto& change : changes_) {
            change->arguments.erase("observerId");
            change->arguments.erase("revision");
            kit::startDetached(send(change));
        }
    }

private:
    QCoro::Task<> send(std::shared_ptr<Change> change) {
        const auto self = shared_from_this();
        for (;;) {
            const std::int64_t generation = generation_;
            IpcValue reply;
            std::exception_ptr failure;
            auto sending = channel_->invokeMethod(QStringLiteral("pushLocalChange"), jsonToIpcValue(change->arguments));
            try {
                reply = co_await std::move(sending);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!contains(change)) co_return;
            if (failure && lostTheHelper(failure)) {
                // helperLost sent it again already; a host that refused the call without the
                // connection going down gets it once more.
                if (generation != generation_) co_return;
                continue;
            }
            if (generation != generation_) co_return;
            if (failure) {
                remove(change);
                change->answered.completeError(failure);
                co_return;
            }
            const kit::Json answer = ipcValueToJson(reply);
            if (answer.is_object() && answer.value("held", false)) {
                change->held = true;
                change->answered.complete();
                kit::startDetached(watchHeld());
                co_return;
            }
            remove(change);
            change->answered.complete();
            co_return;
        }
    }

    // Waits, with the helper that holds them, for the held changes to land; each is let go then.
    // A wait that ends with its helper lets nothing go: the next helper answers the changes sent
    // again, and a held answer there watches again.
    QCoro::Task<> watchHeld() {
        if (watching_) co_return;
        watching_ = true;
        const auto self = shared_from_this();
        const auto current = [this] { return generation_; };
        auto waiting = waitUntilHeldItemsAreStored(channel_, QStringLiteral("changeIds"), current, [this](std::int64_t) {
            std::vector<std::shared_ptr<Change>> held;
            HeldItems items;
            for (const auto& change : changes_) {
                if (!change->held) continue;
                held.push_back(change);
                items.ids.push_back(change->id);
            }
            items.letGo = [this, held = std::move(held)] {
                for (const auto& change : held) remove(change);
            };
            return items;
        });
        co_await std::move(waiting);
        watching_ = false;
    }

    bool contains(const std::shared_ptr<Change>& change) const {
        return std::find(changes_.begin(), changes_.end(), change) != changes_.end();
    }
    void remove(const std::shared_ptr<Change>& change) { changes_.erase(std::remove(changes_.begin(), changes_.end(), change), changes_.end()); }

    std::shared_ptr<ClientMethodChannel> channel_;
    std::deque<std::shared_ptr<Change>> changes_;
    std::int64_t generation_ = 0;
    bool watching_ = false;
};

IpcRealtimeDocumentSyncEngine::IpcRealtimeDocumentSyncEngine(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kRealtimeDocumentSyncEngineChannel)), outbox_(std::make_shared<Outbox>(channel_)) {
    connectionListener_ = channel_->connectionState().addListener(
        [lost = helpersLost_, outbox = std::weak_ptr<Outbox>(outbox_), channel = std::weak_ptr<ClientMethodChannel>(channel_)] {
            const auto c = channel.lock();
            if (!c || c->connectionState().value() != IpcConnectionState::disconnected) return;
            ++*lost;
            if (const auto o = outbox.lock()) o->helperLost();
        });
    channel_->setMethodCallHandler([this](IpcMethodCall call) -> QCoro::Task<IpcValue> {
        const QString& method = call.method;
        if (method == QLatin1String("PatchDocumentCallback#call()")) {
            const kit::Json args = ipcValueToJson(call.arguments);
            const QString id = requiredText(args, "patchDocumentCallbackId");
            const auto found = patches_.find(id);
            if (found == patches_.end()) throw kit::StateError(QStringLiteral("No patch callback with the id ") + id);
            auto patch = std::move(found->second);
            patches_.erase(found);
            const kit::Delta old = kit::Delta::fromJson(delta_ipc::requiredArgument(args, "oldDocument"));
            const kit::Delta patched = co_await patch(old);
            co_return jsonToIpcValue(patched.toJson());
        }
        const bool replaced = method == QLatin1String("DeltaDocumentObserver#onDocumentReplaced");
        const bool changed = method == QLatin1String("DeltaDocumentObserver#onDocumentChanged");
        const bool rejected = method == QLatin1String("DeltaDocumentObserver#onPushedDocumentChangeRejected");
        if (!replaced && !changed && !rejected) throw kit::StateError(QStringLiteral("Unknown method: ") + method);
        const QString id = ipcTextArgument(call.arguments, "observerId");
        std::shared_ptr<DeltaDocumentObserver> observer;
        for (const auto& [observerId, o] : observers_) {
            if (observerId == id) observer = o;
        }
        // An observer detached meanwhile is no longer told anything.
        if (!observer) co_return IpcValue();
        // The body or change comes as its JSON text (ForwardingObserver::tell), read here once.
        if (replaced) observer->onDocumentReplaced(delta_ipc::deltaTextArgument(call.arguments, "document"));
        if (changed) observer->onDocumentChanged(delta_ipc::deltaTextArgument(call.arguments, "change"));
        if (rejected) observer->onPushedDocumentChangeRejected(delta_ipc::deltaTextArgument(call.arguments, "revertingChange"));
        co_return IpcValue();
    });
}

IpcRealtimeDocumentSyncEngine::~IpcRealtimeDocumentSyncEngine() {
    if (connectionListener_ >= 0) channel_->connectionState().removeListener(connectionListener_);
}

bool IpcRealtimeDocumentSyncEngine::helperAway() const { return channel_->connectionState().value() != IpcConnectionState::connected; }

void IpcRealtimeDocumentSyncEngine::send(const QString& method, kit::Json arguments) {
    sendDetached(channel_->invokeMethod(method, jsonToIpcValue(arguments)));
}

QCoro::Task<> IpcRealtimeDocumentSyncEngine::attachObserver(DocumentIdentifier identifier, std::shared_ptr<DeltaDocumentObserver> observer) {
    const QString id = freshId();
    observers_.emplace_back(id, std::move(observer));
    send(QStringLiteral("attachObserver"), kit::Json{{"identifier", identifier.toJson()}, {"observerId", id.toStdString()}});
    co_return;
}

void IpcRealtimeDocumentSyncEngine::detachObserver(const DocumentIdentifier& identifier, const std::shared_ptr<DeltaDocumentObserver>& observer) {
    const auto found = std::find_if(observers_.begin(), observers_.end(), [&](const auto& entry) { return entry.second == observer; });
    if (found == observers_.end()) {
        throw kit::ArgumentError(std::nullopt, QStringLiteral("observerId"), QStringLiteral("The observer was never attached."));
    }
    const QString id = found->first;
    observers_.erase(found);
    send(QStringLiteral("detachObserver"), kit::Json{{"identifier", identifier.toJson()}, {"observerId", id.toStdString()}});
}

kit::Json IpcRealtimeDocumentSyncEngine::pushArguments(const kit::Delta& change, const DocumentIdentifier& identifier,
                                                       const QSet<QString>& origins) {
    // A window always asks for the default retries.
    return kit::Json{{"identifier", identifier.toJson()},
                     {"change", change.toJson()},
                     {"origins", originsJson(origins)},
                     {"retryOptions", {{"maxAttempts", 8}, {"jitter", 0.25}}}};
}

QCoro::Task<> IpcRealtimeDocumentSyncEngine::pushLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                                             JobRetryOptions) {
    co_await channel_->invokeMethod(QStringLiteral("pushLocalChange"), jsonToIpcValue(pushArguments(change, identifier, origins)));
}

QCoro::Task<> IpcRealtimeDocumentSyncEngine::pushObservedLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                                                     std::shared_ptr<DeltaDocumentObserver> observer, std::int64_t revision) {
    // The change is the window's until a helper has stored it (the outbox).
    const QString changeId = freshId();
    kit::Json arguments = pushArguments(change, identifier, origins);
    arguments["changeId"] = changeId.toStdString();
    const auto found = std::find_if(observers_.begin(), observers_.end(), [&](const auto& entry) { return entry.second == observer; });
    if (found != observers_.end()) {
        arguments["observerId"] = found->first.toStdString();
        arguments["revision"] = revision;
    }
    auto pushing = outbox_->push(changeId, std::move(arguments));
    co_await std::move(pushing);
}

void IpcRealtimeDocumentSyncEngine::notifyPushedChangeRejected(const DocumentIdentifier& identifier, const kit::Delta& revertingChange) {
    send(QStringLiteral("notifyPushedChangeRejected"), kit::Json{{"identifier", identifier.toJson()}, {"revertingChange", revertingChange.toJson()}});
}

void IpcRealtimeDocumentSyncEngine::onFullDocumentReceived(const kit::Delta& contents, const DocumentIdentifier& identifier,
                                                           const DateTime& lastUpdated, std::int64_t version) {
    send(QStringLiteral("onFullDocumentReceived"), kit::Json{{"identifier", identifier.toJson()},
                                                             {"lastUpdated", converters::dateTimeToSql(lastUpdated).toStdString()},
                                                             {"version", version},
                                                             {"contents", contents.toJson()}});
}

void IpcRealtimeDocumentSyncEngine::applyRemoteChanges(const std::vector<DeltaDocumentUpdate>& updates) {
    kit::Json changes = kit::Json::array();
    for (const auto& update : updates) changes.push_back(update.toJson());
    send(QStringLiteral("applyRemoteChanges"), kit::Json{{"changes", changes}});
}

void IpcRealtimeDocumentSyncEngine::createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) {
    send(QStringLiteral("createInitialDocument"), kit::Json{{"identifier", identifier.toJson()}, {"origins", originsJson(origins)}});
}

QCoro::Task<> IpcRealtimeDocumentSyncEngine::patchDocument(DocumentIdentifier identifier, QSet<QString> origins, PatchFunction patch) {
    const QString id = freshId();
    patches_[id] = std::move(patch);
    const kit::Json arguments{{"identifier", identifier.toJson()}, {"origins", originsJson(origins)}, {"patchDocumentCallbackId", id.toStdString()}};
    co_await channel_->invokeMethod(QStringLiteral("patchDocument"), jsonToIpcValue(arguments));
}

QCoro::Task<> IpcRealtimeDocumentSyncEngine::patchDocuments(std::vector<DocumentIdentifier> identifiers, QSet<QString> origins,
                                                            PatchFunction patch) {
    kit::Json ids = kit::Json::array();
    kit::Json callbackIds = kit::Json::array();
    for (const auto& identifier : identifiers) {
        const QString id = freshId();
        patches_[id] = patch;
        ids.push_back(identifier.toJson());
        callbackIds.push_back(id.toStdString());
    }
    const kit::Json arguments{{"identifiers", ids}, {"origins", originsJson(origins)}, {"patchDocumentCallbackIds", callbackIds}};
    co_await channel_->invokeMethod(QStringLiteral("patchDocuments"), jsonToIpcValue(arguments));
}

// Stands for a window's observer at the server's engine: tells that window, by its observer id.
// It numbers what it tells and keeps what the window may not have taken in yet, so that a change
// the window pushed can be rebased past the notifications that crossed it.
class IpcRealtimeDocumentSyncEngineHandler::ForwardingObserver final : public DeltaDocumentObserver {
public:
    // Notifications kept for a window that pushes nothing; a push older than these goes as it is.
    static constexpr std::size_t kKeptNotifications = 512;

    ForwardingObserver(QString clientId, std::weak_ptr<ServerMethodChannel> channel, QString observerId, DocumentIdentifier identifier)
        : clientId_(std::move(clientId)), channel_(std::move(channel)), observerId_(std::move(observerId)), identifier_(std::move(identifier)) {}
    const QString& clientId() const { return clientId_; }
    const DocumentIdentifier& identifier() const { return identifier_; }

    void onDocumentReplaced(const kit::Delta& contents) override {
        tell("DeltaDocumentObserver#onDocumentReplaced", "document", contents, true);
    }
    void onDocumentChanged(const kit::Delta& change) override { tell("DeltaDocumentObserver#onDocumentChanged", "change", change, false); }
    void onPushedDocumentChangeRejected(const kit::Delta& revertingChange) override {
        tell("DeltaDocumentObserver#onPushedDocumentChangeRejected", "revertingChange", revertingChange, false);
    }

    // The window's change, made after it had taken in `revision` notifications, rebased past the
    // ones told since (they win ties, as the window let them); none when one of them replaced
    // the body the change was made on.
    //
    // The window takes those notifications in rebased past this change, which it had made before
    // them; a later change of the window that crosses them too is made on that form, so the kept
    // notifications become it.
    std::optional<kit::Delta> rebase(kit::Delta change, std::int64_t revision) {
        while (!told_.empty() && told_.front().number <= revision) told_.pop_front();
        if (told_.empty() || told_.front().number != revision + 1) return change;
        for (const auto& notification : told_) {
            if (notification.replaced) return std::nullopt;
        }
        for (auto& notification : told_) {
            kit::Delta seenByTheWindow = change.transform(notification.change, false);
            change = notification.change.transform(change, true);
            notification.change = std::move(seenByTheWindow);
        }
        return change;
    }

private:
    struct Told {
        std::int64_t number;
        bool replaced;
        kit::Delta change;
    };

    void tell(const char* method, const char* key, const kit::Delta& delta, bool replaced) {
        told_.push_back(Told{++count_, replaced, replaced ? kit::Delta() : delta});
        if (told_.size() > kKeptNotifications) told_.pop_front();
        const auto channel = channel_.lock();
        if (!channel) return;
        // The delta goes as its JSON text in one value: a body of thousands of lines as codec maps
        // cost both processes more than the text.
        panecraft::ValueMap arguments;
        arguments.insert(IpcValue("observerId"), IpcValue(observerId_.toStdString()));
        arguments.insert(IpcValue(key), delta_ipc::deltaTextValue(delta));
        sendDetached(channel->invokeMethod(clientId_, QString::fromLatin1(method), IpcValue(std::move(arguments))));
    }

    QString clientId_;
    std::weak_ptr<ServerMethodChannel> channel_;
    QString observerId_;
    DocumentIdentifier identifier_;
    std::int64_t count_ = 0;
    std::deque<Told> told_;
};

namespace {

RealtimeDocumentSyncEngine::PatchFunction callingBack(std::weak_ptr<ServerMethodChannel> channel, QString clientId,
                                                      std::function<QString()> nextCallbackId) {
    return [channel, clientId, nextCallbackId](kit::Delta old) -> QCoro::Task<kit::Delta> {
        const auto server = channel.lock();
        if (!server) throw kit::StateError(QStringLiteral("The sync engine's channel is gone."));
        const kit::Json arguments{{"patchDocumentCallbackId", nextCallbackId().toStdString()}, {"oldDocument", old.toJson()}};
        const IpcValue result = co_await server->invokeMethod(clientId, QStringLiteral("PatchDocumentCallback#call()"), jsonToIpcValue(arguments));
        co_return kit::Delta::fromJson(ipcValueToJson(result));
    };
}

}  // namespace

IpcRealtimeDocumentSyncEngineHandler::IpcRealtimeDocumentSyncEngineHandler(EngineContext& context,
                                                                           std::function<std::shared_ptr<RealtimeDocumentSyncEngine>()> engine)
    : engine_(std::move(engine)), channel_(std::make_shared<ServerMethodChannel>(context, kRealtimeDocumentSyncEngineChannel)) {
    std::weak_ptr<ServerMethodChannel> weakChannel = channel_;
    channel_->setMethodCallHandler([this, weakChannel](const QString& clientId, IpcMethodCall call) -> QCoro::Task<IpcValue> {
        auto engine = engine_();
        const kit::Json args = ipcValueToJson(call.arguments);
        const QString& method = call.method;
        if (method == QLatin1String("attachObserver")) {
            const QString id = requiredText(args, "observerId");
            const auto identifier = DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier"));
            auto forwarder = std::make_shared<ForwardingObserver>(clientId, weakChannel, id, identifier);
            observers_[id] = forwarder;
            kit::startDetached(engine->attachObserver(identifier, forwarder));
        } else if (method == QLatin1String("detachObserver")) {
            const QString id = requiredText(args, "observerId");
            const auto found = observers_.find(id);
            if (found == observers_.end()) throw kit::StateError(QStringLiteral("No observer with the id ") + id);
            const std::shared_ptr<DeltaDocumentObserver> forwarder = found->second;
            observers_.erase(found);
            engine->detachObserver(DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier")), forwarder);
        } else if (method == QLatin1String("pushLocalChange")) {
            JobRetryOptions retry;
            if (args.contains("retryOptions") && args["retryOptions"].is_object()) {
                retry.maxAttempts = args["retryOptions"].value("maxAttempts", retry.maxAttempts);
                retry.jitter = args["retryOptions"].value("jitter", retry.jitter);
            }
            std::optional<kit::Delta> change = kit::Delta::fromJson(delta_ipc::requiredArgument(args, "change"));
            std::shared_ptr<ForwardingObserver> from;
            if (args.contains("observerId") && args.contains("revision")) {
                const auto found = observers_.find(requiredText(args, "observerId"));
                if (found != observers_.end()) {
                    from = found->second;
                    change = from->rebase(std::move(*change), args["revision"].get<std::int64_t>());
                }
            }
            std::optional<QString> named;
            if (args.contains("changeId")) named = requiredText(args, "changeId");
            // A change made on a body that was replaced since is dropped: the window dropped it too.
            if (change) {
                // Arguments built before the co_await: g++ 12 destroys temporaries of a co_await
                // expression twice.
                auto identifier = DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier"));
                auto origins = originsOf(args);
                if (from) {
                    auto changeId = named;
                    co_await engine->pushObservedWindowChange(std::move(*change), std::move(identifier), std::move(origins), std::move(changeId),
                                                              std::move(from), retry);
                } else if (named) {
                    auto changeId = *named;
                    co_await engine->pushNamedLocalChange(std::move(*change), std::move(identifier), std::move(origins), std::move(changeId),
                                                          retry);
                } else {
                    co_await engine->pushLocalChange(std::move(*change), std::move(identifier), std::move(origins), retry);
                }
            }
            // Applied and answered, but only in this helper's memory (the file refused it): the
            // window keeps it and hands it to the next helper should this one die before it lands.
            if (named && engine->holdsUnstoredChange(*named)) {
                kit::Json held = kit::Json::object();
                held["held"] = true;
                co_return jsonToIpcValue(held);
            }
        } else if (method == QLatin1String("waitUntilStored")) {
            QStringList ids;
            for (const auto& id : delta_ipc::requiredArgument(args, "changeIds")) ids << QString::fromStdString(id.get<std::string>());
            auto waiting = engine->waitUntilStored(std::move(ids));
            co_await std::move(waiting);
        } else if (method == QLatin1String("notifyPushedChangeRejected")) {
            engine->notifyPushedChangeRejected(DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier")),
                                               kit::Delta::fromJson(delta_ipc::requiredArgument(args, "revertingChange")));
        } else if (method == QLatin1String("onFullDocumentReceived")) {
            engine->onFullDocumentReceived(kit::Delta::fromJson(delta_ipc::requiredArgument(args, "contents")),
                                           DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier")),
                                           converters::dateTimeFromSql(requiredText(args, "lastUpdated")), delta_ipc::requiredArgument(args, "version").get<std::int64_t>());
        } else if (method == QLatin1String("applyRemoteChanges")) {
            std::vector<DeltaDocumentUpdate> updates;
            for (const auto& update : delta_ipc::requiredArgument(args, "changes")) updates.push_back(DeltaDocumentUpdate::fromJson(update));
            engine->applyRemoteChanges(updates);
        } else if (method == QLatin1String("createInitialDocument")) {
            engine->createInitialDocument(DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier")), originsOf(args));
        } else if (method == QLatin1String("patchDocument")) {
            const QString id = requiredText(args, "patchDocumentCallbackId");
            auto identifier = DocumentIdentifier::fromJson(delta_ipc::requiredArgument(args, "identifier"));
            auto origins = originsOf(args);
            auto patch = callingBack(weakChannel, clientId, [id] { return id; });
            co_await engine->patchDocument(std::move(identifier), std::move(origins), std::move(patch));
        } else if (method == QLatin1String("patchDocuments")) {
            std::vector<DocumentIdentifier> identifiers;
            for (const auto& identifier : delta_ipc::requiredArgument(args, "identifiers")) identifiers.push_back(DocumentIdentifier::fromJson(identifier));
            auto ids = std::make_shared<std::vector<QString>>();
            for (const auto& id : delta_ipc::requiredArgument(args, "patchDocumentCallbackIds")) ids->push_back(QString::fromStdString(id.get<std::string>()));
            // Each call of the patch function takes the first id not yet taken.
            auto taken = std::make_shared<std::size_t>(0);
            const auto next = [ids, taken]() -> QString {
                if (*taken >= ids->size()) throw kit::StateError(QStringLiteral("More patch calls than callback ids."));
                return (*ids)[(*taken)++];
            };
            auto origins = originsOf(args);
            auto patch = callingBack(weakChannel, clientId, next);
            co_await engine->patchDocuments(std::move(identifiers), std::move(origins), std::move(patch));
        }
        // Another method is answered with null: an older helper answers a newer window so.
        co_return IpcValue();
    });
    // A window that went away is no longer told anything: its forwarders leave the engine.
    channel_->setClientDisconnectedCallback([this](const QString& clientId) {
        for (auto it = observers_.begin(); it != observers_.end();) {
            if (it->second->clientId() != clientId) {
                ++it;
                continue;
            }
            const std::shared_ptr<DeltaDocumentObserver> forwarder = it->second;
            if (auto engine = engine_()) engine->detachObserver(it->second->identifier(), forwarder);
            it = observers_.erase(it);
        }
    });
}

IpcRealtimeDocumentSyncEngineHandler::~IpcRealtimeDocumentSyncEngineHandler() = default;

std::shared_ptr<void> serveRealtimeDocumentSyncEngine(EngineContext& context,
                                                      std::function<std::shared_ptr<RealtimeDocumentSyncEngine>()> engine) {
    return std::make_shared<IpcRealtimeDocumentSyncEngineHandler>(context, std::move(engine));
}

}  // namespace quillane
