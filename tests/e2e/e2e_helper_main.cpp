// The helper with a test UI program: its server engine echoes every frame back to the client it
// came from, and, as the real UI program does, the helper ends one second after its last client
// has gone. It writes its process id to <runtime folder>/e2e-helper.pid for the test's clean-up.
#include "host/common/entry_points.h"
#include "host/common/host_start.h"
#include "host/common/tests/relay_programs.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using quillane::host::testing::EchoServerProgram;

int main() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        if (FILE* file = std::fopen((std::string(runtime) + "/e2e-helper.pid").c_str(), "w")) {
            std::fprintf(file, "%d\n", int(::getpid()));
            std::fclose(file);
        }
    }
    static bool server_started = false;
    quillane::host::install_ui_program([](kit::EngineInstance& engine) {
        if (std::exchange(server_started, true)) return;  // only the first (hidden) engine serves
        auto program = std::make_shared<EchoServerProgram>(engine.uiMessenger());
        engine.keepAlive(program);
        EchoServerProgram::start(program);
        auto* watch = new QTimer(QCoreApplication::instance());
        std::weak_ptr<EchoServerProgram> weak = program;
        QObject::connect(watch, &QTimer::timeout, [weak, watch] {
            auto p = weak.lock();
            if (!p || p->connected.empty() || p->connected.size() != p->disconnected.size()) return;
            watch->stop();
            QTimer::singleShot(1000, [] { QCoreApplication::exit(0); });
        });
        watch->start(100);
    });
    quillane::host::run_quillane_helper();
    return 0;
}
