/*
 * Turns text into a plain form for accent-insensitive search and finds queries in it. Normalising
 * trims and lower-cases the text, cuts it into grapheme clusters and looks each one up in a hash
 * built once from the table below. Stored values and queries pass through the same steps, so both
 * sides agree on spelling. Offsets in a result count UTF-16 units of the normalised value, which
 * can be longer than the original, since æ becomes two letters.
 */
#include "ui/quillane/utils/fuzzy_value.h"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace quillane {
namespace {

// Target text, then its keys separated by spaces. Every key is one grapheme cluster; the
// letters with a combining breve (U+0306) are two code points.
constexpr std::pair<const char16_t*, const char16_t*> kTransliterations[] = {
    {u"a", u"à á â ã ä å ấ ắ ẳ ẵ ặ ầ ằ ȃ ā ă ą ǎ ả ạ ậ ẩ ẫ"},
    {u"A", u"À Á Â Ã Ä Å Ấ Ắ Ẳ Ẵ Ặ Ầ Ằ Ȃ Ā Ă Ą"},
    {u"ae", u"æ"},
    {u"AE", u"Æ"},
    {u"c", u"ç ḉ ć ĉ ċ č c\u0306"},
    {u"C", u"Ç Ḉ Ć Ĉ Ċ Č C\u0306"},
    {u"d", u"ð ď đ"},
    {u"D", u"Ð Ď Đ"},
    {u"e", u"è é ê ë ế ḗ ề ḕ ḝ ȇ ē ĕ ė ę ě ẹ ẻ ẽ ệ ể ễ"},
    {u"E", u"È É Ê Ë Ế Ḗ Ề Ḕ Ḝ Ȇ Ē Ĕ Ė Ę Ě"},
    {u"g", u"ĝ ǵ ğ ġ ģ"},
    {u"G", u"Ĝ Ǵ Ğ Ġ Ģ"},
    {u"h", u"ĥ ħ ḫ"},
    {u"H", u"Ĥ Ħ Ḫ"},
    // "i\u0307" is what lower-casing İ gives.
    {u"i", u"ì í î ï ḯ ȋ ĩ ī ĭ į ı i\u0307 ǐ ỉ ị"},
    {u"I", u"Ì Í Î Ï Ḯ Ȋ Ĩ Ī Ĭ Į İ"},
    {u"ij", u"ĳ"},
    {u"IJ", u"Ĳ"},
    {u"j", u"ĵ"},
    {u"J", u"Ĵ"},
    {u"k", u"ķ ḱ k\u0306"},
    {u"K", u"Ķ Ḱ K\u0306"},
    {u"l", u"ĺ ļ ľ ŀ ł Ł"},
    {u"L", u"Ĺ Ļ Ľ Ŀ"},
    {u"m", u"ḿ m\u0306"},
    {u"M", u"Ḿ M\u0306"},
    {u"n", u"ñ ń ņ ň"},
    {u"N", u"Ñ Ń Ņ Ň"},
    {u"o", u"ò ó ô õ ö ø ố ṍ ṓ ȏ ō ŏ ő ǒ ọ ỏ ồ ổ ỗ ộ ơ ớ ờ ở ỡ ợ"},
    {u"O", u"Ò Ó Ô Õ Ö Ø Ố Ṍ Ṓ Ȏ"},
    {u"oe", u"œ"},
    {u"OE", u"Œ"},
    {u"r", u"ŕ ŗ ř"},
    {u"R", u"Ŕ Ŗ Ř"},
    {u"s", u"ś ŝ ş š ș"},
    {u"S", u"Ś Ŝ Ş Š Ș"},
    {u"t", u"ţ ť ț"},
    {u"T", u"Ţ Ť Ț"},
    {u"u", u"ù ú û ü ũ ū ŭ ů ű ų ǔ ư ứ ừ ử ữ ự ụ ủ"},
    {u"U", u"Ù Ú Û Ü"},
    {u"w", u"ŵ"},
    {u"W", u"Ŵ"},
    {u"y", u"ý ÿ ŷ ỳ ỹ ỷ ỵ"},
    {u"Y", u"Ý Ÿ Ŷ"},
    {u"z", u"ź ż ž"},
    {u"Z", u"Ź Ż Ž"},
};

// Built on the first call and only read afterwards; the initialisation of a local static runs once
// even when threads race for it. Splitting at single spaces means that a doubled space in a row
// would add an empty key.
const QHash<QString, QString>& transliterations() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const auto& [target, keys] : kTransliterations) {
            const QString targetText = QString::fromUtf16(target);
            for (const QString& key : QString::fromUtf16(keys).split(QLatin1Char(' '))) {
                built.insert(key, targetText);
            }
        }
        return built;
    }();
    return table;
}

// The grapheme is tried as it stands first, which also serves keys without a composed form, such
// as c with U+0306. Without a row, the grapheme comes back unchanged, not composed.
QString transliterated(const QString& grapheme) {
    const auto& table = transliterations();
    if (auto found = table.constFind(grapheme); found != table.cend()) return *found;
    // A decomposed letter (e followed by U+0301) finds the row of its composed form.
    const QString composed = grapheme.normalized(QString::NormalizationForm_C);
    if (auto found = table.constFind(composed); found != table.cend()) return *found;
    return grapheme;
}

QString optionalText(const std::optional<int>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

QString FuzzyValueMatchResult::toString() const {
    return QStringLiteral("FuzzyValueResult{hasMatch: %1, matchStart: %2, matchEnd: %3}")
        .arg(hasMatch ? QStringLiteral("true") : QStringLiteral("false"), optionalText(matchStart),
             optionalText(matchEnd));
}

// Absent offsets hash as -1, which no match found here can have as an offset. Equal results hash
// alike, as QHash needs.
size_t qHash(const FuzzyValueMatchResult& result, size_t seed) noexcept {
    return qHashMulti(seed, result.hasMatch, result.matchStart.value_or(-1),
                      result.matchEnd.value_or(-1));
}

QString FuzzyValue::normalize(const QString& text) {
    const QString lower = text.trimmed().toLower();
    if (lower.isEmpty()) return lower;
    QString out;
    out.reserve(lower.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    // Each boundary closes the cluster begun at start, so a letter and its combining marks are
    // looked up together; by single code units the marks would survive.
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        out += transliterated(lower.sliced(start, end - start));
        start = end;
    }
    return out;
}

FuzzyValueMatchResult FuzzyValue::findMatch(const std::optional<QString>& query) const {
    // A query already in stored form skips normalising.
    if (query && *query == value_) {
        return {true, 0, static_cast<int>(value_.size())};
    }
    if (!query) return FuzzyValueMatchResult::noMatch();
    const QString normalized = normalize(*query);
    // For "Crème brûlée", stored as "creme brulee", the query "Brû" becomes "bru" and gives 6 to
    // 9. A blank query becomes empty, is found at 0 and gives 0 to 0.
    const qsizetype index = value_.indexOf(normalized);
    if (index < 0) return FuzzyValueMatchResult::noMatch();
    return {true, static_cast<int>(index), static_cast<int>(index + normalized.size())};
}

}  // namespace quillane
