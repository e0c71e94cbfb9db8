/*
 * Reads text fields from a probe command and prints flushed probe lines.
 */
#include "ui/quillane/di/run_app/e2e_probe_commands.h"

#include "kit/async/exception.h"

#include <cstdio>

namespace quillane {

QString probeText(const kit::Json& command, const char* key) {
    if (!command.contains(key) || !command[key].is_string()) {
        throw kit::ArgumentError(QString(), QString::fromLatin1(key), QStringLiteral("A text is required"));
    }
    return QString::fromStdString(command[key].get<std::string>());
}

std::optional<QString> probeOptionalText(const kit::Json& command, const char* key) {
    if (!command.contains(key) || command[key].is_null()) return std::nullopt;
    // A value that is present still has to be a text: 5 is an error here, not none.
    return probeText(command, key);
}

void printProbeLine(const char* mark, const QString& line) {
    std::printf("%s%s\n", mark, line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace quillane
