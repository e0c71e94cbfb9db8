#pragma once

#include "kit/async/subscription.h"
#include "kit/json/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class PhoenixChannel;
struct PhoenixMessage;

// Who is present on a channel, as the server's "presence_state" and "presence_diff" messages
// tell it. One presence per key (a user, say), each with one meta entry per connection; keys
// keep the order in which they first appeared.
struct PhoenixPresenceEntry {
    QString key;
    std::vector<Json> metas;
    friend bool operator==(const PhoenixPresenceEntry&, const PhoenixPresenceEntry&) = default;
};
using PhoenixPresenceState = std::vector<PhoenixPresenceEntry>;

namespace phoenix {
inline const QString kPresenceState = QStringLiteral("presence_state");
inline const QString kPresenceDiff = QStringLiteral("presence_diff");

// The state after a full "presence_state" payload ({key: {"metas": [...]}}): keys present before
// keep their place, new ones follow in the payload's order, missing ones are gone.
PhoenixPresenceState syncPresenceState(const PhoenixPresenceState& current, const Json& state);
// The state after a "presence_diff" payload ({"joins": {...}, "leaves": {...}}): joined metas are
// added after those already there (one with the same "phx_ref" replaced), left metas removed by
// "phx_ref", and a key whose last meta left is gone.
PhoenixPresenceState syncPresenceDiff(const PhoenixPresenceState& current, const Json& diff);
}  // namespace phoenix

// Tracks the presences of one channel. Diffs that come before the state of the channel's
// current join are held and applied right after that state, so a rejoin starts afresh. After
// each state and each diff applied, the sync callback runs. Destroying the tracker stops it.
class PhoenixPresence {
public:
    explicit PhoenixPresence(std::shared_ptr<PhoenixChannel> channel);
    ~PhoenixPresence();
    PhoenixPresence(const PhoenixPresence&) = delete;
    PhoenixPresence& operator=(const PhoenixPresence&) = delete;

    const PhoenixPresenceState& list() const { return state_; }
    void onSync(std::function<void()> callback) { onSync_ = std::move(callback); }

private:
    void handle(const PhoenixMessage& message);
    void sync();

    std::shared_ptr<PhoenixChannel> channel_;
    PhoenixPresenceState state_;
    bool synced_ = false;
    std::optional<QString> syncedJoinRef_;
    std::vector<Json> pendingDiffs_;
    std::function<void()> onSync_;
    Subscription messages_;
};

}  // namespace kit
