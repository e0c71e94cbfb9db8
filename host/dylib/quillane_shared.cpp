#include "host/dylib/quillane_shared.h"

#include "host/common/entry_points.h"
#include "host/common/host_start.h"
#include "plugins/native_plugins.h"

namespace {
// The native plug-ins live in this library; the start-up registers them under the plug-in
// table's class names.
void install_native_plugins() {
    quillane::host::install_plugin_hook([](kit::PluginRegistry& registry) { quillane::plugins::registerNativePlugins(registry); });
}
}  // namespace

extern "C" void quillane_main() {
    install_native_plugins();
    quillane::host::run_quillane_main();
}

extern "C" void quillane_helper() {
    install_native_plugins();
    quillane::host::run_quillane_helper();
}
