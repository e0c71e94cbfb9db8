#pragma once

#include "kit/async/behavior_subject.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace quillane::testing {

// A documents sync engine for use-case tests: keeps what it is given, split by send kind, with
// the ULID a queued send named; a synchronous send fails with `failure`, a queued one with
// `queuedFailure`, when set. `apply` (when set) applies each queued event locally. Its
// coroutines are compiled once, in the testing library (quillane_document_testing).
class RecordingDocumentsSyncEngine final : public SyncEngine<DocumentEvent> {
public:
    std::vector<DocumentEvent> queued;
    std::vector<std::optional<QString>> queuedUlids;
    std::vector<DocumentEvent> synchronous;
    std::exception_ptr failure;
    std::exception_ptr queuedFailure;
    std::function<QCoro::Task<>(const DocumentEvent&)> apply;
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};

    kit::Stream<SyncingStatus> syncingStatus() override;
    QCoro::Task<> sendEvent(DocumentEvent event, std::optional<QString> ulid) override;
    QCoro::Task<> sendSynchronousEvent(DocumentEvent event, std::optional<QString>) override;
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::vector<DocumentEvent>> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(std::vector<DocumentEvent>) override;
    void resetSyncingStatus() override;
};

}  // namespace quillane::testing
