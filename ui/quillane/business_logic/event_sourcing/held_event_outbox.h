#pragma once

// A window's local events that its helper holds in memory only, kept in the window until that
// helper says they landed.
#include "kit/json/json.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace quillane {

// The resources (a task, a list...) of the events this process's outboxes keep because their
// helper holds them in memory only: what the windows show of those is the user's change, not the
// stored row, until it lands. One per process.
class HeldLocalChanges {
public:
    using Listener = std::function<void(const QString& resource)>;

    static HeldLocalChanges& shared();

    bool holds(const QString& resource) const { return held_.contains(resource); }
    void hold(const QString& resource);
    // Listeners hear of a resource once none of its events is held any more.
    void release(const QString& resource);
    int addListener(Listener listener);
    void removeListener(int id);

private:
    QHash<QString, int> held_;
    std::map<int, Listener> listeners_;
    int nextId_ = 0;
};

// Sends a domain channel's "sendEvent" calls. A helper whose file refuses the write (a full
// disk, a folder that cannot be written) applies the event, holds it in memory and answers
// {"held": true, "ulid"}: a helper that dies before the file takes it would lose it, so the
// event stays here, in the order it was sent, until "waitUntilStored" says it landed. When the
// helper goes away, every event still here goes again, in order, under its ULID and marked
// "again", to the one that comes next, which applies it unless it has it already (and which may
// hold it in turn). An event whose call is not answered fails its caller as before: the caller
// decides whether it goes again.
class HeldEventOutbox final : public std::enable_shared_from_this<HeldEventOutbox> {
public:
    static std::shared_ptr<HeldEventOutbox> create(std::shared_ptr<ClientMethodChannel> channel);
    ~HeldEventOutbox();
    HeldEventOutbox(const HeldEventOutbox&) = delete;
    HeldEventOutbox& operator=(const HeldEventOutbox&) = delete;

    // "sendEvent" with `arguments` ({"event", "ulid"}) of an event of `resource`: the helper's
    // answer, or the call's failure.
    QCoro::Task<IpcValue> send(kit::Json arguments, QString resource);
    // How many events the helper holds in memory only (kept here).
    std::size_t heldCount() const { return held_.size(); }

private:
    struct Held {
        kit::Json arguments;
        QString resource;
        QString ulid;
        // The order of the first sends: the events stay, and go again, in the order they were
        // made, whatever order their answers came in.
        std::int64_t order = 0;
        // The helper (counted in helpers lost) that last answered it held.
        std::int64_t answeredBy = -1;
    };

    explicit HeldEventOutbox(std::shared_ptr<ClientMethodChannel> channel);
    // Keeps the event when `answer` says it is held; true then.
    bool keepIfHeld(const std::shared_ptr<Held>& event, const IpcValue& answer);
    void helperLost();
    QCoro::Task<> sendAgain(std::shared_ptr<Held> event);
    QCoro::Task<> watch();
    void remove(const std::shared_ptr<Held>& event);
    bool contains(const std::shared_ptr<Held>& event) const;

    std::shared_ptr<ClientMethodChannel> channel_;
    std::deque<std::shared_ptr<Held>> held_;
    std::int64_t helpersLost_ = 0;
    std::int64_t sent_ = 0;
    bool watching_ = false;
    int connectionListener_ = -1;
};

}  // namespace quillane
