#pragma once

#include "ui/nlp/src/date_time/date_util.h"

#include <QString>

#include <optional>

namespace nlp {

namespace DateTimeFormatUtil {

QString formatDate(const QDateTime& d);      // yyyy-MM-dd
QString formatTime(const QDateTime& d);      // HH:mm:ss
QString formatDateTime(const QDateTime& d);  // yyyy-MM-dd HH:mm:ss
// A timex date; -1 or the unset value writes X. A missing month leaves out month and day.
QString luisDateFromComponents(int year, std::optional<int> month = std::nullopt, std::optional<int> day = std::nullopt);
QString luisDateFromDateTime(const QDateTime& d, const std::optional<QDateTime>& alternative = std::nullopt);
QString luisDateFromYear(int year);
QString luisTimeFromComponents(int hour, int minute, int second);
QString luisTime(const QDateTime& d);
QString luisDateTime(const QDateTime& d);
QString ShortTime(int hour, int minute = DateTimeConstants::UnsetValue, int second = DateTimeConstants::UnsetValue);
QString FormatShortTime(const QDateTime& d);
QString toIsoWeekTimex(const QDateTime& d);
int weekNumber(const QDateTime& d);
int numOfWeeks(int year);
// The time text with its hour moved by 12 ("05:30:00" -> "17:30:00", "T12" -> "T00").
QString toPm(const QString& text);
// Every hour of a timex moved by 12.
QString allStringToPm(const QString& timex);
QString pad2(int n);
QString pad4(int n);

}  // namespace DateTimeFormatUtil

namespace TimexUtility {

QString generateWeekTimex(const std::optional<QDateTime>& date);
QString modifyAmbiguousCenturyTimex(const QString& timex);
QString MergeTimexAlternatives(const QString& first, const QString& second);
QString generateDurationTimex(const QString& unitCode, bool lessThanDay, double number);
// Compound duration from parts ordered largest unit first ("PT3H" + "PT20M" -> "PT3H20M").
QString generateCompoundDurationTimex(const std::vector<QString>& parts);

}  // namespace TimexUtility

// A number written as the shortest text that reads back as it ("3", "0.5", "2.25").
QString formatNumber(double value);

}  // namespace nlp
