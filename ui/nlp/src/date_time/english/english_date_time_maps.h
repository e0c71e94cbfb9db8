#pragma once

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/numbers/english_numeric.h"

#include <QStringList>

namespace nlp {

// The English vocabulary tables of the recognizer: read-only, built at first use.
struct EnglishDateTimeMaps {
    static const NumberMap& Numbers();
    static const NumberMap& MonthOfYear();
    // The neutral day-of-month table with the English one over it.
    static const NumberMap& DayOfMonth();
    static const NumberMap& CardinalMap();
    static const NumberMap& DayOfWeek();
    static const StringMap& UnitMap();
    // Unit word to seconds. "m" is a minute here, as it is in UnitMap ("M").
    static const NumberMap& UnitValueMap();
    static std::optional<double> DoubleNumbers(const QString& key);

    static const QStringList& SameDayTerms();
    static const QStringList& PlusOneDayTerms();
    static const QStringList& MinusOneDayTerms();
    static const QStringList& PlusTwoDayTerms();
    static const QStringList& MinusTwoDayTerms();
};

}  // namespace nlp
