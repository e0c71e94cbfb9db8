#pragma once

// The English date-time recognizer: finds dates, times, date-times and durations in a text and
// resolves them relative to a reference time. Synchronous; Qt Core only.

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/core/extract_result.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace nlp {

class DateTimeRecognizer {
public:
    // Throws std::invalid_argument for DateTimeOptions::TimeZoneMode, which is not supported.
    explicit DateTimeRecognizer(DateTimeOptions options = {});
    ~DateTimeRecognizer();
    DateTimeRecognizer(const DateTimeRecognizer&) = delete;
    DateTimeRecognizer& operator=(const DateTimeRecognizer&) = delete;

    // Process-wide: whole weeks, months and years end on their last day (true) or on the day
    // after (false, the default). Set it before a call, not during one.
    static void setInclusiveEndPeriod(bool inclusive);

    // The expressions of the text, ordered by start then end. The reference is read as local
    // time. Memos live for this call only.
    std::vector<ModelResult> recognizeDateTime(const QString& text, const QDateTime& referenceTime) const;

private:
    struct Assembly;
    std::unique_ptr<Assembly> assembly_;
};

}  // namespace nlp
