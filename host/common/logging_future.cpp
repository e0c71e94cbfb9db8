/*
 * Turns the two ways a task can fail, an Outcome with an error and an exception, into one log
 * line. Both end up in the same optional text, which stays empty on success, so a task that ends
 * well logs nothing.
 */
#include "host/common/logging_future.h"

#include "host/panecraft/util/log.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"

namespace quillane::host {
namespace {

constexpr std::string_view kIpcLogTarget = "quillane_common::ipc";

std::string file_name(const std::source_location& where) {
    const std::string_view file(where.file_name());
    // Cuts the build machine's path: "/src/host/common/ipc_server.cpp" becomes
    // "host/common/ipc_server.cpp". A path without that folder is kept whole.
    const auto root = file.rfind("host/common/");
    return std::string(root == std::string_view::npos ? file : file.substr(root));
}

}  // namespace

QCoro::Task<> logging_future(QCoro::Task<Outcome> task, std::source_location where) {
    std::optional<std::string> failure;
    try {
        Outcome outcome = co_await std::move(task);
        if (outcome.error) failure = outcome.error->message();
    } catch (...) {
        failure = kit::describeException(std::current_exception()).toStdString();
    }
    if (failure)
        panecraft::log(panecraft::LogLevel::Error, kIpcLogTarget,
                       "Future (" + file_name(where) + ":" + std::to_string(where.line()) + ") failed: " + *failure);
}

void spawn_logged(QCoro::Task<Outcome> task, std::source_location where) {
    // The location is passed on explicitly; the default argument would name this line instead of
    // the caller's.
    kit::startDetached(logging_future(std::move(task), where));
}

}  // namespace quillane::host
