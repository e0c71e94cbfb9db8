#pragma once

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/duration/base_duration_parser.h"
#include "ui/nlp/src/duration/duration_extractor.h"
#include "ui/nlp/src/numbers/base_number_parser.h"

#include <functional>
#include <map>

namespace nlp {

namespace AgoLaterUtil {

using SwiftDay = std::function<int(const QString&)>;

// "3 days ago", "in 5 minutes", "2 weeks from tomorrow": the moment the duration reaches.
DateTimeResolutionResult ParseDurationWithAgoAndLater(const QString& text, const QDateTime& reference,
                                                      const DurationExtractor& durationExtractor,
                                                      const BaseDurationParser& durationParser,
                                                      const BaseNumberParser& numberParser, const NlpRegex& unitRegex,
                                                      const SwiftDay& swiftDay);

}  // namespace AgoLaterUtil

namespace DurationParsingUtil {

// Unit code ("Y", "MON", "W", "D", "H", "M", "S", "BD") to amount, in order of appearance.
std::vector<std::pair<QString, double>> resolveDurationTimex(const QString& timex);
QDateTime shiftDateTime(const QString& timex, const QDateTime& reference, bool future);
struct NthBusinessDayResult {
    QDateTime result;
    std::vector<QDateTime> dateList;  // from the earliest date on
};
NthBusinessDayResult getNthBusinessDay(const QDateTime& date, int count, bool future);
QDateTime getNextBusinessDay(const QDateTime& date, bool future = true);
bool isMultipleDuration(const QString& timex);
bool isDateDuration(const QString& timex);

}  // namespace DurationParsingUtil

}  // namespace nlp
