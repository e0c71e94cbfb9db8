#pragma once

#include "host/common/tool_launcher.h"

#include "host/panecraft/shell/engine_manager.h"
#include "kit/engine/engine_instance.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillane::host {

class IpcContext;

// What an entry point hands to the common start-up.
struct HostStartOptions {
    std::vector<panecraft::PlatformPlugin> plugins;
    std::string executable_token;
    void (*on_app_start)() = nullptr;
    std::function<void(kit::EngineInstance&)> on_create_engine;
    bool is_main = false;
    bool is_tool = false;
    // The UI program every engine runs.
    kit::EngineInstance::Entrypoint ui_program;
    // Where the helper executable is (the main process launches it from there).
    ToolLauncher::ToolPath tool_path = ToolLauncher::get_tool_path;
    // The IPC folder; empty for ipc_directory().
    std::optional<std::string> ipc_directory;
    // The IPC context made before the start (the main process's, which has launched its helper
    // early); none: made at the start in ipc_directory.
    std::shared_ptr<IpcContext> ipc;
    // The application's own URLs the main executable was started with (a browser's hand-off of a
    // link): with a helper that answers they go to it and the process ends without a window;
    // otherwise the first is the URL the application was opened with.
    std::vector<std::string> open_urls;
};

// The application's own URLs among `arguments` (the program's name first), each at most 128 KiB
// (the longest argument Linux passes); anything else is ignored.
std::vector<std::string> app_urls_in(const std::vector<std::string>& arguments);

// Whether a helper listens on <directory>/<name> (a connection is accepted at once).
bool helper_answers(const std::string& name, const std::string& directory);

inline constexpr const char* kAnotherHelperRunning = "Another instance of Quillane Helper is already running.";

// The common start-up of both processes: logging, the window shell's context with the plug-in
// table, the IPC (in the helper: the single-instance lock, the socket and the hidden server
// window), the host channels, then the run loop until the application ends. Returns the exit
// status the process should end with: 0, or non-zero when a step of the start-up failed (logged
// as "Unhandled error: <error>") or the helper's socket failed. A second helper ends the process
// with status 1 at once.
int quillane_common(HostStartOptions options);

// Registers the process's native plug-in classes; the host library installs it before start-up,
// and the common start-up runs it once on kit::PluginRegistry::global() before the first engine.
void install_plugin_hook(std::function<void(kit::PluginRegistry&)> hook);

// The UI program the entry points hand to their engines; the UI program's library installs it.
void install_ui_program(kit::EngineInstance::Entrypoint program);
const kit::EngineInstance::Entrypoint& installed_ui_program();

// The process logger: Info by default whatever the environment's rules say for all categories;
// rules that name a category keep their effect.
void configure_host_logging();

// Starts the main application's executable (no arguments); the error text on failure.
std::optional<std::string> launch_client_executable();

}  // namespace quillane::host
