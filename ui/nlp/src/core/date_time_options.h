#pragma once

namespace nlp {

// The recognizer's option bits, and how the ends of date ranges are written.
struct DateTimeOptions {
    int value = 0;
    // Whole weeks, months and years end on their last day (true) or on the day after (false).
    bool inclusiveEndPeriod = false;

    static constexpr int None = 0;
    static constexpr int SkipFromToMerge = 1;
    static constexpr int SplitDateAndTime = 2;
    static constexpr int CalendarMode = 4;
    static constexpr int TasksMode = 0x100000;
    static constexpr int FailFast = 0x200000;
    static constexpr int TimeZoneMode = 0x800000;
    static constexpr int TwentyFourHourClock = 0x1000000;

    // True when every bit of `flags` is set.
    bool match(int flags) const { return (value & flags) == flags; }
    bool operator==(const DateTimeOptions&) const = default;
};

}  // namespace nlp
