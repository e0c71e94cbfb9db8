#pragma once

// This process as the main program of the real zynhelper, as the build stages it: private
// runtime, home and data folders, the host's IPC client launching the helper on a window's first
// call, and window engines made on demand, each holding a `Window` built over its engine's
// context (which says hello, so that the helper counts it). The helper's standard output and
// error (where its loggers write) can go to a file of ours.
#include "bench/support/event_loop_pump.h"
#include "bench/support/process_memory.h"
#include "bench/support/staged_processes.h"
#include <utility>  // before the messenger header, which uses std::exchange

#include "host/common/ipc_context.h"
#include "host/panecraft/shell/context.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/isolate_info.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace bench {

// The zynhelper this build stages (libexec/quillane/zynhelper of its stage), unless
// QUILLANE_STAGE_DIR names another stage.
inline QString stagedHelperPath() {
    const QString stage = qEnvironmentVariable("QUILLANE_STAGE_DIR");
    if (!stage.isEmpty()) return stage + QStringLiteral("/libexec/quillane/zynhelper");
#ifdef QUILLANE_STAGED_HELPER
    return QStringLiteral(QUILLANE_STAGED_HELPER);
#else
    return {};
#endif
}

// This process, and what it starts from now on, keep their data, configuration and cache in the
// folder `home`.
inline void useHome(const QTemporaryDir& home) {
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    for (const auto& [variable, folder] : {std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_CONFIG_HOME", ".config"},
                                           std::pair{"XDG_CACHE_HOME", ".cache"}}) {
        ::setenv(variable, home.filePath(QString::fromLatin1(folder)).toLocal8Bit().constData(), 1);
    }
}

// While it lives, this process's standard output and error write to `file` (appended), so that
// a process started meanwhile inherits them; empty: nothing changes.
class OutputToFile {
public:
    explicit OutputToFile(const QString& file) {
        if (file.isEmpty()) return;
        const int fd = ::open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        saved_[0] = ::dup(STDOUT_FILENO);
        saved_[1] = ::dup(STDERR_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~OutputToFile() {
        if (saved_[0] < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(saved_[0], STDOUT_FILENO);
        ::dup2(saved_[1], STDERR_FILENO);
        ::close(saved_[0]);
        ::close(saved_[1]);
    }
    OutputToFile(const OutputToFile&) = delete;
    OutputToFile& operator=(const OutputToFile&) = delete;

private:
    int saved_[2] = {-1, -1};
};

template <class Window>
class StagedHelper {
public:
    // name: the IPC context's name prefix; helperOutput: where the helper's standard output and
    // error go (empty: this process's own).
    StagedHelper(QString helperPath, std::string name, QString helperOutput = {})
        : helperPath_(std::move(helperPath)), name_(std::move(name)), helperOutput_(std::move(helperOutput)) {}
    ~StagedHelper() { stop(); }
    StagedHelper(const StagedHelper&) = delete;
    StagedHelper& operator=(const StagedHelper&) = delete;

    // Makes the folders and the IPC context; what failed, else empty.
    std::string start() {
        if (helperPath_.isEmpty() || !QFileInfo(helperPath_).isExecutable())
            return "no staged zynhelper at \"" + helperPath_.toStdString() + "\" (QUILLANE_STAGE_DIR names another stage)";
        if (!runtime_.isValid() || !home_.isValid()) return "no temporary folders";
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
        useHome(home_);
        auto options = panecraft::ContextOptions::default_options();
        options.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options.engine_entrypoint = [this](kit::EngineInstance& engine) {
            auto& context = quillane::EngineContext::attach(engine);
            context.setIsolateInfo(quillane::IsolateInfo{quillane::Module::quillane, false, ++windows_, false});
            quillane::HelperInterfaceClient::instance(context);
            window_ = &context.object<Window>([&context] { return std::make_shared<Window>(context); });
        };
        context_.emplace(panecraft::ContextImpl::new_(options).value());
        current_.emplace(context_->set_as_current());
        auto created = quillane::host::IpcContext::create(name_ + "-" + std::to_string(::getpid()));
        if (!created) return "no IPC context: " + created.error().message();
        ipc_ = std::move(*created);
        const std::string path = helperPath_.toStdString();
        ipc_->start_client(*context_, [path] { return quillane::host::HostResult<std::string>(path); });
        return {};
    }

    // Opens a window (its first call launches the helper) and waits for the helper's process.
    bool openWindow() {
        const OutputToFile output(helperOutput_);
        {
            // Not held while the loop runs: the IPC looks the engines up meanwhile.
            auto engines = (*context_)->engine_manager.borrow_mut();
            const auto engine = engines->create_engine(std::nullopt);
            if (!engine || !engines->launch_engine(*engine).has_value()) return false;
        }
        return pumpUntil([this] { return window_ != nullptr && (pid_ = helperOf(runtime_.path())) != 0; }, 30000);
    }
    Window& window() { return *window_; }

    // A file of the helper's data folder (where its db.sqlite lives), known once it has written
    // its preferences there; empty before.
    QString dataFile(const QString& name) const {
        QDirIterator it(home_.path(), {QStringLiteral("preferences.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).dir().filePath(name) : QString();
    }
    QString databaseFile() const { return dataFile(quillane::ZynDatabase::fileName); }

    // Closes every window and waits for the helper to end after its last one (it is ended when it
    // does not).
    void closeWindows() {
        window_ = nullptr;
        if (!context_) return;
        for (auto engine : (*context_)->engine_manager.borrow()->get_all_engines())
            (void)(*context_)->engine_manager.borrow_mut()->remove_engine(engine);
        if (pid_ > 0 && !pumpUntil([this] { return processEnded(pid_); }, 10000)) {
            ::kill(pid_, SIGTERM);
            pumpUntil([this] { return processEnded(pid_); }, 3000);
        }
        pid_ = 0;
    }

    pid_t pid() const { return pid_; }

private:
    void stop() {
        closeWindows();
        ipc_.reset();
        current_.reset();
        context_.reset();
    }

    QString helperPath_;
    std::string name_;
    QString helperOutput_;
    QTemporaryDir runtime_;
    QTemporaryDir home_;
    std::optional<panecraft::ContextRef> context_;
    std::optional<panecraft::CurrentContextHandle> current_;
    std::unique_ptr<quillane::host::IpcContext> ipc_;
    Window* window_ = nullptr;
    std::int64_t windows_ = 1;
    pid_t pid_ = 0;
};

}  // namespace bench
