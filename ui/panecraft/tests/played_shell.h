#pragma once

// The window shell, played for the client's tests: it answers the handshake, records the calls,
// can hold a method's answers back until released, and sends notifications.

#include "ui/panecraft/shell_managers.h"
#include "ui/panecraft/window_manager.h"

#include "kit/async/completer.h"
#include "kit/async/wait.h"
#include "kit/engine/basic_message_channel.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace panecraft::client {

template <class T>
inline T run(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task));
}

inline Value entry(const Value& v, const char* key) {
    const Value* m = v.as_map() ? v.as_map()->find_key(key) : nullptr;
    return m ? *m : Value();
}

// The window shell, played: answers the handshake, records the calls and sends notifications.
class ShellSide {
public:
    ShellSide() : dispatcher_(engine_.binaryMessenger(), kWindowDispatcherChannel) {
        engine_.launch();
        dispatcher_.setMessageHandler([this](Value envelope) -> QCoro::Task<Value> {
            calls.push_back(envelope);
            const std::string method = *entry(envelope, "method").as_string();
            order.push_back(method);
            if (auto held = holds.find(method); held != holds.end()) {
                auto gate = held->second;
                co_await gate->future();
            }
            if (auto it = answers.find(method); it != answers.end()) co_return it->second(envelope);
            co_return ValueMap{{"result", Value()}};
        });
        for (const char* channel : {kKeyboardMapManagerChannel, kScreenManagerChannel, kStatusItemManagerChannel})
            kit::MethodChannel(engine_.binaryMessenger(), channel).setMethodCallHandler([this](MethodCall call) -> QCoro::Task<Value> {
                order.push_back(call.method);
                if (auto it = managerAnswers.find(call.method); it != managerAnswers.end()) co_return it->second();
                if (call.method == "ScreenManager.getScreens")
                    co_return Value(Value::List{ValueMap{{"id", 1},
                                                         {"frame", ValueMap{{"x", 0.0}, {"y", 0.0}, {"width", 1280.0}, {"height", 800.0}}},
                                                         {"workArea", ValueMap{{"x", 0.0}, {"y", 0.0}, {"width", 1280.0}, {"height", 770.0}}},
                                                         {"scalingFactor", 1.0}}});
                co_return Value();
            });
        answers["WindowManager.getApiVersion"] = [](const Value&) { return Value(ValueMap{{"result", 1}}); };
        answers["WindowManager.initWindow"] = [](const Value&) {
            return Value(ValueMap{{"result", ValueMap{{"allWindows", Value(Value::List{4, 5})},
                                                      {"currentWindow", 5},
                                                      {"initData", ValueMap{{"taskId", "42"}}},
                                                      {"parentWindow", 4}}}});
        };
    }
    kit::EngineInstance& engine() { return engine_; }
    // A notification or call of the shell to the engine.
    Value send(ValueMap envelope) { return run(dispatcher_.send(Value(std::move(envelope)))); }
    Value notify(std::int64_t source, const char* message, Value arguments = {}) {
        return send(ValueMap{{"sourceWindowHandle", source}, {"channel", kWindowManagerSubChannel}, {"message", message}, {"arguments", arguments}});
    }
    std::vector<Value> callsOf(const std::string& method) const {
        std::vector<Value> out;
        for (const auto& c : calls)
            if (*entry(c, "method").as_string() == method) out.push_back(c);
        return out;
    }

    // A call of one of the shell's managers to the engine, as the shell makes when something changed.
    Value callEngine(const char* channel, const char* method, Value arguments = {}) {
        return run(kit::MethodChannel(engine_.binaryMessenger(), channel).invokeMethod(method, std::move(arguments)));
    }

    std::map<std::string, std::function<Value(const Value&)>> answers;
    // Answers of the shell's managers by method, over the handshake's defaults.
    std::map<std::string, std::function<Value()>> managerAnswers;
    // A method whose answers wait until its gate completes.
    std::map<std::string, std::shared_ptr<kit::Completer<void>>> holds;
    std::vector<Value> calls;
    std::vector<std::string> order;

private:
    kit::EngineInstance engine_;
    kit::BasicMessageChannel dispatcher_;
};

}  // namespace panecraft::client
