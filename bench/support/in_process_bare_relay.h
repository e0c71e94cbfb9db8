#pragma once

// The bare frame round trip of the in-process stand-in of the relay: a client engine's frame
// through the relay to the server engine's channel and straight back, with no IPC message or
// channel manager. Benchmarks of work that crosses the in-process relay measure beside it.

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/wait.h"
#include "kit/codec/value.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/ipc/ipc_endpoints.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

class InProcessBareRelay {
public:
    // `frameBytes`: the size of the frame sent each trip.
    explicit InProcessBareRelay(std::size_t frameBytes = 96)
        : serverChannel_(attach(true).uiMessenger(), quillane::kIpcServerChannel),
          clientChannel_(attach(false).uiMessenger(), quillane::kIpcClientChannel),
          payload_(frameBytes, 7) {
        serverChannel_.setMethodCallHandler([server = serverChannel_](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            if (call.method == "onMessageReceived") kit::startDetached(server.invokeMethod("sendMessage", call.arguments));
            co_return panecraft::Value();
        });
        clientChannel_.setMethodCallHandler([pending = pending_](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            if (call.method == "onMessage" && *pending) (*pending)->complete();
            co_return panecraft::Value();
        });
        kit::runPostedUntilDone(serverChannel_.invokeMethod("register"));
        id_ = *kit::runPostedUntilDone(clientChannel_.invokeMethod("init")).as_map()->find_key("clientId");
        kit::runPostedUntilDone(clientChannel_.invokeMethod("connect", id_));
    }

    // One frame there and back.
    void roundTrip() {
        kit::Completer<void> done;
        *pending_ = done;
        kit::startDetached(clientChannel_.invokeMethod("sendMessage", panecraft::ValueMap{{"payload", payload_}, {"clientId", id_}}));
        kit::runPostedUntilDone(done.future(), 100000);
    }

private:
    kit::EngineInstance& attach(bool server) {
        if (server) {
            relay_.attachServer(server_);
            return server_;
        }
        relay_.attachClient(client_);
        return client_;
    }

    quillane::testing::InProcessRelay relay_;
    kit::EngineInstance server_, client_;
    const kit::MethodChannel serverChannel_;
    const kit::MethodChannel clientChannel_;
    std::shared_ptr<std::optional<kit::Completer<void>>> pending_ = std::make_shared<std::optional<kit::Completer<void>>>();
    std::vector<std::uint8_t> payload_;
    panecraft::Value id_;
};

}  // namespace bench
