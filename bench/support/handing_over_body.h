#pragma once

// A live body without a backend, for benchmarks of pages that open one: the sync engine hands
// the whole body to the editor that attaches and takes nothing back (the benchmarks make no
// edit), over a presence channel nobody else is on.

#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document_channel.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_service.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include <memory>
#include <utility>

namespace quillane::bench {

class HandingOverEngine final : public RealtimeDocumentSyncEngine {
public:
    explicit HandingOverEngine(kit::Delta body) : body_(std::move(body)) {}
    // The identifier is ignored, so whichever document is asked for, the observer gets the same
    // body. The observer isn't stored, which is why detaching has nothing to undo.
    QCoro::Task<> attachObserver(DocumentIdentifier, std::shared_ptr<DeltaDocumentObserver> observer) override {
        // Runs before the coroutine's first suspension point, and QCoro tasks start eagerly, so
        // the observer has been called by the time attachObserver returns to its caller.
        observer->onDocumentReplaced(body_);
        co_return;
    }
    void detachObserver(const DocumentIdentifier&, const std::shared_ptr<DeltaDocumentObserver>&) override {}
    QCoro::Task<> pushLocalChange(kit::Delta, DocumentIdentifier, QSet<QString>, JobRetryOptions) override { co_return; }
    void notifyPushedChangeRejected(const DocumentIdentifier&, const kit::Delta&) override {}
    void onFullDocumentReceived(const kit::Delta&, const DocumentIdentifier&, const DateTime&, std::int64_t) override {}
    void applyRemoteChanges(const std::vector<DeltaDocumentUpdate>&) override {}
    void createInitialDocument(DocumentIdentifier, QSet<QString>) override {}
    QCoro::Task<> patchDocument(DocumentIdentifier, QSet<QString>, PatchFunction) override { co_return; }
    QCoro::Task<> patchDocuments(std::vector<DocumentIdentifier>, QSet<QString>, PatchFunction) override { co_return; }

private:
    kit::Delta body_;
};

class QuietChannel final : public QuillaneChannel {
public:
    explicit QuietChannel(QString topic) : topic_(std::move(topic)) {}
    const QString& topic() const override { return topic_; }
    QCoro::Task<kit::Json> join() override { co_return kit::Json(); }
    QCoro::Task<> leave() override { co_return; }
    // Reports a timeout immediately instead of waiting out the duration passed in, so a caller
    // sees an unanswered push without the delay.
    QCoro::Task<QuillaneChannelPushResponse> push(QString, kit::Json, std::optional<std::chrono::milliseconds>) override {
        co_return QuillaneChannelPushResponseTimeout{};
    }
    kit::Stream<kit::Json> watch(const QString&) override { return kit::Stream<kit::Json>::never(); }
    kit::Stream<std::vector<UserPresenceData>> watchUserPresences() override { return kit::Stream<std::vector<UserPresenceData>>::never(); }

private:
    QString topic_;
};

class QuietService final : public RealtimeDocumentService {
public:
    QuietService() : RealtimeDocumentService(std::shared_ptr<ZynBackend>()) {}
    // Builds a new channel on each call and keeps none: two calls with one topic give two separate
    // objects.
    std::shared_ptr<ForegroundDeltaDocumentChannel> channel(const QString& topic) override {
        return std::make_shared<ForegroundDeltaDocumentChannel>(std::make_shared<QuietChannel>(topic));
    }
};

}  // namespace quillane::bench
