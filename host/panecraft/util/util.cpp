/*
 * Ends the process or logs a warning through Qt's message functions.
 */
#include "host/panecraft/util/late.h"
#include "host/panecraft/util/log.h"
#include "host/panecraft/util/ok_log.h"

#include <QtGlobal>

namespace panecraft {

// The "%s" keeps percent signs in the text from being read as formats.
void fatal(const char* text) { qFatal("%s", text); }

void log_unexpected_error(const std::string& text, const std::source_location& where) {
    log(LogLevel::Warning, "panecraft::util::ok_log",
        "Unexpected error " + text + " at " + where.file_name() + ":" + std::to_string(where.line()) + ":" +
            std::to_string(where.column()));
}

}  // namespace panecraft
