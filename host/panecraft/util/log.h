#pragma once

#include <string_view>

namespace panecraft {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one log line through Qt's logging with the given target as its category
// ("panecraft::codec::sender", ...), so the host's filter rules can select by module.
void log(LogLevel level, std::string_view target, std::string_view message);

}  // namespace panecraft
