#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>
#include <vector>

namespace quillane {

// A domain's sync engine as its users see it: use cases, the UI process's IPC engines and test
// doubles include this header; only what builds a ZynSyncEngine includes zyn_sync_engine.h (its
// template members and everything they use).
template <SyncEvent T>
class SyncEngine {
public:
    virtual ~SyncEngine() = default;
    virtual kit::Stream<SyncingStatus> syncingStatus() = 0;
    virtual QCoro::Task<> sendEvent(T event, std::optional<QString> ulid = std::nullopt) = 0;
    virtual QCoro::Task<> sendSynchronousEvent(T event, std::optional<QString> ulid = std::nullopt) = 0;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    virtual QCoro::Task<std::vector<T>> requestSyncEvents() = 0;
    virtual QCoro::Task<> handleSyncEvents(std::vector<T> events) = 0;
    virtual void resetSyncingStatus() = 0;
};

}  // namespace quillane
