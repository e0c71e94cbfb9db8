/*
 * Holds the outcome of one sent event as one of four cases, and declares the states of a sync. A
 * static function builds each case, since the constructor is private. Readers go through when,
 * which runs the callback of the case held; toJson and toString rest on it too.
 */
#pragma once

#include "kit/json/json.h"

#include <QString>

#include <variant>

namespace quillane {

// The outcome of sending one event.
class EventResponse {
public:
    struct Success {
        friend bool operator==(const Success&, const Success&) = default;
    };
    struct Retry {
        QString error;
        friend bool operator==(const Retry&, const Retry&) = default;
    };
    struct Discard {
        int errorCode;
        friend bool operator==(const Discard&, const Discard&) = default;
    };
    struct Ignore {
        friend bool operator==(const Ignore&, const Ignore&) = default;
    };

    static EventResponse success() { return EventResponse(Success{}); }
    static EventResponse retry(QString error) { return EventResponse(Retry{std::move(error)}); }
    static EventResponse discard(int errorCode) { return EventResponse(Discard{errorCode}); }
    static EventResponse ignore() { return EventResponse(Ignore{}); }

    // The callbacks stand in alphabetical order, not the variant's. Ignore and success both take
    // no argument, so swapping them still compiles. Success is whatever the three tests leave
    // over: a fifth case without its own test would land there.
    template <class R, class OnDiscard, class OnIgnore, class OnRetry, class OnSuccess>
    R when(OnDiscard discard, OnIgnore ignore, OnRetry retry, OnSuccess success) const {
        if (auto* d = std::get_if<Discard>(&value_)) return discard(d->errorCode);
        if (std::holds_alternative<Ignore>(value_)) return ignore();
        if (auto* r = std::get_if<Retry>(&value_)) return retry(r->error);
        return success();
    }

    const std::variant<Success, Retry, Discard, Ignore>& value() const { return value_; }
    kit::Json toJson() const;
    QString toString() const;
    friend bool operator==(const EventResponse&, const EventResponse&) = default;

private:
    explicit EventResponse(std::variant<Success, Retry, Discard, Ignore> value) : value_(std::move(value)) {}
    std::variant<Success, Retry, Discard, Ignore> value_;
};

// The values serve as indexes into kStatusNames in event_values.cpp, so both must keep the same
// order.
enum class SyncingStatus { initial, syncing, notSyncing };
QString syncingStatusName(SyncingStatus status);
QString toString(SyncingStatus status);
// Fails with a StateError for a name that is no status's name.
SyncingStatus syncingStatusFromName(const QString& name);

}  // namespace quillane
