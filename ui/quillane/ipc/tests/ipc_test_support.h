#pragma once

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"
#include "kit/testing/qstring_printer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillane::testing {

// One helper engine and any number of window engines joined by the in-process relay, on a
// fake clock; errors reported to the error hook are collected instead of logged.
class IpcFixture : public ::testing::Test {
protected:
    IpcFixture();
    ~IpcFixture() override;

    void startServer();
    void killServer();
    EngineContext& startClient(Module module = Module::quillane);

    // Runs the posted work (messenger deliveries) until nothing is left, without moving time.
    static void pump();

    // Moves virtual time in small steps, running posted work between them.
    void elapse(std::chrono::milliseconds by);

    template <class T>
    T await(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }

    // The message a call on `raw` is refused with, or "<answered>".
    QString refusalOf(ClientMethodChannel& raw, const char* method, IpcValue argument);
    // The error a stream of `raw` is refused with, or "<not refused>".
    QString streamRefusalOf(ClientMethodChannel& raw, const char* method);

    kit::FakeClock clock_;
    kit::ClockScope clockScope_{clock_, clock_};
    std::vector<std::exception_ptr> reported_;
    kit::ErrorHookScope errorHook_;
    InProcessRelay relay_;
    std::unique_ptr<kit::EngineInstance> serverEngine_;
    EngineContext* server_ = nullptr;
    std::vector<std::unique_ptr<kit::EngineInstance>> clientEngines_;
};

// Starts a task now and keeps its outcome for inspection.
template <class T>
struct Outcome {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    std::shared_ptr<std::exception_ptr> error = std::make_shared<std::exception_ptr>();
    bool done() const { return value->has_value() || *error; }
};

template <class T>
Outcome<T> start(QCoro::Task<T> task) {
    Outcome<T> outcome;
    auto run = [](QCoro::Task<T> inner, Outcome<T> out) -> QCoro::Task<> {
        try {
            T result = co_await std::move(inner);
            *out.value = std::move(result);
        } catch (...) {
            *out.error = std::current_exception();
        }
    };
    kit::startDetached(run(std::move(task), outcome));
    return outcome;
}

template <class E>
QString messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("<another exception>");
    }
}

}  // namespace quillane::testing
