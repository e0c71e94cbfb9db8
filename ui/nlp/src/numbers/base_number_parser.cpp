/*
 * Turns an extracted piece of text into a number and its canonical text. parse picks a reader by
 * tag (digits, words or powers), after cutting off a leading "minus" or "negative", and afterwards
 * restores the sign, formats the value and fills in ordinal metadata. The word reader splits text
 * into known words, and getIntValue folds these recursively around round words such as "thousand".
 * The pattern and word tables come from EnglishNumeric; the parser's own state is two compiled
 * patterns set in the constructor, and its parsing methods are const.
 */
#include "ui/nlp/src/numbers/base_number_parser.h"

#include "ui/nlp/src/numbers/english_numeric.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace nlp {

namespace {

const QString kLangMarker = u"Eng"_qs;
const QString kWrittenDecimalSeparator = u"point"_qs;
const QString kWrittenIntegerSeparator = u"and"_qs;
const QString kHalfADozenText = u"six"_qs;

// Walks the table backwards, so later entries come first in the alternation. Keys go in unescaped
// and must therefore be free of regular expression metacharacters.
QString keyAlternation(const NumberMap& map) {
    QStringList keys;
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        keys << it->first;
    }
    return keys.join(u'|');
}

// A list of numbers where remove() takes the oldest and pop() the newest.
class Stack {
public:
    void add(double v) { items_.push_back(v); }
    // The list must not be empty, for this and for remove(); callers test empty() or size(), or
    // have just added an entry.
    double pop() {
        const double v = items_.back();
        items_.pop_back();
        return v;
    }
    double remove() {
        const double v = items_.front();
        items_.erase(items_.begin());
        return v;
    }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    double sum() const {
        double s = 0;
        for (double v : items_) {
            s += v;
        }
        return s;
    }

private:
    std::vector<double> items_;
};

}  // namespace

// The pattern is built from the cardinal and ordinal tables only, so a word listed in neither is
// never seen by the word reader. The boundaries on both sides keep "one" from matching inside
// "phone".
BaseNumberParser::BaseNumberParser()
    : textNumberRegex_(RegExpComposer::compile(u"(?<=\\b)(and| -|"_qs +
                                               keyAlternation(EnglishNumeric::cardinalNumberMap()) + u'|' +
                                               keyAlternation(EnglishNumeric::ordinalNumberMap()) + u")(?=\\b)"_qs)),
      longFormatRegex_(RegExpComposer::compile(uR"(\d+)"_qs)) {}

ParseResult BaseNumberParser::parse(const ExtractResult& extractResult) const {
    QString tag = extractResult.data.value_or(QString());
    if (!extractResult.data) {
        // Without a tag from the extractor, a single digit anywhere is enough to choose the digit
        // reader: "3 million" is read as digits, "three million" as words.
        tag = longFormatRegex_->hasMatch(extractResult.text) ? u"Num"_qs : kLangMarker;
    }
    ExtractResult input = extractResult;
    QString negativeTerm;
    if (auto m = RegExpComposer::firstMatch(*EnglishNumeric::regex(u"NegativeNumberSignRegex"_qs), input.text)) {
        // The term includes its trailing whitespace, so "minus five" loses "minus " and the reader
        // gets just "five". The term is put back into the text once the value is known.
        negativeTerm = m->getGroup(u"negTerm"_qs).value;
        input.text = input.text.mid(negativeTerm.size());
    }
    ParseResult result;
    if (tag.contains(u"Num")) {
        result = digitNumberParse(input);
    } else if (tag.contains(u"Eng")) {
        result = textNumberParse(input);
    } else if (tag.contains(u"Pow")) {
        result = powerNumberParse(input);
    } else {
        static_cast<ExtractResult&>(result) = input;
    }
    // A value exists only if one of the three readers ran. The sign has to be applied before
    // formatting, so that "minus five" resolves to "-5".
    if (result.value) {
        if (!negativeTerm.isEmpty()) {
            result.text = negativeTerm + result.text;
            result.value = -*result.value;
            result.metadata.reset();
        }
        result.resolutionStr = NumberFormatUtility::format(*result.value);
    }
    // This runs after formatting because the offset is a copy of the resolved text, and after the
    // sign step because that step clears the metadata.
    if (!result.type.trimmed().isEmpty() && result.type.contains(u"ordinal")) {
        Metadata metadata = result.metadata.value_or(Metadata{});
        metadata.offset = result.resolutionStr.value_or(QString());
        metadata.relativeTo = u"start"_qs;
        result.metadata = metadata;
    }
    return result;
}

