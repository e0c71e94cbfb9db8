// The main application with a test UI program: its window engine connects through the relay
// (launching the helper on the first connect and retrying as the UI layer does), sends frames
// of several sizes, checks that each comes back unchanged, prints the outcome and ends the
// application.
#include "host/common/entry_points.h"
#include "host/common/host_start.h"
#include "host/common/tests/relay_programs.h"

#include <QCoreApplication>

#include <cstdio>

using quillane::host::testing::ClientProgram;
using quillane::host::testing::Payload;

namespace {

std::vector<Payload> payloads() {
    std::vector<Payload> out;
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(200), std::size_t(70000), std::size_t(3 << 20)}) {
        Payload p(size);
        for (std::size_t i = 0; i < size; ++i) p[i] = std::uint8_t(i * 31 + size);
        out.push_back(std::move(p));
    }
    return out;
}

void finish(const char* outcome, int status) {
    std::printf("%s\n", outcome);
    std::fflush(stdout);
    QCoreApplication::exit(status);
}

}  // namespace

int main() {
    quillane::host::install_ui_program([](kit::EngineInstance& engine) {
        auto program = std::make_shared<ClientProgram>(engine.uiMessenger());
        engine.keepAlive(program);
        std::weak_ptr<ClientProgram> weak = program;
        program->on_connected = [weak](ClientProgram& p) {
            std::printf("E2E connected after %d attempts\n", p.attempts);
            for (auto& payload : payloads())
                if (auto self = weak.lock()) ClientProgram::send(self, payload);
        };
        program->on_message = [](ClientProgram& p, const Payload&) {
            const auto expected = payloads();
            if (p.received.size() < expected.size()) return;
            finish(p.received == expected ? "E2E OK" : "E2E MISMATCH", p.received == expected ? 0 : 3);
        };
        ClientProgram::start(program, 100, 100);
    });
    quillane::host::run_quillane_main();
    return 0;
}
