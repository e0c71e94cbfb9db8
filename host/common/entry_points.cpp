#include "host/common/entry_points.h"

#include "host/common/executable_token.h"
#include "host/common/host_start.h"
#include "host/common/ipc_context.h"
#include "host/common/plugin_table.h"
#include "host/common/window_platform.h"
#include "host/panecraft/util/log.h"

#include <QApplication>
#include <QIcon>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillane::host {
namespace {

constexpr std::string_view kEntryPointsLogTarget = "quillane_common";
constexpr const char* kNoUiProgram = "No UI program is installed";

// The process's arguments as the kernel keeps them; QApplication keeps pointers into them.
struct Arguments {
    std::vector<std::string> values;
    std::vector<char*> pointers;
    int count = 0;
};

Arguments& process_arguments() {
    static Arguments arguments = [] {
        Arguments out;
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (std::size_t start = 0; start < raw.size();) {
            const std::size_t end = raw.find('\0', start);
            out.values.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (out.values.empty()) out.values.push_back("quillane");
        for (auto& value : out.values) out.pointers.push_back(value.data());
        out.pointers.push_back(nullptr);
        out.count = int(out.values.size());
        return out;
    }();
    return arguments;
}

// Descriptors 0-2 open (on /dev/null if closed), and a write to a socket whose reader has gone
// fails with EPIPE instead of ending the process.
void prepare_process() {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat status;
        if (::fstat(fd, &status) == 0) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void ensure_application(bool hidden_only) {
    if (QCoreApplication::instance()) return;
    chooseWindowPlatform();
    // The helper shows no window of its own at start: without a display it runs offscreen.
    if (hidden_only && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the program name: the helper's token must never be read as a Qt option.
    static int count = 1;
    new QApplication(count, process_arguments().pointers.data());
    // The desktop entry the windows belong to: a Wayland compositor takes it as their app id and
    // shows the entry's name and icon for them.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillane"));
    if (QGuiApplication::windowIcon().isNull()) QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quillane")));
}

void unhandled(const std::string& error) {
    panecraft::log(panecraft::LogLevel::Error, kEntryPointsLogTarget, "Unhandled error: " + error);
}

}  // namespace

void run_quillane_main() {
    configure_host_logging();
    auto token = current_executable_token();
    if (!token) return unhandled(token.error().message());
    HostStartOptions options;
    options.plugins = without_firebase(get_plugins());
    options.executable_token = *token;
    options.is_main = true;
    // Only the application's own URLs count (the desktop's "quillane %u"); the rest is ignored.
    options.open_urls = app_urls_in(process_arguments().values);
    options.ui_program = installed_ui_program();
    if (!options.ui_program) return unhandled(kNoUiProgram);
    // The helper starts before anything else when none runs: it loads and opens its database
    // while this process sets up Qt and its window, instead of after.
    if (check_executable_token(options.executable_token)) {
        if (auto ipc = IpcContext::create(options.executable_token)) {
            (*ipc)->launch_helper_early(options.tool_path);
            options.ipc = std::move(*ipc);
        }
    }
    ensure_application(false);
    quillane_common(std::move(options));
}

void run_quillane_helper() {
    prepare_process();
    configure_host_logging();
    Arguments& arguments = process_arguments();
    auto token = helper_executable_token(arguments.count, arguments.pointers.data());
    if (!token) {
        unhandled(token.error().message());
        std::exit(1);
    }
    HostStartOptions options;
    options.plugins = get_plugins();
    options.executable_token = *token;
    options.is_tool = true;
    options.ui_program = installed_ui_program();
    // The socket is bound before anything else, once the lock is ours: a window that launched
    // this helper connects while it is still setting up instead of being refused, and its
    // requests wait in the socket until the server engine reads them.
    if (check_executable_token(options.executable_token)) {
        if (auto ipc = IpcContext::create(options.executable_token)) {
            (*ipc)->listen_early();
            options.ipc = std::move(*ipc);
        }
    }
    ensure_application(true);
    if (const int status = quillane_common(std::move(options)); status != 0) std::exit(status);
}

}  // namespace quillane::host
