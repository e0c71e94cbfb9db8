#pragma once

// The frame of a road test against the stand-in backend on 127.0.0.1: the stand-in started, a
// fake clock, the bounded waits, and the start of a device (any test device with a `socket`, an
// `engine` and a `queue`, built from the stand-in and a token of its user).
#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quillane::testing {

template <class Device>
class StandInRoad : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds bound = std::chrono::seconds(30);

    StandInRoad() = default;
    // A clock that starts at `startMicros` (a test that reads local dates or stamps sets it).
    explicit StandInRoad(std::int64_t startMicros) : clock(startMicros) {}

    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    devserver::testing::DevServerProcess server;

    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Connected and joined, with incoming events flowing (no sync running, the queue asleep).
    void online(Device& d) {
        waitFor(d.socket->connect());
        waitFor(d.engine->join());
        d.engine->resetSyncingStatus();
    }
    // A new device of the user of `email`, online, its job queue awake.
    std::unique_ptr<Device> online(const QString& email) {
        auto token = server.mintToken(email);
        EXPECT_TRUE(token);
        auto d = std::make_unique<Device>(server, *token);
        online(*d);
        d->queue->wakeUp();
        return d;
    }
    // The catch-up of the device's engine, as the connection's sync runs it.
    void catchUp(Device& d) {
        auto events = waitFor(d.engine->requestSyncEvents());
        waitFor(d.engine->handleSyncEvents(std::move(events)));
    }

    template <class Pred>
    bool until(Pred done) {
        return kit::testing::networkUntil(clock, done, bound);
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task), bound);
    }
};

}  // namespace quillane::testing
