#pragma once

#include "ui/nlp/src/date_time/token.h"

namespace nlp {

// Splits a text into tokens so that a number and a unit written together ("5km", "$5") become
// separate tokens.
class NumberWithUnitTokenizer {
public:
    std::vector<Token> tokenize(const QString& text) const;
    static bool isSplittableUnit(QChar current, QChar previous);
};

}  // namespace nlp
