#pragma once

#include "ui/nlp/src/core/extract_result.h"

#include <QDateTime>

namespace nlp {

// An extractor of one kind of span.
class DateTimeExtractor {
public:
    virtual ~DateTimeExtractor() = default;
    virtual ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const = 0;
};

// A parser of one kind of span; always answers with a parse result (without value when it
// resolved nothing).
class DateTimeParser {
public:
    virtual ~DateTimeParser() = default;
    virtual DateTimeParseResult parseDateTime(const ExtractResult& extractResult, const QDateTime& reference) const = 0;
};

// The parse result of an extraction: its start, length, text, type and data, the value, and the
// value's timex.
DateTimeParseResult makeParseResult(const ExtractResult& er, std::shared_ptr<DateTimeResolutionResult> value);

}  // namespace nlp
