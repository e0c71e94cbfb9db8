/*
 * Plays the native library for the tests: it defines the C entry points the UI code links to and
 * answers channel calls on a real engine. The entry points consult or fill process-wide
 * containers, while channel calls are recorded per NativeSide object.
 */
#include "ui/zyn_native_extensions/tests/native_side.h"

#include "ui/zyn_native_extensions/native_extensions_context.h"

#include <QCoreApplication>

namespace zyn::testing {

std::set<void*>& refusedEngines() {
    static std::set<void*> engines;
    return engines;
}

std::vector<std::pair<std::int32_t, bool>>& closedStreams() {
    static std::vector<std::pair<std::int32_t, bool>> streams;
    return streams;
}

}  // namespace zyn::testing

extern "C" std::int64_t zyn_native_extensions_init_message_channel_context(void* engine) {
    // Zero means refusal, which the context turns into a StateError; 42 merely has to be non-zero.
    return zyn::testing::refusedEngines().count(engine) ? 0 : 42;
}
extern "C" std::int32_t zyn_native_extensions_stream_write(std::int32_t, const std::uint8_t*, std::int64_t) { return -1; }
extern "C" void zyn_native_extensions_stream_close(std::int32_t stream, bool discard) {
    zyn::testing::closedStreams().emplace_back(stream, discard);
}

namespace zyn::testing {

NativeSide::NativeSide() {
    engine_.launch();
    kit::MethodChannel(engine_.binaryMessenger(), kEngineContextChannel)
        .setMethodCallHandler([](panecraft::MethodCall) -> QCoro::Task<panecraft::Value> { co_return panecraft::Value(7); });
}

// The handler keeps its own copy of the answers but points back to this object, which must outlive
// the calls. Serving a channel again replaces the answers and keeps the calls recorded so far.
void NativeSide::serve(const std::string& channel, std::map<std::string, Answer> answers) {
    kit::MethodChannel(engine_.binaryMessenger(), kNativeChannelPrefix + channel)
        .setMethodCallHandler([this, channel, answers](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            // Recorded before the lookup, so methods without an answer are counted too.
            calls_[channel].push_back(call);
            auto it = answers.find(call.method);
            if (it == answers.end()) co_return panecraft::Value();
            co_return it->second(call);
        });
}

// Returns copies in order of arrival; a channel that was never called gives an empty list.
std::vector<panecraft::MethodCall> NativeSide::callsOf(const std::string& channel, const std::string& method) {
    std::vector<panecraft::MethodCall> out;
    for (const auto& c : calls_[channel])
        if (c.method == method) out.push_back(c);
    return out;
}

panecraft::Value NativeSide::callUi(const std::string& channel, const std::string& method, panecraft::Value argument) {
    return run(kit::MethodChannel(engine_.binaryMessenger(), kNativeChannelPrefix + channel).invokeMethod(method, std::move(argument)));
}

panecraft::Value itemInfoMap(std::int64_t handle, panecraft::Value::List formats, panecraft::Value::List readVirtualFileFormats,
                             panecraft::Value::List copyVirtualFileFormats, panecraft::Value fileUriFormat) {
    using panecraft::Value;
    return panecraft::ValueMap{{"handle", handle},
                               {"formats", Value(std::move(formats))},
                               {"synthesizedFormats", Value(Value::List{})},
                               {"suggestedName", Value()},
                               {"readVirtualFileFormats", Value(std::move(readVirtualFileFormats))},
                               {"copyVirtualFileFormats", Value(std::move(copyVirtualFileFormats))},
                               {"fileUriFormat", std::move(fileUriFormat)}};
}

void NativeSide::settle() {
    // Handling one event may post another, as when a resumed coroutine sends its next call, so one
    // pass is not enough. The fixed count also ends the loop if work keeps reposting itself.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace zyn::testing
