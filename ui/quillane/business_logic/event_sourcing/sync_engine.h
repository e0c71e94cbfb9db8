#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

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

    // A window's sendEvent that learns where the event is: stored (nothing), or applied but held
    // in memory only because the file refused the write (a full disk, a folder that cannot be
    // written), then the ULID it is held under. An engine that ends before the file takes it loses
    // it, so the window keeps it until waitUntilStored says it landed and sends it `again`, under
    // that ULID, to the next engine; one sent again that the engine holds or stored already is
    // not applied a second time.
    virtual QCoro::Task<std::optional<QString>> sendWindowEvent(T event, std::optional<QString> ulid, bool again);
    // Completes once none of the events of `ulids` is held in memory any more (each stored, or
    // never held here).
    virtual QCoro::Task<> waitUntilStored(QStringList ulids);
};

// An engine that never holds an event in memory only: every event it took is stored.
template <SyncEvent T>
QCoro::Task<std::optional<QString>> SyncEngine<T>::sendWindowEvent(T event, std::optional<QString> ulid, bool again) {
    (void)again;
    co_await sendEvent(std::move(event), std::move(ulid));
    co_return std::nullopt;
}

template <SyncEvent T>
QCoro::Task<> SyncEngine<T>::waitUntilStored(QStringList ulids) {
    (void)ulids;
    co_return;
}

}  // namespace quillane
