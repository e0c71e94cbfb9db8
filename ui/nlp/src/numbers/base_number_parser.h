#pragma once

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QStringList>

#include <optional>

namespace nlp {

// A parsed number: the extraction with its value and canonical text.
struct ParseResult : ExtractResult {
    std::optional<double> value;
    std::optional<QString> resolutionStr;
};

// Reads numbers in digits, in English words and in powers.
class BaseNumberParser {
public:
    BaseNumberParser();

    ParseResult parse(const ExtractResult& extractResult) const;

    ParseResult digitNumberParse(const ExtractResult& er) const;
    double getIntValue(const QStringList& words) const;
    double getPointValue(const QStringList& words) const;
    static double getDigitalValue(const QString& text, double power);

    const NlpRegex& textNumberRegex() const { return *textNumberRegex_; }

private:
    ParseResult textNumberParse(const ExtractResult& er) const;
    ParseResult powerNumberParse(const ExtractResult& er) const;
    QStringList words(const QString& text) const;

    Regex textNumberRegex_;
    Regex longFormatRegex_;
};

namespace NumberFormatUtility {
// The canonical text of a number: "3", "0.5", "1E-07", "1E+21".
QString format(double value);
}  // namespace NumberFormatUtility

// The parsed value truncated towards zero, or none.
std::optional<int> ParseToInt(const BaseNumberParser& parser, const ExtractResult& extraction);

}  // namespace nlp
