// Until the host library exists, this stands in for its quillane_main: it starts the window
// shell's core with no windows and returns once the run loop has stopped. The host library
// replaces this file (app/CMakeLists.txt links it instead when its target exists).
#include "host/panecraft/shell/context.h"

#include <QApplication>

#include <chrono>

extern "C" void quillane_main() {
    static int argc = 1;
    static char name[] = "quillane";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    panecraft::exec_bundle();
    panecraft::register_observatory_listener("quillane");
    auto options = panecraft::ContextOptions::default_options();
    options.application_namespace = "com.quillane";
    auto context = panecraft::ContextImpl::new_(std::move(options));
    if (!context) {
        qWarning("%s", context.error().to_string().c_str());
        return;
    }
    {
        auto current = context->set_as_current();
        // No window will open, so no engine will ever be removed: stop after the first pass.
        (*context)->run_loop.borrow()->schedule(std::chrono::microseconds(0), [weak = context->weak()] {
            if (auto ctx = weak.get()) (*ctx)->run_loop.borrow()->stop();
        }).detach();
        (*context)->run_loop.borrow()->run();
    }
}
