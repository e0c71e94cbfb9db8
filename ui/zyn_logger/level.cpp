#include "ui/zyn_logger/level.h"

namespace zyn {

std::optional<Level> Level::byName(QAnyStringView name) {
    for (const Level& level : LEVELS) {
        if (QAnyStringView::compare(name, QLatin1StringView(level.name.data(), static_cast<qsizetype>(level.name.size()))) == 0) {
            return level;
        }
    }
    return std::nullopt;
}

}  // namespace zyn
