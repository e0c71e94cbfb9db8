#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <stdexcept>

namespace nlp {

// A path that an option switches on but that this recognizer does not provide.
class UnimplementedError : public std::logic_error {
public:
    explicit UnimplementedError(const char* what) : std::logic_error(what) {}
};

// Finds times of day ("5pm", "at 7", "half past six", "noon"). Offsets and texts refer to the
// lower-cased text.
class BaseTimeExtractor final : public DateTimeExtractor {
public:
    explicit BaseTimeExtractor(DateTimeOptions options = {}) : options_(options) {}
    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;

    // The eleven time patterns, in order (shared with the time parser).
    static const std::vector<Regex>& timeRegexList();

private:
    DateTimeOptions options_;
};

}  // namespace nlp