ParseResult BaseNumberParser::digitNumberParse(const ExtractResult& er) const {
    ParseResult result;
    static_cast<ExtractResult&>(result) = er;
    result.metadata = er.metadata.value_or(Metadata{});
    const QString lowered = lowerCase(er.text);
    QString working = lowered;
    double power = 1;
    qsizetype from = 0;
    // Each match multiplies the power and is cut from the working copy: "3 thousand" leaves "3"
    // with power 1000, giving 3000. Matches are taken from the uncut text, so their positions no
    // longer fit the shrinking copy and the word is searched for again.
    for (const auto& m : EnglishNumeric::regex(u"DigitalNumberRegex"_qs)->allMatches(lowered)) {
        power *= static_cast<double>(lookup(EnglishNumeric::roundNumberMap(), m.value).value_or(1));
        qsizetype at = working.indexOf(m.value, from);
        while (at >= 0) {
            qsizetype begin = at;
            // The whitespace before the word must go too. In "1/2 million" a leftover space would
            // act as a separator in getDigitalValue and push an extra 0, which would then be taken
            // as the denominator.
            while (begin > 0 && isWhitespace(working[begin - 1])) {
                --begin;
            }
            working.remove(begin, at + m.value.size() - begin);
            from = begin;
            at = working.indexOf(m.value, from);
        }
    }
    result.value = getDigitalValue(working, power);
    return result;
}

// Reads the characters in one pass and applies sign and power to the total at the end. A slash
// anywhere switches to fraction mode, where spaces separate the parts instead of being ignored.
double BaseNumberParser::getDigitalValue(const QString& text, double power) {
    const bool fraction = text.contains(u'/');
    double sum = 0;
    double scale = 10;
    bool decimal = false;
    bool negative = false;
    Stack stack;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A comma followed by at least three characters groups thousands, otherwise it is a
        // decimal mark: "1,234" gives 1234 and "1,5" gives 1.5.
        const bool skippableComma = c == u',' && n - i > 3;
        if (!fraction && (c == u' ' || c == QChar(0x202F) || skippableComma)) {
            continue;
        }
        if (fraction && (c == u' ' || c == u'/')) {
            stack.add(sum);
            sum = 0;
            continue;
        }
        if (!isAsciiDigit(c)) {
            if (c == u'.' || (c == u',' && !skippableComma)) {
                decimal = true;
                scale = 0.1;
            } else if (c == u'-') {
                negative = true;
            }
            continue;
        }
        const int d = c.unicode() - u'0';
        if (decimal) {
            sum += d * scale;
            scale *= 0.1;
        } else {
            sum = sum * 10 + d;
        }
    }
    stack.add(sum);
    double total = 0;
    // The last two entries are numerator and denominator, and what remains is the whole part. "1
    // 1/2" pushes 1, 1 and 2, so 1/2 is added to 1 for 1.5.
    if (fraction && stack.size() >= 2) {
        const double denominator = stack.pop();
        const double numerator = stack.pop();
        total = numerator / denominator;
    }
    total += stack.sum();
    const double value = total * power;
    return negative ? -value : value;
}

QStringList BaseNumberParser::words(const QString& text) const {
    QStringList list;
    for (const auto& m : textNumberRegex_->allMatches(text)) {
        list << lowerCase(m.value);
    }
    return list;
}

