#include "ui/quillane/utils/ordinal_extension.h"

namespace quillane {

QString OrdinalExtension::ordinalEn(std::int64_t n) {
    // The magnitude as unsigned, so the most negative value has one too.
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::uint64_t units = magnitude % 10;
    const std::uint64_t tens = magnitude / 10 % 10;
    QLatin1StringView suffix("th");
    if (tens != 1) {
        if (units == 1) suffix = QLatin1StringView("st");
        else if (units == 2) suffix = QLatin1StringView("nd");
        else if (units == 3) suffix = QLatin1StringView("rd");
    }
    return QString::number(n) + suffix;
}

}  // namespace quillane
