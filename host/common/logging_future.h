#pragma once

#include "host/common/connection.h"

#include <qcoro/qcorotask.h>

#include <source_location>

namespace quillane::host {

// Runs a long-lived task of the IPC to its end and logs its failure at error level as
// "Future (<file>:<line>) failed: <error>", with the place where the wrapper was made. An
// exception is logged the same way; nothing escapes into the event loop.
QCoro::Task<> logging_future(QCoro::Task<Outcome> task, std::source_location where = std::source_location::current());

// logging_future, started at once and not awaited.
void spawn_logged(QCoro::Task<Outcome> task, std::source_location where = std::source_location::current());

}  // namespace quillane::host
