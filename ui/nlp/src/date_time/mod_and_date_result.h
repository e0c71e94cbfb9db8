#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include <vector>

namespace nlp {

// The range reached by shifting a duration from a date: "next 3 days" begins tomorrow and is
// "after" the reference, "past 2 weeks" ends at the reference and is "before" it. A business-day
// duration (P3BD) counts business days and keeps them in `DateList`.
struct ModAndDateResult {
    QDateTime BeginDate;
    QDateTime EndDate;
    QString Mod;
    std::vector<QDateTime> DateList;

    // A future range begins the day after the reference; a past one ends at `endDate`.
    static ModAndDateResult GetModAndDate(const QDateTime& endDate,
                                          const QDateTime& referenceDate, const QString& durationTimex, bool future);
    static ModAndDateResult ModAndDateResultWithDateList(const QDateTime& begin, const QDateTime& end, const QString& mod,
                                                         std::vector<QDateTime> dateList);
};

}  // namespace nlp
