/*
 * Turns a text into typed, tagged number results. extract handles empty input and the memo of the
 * current recognition, and compute does the matching against the table that the subclass returns
 * from regexes(). The concrete extractors share this code and differ in their tables and type
 * strings. Table order matters: when two patterns match the same span, the earlier entry supplies
 * the tag. Each extractor is a static instance built at first use, and building the cardinal one
 * builds the integer and double ones first.
 */
#include "ui/nlp/src/numbers/number_extractors.h"

#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/numbers/english_numeric.h"

namespace nlp {

namespace {

const QString kNum = u"IntegerNum"_qs;
const QString kEng = u"IntegerEng"_qs;

Regex numeric(const char16_t* name) {
    return EnglishNumeric::regex(QString::fromUtf16(name));
}

}  // namespace

ExtractResults BaseNumberExtractor::extract(const QString& source) const {
    if (source.isEmpty()) {
        return {};
    }
    RecognitionMemo* memo = RecognitionScope::current();
    if (memo) {
        // The key pairs this extractor with the text, so extractors do not see each other's
        // results. No reference time affects number extraction, hence the default QDateTime.
        if (auto hit = memo->find(this, source, QDateTime())) {
            return *hit;
        }
    }
    ExtractResults results = compute(source);
    if (memo) {
        memo->store(this, source, QDateTime(), results);
    }
    return results;
}

ExtractResults BaseNumberExtractor::compute(const QString& source) const {
    std::vector<bool> matched(static_cast<size_t>(source.size()), false);
    struct Tagged {
        qsizetype start;
        qsizetype length;
        QString tag;
    };
    std::vector<Tagged> matchTags;
    // Tags are collected in table order, then in match order, which the search for a fitting tag
    // below relies on.
    for (const auto& [pattern, tag] : regexes()) {
        for (const auto& m : pattern->allMatches(source)) {
            for (qsizetype i = m.start; i < m.end; ++i) {
                matched[static_cast<size_t>(i)] = true;
            }
            matchTags.push_back({m.start, m.length(), tag});
        }
    }
    ExtractResults results;
    const QString type = getExtractType();
    qsizetype last = -1;
    const qsizetype n = source.size();
    // last is the latest unmarked index, -1 before any, so a run starts right after it. In "ab12
    // 7" with matches "12" and "7", last is 1 when i reaches 3, giving start 2 and length 2.
    for (qsizetype i = 0; i < n; ++i) {
        if (!matched[static_cast<size_t>(i)]) {
            last = i;
            continue;
        }
        if (i + 1 < n && matched[static_cast<size_t>(i + 1)]) {
            continue;
        }
        const qsizetype start = last + 1;
        const qsizetype length = i - last;
        // Overlapping or touching matches merge into one run, and a run that no single match spans
        // gives no result: matches over 0 to 3 and 2 to 5 form the run 0 to 5, which is dropped.
        for (const Tagged& t : matchTags) {
            if (t.start == start && t.length == length) {
                ExtractResult r;
                r.start = start;
                r.length = length;
                r.text = source.mid(start, length);
                r.type = type;
                r.data = t.tag;
                if (type.contains(u"ordinal")) {
                    r.metadata = Metadata{};
                }
                results.push_back(std::move(r));
                break;
            }
        }
    }
    return results;
}

// Compiles a new pattern at each call, so the tables keep the result.
Regex BaseNumberExtractor::generateLongFormatNumberRegexes(const QString& thousandsMark, const QString& decimalMark) {
    return RegExpComposer::compile(EnglishNumeric::longFormatDefinition(thousandsMark, decimalMark));
}

IntegerExtractor::IntegerExtractor()
    : regexes_{
          {numeric(u"NumbersWithPlaceHolder"), kNum},
          {numeric(u"NumbersWithSuffix"), kNum},
          {numeric(u"RoundNumberIntegerRegexWithLocks"), kNum},
          {numeric(u"NumbersWithDozenSuffix"), kNum},
          {numeric(u"AllIntRegexWithLocks"), kEng},
          {numeric(u"AllIntRegexWithDozenSuffixLocks"), kEng},
          {generateLongFormatNumberRegexes(u","_qs, u"0"_qs), kNum},
          {generateLongFormatNumberRegexes(u" "_qs, u"0"_qs), kNum},
          {generateLongFormatNumberRegexes(QString(QChar(0x202F)), u"0"_qs), kNum},
      } {}

// The static local is initialised once even when threads race for it, and its fixed address keeps
// the memo key stable.
const IntegerExtractor& IntegerExtractor::getInstance() {
    static const IntegerExtractor instance;
    return instance;
}

DoubleExtractor::DoubleExtractor()
    : regexes_{
          {numeric(u"DoubleDecimalPointRegex"), u"DoubleNum"_qs},
          {numeric(u"DoubleWithoutIntegralRegex"), u"DoubleNum"_qs},
          {numeric(u"DoubleWithMultiplierRegex"), u"DoubleNum"_qs},
          {numeric(u"DoubleWithRoundNumber"), u"DoubleNum"_qs},
          {numeric(u"DoubleAllFloatRegex"), u"DoubleEng"_qs},
          {numeric(u"DoubleExponentialNotationRegex"), u"DoublePow"_qs},
          {numeric(u"DoubleCaretExponentialNotationRegex"), u"DoublePow"_qs},
          {generateLongFormatNumberRegexes(u","_qs, u"."_qs), u"DoubleNum"_qs},
          {generateLongFormatNumberRegexes(u" "_qs, u"."_qs), u"DoubleNum"_qs},
          {generateLongFormatNumberRegexes(QString(QChar(0x202F)), u"."_qs), u"DoubleNum"_qs},
      } {}

const DoubleExtractor& DoubleExtractor::getInstance() {
    static const DoubleExtractor instance;
    return instance;
}

// Copies the table entries, whose shared pointers refer to the patterns already compiled. Integer
// patterns come first, so their tag wins when a double pattern matches the same span.
CardinalExtractor::CardinalExtractor() {
    regexes_ = IntegerExtractor::getInstance().regexes();
    const auto& doubles = DoubleExtractor::getInstance().regexes();
    regexes_.insert(regexes_.end(), doubles.begin(), doubles.end());
}

const CardinalExtractor& CardinalExtractor::getInstance() {
    static const CardinalExtractor instance;
    return instance;
}

OrdinalExtractor::OrdinalExtractor()
    : regexes_{
          {numeric(u"OrdinalSuffixRegex"), u"OrdinalNum"_qs},
          {numeric(u"OrdinalNumericRegex"), u"OrdinalNum"_qs},
          {numeric(u"OrdinalEnglishRegex"), u"OrdinalEng"_qs},
          // Words such as "hundredth": read by the word reading, which gives them their value.
          {numeric(u"OrdinalRoundNumberRegex"), u"OrdinalEng"_qs},
      } {}

const OrdinalExtractor& OrdinalExtractor::getInstance() {
    static const OrdinalExtractor instance;
    return instance;
}

}  // namespace nlp
