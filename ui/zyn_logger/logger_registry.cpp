#include "ui/zyn_logger/logger_registry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace zyn {
namespace {

thread_local LoggerRegistry* tCurrentRegistry = nullptr;

// The line without its terminal colours ("ESC [ ... m"): a log file or a pipe reads the text.
QByteArray withoutColours(const QByteArray& line) {
    if (!line.contains('\x1b')) return line;
    QByteArray plain;
    plain.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            qsizetype end = i + 2;
            while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == ';')) ++end;
            if (end < line.size() && line[end] == 'm') {
                i = end;
                continue;
            }
        }
        plain.append(line[i]);
    }
    return plain;
}

// Writes the whole line with as few write calls as the kernel allows (one for a terminal or
// pipe), so lines of different writers never interleave. Colours go only to a terminal.
void writeToStandardOutput(const QByteArray& coloured) {
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const QByteArray line = terminal ? coloured : withoutColours(coloured);
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        left -= written;
    }
}

}  // namespace

LoggerRegistry::LoggerRegistry()
    : root_(new Logger(*this, QString(), nullptr, false)), consoleOutput_(&writeToStandardOutput) {}

LoggerRegistry::~LoggerRegistry() = default;

Logger& LoggerRegistry::logger(const QString& fullName) {
    if (fullName.isEmpty()) return *root_;
    if (fullName.startsWith(QLatin1Char('.'))) {
        throw std::invalid_argument("Logger names must not start with \".\"");
    }
    if (auto found = loggers_.find(fullName); found != loggers_.end()) return *found->second;
    const qsizetype dot = fullName.lastIndexOf(QLatin1Char('.'));
    Logger& parent = dot < 0 ? *root_ : logger(fullName.left(dot));
    auto created = std::unique_ptr<Logger>(new Logger(*this, fullName, &parent, false));
    return *loggers_.emplace(fullName, std::move(created)).first->second;
}

Logger& LoggerRegistry::detached(const QString& name) {
    if (auto found = detached_.find(name); found != detached_.end()) return *found->second;
    auto created = std::unique_ptr<Logger>(new Logger(*this, name, nullptr, true));
    return *detached_.emplace(name, std::move(created)).first->second;
}

bool LoggerRegistry::markActive(Logger& logger) {
    if (isActive(logger)) return false;
    active_.push_back(&logger);
    return true;
}

bool LoggerRegistry::isActive(const Logger& logger) const {
    return std::find(active_.begin(), active_.end(), &logger) != active_.end();
}

void LoggerRegistry::setConsoleOutput(ConsoleOutput output) {
    consoleOutput_ = output ? std::move(output) : ConsoleOutput(&writeToStandardOutput);
}

void LoggerRegistry::writeConsoleLine(const QString& line) const {
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    consoleOutput_(bytes);
}

LoggerRegistry& LoggerRegistry::current() {
    if (tCurrentRegistry != nullptr) return *tCurrentRegistry;
    static thread_local LoggerRegistry defaultRegistry;
    return defaultRegistry;
}

LoggerRegistryScope::LoggerRegistryScope(LoggerRegistry& registry) : previous_(tCurrentRegistry) {
    tCurrentRegistry = &registry;
}

LoggerRegistryScope::~LoggerRegistryScope() { tCurrentRegistry = previous_; }

}  // namespace zyn
