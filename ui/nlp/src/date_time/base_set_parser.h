#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"

#include <optional>

namespace nlp {

// Resolves a repetition to a set timex: "weekly" -> P1W, "every other day" -> P2D,
// "every 3 hours" -> PT3H, "every day at 5pm" -> T17, "every monday" -> XXXX-WXX-1.
class BaseSetParser final : public DateTimeParser {
public:
    // Extractor and parser pairs by kind; a pair with a missing member is skipped.
    struct Pair {
        const DateTimeExtractor* extractor = nullptr;
        const DateTimeParser* parser = nullptr;
    };
    struct Parts {
        Pair dateTimePeriod;
        Pair datePeriod;
        Pair timePeriod;
        Pair dateTime;
        Pair date;
        Pair time;
        Pair duration;
    };
    BaseSetParser(DateTimeOptions options, Parts parts) : options_(options), parts_(parts) {}

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

    using Result = DateTimeResolutionResult;
    Result ParseEachUnit(const QString& text) const;
    Result ParseEachDuration(const QString& text, const QDateTime& reference) const;
    Result ParserTimeEveryday(const QString& text, const QDateTime& reference) const;
    Result ParseEach(const Pair& pair, const QString& text, const QDateTime& reference) const;
    Result ParserDayEveryweek(const QString& text, const QDateTime& reference) const;
    Result ParserSingleNumberMonth(const QString& text, const QDateTime& reference) const;

    // "P" + amount x multiplier + unit for a frequency word ("daily" P1D, "biweekly" P2W).
    static std::optional<QString> GetMatchedDailyTimex(const QString& text);

private:
    Result ResolveSet(Result result, const QString& timex) const;

    DateTimeOptions options_;
    Parts parts_;
};

}  // namespace nlp
