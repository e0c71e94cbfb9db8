#pragma once

// The wait a window's outboxes run for what its helper holds in memory only: ask that helper to
// say when those items landed, then let them go.
#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace quillane {

class ClientMethodChannel;

// One round of the wait: the ids of the items a helper holds, and what lets exactly those go
// once that helper said they landed.
struct HeldItems {
    QStringList ids;
    std::function<void()> letGo;
};

// Waits, round after round, for the items the current helper holds to land. `helper()` names
// the current helper (a count of the helpers lost, say); `gather(helper)` gives the items that
// helper holds, and a round with none ends the wait. Each round calls "waitUntilStored" on
// `channel` with {idsKey: ids}; a failed call (gone with its helper) or another helper by the
// time it is answered ends the wait without letting anything go, as the items went again to the
// next helper; otherwise the round's `letGo` runs and the next round gathers again.
// The callables are called only while the wait runs: an owner that holds itself alive while it
// awaits this may capture itself.
QCoro::Task<> waitUntilHeldItemsAreStored(std::shared_ptr<ClientMethodChannel> channel, QString idsKey,
                                          std::function<std::int64_t()> helper,
                                          std::function<HeldItems(std::int64_t helper)> gather);

}  // namespace quillane
