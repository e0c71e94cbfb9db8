#pragma once

#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillane {

// ULIDs: 48 bits of Unix time in milliseconds, then 80 random bits, written as 26 characters of
// Crockford's Base32.
class UlidGenerator {
public:
    // A new ULID for `timestamp` (its whole milliseconds), or for the current time of the
    // context clock. The random bits come from the random source of the current context.
    // Instants before 1970 or beyond the 48-bit range throw kit::ArgumentError.
    static QString create(std::optional<zyn::UtcDateTime> timestamp = std::nullopt);
};

class UlidTimestampExtractor {
public:
    // The 48-bit millisecond count of a ULID text. Throws kit::FormatException when the text is
    // not a ULID (26 Crockford Base32 characters, first one at most "7").
    static std::int64_t toMillis(const QString& ulid);
    // That instant as a UTC date-time.
    static zyn::UtcDateTime toDateTime(const QString& ulid);
};

}  // namespace quillane
