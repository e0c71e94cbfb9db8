/*
 * Lets tests of use cases see which initial bodies were started without running any sync. Starting
 * a body appends its identifier and origins to a public vector, in call order and with repeats
 * kept, and the other overrides throw through one shared helper.
 */
#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"

#include <utility>
#include <vector>

namespace quillane::testing {

// Records the bodies that use cases start; every other part of the rich-text sync fails, so a
// test that reaches one learns it at once.
struct RecordingDocumentSyncEngine final : RealtimeDocumentSyncEngine {
    std::vector<std::pair<DocumentIdentifier, QSet<QString>>> created;
    void createInitialDocument(DocumentIdentifier identifier, QSet<QString> origins) override {
        created.emplace_back(std::move(identifier), std::move(origins));
    }
    // [[noreturn]] lets the overrides below end without returning a value. Those declared as
    // QCoro::Task<> contain no co_await or co_return, so they are plain functions: the error
    // leaves the call itself, before there is a task to await.
    [[noreturn]] static void unused() { throw kit::StateError(QStringLiteral("not used by these use cases")); }
    QCoro::Task<> attachObserver(DocumentIdentifier, std::shared_ptr<DeltaDocumentObserver>) override { unused(); }
    void detachObserver(const DocumentIdentifier&, const std::shared_ptr<DeltaDocumentObserver>&) override { unused(); }
    QCoro::Task<> pushLocalChange(kit::Delta, DocumentIdentifier, QSet<QString>, JobRetryOptions) override { unused(); }
    void notifyPushedChangeRejected(const DocumentIdentifier&, const kit::Delta&) override { unused(); }
    void onFullDocumentReceived(const kit::Delta&, const DocumentIdentifier&, const DateTime&, std::int64_t) override {
        unused();
    }
    void applyRemoteChanges(const std::vector<DeltaDocumentUpdate>&) override { unused(); }
    QCoro::Task<> patchDocument(DocumentIdentifier, QSet<QString>, PatchFunction) override { unused(); }
    QCoro::Task<> patchDocuments(std::vector<DocumentIdentifier>, QSet<QString>, PatchFunction) override { unused(); }
};

}  // namespace quillane::testing
