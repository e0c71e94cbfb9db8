#pragma once

#include "kit/json/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillane {

// A command of the cross-process tests' probe, beyond the task ones: it reads its fields from
// the command, runs the window's use cases and gives the fields its answer adds to {"id", "ok"};
// a failure becomes the answer's "error". `print` writes one more probe line (a watch's values),
// with the probe's mark.
using ProbePrint = std::function<void(const kit::Json& line)>;
using ProbeCommand = std::function<QCoro::Task<kit::Json>(kit::Json command, ProbePrint print)>;
using ProbeCommands = std::map<std::string, ProbeCommand>;

// The text at `key`; a missing or non-text value fails with kit::ArgumentError.
QString probeText(const kit::Json& command, const char* key);
// The text at `key`, or none when the key is absent or null.
std::optional<QString> probeOptionalText(const kit::Json& command, const char* key);

// Writes one probe line to standard output at once (flushed), so that the test reading the
// program's output sees it as soon as it is written; `mark` ("IPC-PROBE ", say) goes first.
void printProbeLine(const char* mark, const QString& line);

}  // namespace quillane
