#pragma once

#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace nlp {
class DateTimeRecognizer;
}

namespace quillane {

class EngineContext;
class ErrorReporter;

// A due date found in a text: the characters [start, end) that say it.
struct DueDateMatch {
    int start = 0;
    int end = 0;
    DueDate dueDate;

    bool operator==(const DueDateMatch&) const = default;
    // "DueDateMatch{start: <start>, end: <end>, dueDate: <dueDate>}"
    QString toString() const;
};

// Reported (never thrown out of the finder) when a recognised expression cannot become a due date.
class FailedToParseDueDateSuggestionError : public kit::Exception {
public:
    FailedToParseDueDateSuggestionError(QString text, kit::Json resolution, std::optional<QString> cause);
    QString typeName() const override { return QStringLiteral("FailedToParseDueDateSuggestionError"); }

    const QString& text() const { return text_; }
    const kit::Json& resolution() const { return resolution_; }
    const std::optional<QString>& cause() const { return cause_; }

private:
    QString text_;
    kit::Json resolution_;
    std::optional<QString> cause_;
};

// The engine's date-time recognizers, one per clock, built on first use: building one reads the
// large pattern tables, so every finder of the engine shares them. Recognition is const and
// keeps its memos for one call.
class DateTimeRecognizers {
public:
    DateTimeRecognizers();
    ~DateTimeRecognizers();
    // Whole weeks, months and years end on their last day; a 24-hour clock reads 5 as 05:00.
    const nlp::DateTimeRecognizer& recognizer(HourCycle hourCycle);

    static std::shared_ptr<DateTimeRecognizers> of(EngineContext& context);

    // Compiles the recognizers' patterns on a worker of the global thread pool, once per process
    // (the first call starts it, later ones return at once): a view that recognizes as the user
    // types calls it as it opens, so that its first key does not compile them. The application
    // waits for the worker as it quits.
    static void prepareAhead();

private:
    std::unique_ptr<nlp::DateTimeRecognizer> twelve_;
    std::unique_ptr<nlp::DateTimeRecognizer> twentyFour_;
};

// Turns the text before a caret into due-date suggestions with the date-time recognizer: every
// recognised date, time, range or repetition that reads as a due date, in the recognizer's
// order. "Now" and "today" come from the clock of the current context. It never throws; what it
// cannot convert is reported to `reporter` (when given) and left out.
class DueDateMatchFinder {
public:
    DueDateMatchFinder(HourCycle hourCycle, std::shared_ptr<DateTimeRecognizers> recognizers,
                       std::shared_ptr<ErrorReporter> reporter = nullptr);

    HourCycle hourCycle() const { return hourCycle_; }
    std::vector<DueDateMatch> match(const QString& text) const;

    // One resolution value of the recognizer ({"type", "value" | "start", "end", "timex", "Mod"})
    // as a due date, or none; throws for a value it cannot read (match reports and skips it).
    std::optional<DueDate> convert(const kit::Json& value) const;

private:
    std::optional<QString> rangeText(const kit::Json& value, const QString& type) const;
    void report(const FailedToParseDueDateSuggestionError& error, const QStringList& fingerprint = {}) const;

    HourCycle hourCycle_;
    std::shared_ptr<DateTimeRecognizers> recognizers_;
    std::shared_ptr<ErrorReporter> reporter_;
};

// The due date of a repeating-set timex ("P2D", "XXXX-WXX-5", "XXXX-WXX-1T09:30", ...), or none
// for a set that is not a due date (hourly periods, a bare time of day).
std::optional<DueDate> dueDateOfSetTimex(const QString& timex);

}  // namespace quillane
