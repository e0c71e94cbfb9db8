#pragma once

#include <QLocale>

namespace quillane {

// The clock the user expects: 12-hour with a day-period marker, or 24-hour.
class HourCycle {
public:
    enum Value { twelve, twentyFour };

    constexpr HourCycle(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Decided by the short time format of `locale` (the system's, which carries the user's
    // 24-hour preference): a day-period marker in it means twelve.
    static HourCycle of(const QLocale& locale = QLocale::system());
    // The same decision for a Qt time format text ("h:mm AP" is twelve, "HH:mm" twentyFour).
    static HourCycle ofTimeFormat(const QString& format);

private:
    Value value_;
};

}  // namespace quillane
