#include "ui/quillane/ui/document/editor/formatting/opacity_attribution.h"

#include <QHashFunctions>

#include <typeinfo>

namespace quillane {

QString OpacityAttribution::id() const {
    // Whole values keep one decimal ("1.0"), as the stored forms of doubles do elsewhere.
    QString number = QString::number(opacity_, 'g', 17);
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e'))) number += QStringLiteral(".0");
    return QStringLiteral("[OpacityAttribution]: ") + number;
}

bool OpacityAttribution::equals(const kit::editor::Attribution& other) const {
    return typeid(other) == typeid(*this) && static_cast<const OpacityAttribution&>(other).opacity_ == opacity_;
}

std::size_t OpacityAttribution::hash() const { return ::qHash(opacity_); }

}  // namespace quillane
