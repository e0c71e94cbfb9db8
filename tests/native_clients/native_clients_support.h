#pragma once

// The UI program's native clients against the native-extension stand-in, on a private Xvfb
// (started before the application object; the tests skip without it), with real engines and
// real plug-ins, driven by xclip and xdotool.

#include "host/panecraft/shell/tests/x11_session_support.h"

#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/zyn_native_extensions/zyn_native_extensions_plugin.h"

#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"

#include <QProcess>

namespace native_clients {

using panecraft::x11_session::wait_until;
using panecraft::x11_session::x_server;

// An engine with the two plug-ins registered, as the window shell registers them.
inline std::unique_ptr<kit::EngineInstance> engineWithPlugins() {
    auto engine = std::make_unique<kit::EngineInstance>();
    auto engineContext = engine->registrarForPlugin("engine_context");
    quillane::plugins::EngineContextPlugin::registerWithRegistrar(engineContext);
    auto extensions = engine->registrarForPlugin("zyn_native_extensions");
    quillane::plugins::ZynNativeExtensionsPlugin::registerWithRegistrar(extensions);
    engine->launch();
    return engine;
}

// Runs a task on the event loop until it ends (X events included), at most `ms`.
template <class T>
T run(QCoro::Task<T> task, int ms = 10000) {
    wait_until([&] { return task.isReady(); }, ms);
    if (!task.isReady()) throw kit::StateError(QStringLiteral("The task did not end"));
    return kit::runPostedUntilDone(std::move(task));
}

// A program run to its end while this process keeps serving X requests (it may own the
// selection the program asks for).
struct ProgramOutput {
    int exitCode = -1;
    QByteArray out;
};
inline ProgramOutput runProgram(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(5000)) return {};
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    wait_until([&] { return process.state() == QProcess::NotRunning; });
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput()};
}

}  // namespace native_clients