ParseResult BaseNumberParser::textNumberParse(const ExtractResult& er) const {
    ParseResult result;
    static_cast<ExtractResult&>(result) = er;
    QString text = lowerCase(er.text);
    // "half a dozen" becomes "six" first, because the ordinal table lists "half" as 2 and the
    // words would not add up to 6 one by one.
    const auto& halfADozen = *EnglishNumeric::regex(u"HalfADozenRegex"_qs);
    QString replaced;
    qsizetype last = 0;
    for (const auto& m : halfADozen.allMatches(text)) {
        replaced += text.mid(last, m.start - last) + kHalfADozenText;
        last = m.end;
    }
    text = replaced + text.mid(last);
    // "two point five" splits into 2 and 0.5. A fractional part is read only when exactly two
    // pieces remain.
    QStringList pieces = text.split(kWrittenDecimalSeparator, Qt::SkipEmptyParts);
    const double integerPart = pieces.isEmpty() ? 0 : getIntValue(words(pieces[0]));
    const double pointPart = pieces.size() == 2 ? getPointValue(words(pieces[1])) : 0;
    result.value = integerPart + pointPart;
    return result;
}

double BaseNumberParser::getIntValue(const QStringList& words) const {
    if (words.isEmpty()) {
        return 0;
    }
    const NumberMap& round = EnglishNumeric::roundNumberMap();
    std::vector<bool> marked(static_cast<size_t>(words.size()), false);
    qint64 top = 1;
    // Going from right to left, a round word is marked when it is at least as large as every
    // marked one after it. In "two million three hundred thousand", "thousand" and "million" are
    // marked, but "hundred" is not, as it belongs to the factor of "thousand".
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        if (auto v = lookup(round, words[i]); v && *v >= top) {
            marked[static_cast<size_t>(i)] = true;
            top = *v;
        }
    }
    if (top != 1) {
        double sum = 0;
        qsizetype begin = 0;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (!marked[static_cast<size_t>(i)]) {
                continue;
            }
            const double multiplier = static_cast<double>(*lookup(round, words[i]));
            // The words since the last marked one form the factor: 2 * 1000000 + 300 * 1000 =
            // 2300000. A round word in first place counts once, so "hundred five" is 105. The
            // recursion ends because marked words are left out of the lists passed on.
            const double factor = i == 0 ? 1 : getIntValue(words.mid(begin, i - begin));
            sum += multiplier * factor;
            begin = i + 1;
        }
        if (begin < words.size()) {
            sum += getIntValue(words.mid(begin));
        }
        return sum;
    }
    Stack stack;
    QString previous;
    for (const QString& word : words) {
        if (auto f = lookup(EnglishNumeric::ordinalNumberMap(), word)) {
            const double value = static_cast<double>(*f);
            if (stack.empty()) {
                stack.add(value);
            } else {
                // An ordinal no larger than the top entry is added, so "twenty first" is 21; a
                // larger one multiplies the total of the whole stack.
                double t = stack.pop();
                if (t >= value) {
                    stack.add(t + value);
                } else {
                    while (!stack.empty()) {
                        t += stack.pop();
                    }
                    stack.add(t * value);
                }
            }
        } else if (auto c = lookup(EnglishNumeric::cardinalNumberMap(), word)) {
            // All three branches raise the stack's total by the word's value. They differ in the
            // top entry they leave, which a following ordinal is compared with.
            const double value = static_cast<double>(*c);
            // The hyphen is matched together with the space before it, hence the trim.
            if (previous.trimmed() == u"-" && !stack.empty()) {
                stack.add(stack.pop() + value);
            } else if (previous == kWrittenIntegerSeparator || stack.size() < 2) {
                stack.add(value);
            } else {
                const double a = stack.pop();
                const double b = stack.pop();
                stack.add(b + (a + value));
            }
        }
        previous = word;
    }
    return stack.sum();
}

