#pragma once

#include <QStringList>

namespace nlp {

// The English time-zone vocabulary: zone abbreviations, zone names and place names.
struct EnglishTimeZone {
    static const QStringList& AbbreviationsList();
    static const QStringList& FullNameList();
    static const QStringList& MajorLocations();
};

}  // namespace nlp
