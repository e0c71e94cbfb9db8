#pragma once

#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ServerMethodChannel;

inline const QString kRealtimeDocumentSyncEngineChannel = QStringLiteral("RealtimeDocumentSyncEngine");

// A window engine's sync engine: every call goes to the server engine's on
// "RealtimeDocumentSyncEngine"; observer notifications and patch callbacks come back to this
// window only, each by the id it made for them.
class IpcRealtimeDocumentSyncEngine final : public RealtimeDocumentSyncEngine {
public:
    explicit IpcRealtimeDocumentSyncEngine(EngineContext& context);
    ~IpcRealtimeDocumentSyncEngine() override;

    QCoro::Task<> attachObserver(DocumentIdentifier identifier, std::shared_ptr<DeltaDocumentObserver> observer) override;
    // An observer that was never attached is a kit::ArgumentError naming "observerId".
    void detachObserver(const DocumentIdentifier& identifier, const std::shared_ptr<DeltaDocumentObserver>& observer) override;
    QCoro::Task<> pushLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                  JobRetryOptions retryOptions = JobRetryOptions{}) override;
    // Whether the helper is away (the window has no connection to one): what the window shows
    // of a body then goes, and comes again with the next helper.
    bool helperAway() const;
    // How many times a helper went away since this window started.
    std::int64_t helpersLost() const { return *helpersLost_; }
    // Also sends the observer's id and the revision, when the observer is attached here.
    QCoro::Task<> pushObservedLocalChange(kit::Delta change, DocumentIdentifier identifier, QSet<QString> origins,
                                          std::shared_ptr<DeltaDocumentObserver> observer, std::int64_t revision) override;
    void notifyPushedChangeRejected(const DocumentIdentifier& identifier, const kit::Delta& revertingChange) override;
    void onFullDocumentReceived(const kit::Delta& contents, const DocumentIdentifier& identifier, const DateTime& lastUpdated,
                                std::int64_t version) override;
    void applyRemoteChanges(const std::vector<DeltaDocumentUpdate>& updates) override;
    void createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) override;
    QCoro::Task<> patchDocument(DocumentIdentifier identifier, QSet<QString> origins, PatchFunction patch) override;
    QCoro::Task<> patchDocuments(std::vector<DocumentIdentifier> identifiers, QSet<QString> origins, PatchFunction patch) override;

private:
    void send(const QString& method, kit::Json arguments);
    static kit::Json pushArguments(const kit::Delta& change, const DocumentIdentifier& identifier, const QSet<QString>& origins);

    std::shared_ptr<ClientMethodChannel> channel_;
    // Observer ids in the order they were made, so a detach finds the first of an object.
    std::vector<std::pair<QString, std::shared_ptr<DeltaDocumentObserver>>> observers_;
    std::map<QString, PatchFunction> patches_;
    std::shared_ptr<std::int64_t> helpersLost_ = std::make_shared<std::int64_t>(0);
    // The window's named changes that no helper has stored yet, oldest first.
    class Outbox;
    std::shared_ptr<Outbox> outbox_;
    int connectionListener_ = -1;
};

// Serves the server engine's sync engine on "RealtimeDocumentSyncEngine"; another method is
// answered with null.
class IpcRealtimeDocumentSyncEngineHandler {
public:
    // The engine is looked up at each call: the container is complete only after the handlers
    // are made.
    IpcRealtimeDocumentSyncEngineHandler(EngineContext& context, std::function<std::shared_ptr<RealtimeDocumentSyncEngine>()> engine);
    ~IpcRealtimeDocumentSyncEngineHandler();

    class ForwardingObserver;

private:
    std::function<std::shared_ptr<RealtimeDocumentSyncEngine>()> engine_;
    std::shared_ptr<ServerMethodChannel> channel_;
    std::map<QString, std::shared_ptr<ForwardingObserver>> observers_;
};

std::shared_ptr<void> serveRealtimeDocumentSyncEngine(EngineContext& context,
                                                      std::function<std::shared_ptr<RealtimeDocumentSyncEngine>()> engine);

}  // namespace quillane
