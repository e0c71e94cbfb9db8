#include "ui/zyn_utils/duration_text.h"

namespace zyn {

QString durationText(std::int64_t microseconds) {
    // Computed on the magnitude as unsigned, so that the most negative value has one as well.
    const bool negative = microseconds < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(microseconds) : std::uint64_t(microseconds);
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 3'600'000'000ULL)
        .arg((magnitude / 60'000'000ULL) % 60, 2, 10, QLatin1Char('0'))
        .arg((magnitude / 1'000'000ULL) % 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 1'000'000ULL, 6, 10, QLatin1Char('0'));
}

}  // namespace zyn
