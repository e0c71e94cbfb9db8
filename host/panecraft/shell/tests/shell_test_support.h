#pragma once

// A context whose engines run a UI program that the test drives: each launched engine's UI-side
// messenger is kept, and coroutines started on it are pumped to completion within a bound.

#include "host/panecraft/shell/context.h"

#include "kit/async/detached.h"
#include "kit/engine/method_channel.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace panecraft::testing {

// A codec map with text keys.
inline Value map(std::initializer_list<std::pair<const char*, Value>> entries) {
    ValueMap out;
    for (const auto& [key, value] : entries) out.insert(Value(key), value);
    return Value(std::move(out));
}

// The value under a text key of a map value, or none.
inline const Value* entry(const Value& value, const char* key) {
    const ValueMap* m = value.as_map();
    return m ? m->find_key(key) : nullptr;
}

// Processes posted work until `done` holds; a bounded number of passes, never a sleep.
inline bool pump_until(const std::function<bool()>& done, int passes = 4000) {
    for (int pass = 0; pass < passes && !done(); ++pass) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return done();
}

struct ShellFixture {
    ContextOptions options = ContextOptions::default_options();
    // The UI-side messenger of every launched engine, in launch order.
    std::vector<kit::EngineInstance*> launched;
    std::optional<ContextRef> context;

    ShellFixture() {
        options.last_engine_removed_action = [](const ContextRef&) {};
        options.engine_entrypoint = [this](kit::EngineInstance& engine) { launched.push_back(&engine); };
    }

    ContextRef& make_context() {
        context = *ContextImpl::new_(options);
        return *context;
    }

    // Creates and launches a bare engine and waits for its program to start.
    std::pair<EngineHandle, kit::EngineInstance*> launch_engine() {
        const std::size_t before = launched.size();
        EngineHandle engine = 0;
        {
            auto engines = (*context)->engine_manager.borrow_mut();
            engine = engines->create_engine(std::nullopt).value();
            (void)engines->launch_engine(engine);
        }
        pump_until([&] { return launched.size() > before; });
        return {engine, launched.back()};
    }
};

// Calls a method on a channel from a UI program and waits for the answer (or the exception's
// text, or "not implemented").
struct CallOutcome {
    std::optional<Value> value;
    std::optional<std::string> error_code;
    bool not_implemented = false;
    bool done = false;
};

// Starts the call and returns at once; `done` tells when the answer is there.
inline std::shared_ptr<CallOutcome> start_call_from_ui(kit::BinaryMessenger& messenger, const std::string& channel,
                                                       const std::string& method, Value arguments = {}) {
    auto outcome = std::make_shared<CallOutcome>();
    kit::startDetached([](kit::MethodChannel ch, std::string m, Value a, std::shared_ptr<CallOutcome> out) -> QCoro::Task<> {
        try {
            out->value = co_await ch.invokeMethod(m, a);
        } catch (const kit::MissingPluginException&) {
            out->not_implemented = true;
        } catch (const kit::PlatformException& e) {
            out->error_code = e.code();
        }
        out->done = true;
    }(kit::MethodChannel(messenger, channel), method, std::move(arguments), outcome));
    return outcome;
}

inline CallOutcome call_from_ui(kit::BinaryMessenger& messenger, const std::string& channel, const std::string& method,
                                Value arguments = {}) {
    auto outcome = start_call_from_ui(messenger, channel, method, std::move(arguments));
    pump_until([&] { return outcome->done; });
    return *outcome;
}

}  // namespace panecraft::testing