double BaseNumberParser::getPointValue(const QStringList& words) const {
    if (words.isEmpty()) {
        return 0;
    }
    const auto first = lookup(EnglishNumeric::cardinalNumberMap(), words[0]);
    // A first word of ten or more means the digits are spoken as one number: "twenty five" becomes
    // "0.25". Otherwise each word is one decimal place, so "zero five" is 0.05.
    if (first && *first >= 10) {
        return (u"0."_qs + QString::number(static_cast<qint64>(getIntValue(words)))).toDouble();
    }
    double sum = 0;
    double scale = 0.1;
    for (const QString& word : words) {
        sum += static_cast<double>(lookup(EnglishNumeric::cardinalNumberMap(), word).value_or(0)) * scale;
        scale *= 0.1;
    }
    return sum;
}

ParseResult BaseNumberParser::powerNumberParse(const ExtractResult& er) const {
    ParseResult result;
    static_cast<ExtractResult&>(result) = er;
    result.metadata.reset();
    const QString text = er.text.toUpper();
    double sum = 0;
    double scale = 10;
    bool decimal = false;
    bool negative = false;
    Stack stack;
    for (QChar c : text) {
        // Either marker closes the base and resets the state for the exponent. Upper-casing the
        // text beforehand lets "e" and "E" share this test.
        if (c == u'^' || c == u'E') {
            stack.add(negative ? -sum : sum);
            sum = 0;
            scale = 10;
            decimal = false;
            negative = false;
        } else if (!isAsciiDigit(c)) {
            if (c == u'.') {
                decimal = true;
                scale = 0.1;
            } else if (c == u'-') {
                negative = !negative;
            }
        } else {
            const int d = c.unicode() - u'0';
            if (decimal) {
                sum += d * scale;
                scale *= 0.1;
            } else {
                sum = sum * 10 + d;
            }
        }
    }
    stack.add(negative ? -sum : sum);
    const double base = stack.remove();
    const double exponent = stack.empty() ? 0 : stack.remove();
    // With "^" the first number is the base, so "2^3" is 8; otherwise the exponent applies to ten,
    // so "1.5E3" is 1500.
    result.value = text.contains(u'^') ? std::pow(base, exponent) : base * std::pow(10.0, exponent);
    result.resolutionStr = NumberFormatUtility::format(*result.value);
    return result;
}

namespace NumberFormatUtility {

QString format(double value) {
    if (std::isinf(value) && value > 0) {
        return u"Infinity"_qs;
    }
    const double magnitude = std::abs(value);
    QString text;
    // Plain notation covers zero and magnitudes from 1e-6 up to but excluding 1e21; anything else
    // gets an exponent.
    if (value == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        text = QString::number(value, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(u'.')) {
            text += u".0"_qs;
        }
    } else {
        text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    }
    text.replace(u'e', u'E');
    if (text.contains(u"E-")) {
        QStringList parts = text.split(u"E-"_qs);
        while (parts[0].endsWith(u'0') || parts[0].endsWith(u'.')) {
            parts[0].chop(1);
        }
        while (parts[1].size() < 2) {
            parts[1].prepend(u'0');
        }
        text = parts.join(u"E-"_qs);
    }
    if (text.contains(u"E+")) {
        QStringList parts = text.split(u"E+"_qs);
        while (parts[0].contains(u'.') && parts[0].endsWith(u'0')) {
            parts[0].chop(1);
        }
        if (parts[0].endsWith(u'.')) {
            parts[0].chop(1);
        }
        text = parts.join(u"E+"_qs);
    }
    // Only text with a decimal point is trimmed, so 100 goes from "100.0" back to "100" and keeps
    // its own zeros.
    if (text.contains(u'.') && !text.contains(u'E')) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    return text;
}

}  // namespace NumberFormatUtility

// The result is none when the extraction's tag selects no reader. The value must fit an int, since
// the cast is undefined outside that range.
std::optional<int> ParseToInt(const BaseNumberParser& parser, const ExtractResult& extraction) {
    const ParseResult result = parser.parse(extraction);
    if (!result.value) {
        return std::nullopt;
    }
    return static_cast<int>(std::trunc(*result.value));
}

}  // namespace nlp
