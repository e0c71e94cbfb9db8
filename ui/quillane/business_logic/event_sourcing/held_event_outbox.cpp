#include "ui/quillane/business_logic/event_sourcing/held_event_outbox.h"

#include "kit/async/detached.h"
#include "ui/quillane/ipc/held_until_stored.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace quillane {

HeldLocalChanges& HeldLocalChanges::shared() {
    static HeldLocalChanges changes;
    return changes;
}

void HeldLocalChanges::hold(const QString& resource) { ++held_[resource]; }

void HeldLocalChanges::release(const QString& resource) {
    const auto it = held_.find(resource);
    if (it == held_.end() || --*it > 0) return;
    held_.erase(it);
    // A copy: a listener may leave while it hears.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        if (listeners_.count(id)) listener(resource);
}

int HeldLocalChanges::addListener(Listener listener) {
    listeners_[++nextId_] = std::move(listener);
    return nextId_;
}

void HeldLocalChanges::removeListener(int id) { listeners_.erase(id); }

std::shared_ptr<HeldEventOutbox> HeldEventOutbox::create(std::shared_ptr<ClientMethodChannel> channel) {
    std::shared_ptr<HeldEventOutbox> outbox(new HeldEventOutbox(std::move(channel)));
    std::weak_ptr<HeldEventOutbox> weak = outbox;
    outbox->connectionListener_ = outbox->channel_->connectionState().addListener([weak] {
        const auto self = weak.lock();
        if (self && self->channel_->connectionState().value() == IpcConnectionState::disconnected) self->helperLost();
    });
    return outbox;
}

HeldEventOutbox::HeldEventOutbox(std::shared_ptr<ClientMethodChannel> channel) : channel_(std::move(channel)) {}

HeldEventOutbox::~HeldEventOutbox() {
    if (connectionListener_ >= 0) channel_->connectionState().removeListener(connectionListener_);
    for (const auto& event : held_) HeldLocalChanges::shared().release(event->resource);
}

QCoro::Task<IpcValue> HeldEventOutbox::send(kit::Json arguments, QString resource) {
    auto event = std::make_shared<Held>();
    event->order = ++sent_;
    event->resource = std::move(resource);
    const std::int64_t helper = helpersLost_;
    auto sending = channel_->invokeMethod(QStringLiteral("sendEvent"), jsonToIpcValue(arguments));
    IpcValue answer = co_await std::move(sending);
    // Held by a helper that is gone already: its call failed to its caller... unless the answer
    // came first; then it goes again as every event held there does.
    event->arguments = std::move(arguments);
    if (keepIfHeld(event, answer) && helper != helpersLost_) kit::startDetached(sendAgain(event));
    co_return answer;
}

bool HeldEventOutbox::keepIfHeld(const std::shared_ptr<Held>& event, const IpcValue& answer) {
    const kit::Json reply = ipcValueToJson(answer);
    if (!reply.is_object() || !reply.value("held", false) || !reply.contains("ulid") || !reply["ulid"].is_string()) return false;
    event->ulid = QString::fromStdString(reply["ulid"].get<std::string>());
    event->arguments["ulid"] = event->ulid.toStdString();
    event->arguments["again"] = true;
    event->answeredBy = helpersLost_;
    if (!contains(event)) {
        const auto at = std::find_if(held_.begin(), held_.end(), [&](const auto& other) { return other->order > event->order; });
        held_.insert(at, event);
        HeldLocalChanges::shared().hold(event->resource);
    }
    kit::startDetached(watch());
    return true;
}

void HeldEventOutbox::helperLost() {
    ++helpersLost_;
    // Sent now, before the calls to the helper that died fail: they wait, in order, for the
    // connection to come.
    for (const auto& event : held_) kit::startDetached(sendAgain(event));
}

QCoro::Task<> HeldEventOutbox::sendAgain(std::shared_ptr<Held> event) {
    const auto self = shared_from_this();
    for (;;) {
        const std::int64_t helper = helpersLost_;
        IpcValue answer;
        std::exception_ptr failure;
        auto sending = channel_->invokeMethod(QStringLiteral("sendEvent"), jsonToIpcValue(event->arguments));
        try {
            answer = co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        // A later helper has it (helperLost sent it again), or this is done with it.
        if (helper != helpersLost_ || !contains(event)) co_return;
        if (failure && lostTheHelper(failure)) continue;
        // Stored by the next helper, or refused for good there (it no longer applies): that
        // helper reports the refusal, and the window has nothing left to keep.
        if (failure || !keepIfHeld(event, answer)) remove(event);
        co_return;
    }
}

// Waits, with the helper that holds them, for the held events to land; each is let go then.
QCoro::Task<> HeldEventOutbox::watch() {
    if (watching_) co_return;
    watching_ = true;
    const auto self = shared_from_this();
    const auto current = [this] { return helpersLost_; };
    auto waiting = waitUntilHeldItemsAreStored(channel_, QStringLiteral("ulids"), current, [this](std::int64_t helper) {
        std::vector<std::shared_ptr<Held>> waited;
        HeldItems items;
        for (const auto& event : held_) {
            if (event->answeredBy != helper) continue;
            waited.push_back(event);
            items.ids.push_back(event->ulid);
        }
        items.letGo = [this, helper, waited = std::move(waited)] {
            for (const auto& event : waited)
                if (event->answeredBy == helper) remove(event);
        };
        return items;
    });
    co_await std::move(waiting);
    watching_ = false;
    // Held again by the next helper while this waited on the one before.
    if (std::any_of(held_.begin(), held_.end(), [this](const auto& event) { return event->answeredBy == helpersLost_; }))
        kit::startDetached(watch());
}

void HeldEventOutbox::remove(const std::shared_ptr<Held>& event) {
    if (!contains(event)) return;
    held_.erase(std::remove(held_.begin(), held_.end(), event), held_.end());
    HeldLocalChanges::shared().release(event->resource);
}

bool HeldEventOutbox::contains(const std::shared_ptr<Held>& event) const {
    return std::find(held_.begin(), held_.end(), event) != held_.end();
}

}  // namespace quillane
