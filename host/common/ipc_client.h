#pragma once

#include "host/common/connection.h"
#include "host/common/ipc_records.h"
#include "host/common/tool_launcher.h"

#include "host/panecraft/shell/async_handlers.h"

#include <memory>
#include <string>

namespace quillane::host {

inline constexpr const char* kIpcClientChannel = "com.quillane/ipc/client";

// The window engines' half of the relay, in both processes: "init" hands out a client id,
// "connect" launches the helper when none runs and opens this client's own socket connection
// (its first frame is the client id), "sendMessage" writes a frame. Frames from the helper
// reach the engine as "onMessage", one at a time; the end of the helper's stream, a read error
// or a failed first write as "onServerDisconnected". The UI program reconnects by itself.
class IpcClient : public panecraft::AsyncMethodCallHandler {
public:
    struct State;

    IpcClient(std::string socket_name, std::string directory, std::shared_ptr<ToolLauncher> launcher);

    QCoro::Task<panecraft::MethodCallOutcome> on_method_call(panecraft::MethodCall call,
                                                             panecraft::EngineHandle engine) const override;
    void assign_invoker(panecraft::AsyncMethodInvoker invoker) override;
    void on_engine_destroyed(panecraft::EngineHandle engine) const override;

    // Cancels every connection of the engine; their tasks remove them and tell nobody.
    void disconnect(panecraft::EngineHandle engine) const;
    std::size_t connection_count() const;

private:
    std::shared_ptr<State> state_;
};

}  // namespace quillane::host
