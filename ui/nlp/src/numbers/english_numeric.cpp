/*
 * Supplies the English number patterns and the word tables that give number words their values.
 * Patterns are kept as named text, can include one another by a name in braces, and are served
 * through one shared PatternTable. The maps are ordered lists built on first use and searched with
 * lookup. BaseNumberParser builds its word pattern from the cardinal and ordinal maps and takes
 * multipliers from the round map, so a change to a map alters both what is recognised and what it
 * is worth.
 */
#include "ui/nlp/src/numbers/english_numeric.h"

#include "ui/nlp/src/regular_expressions/pattern_table.h"

namespace nlp {

namespace {

// A name in braces stands for the entry of that name, and such entries are listed above their
// users. Braces around digits, as in \d{3}, are ordinary repetition counts. {thousandsmark} and
// {decimalmark} name no entry: longFormatDefinition fills them in. The ~ in the raw string
// delimiter lets patterns contain parentheses and quotes freely. BaseNumberParser asks for
// DigitalNumberRegex, NegativeNumberSignRegex and HalfADozenRegex by name and reads the group
// negTerm, so renaming any of these means changing the parser as well.
constexpr PatternDefinition kNumberDefinitions[] = {
    {u"placeholder", uR"~((?=\d)|\b)~"},
    {u"BaseNumbers.NumberMultiplierRegex", uR"~((K|k|MM?|mil|G|T|B|b))~"},
    {u"BaseNumbers.MultiplierLookupRegex", uR"~((k|m(il|m)?|t|g|b))~"},
    {u"TenToNineteenIntegerRegex", uR"~((?:seventeen|thirteen|fourteen|eighteen|nineteen|fifteen|sixteen|eleven|twelve|ten))~"},
    {u"TensNumberIntegerRegex", uR"~((?:seventy|twenty|thirty|eighty|ninety|forty|fifty|sixty))~"},
    {u"ZeroToNineIntegerRegex", uR"~((?:three|seven|eight|four|five|zero|n[ao]ught|nine|one|two|six))~"},
    {u"AnIntRegex", uR"~((an?)(?=\s))~"},
    {u"RoundNumberIntegerRegex", uR"~((?:hundred|thousand|million|mln|billion|bln|trillion|tln|lakh|crore)s?)~"},
    {u"RoundNumberOrdinalRegex", uR"~((?:hundredth|thousandth|millionth|billionth|trillionth))~"},
    {u"NumberOrdinalRegex", uR"~((?:first|second|third|fourth|fifth|sixth|seventh|eighth|nine?th|tenth|eleventh|twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|nineteenth|twentieth|thirtieth|fortieth|fiftieth|sixtieth|seventieth|eightieth|ninetieth))~"},
    {u"RelativeOrdinalRegex", uR"~((?<relativeOrdinal>(next|previous|current)\s+one|(the\s+second|next)\s+to\s+last|the\s+one\s+before\s+the\s+last(\s+one)?|the\s+last\s+but\s+one|(ante)?penultimate|last|next|previous|current))~"},

    // Integers.
    {u"NumbersWithPlaceHolder", uR"~((((?<!(\d+(\s*(K|k|MM?|mil|G|T|B|b))?\s*|\p{L}))-\s*)|(?<={placeholder}))\d+(?!([\.,]\d+[a-zA-Z]))(?={placeholder}))~"},
    {u"NumbersWithSuffix", uR"~((((?<!\d+(\s*{BaseNumbers.NumberMultiplierRegex})?\s*)-\s*)|(?<=\b))\d+\s*{BaseNumbers.NumberMultiplierRegex}(?=\b))~"},
    {u"RoundNumberIntegerRegexWithLocks", uR"~((?<=\b)\d+\s+{RoundNumberIntegerRegex}(?=\b))~"},
    {u"NumbersWithDozenSuffix", uR"~((((?<!\d+(\s*{BaseNumbers.NumberMultiplierRegex})?\s*)-\s*)|(?<=\b))\d+\s+(doz(en)?|dz)s?(?=\b))~"},
    {u"SeparaIntRegex", uR"~((?:(({TenToNineteenIntegerRegex}|({TensNumberIntegerRegex}(\s+(and\s+)?|\s*-\s*){ZeroToNineIntegerRegex})|{TensNumberIntegerRegex}|{ZeroToNineIntegerRegex})(\s+{RoundNumberIntegerRegex})*))|(({AnIntRegex}(\s+{RoundNumberIntegerRegex})+)))~"},
    {u"AllIntRegex", uR"~((?:((({TenToNineteenIntegerRegex}|({TensNumberIntegerRegex}(\s+(and\s+)?|\s*-\s*){ZeroToNineIntegerRegex})|{TensNumberIntegerRegex}|{ZeroToNineIntegerRegex}|{AnIntRegex})(\s+{RoundNumberIntegerRegex})+)\s+(and\s+)?)*{SeparaIntRegex}))~"},
    {u"AllIntRegexWithLocks", uR"~(((?<=\b){AllIntRegex}(?=\b)))~"},
    {u"AllIntRegexWithDozenSuffixLocks", uR"~((?<=\b)(((half\s+)?a\s+dozen)|({AllIntRegex}\s+(doz(en)?|dz)s?))(?=\b))~"},
    {u"IntegerRegexDefinition", uR"~((((?<!\d+\s*)-\s*)|((?<=\b)(?<!\d+[\.,])))\d{1,3}({thousandsmark}\d{3})+(?={placeholder}))~"},
    {u"DoubleRegexDefinition", uR"~((((?<!\d+\s*)-\s*)|((?<=\b)(?<!\d+[\.,])))\d{1,3}(({thousandsmark}\d{3})+{decimalmark}|({decimalmark}\d{3})+{thousandsmark})\d+(?={placeholder}))~"},

    // Decimals.
    {u"DoubleDecimalPointRegex", uR"~((((?<!(\d+(\s*(K|k|MM?|mil|G|T|B|b))?\s*|\p{L}))-\s*)|((?<={placeholder})(?<!\d+[\.,])))(\d{1,3}(,\d{3})+(\.\d+)?|\d+[\.,]\d+)(?!([\.,]\d+))(?={placeholder}))~"},
    {u"DoubleWithoutIntegralRegex", uR"~((?<=\s|^)(?<!(\d+))[\.,]\d+(?!([\.,]\d+))(?={placeholder}))~"},
    {u"DoubleWithMultiplierRegex", uR"~((((?<!\d+(\s*{BaseNumbers.NumberMultiplierRegex})?\s*)-\s*)|((?<=\b)(?<!\d+[\.,])))(\d{1,3}(,\d{3})+(\.\d+)?|\d+[\.,]\d+)\s*{BaseNumbers.NumberMultiplierRegex}(?=\b))~"},
    {u"DoubleWithRoundNumber", uR"~((((?<!\d+(\s*{BaseNumbers.NumberMultiplierRegex})?\s*)-\s*)|((?<=\b)(?<!\d+[\.,])))(\d{1,3}(,\d{3})+(\.\d+)?|\d+[\.,]\d+)\s+{RoundNumberIntegerRegex}(?=\b))~"},
    {u"AllPointRegex", uR"~(((\s+{ZeroToNineIntegerRegex})+|(\s+{SeparaIntRegex})))~"},
    {u"AllFloatRegex", uR"~({AllIntRegex}(\s+point){AllPointRegex})~"},
    {u"DoubleAllFloatRegex", uR"~(((?<=\b){AllFloatRegex}(?=\b)))~"},
    {u"DoubleExponentialNotationRegex", uR"~((((?<!\d+(\s*{BaseNumbers.NumberMultiplierRegex})?\s*)-\s*)|((?<=\b)(?<!\d+[\.,])))(\d+([\.,]\d+)?)(e|x10\^)([+-]*[1-9]\d*)(?=\b))~"},
    {u"DoubleCaretExponentialNotationRegex", uR"~((((?<!\d+(\s*{BaseNumbers.NumberMultiplierRegex})?\s*)-\s*)|((?<=\b)(?<!\d+[\.,])))(\d+([\.,]\d+)?)\^([+-]*[1-9]\d*)(?=\b))~"},

    // Ordinals.
    {u"OrdinalSuffixRegex", uR"~((?<=\b)(?:(\d*(1st|2nd|3rd|[4-90]th))|(1[1-2]th))(?=\b))~"},
    {u"OrdinalNumericRegex", uR"~((?<=\b)(?:\d{1,3}(\s*,\s*\d{3})*\s*th)(?=\b))~"},
    {u"SuffixBasicOrdinalRegex", uR"~((?:(((({TensNumberIntegerRegex}(\s+(and\s+)?|\s*-\s*){ZeroToNineIntegerRegex})|{TensNumberIntegerRegex}|{ZeroToNineIntegerRegex}|{AnIntRegex})(\s+{RoundNumberIntegerRegex})+)\s+(and\s+)?)*({TensNumberIntegerRegex}(\s+|\s*-\s*))?{NumberOrdinalRegex}))~"},
    {u"SuffixRoundNumberOrdinalRegex", uR"~((?:({AllIntRegex}\s+){RoundNumberOrdinalRegex}))~"},
    {u"AllOrdinalNumberRegex", uR"~((?:{SuffixBasicOrdinalRegex}|{SuffixRoundNumberOrdinalRegex}))~"},
    {u"AllOrdinalRegex", uR"~((?:{AllOrdinalNumberRegex}|{RelativeOrdinalRegex}))~"},
    {u"OrdinalEnglishRegex", uR"~((?<=\b){AllOrdinalRegex}(?=\b))~"},
    {u"OrdinalRoundNumberRegex", uR"~((?<!an?\s+){RoundNumberOrdinalRegex})~"},

    // Parser.
    {u"DigitalNumberRegex", uR"~(((?<=\b)(hundred|thousand|[mb]illion|trillion|[mbt]ln|lakh|crore|(doz(en)?|dz)s?)(?=\b))|((?<=(\d|\b)){BaseNumbers.MultiplierLookupRegex}(?=\b)))~"},
    {u"NegativeNumberTermsRegex", uR"~((?<negTerm>(minus|negative)\s+))~"},
    {u"NegativeNumberSignRegex", uR"~(^{NegativeNumberTermsRegex}.*)~"},
    {u"HalfADozenRegex", uR"~(half\s+a\s+dozen)~"},
};

// The table is created on the first call, which C++ makes thread-safe, and lives until the program
// ends. That matters because definition() and regex() pass on references obtained from it.
const PatternTable& numberTable() {
    static const PatternTable instance(kNumberDefinitions);
    return instance;
}

// Puts a backslash before characters with a special meaning in a pattern. A mark of "." becomes
// "\." and matches just a point, where a bare "." would match nearly any character; "," passes
// unchanged.
QString escapeMark(const QString& mark) {
    QString out;
    for (QChar c : mark) {
        if (QStringView(u"\\^$.|?*+()[]{}-/").contains(c)) {
            out += u'\\';
        }
        out += c;
    }
    return out;
}

// Keeps the entries in the order written, which the parser relies on when it joins the keys into a
// pattern. Duplicate keys are not removed; lookup would return the first.
NumberMap makeMap(std::initializer_list<std::pair<const char16_t*, qint64>> entries) {
    NumberMap map;
    for (const auto& [key, value] : entries) {
        map.emplace_back(QString::fromUtf16(key), value);
    }
    return map;
}

}  // namespace

const QString& EnglishNumeric::definition(const QString& name) {
    return numberTable().definition(name);
}

// Takes an entry's name without braces, such as "HalfADozenRegex", and gives the compiled form,
// while definition() gives the pattern text.
const Regex& EnglishNumeric::regex(const QString& name) {
    return numberTable().regex(name);
}

QStringList EnglishNumeric::definitionNames() {
    return numberTable().names();
}

// Works on a copy of the definition, so the shared table keeps its placeholders and can serve
// other pairs of marks. The result is pattern text that the caller still has to compile.
QString EnglishNumeric::longFormatDefinition(const QString& thousandsMark, const QString& decimalMark) {
    QString text;
    if (decimalMark == u"0") {
        text = definition(u"IntegerRegexDefinition"_qs);
        // The integer pattern has the placeholder exactly once, and 15 is the length of
        // "{thousandsmark}" with its braces. Both must stay in step with the table entry. With ","
        // the pattern covers "1,234,567".
        text.replace(text.indexOf(u"{thousandsmark}"), 15, escapeMark(thousandsMark));
    } else {
        text = definition(u"DoubleRegexDefinition"_qs);
        // Here the placeholder occurs twice, so every occurrence is replaced. The pattern allows
        // the two marks in either role: with "," and "." it covers both "1,234.5" and "1.234,5".
        text.replace(u"{thousandsmark}"_qs, escapeMark(thousandsMark));
        text.replace(u"{decimalmark}"_qs, escapeMark(decimalMark));
    }
    return text;
}

// The round words and the dozen forms are listed here as well as in the round map, because the
// parser's word pattern is built from this map and the ordinal one. A cardinal word found only in
// the round map would be skipped when text is split into words. "a" and "an" count as 1, which
// makes "a hundred" come out as 1 * 100. Digits after "point" are also looked up here.
const NumberMap& EnglishNumeric::cardinalNumberMap() {
    static const NumberMap map = makeMap({
        {u"a", 1}, {u"zero", 0}, {u"naught", 0}, {u"nought", 0}, {u"an", 1}, {u"one", 1}, {u"two", 2},
        {u"three", 3}, {u"four", 4}, {u"five", 5}, {u"six", 6}, {u"seven", 7}, {u"eight", 8}, {u"nine", 9},
        {u"ten", 10}, {u"eleven", 11}, {u"twelve", 12}, {u"dozen", 12}, {u"dozens", 12}, {u"dz", 12},
        {u"doz", 12}, {u"dzs", 12}, {u"dozs", 12}, {u"thirteen", 13}, {u"fourteen", 14}, {u"fifteen", 15},
        {u"sixteen", 16}, {u"seventeen", 17}, {u"eighteen", 18}, {u"nineteen", 19}, {u"twenty", 20},
        {u"thirty", 30}, {u"forty", 40}, {u"fifty", 50}, {u"sixty", 60}, {u"seventy", 70}, {u"eighty", 80},
        {u"ninety", 90}, {u"hundred", 100}, {u"thousand", 1000}, {u"million", 1000000}, {u"mln", 1000000},
        {u"billion", 1000000000}, {u"bln", 1000000000}, {u"trillion", 1000000000000}, {u"tln", 1000000000000},
        {u"lakh", 100000}, {u"crore", 10000000}, {u"hundreds", 100}, {u"thousands", 1000},
        {u"millions", 1000000}, {u"billions", 1000000000}, {u"trillions", 1000000000000}, {u"lakhs", 100000},
        {u"crores", 10000000},
    });
    return map;
}

// Besides ranks, this holds fraction words by their denominator, "half" as 2 and "quarter" as 4,
// together with plurals. The value is the plain integer, not its reciprocal. "ninth" and "nineth"
// are both listed, matching the two spellings that NumberOrdinalRegex accepts.
const NumberMap& EnglishNumeric::ordinalNumberMap() {
    static const NumberMap map = makeMap({
        {u"first", 1}, {u"second", 2}, {u"secondary", 2}, {u"half", 2}, {u"third", 3}, {u"fourth", 4},
        {u"quarter", 4}, {u"fifth", 5}, {u"sixth", 6}, {u"seventh", 7}, {u"eighth", 8}, {u"ninth", 9},
        {u"nineth", 9}, {u"tenth", 10}, {u"eleventh", 11}, {u"twelfth", 12}, {u"thirteenth", 13},
        {u"fourteenth", 14}, {u"fifteenth", 15}, {u"sixteenth", 16}, {u"seventeenth", 17},
        {u"eighteenth", 18}, {u"nineteenth", 19}, {u"twentieth", 20}, {u"thirtieth", 30}, {u"fortieth", 40},
        {u"fiftieth", 50}, {u"sixtieth", 60}, {u"seventieth", 70}, {u"eightieth", 80}, {u"ninetieth", 90},
        {u"hundredth", 100}, {u"thousandth", 1000}, {u"millionth", 1000000}, {u"billionth", 1000000000},
        {u"trillionth", 1000000000000}, {u"firsts", 1}, {u"halves", 2}, {u"thirds", 3}, {u"fourths", 4},
        {u"quarters", 4}, {u"fifths", 5}, {u"sixths", 6}, {u"sevenths", 7}, {u"eighths", 8}, {u"ninths", 9},
        {u"nineths", 9}, {u"tenths", 10}, {u"elevenths", 11}, {u"twelfths", 12}, {u"thirteenths", 13},
        {u"fourteenths", 14}, {u"fifteenths", 15}, {u"sixteenths", 16}, {u"seventeenths", 17},
        {u"eighteenths", 18}, {u"nineteenths", 19}, {u"twentieths", 20}, {u"thirtieths", 30},
        {u"fortieths", 40}, {u"fiftieths", 50}, {u"sixtieths", 60}, {u"seventieths", 70},
        {u"eightieths", 80}, {u"ninetieths", 90}, {u"hundredths", 100}, {u"thousandths", 1000},
        {u"millionths", 1000000}, {u"billionths", 1000000000}, {u"trillionths", 1000000000000},
    });
    return map;
}

// These are multipliers, used for digits and words alike: "5k" is 5 * 1000 and "two dozen" is 2 *
// 12. The short forms such as "k" are absent from the other two maps, so they take effect only
// after digits. Each value must be above 1, because getIntValue takes a largest value of 1 to mean
// that no round word was found. The trillions are why the maps hold 64-bit integers.
const NumberMap& EnglishNumeric::roundNumberMap() {
    static const NumberMap map = makeMap({
        {u"hundred", 100}, {u"thousand", 1000}, {u"million", 1000000}, {u"mln", 1000000},
        {u"billion", 1000000000}, {u"bln", 1000000000}, {u"trillion", 1000000000000}, {u"tln", 1000000000000},
        {u"lakh", 100000}, {u"crore", 10000000}, {u"hundreds", 100}, {u"thousands", 1000},
        {u"millions", 1000000}, {u"billions", 1000000000}, {u"trillions", 1000000000000}, {u"lakhs", 100000},
        {u"crores", 10000000}, {u"hundredth", 100}, {u"thousandth", 1000}, {u"millionth", 1000000},
        {u"billionth", 1000000000}, {u"trillionth", 1000000000000}, {u"hundredths", 100},
        {u"thousandths", 1000}, {u"millionths", 1000000}, {u"billionths", 1000000000},
        {u"trillionths", 1000000000000}, {u"dozen", 12}, {u"dozens", 12}, {u"dz", 12}, {u"doz", 12},
        {u"dzs", 12}, {u"dozs", 12}, {u"k", 1000}, {u"m", 1000000}, {u"mm", 1000000}, {u"mil", 1000000},
        {u"g", 1000000000}, {u"b", 1000000000}, {u"t", 1000000000000},
    });
    return map;
}

// A linear search that compares keys exactly, including case. All keys are lower case, so callers
// lower-case their text first; "Two" would not be found.
std::optional<qint64> lookup(const NumberMap& map, const QString& key) {
    for (const auto& [k, v] : map) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

}  // namespace nlp
