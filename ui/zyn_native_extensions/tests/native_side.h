#pragma once

// The native side of the native-extension library, played by a test: the process's library
// symbols (defined in native_side.cpp) and an engine whose platform end records the calls of the
// UI program and answers them as the test says.

#include "kit/async/wait.h"
#include "kit/codec/method_call.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zyn::testing {

// Engines the played library refuses, and the streams it was asked to close.
std::set<void*>& refusedEngines();
std::vector<std::pair<std::int32_t, bool>>& closedStreams();

class NativeSide {
public:
    using Answer = std::function<panecraft::Value(const panecraft::MethodCall&)>;

    NativeSide();
    kit::EngineInstance& engine() { return engine_; }

    // Answers the UI program's calls on a channel; unanswered methods reply null.
    void serve(const std::string& channel, std::map<std::string, Answer> answers = {});
    const std::vector<panecraft::MethodCall>& calls(const std::string& channel) { return calls_[channel]; }
    std::vector<panecraft::MethodCall> callsOf(const std::string& channel, const std::string& method);
    // A call of the library into the UI program, run until answered.
    panecraft::Value callUi(const std::string& channel, const std::string& method, panecraft::Value argument = {});
    // Delivers everything posted so far.
    static void settle();

private:
    kit::EngineInstance engine_;
    std::map<std::string, std::vector<panecraft::MethodCall>> calls_;
};

// An item of a "getItemInfo" reply.
panecraft::Value itemInfoMap(std::int64_t handle, panecraft::Value::List formats, panecraft::Value::List readVirtualFileFormats = {},
                             panecraft::Value::List copyVirtualFileFormats = {}, panecraft::Value fileUriFormat = {});

template <class T>
T run(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task));
}

}  // namespace zyn::testing
