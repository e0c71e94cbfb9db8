#pragma once

#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QString>

#include <utility>
#include <vector>

namespace nlp {

using NumberMap = std::vector<std::pair<QString, qint64>>;

// The English number patterns and word tables.
struct EnglishNumeric {
    static const QString& definition(const QString& name);
    static const Regex& regex(const QString& name);
    static QStringList definitionNames();
    // The long-format pattern for a thousands mark and a decimal mark ("0": integers only).
    static QString longFormatDefinition(const QString& thousandsMark, const QString& decimalMark);

    static const NumberMap& cardinalNumberMap();  // 55 entries, in order
    static const NumberMap& ordinalNumberMap();   // 70 entries, in order
    static const NumberMap& roundNumberMap();     // 40 entries, in order
};

// Looks a key up in an ordered map; none when absent.
std::optional<qint64> lookup(const NumberMap& map, const QString& key);

}  // namespace nlp
