/*
 * Supplies the vocabulary that turns English words caught by the date and time patterns into
 * values: numbers, months, days, weekdays, unit codes, unit lengths in seconds and the words for
 * days near today. Each table is built at the first call of its accessor, kept in a function-local
 * static and returned by const reference, so callers share one read-only copy and need no set-up
 * call. The number tables are filled by appending, in the order written, so a new key should be
 * checked against the entries already there. All keys are lower case and the tables do no case
 * folding, so text has to be lowered before it is looked up.
 */
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"

namespace nlp {

namespace {

// Generates the number words from zero to ninety nine, plus "one hundred", instead of listing them
// all. Compounds are joined by a single space, so "twenty one" is a key while "twenty-one" is not;
// a hyphen has to be turned into a space before the lookup.
NumberMap buildNumbers() {
    // The position gives the value: index 0 is one and index 8 is nine. Reordering or inserting a
    // word shifts every compound built from the list.
    const QStringList units = {u"one"_qs, u"two"_qs, u"three"_qs, u"four"_qs, u"five"_qs,
                               u"six"_qs, u"seven"_qs, u"eight"_qs, u"nine"_qs};
    // Starts at two because "one" is entered separately, next to the articles. Here too the
    // position is the value, index plus 2.
    const QStringList small = {u"two"_qs, u"three"_qs, u"four"_qs, u"five"_qs, u"six"_qs, u"seven"_qs,
                               u"eight"_qs, u"nine"_qs, u"ten"_qs, u"eleven"_qs, u"twelve"_qs, u"thirteen"_qs,
                               u"fourteen"_qs, u"fifteen"_qs, u"sixteen"_qs, u"seventeen"_qs, u"eighteen"_qs,
                               u"nineteen"_qs, u"twenty"_qs};
    // Ordered in steps of ten from twenty, without gaps, since the value is computed from the
    // index.
    const QStringList tens = {u"twenty"_qs, u"thirty"_qs, u"forty"_qs, u"fifty"_qs,
                              u"sixty"_qs, u"seventy"_qs, u"eighty"_qs, u"ninety"_qs};
    // The articles count as one, so that "a" or "an" in front of a unit can be read as a quantity
    // like "one".
    NumberMap map = {{u"zero"_qs, 0}, {u"one"_qs, 1}, {u"a"_qs, 1}, {u"an"_qs, 1}};
    for (int i = 0; i < small.size(); ++i) {
        // "twenty" is entered by the loop over the tens below; without this test it would be
        // appended twice.
        if (small[i] != u"twenty") {
            // "two" at index 0 gives 2 and "nineteen" at index 17 gives 19.
            map.emplace_back(small[i], i + 2);
        }
    }
    for (int t = 0; t < tens.size(); ++t) {
        // "twenty" at index 0 gives 20, "fifty" at index 3 gives 50 and "ninety" at index 7 gives
        // 90.
        const int value = 20 + 10 * t;
        map.emplace_back(tens[t], value);
        for (int u = 0; u < units.size(); ++u) {
            // The unit index starts at 0, hence the plus 1: "forty" is 40 and "seven" has index 6,
            // so "forty seven" becomes 40 + 6 + 1 = 47.
            map.emplace_back(tens[t] + u' ' + units[u], value + u + 1);
        }
    }
    // The one key above ninety nine. Neither "hundred" alone nor "two hundred" is in the table.
    map.emplace_back(u"one hundred"_qs, 100);
    return map;
}

// Turns a literal list into a NumberMap, keeping the order in which it is written. It does not
// look for repeated keys, so the lists passed to it have to be free of them.
NumberMap build(std::initializer_list<std::pair<const char16_t*, qint64>> entries) {
    NumberMap map;
    for (const auto& [k, v] : entries) {
        // fromUtf16 without a length reads up to the terminating zero and copies the characters,
        // so a key must be a terminated string and the map does not depend on the literal
        // afterwards.
        map.emplace_back(QString::fromUtf16(k), v);
    }
    return map;
}

}  // namespace

// The static is initialized once even if several threads make the first call together; after that
// the map is only read.
const NumberMap& EnglishDateTimeMaps::Numbers() {
    static const NumberMap map = buildNumbers();
    return map;
}

// Accepts a month as a full name, a short name or a number, with or without a leading zero:
// "september", "sept", "sep", "9" and "09" all give 9. Months count from 1, as in QDate, not from
// 0.
const NumberMap& EnglishDateTimeMaps::MonthOfYear() {
    static const NumberMap map = [] {
        // "may" is both the full and the short form, so it stands here once, among the full names.
        NumberMap m = build({{u"january", 1}, {u"february", 2}, {u"march", 3}, {u"april", 4}, {u"may", 5},
                             {u"june", 6}, {u"july", 7}, {u"august", 8}, {u"september", 9}, {u"october", 10},
                             {u"november", 11}, {u"december", 12}, {u"jan", 1}, {u"feb", 2}, {u"mar", 3},
                             {u"apr", 4}, {u"jun", 6}, {u"jul", 7}, {u"aug", 8}, {u"sep", 9}, {u"sept", 9},
                             {u"oct", 10}, {u"nov", 11}, {u"dec", 12}});
        // Plain numbers as MonthNumRegex captures them, from "1" to "12".
        for (int i = 1; i <= 12; ++i) {
            m.emplace_back(QString::number(i), i);
        }
        // Padded forms stop at "09", because 10 to 12 already have two digits; going on would add
        // keys such as "010".
        for (int i = 1; i <= 9; ++i) {
            m.emplace_back(u'0' + QString::number(i), i);
        }
        return m;
    }();
    return map;
}

// Maps the day as captured, be it "5", "05", "5th" or "05th", to its number. Keys run up to 31
// whatever the month, so whether the day exists in a given month, as with "31" in April, has to be
// checked where the date is put together.
const NumberMap& EnglishDateTimeMaps::DayOfMonth() {
    static const NumberMap map = [] {
        NumberMap m;
        // Padded forms are needed for 1 to 9 alone; from 10 on the plain number has two digits
        // anyway.
        for (int i = 1; i <= 9; ++i) {
            m.emplace_back(u'0' + QString::number(i), i);
        }
        for (int i = 1; i <= 31; ++i) {
            m.emplace_back(QString::number(i), i);
        }
        // DayRegex lets any of th, nd, rd and st follow any day number, so the list also holds
        // some endings that are not standard English, such as "1th", "11st" and "22th". Matching
        // is by whole key, so a form counts only if it is written out here.
        const char16_t* english[] = {u"1st", u"1th", u"2nd", u"2th", u"3rd", u"3th", u"4th", u"5th", u"6th",
                                     u"7th", u"8th", u"9th", u"10th", u"11th", u"11st", u"12th", u"12nd",
                                     u"13th", u"13rd", u"14th", u"15th", u"16th", u"17th", u"18th", u"19th",
                                     u"20th", u"21st", u"21th", u"22nd", u"22th", u"23rd", u"23th", u"24th",
                                     u"25th", u"26th", u"27th", u"28th", u"29th", u"30th", u"31st", u"01st",
                                     u"01th", u"02nd", u"02th", u"03rd", u"03th", u"04th", u"05th", u"06th",
                                     u"07th", u"08th", u"09th"};
        for (const char16_t* key : english) {
            const QString k = QString::fromUtf16(key);
            qsizetype digits = 0;
            // Measures the run of leading digits, so that the value comes from the key itself and
            // need not be typed beside it. The size test comes first and keeps the index in range
            // for a key made of digits alone.
            while (digits < k.size() && k[digits].isDigit()) {
                ++digits;
            }
            // For "22nd" the run is 2 long, so "22" gives 22; for "01st" it is "01", which toInt
            // reads in base 10 as 1. A key added without leading digits would leave an empty
            // string, for which toInt returns 0, so each key must start with its number.
            m.emplace_back(k, k.left(digits).toInt());
        }
        return m;
    }();
    return map;
}

// Ordinals from first to twelfth, each as a word and in digits. The cardinal group of
// WeekDayOfMonthRegex can also capture "last", which has no fixed number and so no key here; a
// caller has to deal with that word before or after the lookup.
const NumberMap& EnglishDateTimeMaps::CardinalMap() {
    static const NumberMap map = build({{u"first", 1}, {u"1st", 1}, {u"second", 2}, {u"2nd", 2}, {u"third", 3},
                                        {u"3rd", 3}, {u"fourth", 4}, {u"4th", 4}, {u"fifth", 5}, {u"5th", 5},
                                        {u"sixth", 6}, {u"6th", 6}, {u"seventh", 7}, {u"7th", 7}, {u"eighth", 8},
                                        {u"8th", 8}, {u"ninth", 9}, {u"9th", 9}, {u"tenth", 10}, {u"10th", 10},
                                        {u"eleventh", 11}, {u"11th", 11}, {u"twelfth", 12}, {u"12th", 12}});
    return map;
}

// Numbers the week from Monday as 1 to Sunday as 7, the same as QDate::dayOfWeek, so the values
// can be compared directly; Sunday is not 0. Keys are singular: in WeekDayRegex the optional
// plural "s" lies outside the weekday group, so "mondays" is captured as "monday".
const NumberMap& EnglishDateTimeMaps::DayOfWeek() {
    static const NumberMap map = build({{u"monday", 1}, {u"tuesday", 2}, {u"wednesday", 3}, {u"thursday", 4},
                                        {u"friday", 5}, {u"saturday", 6}, {u"sunday", 7}, {u"mon", 1},
                                        {u"tue", 2}, {u"tues", 2}, {u"wed", 3}, {u"wedn", 3}, {u"weds", 3},
                                        {u"thu", 4}, {u"thur", 4}, {u"thurs", 4}, {u"fri", 5}, {u"sat", 6},
                                        {u"sun", 7}});
    return map;
}

// Folds spellings of a unit into one short code. "M" stands for minutes and "MON" for months,
// which keeps the two apart. A code that begins with a number is a multiple of a base unit: a
// fortnight is "2W", a quarter "3MON" and a decade "10Y", so a count has to be multiplied by that
// number, and 3 fortnights make 6 weeks. Nights and weekdays are counted as days.
const StringMap& EnglishDateTimeMaps::UnitMap() {
    static const StringMap map = [] {
        StringMap m;
        // A lone "m" means minutes, in agreement with its 60 seconds in UnitValueMap; the two
        // tables have to change together.
        const std::pair<const char16_t*, const char16_t*> entries[] = {
            {u"decades", u"10Y"}, {u"decade", u"10Y"}, {u"years", u"Y"}, {u"year", u"Y"}, {u"y", u"Y"},
            {u"months", u"MON"}, {u"month", u"MON"}, {u"m", u"M"}, {u"quarters", u"3MON"}, {u"quarter", u"3MON"},
            {u"semesters", u"6MON"}, {u"semestres", u"6MON"}, {u"semester", u"6MON"}, {u"semestre", u"6MON"},
            {u"weeks", u"W"}, {u"week", u"W"}, {u"w", u"W"}, {u"weekends", u"WE"}, {u"weekend", u"WE"},
            {u"fortnights", u"2W"}, {u"fortnight", u"2W"}, {u"weekdays", u"D"}, {u"weekday", u"D"},
            {u"days", u"D"}, {u"day", u"D"}, {u"d", u"D"}, {u"nights", u"D"}, {u"night", u"D"},
            {u"hours", u"H"}, {u"hour", u"H"}, {u"hrs", u"H"}, {u"hr", u"H"}, {u"h", u"H"},
            {u"minutes", u"M"}, {u"minute", u"M"}, {u"mins", u"M"}, {u"min", u"M"}, {u"seconds", u"S"},
            {u"second", u"S"}, {u"secs", u"S"}, {u"sec", u"S"}};
        for (const auto& [k, v] : entries) {
            m.set(QString::fromUtf16(k), QString::fromUtf16(v));
        }
        return m;
    }();
    return map;
}

// Lengths in seconds, with fixed sizes for units that vary in the calendar: a month is 30 days (30
// * 86400 = 2592000) and a year 365 days (31536000). Twelve months therefore come to 31104000,
// five days short of a year, so these values suit comparing or estimating durations, not moving a
// date by months or years. UnitMap has more keys, such as "quarter", "semester" and "weekday", so
// a unit known there need not have a length here. Multiply in 64 bits: seven decades already
// exceed the range of a signed 32-bit integer.
const NumberMap& EnglishDateTimeMaps::UnitValueMap() {
    static const NumberMap map = build(
        {{u"decades", 315360000}, {u"decade", 315360000}, {u"years", 31536000}, {u"year", 31536000},
         {u"y", 31536000}, {u"months", 2592000}, {u"month", 2592000}, {u"m", 60}, {u"fortnights", 1209600},
         {u"fortnight", 1209600}, {u"weekends", 172800}, {u"weekend", 172800}, {u"weeks", 604800},
         {u"week", 604800}, {u"w", 604800}, {u"days", 86400}, {u"day", 86400}, {u"d", 86400},
         {u"nights", 86400}, {u"night", 86400}, {u"hours", 3600}, {u"hour", 3600}, {u"hrs", 3600},
         {u"hr", 3600}, {u"h", 3600}, {u"minutes", 60}, {u"minute", 60}, {u"mins", 60}, {u"min", 60},
         {u"seconds", 1}, {u"second", 1}, {u"secs", 1}, {u"sec", 1}});
    return map;
}

// Fractions are kept apart from Numbers(), whose values are whole. They fit the suffix_num group
// of SuffixAndRegex, which captures "half" or "quarter", so "and a half" after a count of 1 can
// add 0.5 and give 1.5. The key must be exactly one of the two words; other text, plurals and the
// empty string included, yields nullopt, which a caller can tell apart from a real value.
std::optional<double> EnglishDateTimeMaps::DoubleNumbers(const QString& key) {
    if (key == u"half") {
        return 0.5;
    }
    if (key == u"quarter") {
        return 0.25;
    }
    return std::nullopt;
}

// Words for a shift of 0 days. "tod" and "otd" are here because SpecialDayRegex accepts them
// beside "today". The terms of this list and the four below carry no leading "the", which the
// pattern allows in some phrases, so it has to be removed before an exact comparison.
const QStringList& EnglishDateTimeMaps::SameDayTerms() {
    static const QStringList list = {u"today"_qs, u"tod"_qs, u"current date"_qs, u"otd"_qs};
    return list;
}

// Words for a shift of +1 day. "day after tomorrow" contains two of these terms, "day after" and
// "tomorrow", but means +2. Compare the whole phrase, or test PlusTwoDayTerms first; a search for
// a contained term would settle on +1.
const QStringList& EnglishDateTimeMaps::PlusOneDayTerms() {
    static const QStringList list = {u"tomorrow"_qs, u"tom"_qs, u"tmr"_qs, u"tmrw"_qs, u"day after"_qs};
    return list;
}

// Words for a shift of -1 day. Both terms also occur inside "day before yesterday", so the -2 list
// needs the same precedence when matching is not by whole phrase.
const QStringList& EnglishDateTimeMaps::MinusOneDayTerms() {
    static const QStringList list = {u"yesterday"_qs, u"day before"_qs};
    return list;
}

// Words for a shift of +2 days, with one entry for each spelling of tomorrow in PlusOneDayTerms. A
// new short form of "tomorrow" belongs in both lists, and in SpecialDayRegex if the pattern is to
// find it.
const QStringList& EnglishDateTimeMaps::PlusTwoDayTerms() {
    static const QStringList list = {u"day after tomorrow"_qs, u"day after tom"_qs, u"day after tmr"_qs,
                                     u"day after tmrw"_qs};
    return list;
}

// The word for a shift of -2 days. A single phrase is enough, since "yesterday" has no short form
// in SpecialDayRegex.
const QStringList& EnglishDateTimeMaps::MinusTwoDayTerms() {
    static const QStringList list = {u"day before yesterday"_qs};
    return list;
}

}  // namespace nlp
