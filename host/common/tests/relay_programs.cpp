/*
 * Plays both ends of a relay for tests: a server that echoes each message and a client that
 * retries its connection. Each start installs the channel handler before making its first call, so
 * events that follow have a receiver. Calls run in detached coroutines, and platform errors are
 * stored on the program instead of being thrown further. Handlers hold the program weakly, while a
 * send holds it strongly until its call is answered.
 */
#include "host/common/tests/relay_programs.h"

#include "kit/async/detached.h"
#include "kit/engine/platform_exception.h"

#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace quillane::host::testing {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

// A missing key (null) and a value that isn't a string both give an empty string, so the result of
// find_key can be passed straight in.
std::string text_of(const Value* value) { return value && value->as_string() ? *value->as_string() : std::string(); }

Value message(const std::string& id, Payload payload) {
    // Inserted rather than listed: the entries of an initializer list are copied.
    ValueMap map;
    map.insert(Value("clientId"), Value(id));
    map.insert(Value("payload"), Value(std::move(payload)));
    return Value(std::move(map));
}

}  // namespace

EchoServerProgram::EchoServerProgram(kit::BinaryMessenger& messenger) : channel(messenger, "com.quillane/ipc/server") {}

void EchoServerProgram::start(std::shared_ptr<EchoServerProgram> self) {
    std::weak_ptr<EchoServerProgram> weak = self;
    self->channel.setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<Value> {
        auto program = weak.lock();
        // The capture is read before the first suspension; from here the local shared pointer
        // keeps the program alive across the echo below.
        if (!program) co_return Value();
        if (call.method == "onClientConnected") {
            const std::string id = text_of(call.arguments.as_map()->find_key("clientId"));
            program->connected.push_back(id);
            // Recorded before the answer is chosen, so refused connections appear in the events
            // too.
            program->events.push_back("connected:" + id);
            if (program->connections_answer == Answer::Error) throw kit::PlatformException("refused", std::nullopt);
            // Not implemented: the host gets an empty answer.
            if (program->connections_answer == Answer::Nothing) throw kit::MissingPluginException(call.method, "");
        } else if (call.method == "onClientDisconnected") {
            program->disconnected.push_back(text_of(&call.arguments));
            program->events.push_back("disconnected:" + text_of(&call.arguments));
        } else if (call.method == "onMessageReceived") {
            ValueMap& map = *call.arguments.as_map();
            const std::string id = text_of(map.find_key("clientId"));
            ++program->messages;
            program->events.push_back("message:" + id);
            // Thrown after counting but before the echo: the message shows up in messages, yet
            // nothing is sent back.
            if (program->fail_messages_with) throw kit::PlatformException(*program->fail_messages_with, std::nullopt);
            // The payload goes back as it came, moved rather than copied (it may be large).
            auto pending28 = program->channel.invokeMethod("sendMessage", message(id, std::move(*map.find(Value("payload"))->as_u8_list())));
            co_await std::move(pending28);
        }
        co_return Value();
    });
    // The program is passed as a parameter, not captured: parameters are kept in the coroutine's
    // frame, whereas captures would go away with this temporary lambda.
    kit::startDetached([](std::shared_ptr<EchoServerProgram> program) -> QCoro::Task<> {
        try {
            auto pending29 = program->channel.invokeMethod("register");
            co_await std::move(pending29);
        } catch (const kit::PlatformException& e) {
            program->register_error = e.code();
        }
    }(self));
}

void EchoServerProgram::send(std::shared_ptr<EchoServerProgram> self, std::string client_id, Payload payload) {
    kit::startDetached([](std::shared_ptr<EchoServerProgram> program, std::string id, Payload payload) -> QCoro::Task<> {
        try {
            auto pending = program->channel.invokeMethod("sendMessage", message(id, std::move(payload)));
            co_await std::move(pending);
            // Reached only when the call succeeds; a platform error adds to send_errors instead.
            ++program->sends_answered;
        } catch (const kit::PlatformException& e) {
            program->send_errors.push_back(e.code());
        }
    }(std::move(self), std::move(client_id), std::move(payload)));
}

ClientProgram::ClientProgram(kit::BinaryMessenger& messenger) : channel(messenger, "com.quillane/ipc/client") {}

void ClientProgram::start(std::shared_ptr<ClientProgram> self, int retry_ms, int max_attempts) {
    std::weak_ptr<ClientProgram> weak = self;
    self->channel.setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<Value> {
        auto program = weak.lock();
        if (!program) co_return Value();
        if (call.method == "onMessage") {
            // Copied, since the payload is both stored and handed to on_message, which already
            // finds it in received.
            Payload payload = *call.arguments.as_map()->find_key("payload")->as_u8_list();
            program->received.push_back(payload);
            if (program->on_message) program->on_message(*program, payload);
        } else if (call.method == "onServerDisconnected") {
            // Only marks the loss. The retry loop ended at the first success, so nothing here
            // reconnects.
            program->connected = false;
            program->server_disconnected.push_back(text_of(call.arguments.as_map()->find_key("clientId")));
        }
        co_return Value();
    });
    kit::startDetached([](std::weak_ptr<ClientProgram> weak, int retry_ms, int max_attempts) -> QCoro::Task<> {
        auto program = weak.lock();
        if (!program) co_return;
        auto pending30 = program->channel.invokeMethod("init");
        const Value init = co_await std::move(pending30);
        program->client_id = text_of(init.as_map()->find_key("clientId"));
        const std::string id = program->client_id;
        // Lets go of the program so that this coroutine doesn't prolong its life; the id was
        // copied for the same reason.
        program.reset();
        // With max_attempts 3 and retry_ms 100, three refusals take at least 300 ms, as the wait
        // also follows the last one.
        for (int attempt = 0; attempt < max_attempts; ++attempt) {
            program = weak.lock();
            if (!program) co_return;
            ++program->attempts;
            try {
                auto pending31 = program->channel.invokeMethod("connect", Value(id));
                co_await std::move(pending31);
                program->connected = true;
                if (program->on_connected) program->on_connected(*program);
                co_return;
            } catch (const kit::PlatformException& e) {
                program->connect_errors.push_back(e.code() + ": " + e.errorMessage().value_or(""));
            }
            // Released before the wait, so the program can be destroyed meanwhile; the next turn
            // then fails to lock it and ends. The wait sits outside the catch block because
            // co_await isn't allowed in a handler.
            program.reset();
            QTimer timer;
            timer.setSingleShot(true);
            // Started before the await without losing the signal, as timeout fires only from the
            // event loop.
            timer.start(retry_ms);
            co_await qCoro(&timer, &QTimer::timeout);
        }
    }(weak, retry_ms, max_attempts));
}

void ClientProgram::send(std::shared_ptr<ClientProgram> self, Payload payload) {
    kit::startDetached([](std::shared_ptr<ClientProgram> program, Payload payload) -> QCoro::Task<> {
        try {
            // Uses the id that start stores once init is answered, so a send made earlier would
            // carry whatever client_id held before.
            auto pending32 = program->channel.invokeMethod("sendMessage", message(program->client_id, std::move(payload)));
            co_await std::move(pending32);
        } catch (const kit::PlatformException& e) {
            program->send_errors.push_back(e.code());
        }
    }(std::move(self), std::move(payload)));
}

}  // namespace quillane::host::testing
