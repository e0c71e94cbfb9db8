#include "ui/quillane/utils/hour_cycle.h"

namespace quillane {

HourCycle HourCycle::of(const QLocale& locale) { return ofTimeFormat(locale.timeFormat(QLocale::ShortFormat)); }

HourCycle HourCycle::ofTimeFormat(const QString& format) {
    // Text between single quotes is literal; "a", "A", "ap" and "AP" are the day period.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
            return twelve;
        }
    }
    return twentyFour;
}

}  // namespace quillane
