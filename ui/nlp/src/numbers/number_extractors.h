#pragma once

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <utility>
#include <vector>

namespace nlp {

using NumberPatternTable = std::vector<std::pair<Regex, QString>>;  // pattern -> kind tag

// Finds numbers by an ordered table of tagged patterns: every match marks its code units; each
// maximal marked run that one match covers exactly becomes a result tagged with that match's kind.
class BaseNumberExtractor {
public:
    virtual ~BaseNumberExtractor() = default;
    ExtractResults extract(const QString& source) const;
    virtual const NumberPatternTable& regexes() const = 0;
    virtual QString getExtractType() const = 0;

    // The long-format pattern for (thousands mark, decimal mark "0" for none).
    static Regex generateLongFormatNumberRegexes(const QString& thousandsMark, const QString& decimalMark);

private:
    ExtractResults compute(const QString& source) const;
};

class IntegerExtractor final : public BaseNumberExtractor {
public:
    static const IntegerExtractor& getInstance();
    const NumberPatternTable& regexes() const override { return regexes_; }
    QString getExtractType() const override { return u"builtin.num.integer"_qs; }

private:
    IntegerExtractor();
    NumberPatternTable regexes_;
};

class DoubleExtractor final : public BaseNumberExtractor {
public:
    static const DoubleExtractor& getInstance();
    const NumberPatternTable& regexes() const override { return regexes_; }
    QString getExtractType() const override { return QString(); }

private:
    DoubleExtractor();
    NumberPatternTable regexes_;
};

class CardinalExtractor final : public BaseNumberExtractor {
public:
    static const CardinalExtractor& getInstance();
    const NumberPatternTable& regexes() const override { return regexes_; }
    QString getExtractType() const override { return u"builtin.num.cardinal"_qs; }

private:
    CardinalExtractor();
    NumberPatternTable regexes_;
};

class OrdinalExtractor final : public BaseNumberExtractor {
public:
    static const OrdinalExtractor& getInstance();
    const NumberPatternTable& regexes() const override { return regexes_; }
    QString getExtractType() const override { return u"builtin.num.ordinal"_qs; }

private:
    OrdinalExtractor();
    NumberPatternTable regexes_;
};

}  // namespace nlp
