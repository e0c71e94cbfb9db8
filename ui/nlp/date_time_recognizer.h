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
    // False for DateTimeOptions::TimeZoneMode, which the recognizer does not support.
    static bool supports(DateTimeOptions options);

    // Throws std::invalid_argument for options that `supports` refuses: a caller's mistake, found
    // when the recognizer is built, never while it reads a text. recognizeDateTime does not throw
    // for any text: a form it cannot resolve is left out of the results.
    explicit DateTimeRecognizer(DateTimeOptions options = {});
    ~DateTimeRecognizer();
    DateTimeRecognizer(const DateTimeRecognizer&) = delete;
    DateTimeRecognizer& operator=(const DateTimeRecognizer&) = delete;

    // The expressions of the text, ordered by start then end. The reference is read as local
    // time. Memos live for this call only.
    std::vector<ModelResult> recognizeDateTime(const QString& text, const QDateTime& referenceTime) const;

    // Compiles every pattern of the recognizer's tables for both engines, as the first
    // recognitions would one by one (well over 100 ms for the first text). The patterns are the
    // process's, shared by every recognizer. Safe on any thread, also while another thread
    // recognizes: an editor calls it on a worker once its lines take the keyboard (or a moment
    // after it opens), so that the first keys typed need not wait for it.
    static void preparePatterns();

private:
    struct Assembly;
    std::unique_ptr<Assembly> assembly_;
};

}  // namespace nlp
