#pragma once

#include "ui/nlp/src/date_time/parser_interfaces.h"

namespace nlp {

// Finds holiday names ("christmas", "next easter", "thanksgiving weekend") as dates, or as
// date ranges for a holiday weekend. Matches the text as given (callers lower-case it).
class BaseHolidayExtractor final : public DateTimeExtractor {
public:
    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;
};

}  // namespace nlp
