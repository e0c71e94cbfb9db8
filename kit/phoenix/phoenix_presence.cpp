/*
 * Keeps a list of who is present in step with the server's messages. The two sync functions are
 * pure: each takes the current list and a payload and returns a new list, without a key whose
 * metas ran out. PhoenixPresence listens to its channel, feeds the payloads through them and
 * replaces its own list. It remembers the join ref under which the last full state came, and that
 * decides whether a diff is applied now or held.
 */
#include "kit/phoenix/phoenix_presence.h"

#include "kit/phoenix/phoenix_channel.h"

#include <algorithm>

namespace kit::phoenix {

namespace {
// A presence of an unexpected shape yields no metas, which the callers treat like a key with
// nobody on it.
std::vector<Json> metasOf(const Json& presence) {
    std::vector<Json> metas;
    if (presence.is_object() && presence.contains("metas") && presence["metas"].is_array()) {
        for (const auto& meta : presence["metas"]) metas.push_back(meta);
    }
    return metas;
}

// Metas are told apart by "phx_ref"; one without it is matched by its whole content.
bool sameMeta(const Json& a, const Json& b) {
    const bool aRef = a.is_object() && a.contains("phx_ref");
    const bool bRef = b.is_object() && b.contains("phx_ref");
    if (aRef && bRef) return a["phx_ref"] == b["phx_ref"];
    // A meta with a ref never matches one without, even if the rest of their content is equal.
    return !aRef && !bRef && a == b;
}

bool containsMeta(const std::vector<Json>& metas, const Json& meta) {
    return std::any_of(metas.begin(), metas.end(), [&](const Json& m) { return sameMeta(m, meta); });
}

// The pointer goes into the vector itself, so it must not be used after an entry is added or
// erased.
PhoenixPresenceEntry* find(PhoenixPresenceState& state, const QString& key) {
    auto it = std::find_if(state.begin(), state.end(), [&](const PhoenixPresenceEntry& e) { return e.key == key; });
    return it == state.end() ? nullptr : &*it;
}

QString keyText(const std::string& key) { return QString::fromStdString(key); }
}  // namespace

PhoenixPresenceState syncPresenceState(const PhoenixPresenceState& current, const Json& state) {
    PhoenixPresenceState next;
    if (!state.is_object()) return next;
    for (const auto& entry : current) {
        const auto key = entry.key.toStdString();
        if (state.contains(key)) next.push_back({entry.key, metasOf(state[key])});
    }
    for (const auto& [key, presence] : state.items()) {
        if (!find(next, keyText(key))) next.push_back({keyText(key), metasOf(presence)});
    }
    // Runs after both loops, so it drops known and new keys alike when their metas are empty.
    std::erase_if(next, [](const PhoenixPresenceEntry& e) { return e.metas.empty(); });
    return next;
}

PhoenixPresenceState syncPresenceDiff(const PhoenixPresenceState& current, const Json& diff) {
    PhoenixPresenceState next = current;
    if (!diff.is_object()) return next;
    if (diff.contains("joins") && diff["joins"].is_object()) {
        for (const auto& [key, presence] : diff["joins"].items()) {
            auto joined = metasOf(presence);
            if (auto* entry = find(next, keyText(key))) {
                // Old copies go before the new ones are appended, so a replaced meta moves to the
                // end: refs 1, 2 joined by 1 give 2, 1.
                std::erase_if(entry->metas, [&](const Json& m) { return containsMeta(joined, m); });
                for (auto& meta : joined) entry->metas.push_back(std::move(meta));
            } else if (!joined.empty()) {
                next.push_back({keyText(key), std::move(joined)});
            }
        }
    }
    // Leaves come after joins so that a key swapping ref 1 for ref 2 in one diff goes from 1 to 1,
    // 2 to 2 and keeps its place in the list.
    if (diff.contains("leaves") && diff["leaves"].is_object()) {
        for (const auto& [key, presence] : diff["leaves"].items()) {
            auto* entry = find(next, keyText(key));
            if (!entry) continue;
            const auto left = metasOf(presence);
            std::erase_if(entry->metas, [&](const Json& m) { return containsMeta(left, m); });
        }
        std::erase_if(next, [](const PhoenixPresenceEntry& e) { return e.metas.empty(); });
    }
    return next;
}

}  // namespace kit::phoenix

namespace kit {

PhoenixPresence::PhoenixPresence(std::shared_ptr<PhoenixChannel> channel) : channel_(std::move(channel)) {
    // The listener captures this, so the destructor cancels the subscription and the class cannot
    // be copied.
    messages_ = channel_->messages().listen([this](const PhoenixMessage& message) { handle(message); });
}

PhoenixPresence::~PhoenixPresence() { messages_.cancel(); }

void PhoenixPresence::handle(const PhoenixMessage& message) {
    if (message.event == phoenix::kPresenceState) {
        synced_ = true;
        syncedJoinRef_ = channel_->joinRef();
        state_ = phoenix::syncPresenceState(state_, message.payload);
        // Held diffs are applied in the order they came, and the exchange empties the list so that
        // none is applied twice. The state and its held diffs cause a single sync.
        for (const auto& diff : std::exchange(pendingDiffs_, {})) state_ = phoenix::syncPresenceDiff(state_, diff);
        sync();
    } else if (message.event == phoenix::kPresenceDiff) {
        // A diff before the state of this join belongs after it.
        if (!synced_ || syncedJoinRef_ != channel_->joinRef()) {
            // list() keeps showing the earlier presences until the new state arrives.
            pendingDiffs_.push_back(message.payload);
            return;
        }
        state_ = phoenix::syncPresenceDiff(state_, message.payload);
        sync();
    }
}

void PhoenixPresence::sync() {
    if (onSync_) onSync_();
}

}  // namespace kit
