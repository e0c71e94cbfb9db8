#pragma once

#include "kit/codec/record.h"
#include "host/panecraft/shell/async_handlers.h"
#include "host/panecraft/shell/engine_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace quillane::host {

// One payload for or from one client: the argument of "sendMessage", "onMessageReceived" and
// "onMessage" on the two IPC channels.
struct IpcMessage {
    std::string clientId;
    panecraft::Bytes payload;
    bool operator==(const IpcMessage&) const = default;
};

// The record's Value with the payload moved into it rather than copied (a payload may be large).
panecraft::Value message_value(IpcMessage message);
// The record read from `arguments`, as `panecraft::from_value` reads it, with the payload moved
// out of `arguments` rather than copied; `arguments` is left without it.
std::expected<IpcMessage, panecraft::ValueError> take_message(panecraft::Value& arguments);

// The one-field records that name a client: "onClientConnected" (ClientInfo), the result of
// "init" (InitResponse) and "onServerDisconnected" (ServerDisconnected).
struct ClientIdRecord {
    std::string clientId;
    bool operator==(const ClientIdRecord&) const = default;
};

// The answers of the host's asynchronous channels: null, or an error with null details.
panecraft::MethodCallOutcome null_answer();
panecraft::MethodCallOutcome error_answer(std::string code, std::string message);

// "EngineHandle(3)", as host log lines and error texts show an engine.
std::string engine_debug(panecraft::EngineHandle engine);

// What a cancellation reaches: the connections of one group are shut down together, and their
// tasks stop touching the registries and the engine once they see the flag.
struct CancelGroup {
    bool cancelled = false;
    std::vector<std::weak_ptr<class FramingConnection>> members;
    // Joins the group; members that have closed meanwhile are forgotten.
    void add(const std::shared_ptr<FramingConnection>& connection);
    void cancel();
};

}  // namespace quillane::host

template <>
struct panecraft::Record<quillane::host::IpcMessage> {
    static constexpr const char* name = "Message";
    static constexpr auto fields = std::make_tuple(field("clientId", &quillane::host::IpcMessage::clientId),
                                                   field("payload", &quillane::host::IpcMessage::payload));
};

template <>
struct panecraft::Record<quillane::host::ClientIdRecord> {
    static constexpr const char* name = "ClientInfo";
    static constexpr auto fields = std::make_tuple(field("clientId", &quillane::host::ClientIdRecord::clientId));
};
