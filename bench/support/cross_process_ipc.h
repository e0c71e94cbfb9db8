#pragma once

// This process as the main process of a real helper, for the benchmarks that time the
// inter-engine IPC across two processes: the host's IPC client with two client engines, one
// speaking the host's client channel bare (its frames come straight back, see bare_frames.h)
// and one running the IPC, on which the benchmark builds its clients. The helper, launched by the
// first connect in a private runtime folder, writes its process id to a file there and ends after
// its last client; one that does not is ended.
#include "bench/support/await_on_loop.h"
#include "bench/support/event_loop_pump.h"
#include "bench/support/process_memory.h"
#include <utility>  // before the messenger header, which uses std::exchange

#include "host/common/ipc_context.h"
#include "host/common/tests/relay_programs.h"
#include "host/panecraft/shell/context.h"
#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "ui/quillane/ipc/engine_context.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace quillane::bench {

// Runs `task` on the event loop until it has ended; true when it ended with a result in time.
template <class T>
bool finishTask(QCoro::Task<T> task, int timeoutMs) {
    try {
        ::bench::awaitOnLoop(std::move(task), timeoutMs);
        return true;
    } catch (...) {
        return false;
    }
}

using ::bench::processEnded;

// Google Benchmark's main for a program with a helper: runs the benchmarks named on the command
// line, then `endHelper`.
template <class EndHelper>
int runBenchmarksThenEnd(int argc, char** argv, EndHelper endHelper) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    endHelper();
    benchmark::Shutdown();
    return 0;
}

class CrossProcessIpc {
public:
    struct Options {
        std::string helper;      // the helper's executable
        std::string pidFile;     // its process id file in the runtime folder
        std::string name;        // the IPC context's name prefix
        int startTimeoutMs = 20000;
        int tripTimeoutMs = 5000;
    };
    // Builds the benchmark's clients on the IPC engine's context.
    using Attach = std::function<void(quillane::EngineContext&)>;

    explicit CrossProcessIpc(Options options) : options_(std::move(options)) {}
    ~CrossProcessIpc() { stop(); }
    CrossProcessIpc(const CrossProcessIpc&) = delete;
    CrossProcessIpc& operator=(const CrossProcessIpc&) = delete;

    // Connects the bare client (which launches the helper), then the IPC engine, and waits until
    // `ready` holds (its clients answer). False with failure() saying what was missing.
    bool start(Attach attach, const std::function<bool()>& ready) {
        if (!runtime_.isValid()) return fail("no runtime folder");
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
        auto contextOptions = panecraft::ContextOptions::default_options();
        contextOptions.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        contextOptions.engine_entrypoint = [this, attach](kit::EngineInstance& engine) {
            if (!bare_) {
                bare_ = std::make_shared<host::testing::ClientProgram>(engine.uiMessenger());
                engine.keepAlive(bare_);
                host::testing::ClientProgram::start(bare_, 50, 400);
                return;
            }
            attach(quillane::EngineContext::attach(engine));
            attached_ = true;
        };
        context_.emplace(panecraft::ContextImpl::new_(contextOptions).value());
        current_.emplace(context_->set_as_current());
        auto created = host::IpcContext::create(options_.name + "-" + std::to_string(::getpid()));
        if (!created) return fail("no IPC context: " + created.error().message());
        ipcContext_ = std::move(*created);
        const std::string helper = options_.helper;
        ipcContext_->start_client(*context_, [helper] { return host::HostResult<std::string>(helper); });
        if (!launchEngine() || !::bench::pumpUntil([this] { return bare_ && bare_->connected; }, options_.startTimeoutMs))
            return fail("the bare client did not connect");
        if (!launchEngine() || !::bench::pumpUntil([this] { return attached_; }, options_.startTimeoutMs) || !ready())
            return fail("the IPC client's first call was not answered");
        return true;
    }

    // Sends a bare frame and waits for it to come back.
    bool bareRoundTrip(const host::testing::Payload& frame) {
        bare_->received.clear();
        host::testing::ClientProgram::send(bare_, frame);
        return ::bench::pumpUntil([this] { return !bare_->received.empty(); }, options_.tripTimeoutMs);
    }
    // The last frame that came back.
    const host::testing::Payload& lastReceived() const { return bare_->received.back(); }

    pid_t helperPid() const {
        pid_t helper = 0;
        if (std::ifstream file((runtime_.path() + "/").toStdString() + options_.pidFile); file) file >> helper;
        return helper;
    }
    const std::string& failure() const { return failure_; }
    const QTemporaryDir& runtime() const { return runtime_; }
    // The helper's socket: its folder and file name, as connect_unix_socket takes them.
    std::string socketDirectory() const { return ipcContext_ ? ipcContext_->directory() : std::string(); }
    std::string socketName() const { return ipcContext_ ? ipcContext_->pipe_name() : std::string(); }

    // Removes the engines, whose connections end with them, and waits for the helper to end.
    void stop() {
        if (!context_) return;
        const pid_t helper = helperPid();
        attached_ = false;
        for (auto engine : (*context_)->engine_manager.borrow()->get_all_engines())
            (void)(*context_)->engine_manager.borrow_mut()->remove_engine(engine);
        if (helper > 0 && !::bench::pumpUntil([helper] { return processEnded(helper); }, 5000)) {
            ::kill(helper, SIGTERM);
            if (!::bench::pumpUntil([helper] { return processEnded(helper); }, 2000)) ::kill(helper, SIGKILL);
        }
        ipcContext_.reset();
        current_.reset();
        context_.reset();
    }

private:
    bool fail(std::string why) {
        if (failure_.empty()) failure_ = std::move(why);
        return false;
    }
    bool launchEngine() {
        auto engines = (*context_)->engine_manager.borrow_mut();
        const auto engine = engines->create_engine(std::nullopt);
        return engine && engines->launch_engine(*engine).has_value();
    }

    Options options_;
    std::string failure_;
    QTemporaryDir runtime_;
    std::optional<panecraft::ContextRef> context_;
    std::optional<panecraft::CurrentContextHandle> current_;
    std::unique_ptr<host::IpcContext> ipcContext_;
    std::shared_ptr<host::testing::ClientProgram> bare_;
    bool attached_ = false;
};

}  // namespace quillane::bench
