/*
 * Parses version texts with one regular expression and orders the results. Parsing turns the three
 * numbers into integers but keeps the dotted identifiers as texts, so whether an identifier is a
 * number is decided at each comparison. The comparison walks from the numbers to the pre-release
 * list and then the build list, and stops at the first difference.
 */
#include "ui/quillane/utils/semantic_version.h"

#include "kit/async/exception.h"

#include <QRegularExpression>

#include <algorithm>

namespace quillane {

namespace {

// The length is checked before converting, so a 19-digit number makes the whole version
// unparsable, even one that would fit 64 bits.
std::optional<std::uint64_t> number(const QString& digits) {
    // Up to 18 digits always fits.
    if (digits.isEmpty() || digits.size() > 18) return std::nullopt;
    bool ok = false;
    const auto value = digits.toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

// A sign or a letter makes an identifier a text: -1 and 1a are not numeric.
bool isNumeric(const QString& identifier) {
    return !identifier.isEmpty() && std::all_of(identifier.begin(), identifier.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::strong_ordering compareIdentifier(const QString& a, const QString& b) {
    const bool aNumber = isNumeric(a);
    const bool bNumber = isNumeric(b);
    if (aNumber && bNumber) {
        // Numerically, whatever their length: leading zeros first removed.
        QString x = a, y = b;
        while (x.size() > 1 && x.front() == u'0') x.remove(0, 1);
        while (y.size() > 1 && y.front() == u'0') y.remove(0, 1);
        // Without leading zeros the longer digit string is the larger number, and strings of equal
        // length order as texts. So 007 against 10 becomes 7 against 10, and the shorter one is
        // less.
        if (x.size() != y.size()) return x.size() <=> y.size();
        return QString::compare(x, y) <=> 0;
    }
    if (aNumber != bNumber) return aNumber ? std::strong_ordering::less : std::strong_ordering::greater;
    return QString::compare(a, b, Qt::CaseSensitive) <=> 0;
}

std::strong_ordering compareIdentifiers(const QStringList& a, const QStringList& b) {
    const auto shared = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (const auto order = compareIdentifier(a[i], b[i]); order != 0) return order;
    }
    // The shared identifiers are all equal here, so rc is below rc.1.
    return a.size() <=> b.size();
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::tryParse(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const auto major = number(match.captured(1));
    const auto minor = number(match.captured(2));
    const auto patch = number(match.captured(3));
    if (!major || !minor || !patch) return std::nullopt;
    SemanticVersion version{*major, *minor, *patch, {}, {}};
    // A part missing from the text leaves its list empty, which the comparison takes as a release
    // or as no build.
    if (match.hasCaptured(4)) version.preRelease = match.captured(4).split(u'.');
    if (match.hasCaptured(5)) version.build = match.captured(5).split(u'.');
    return version;
}

SemanticVersion SemanticVersion::parse(const QString& text) {
    auto version = tryParse(text);
    if (!version) throw kit::FormatException(QStringLiteral("Could not parse \"%1\".").arg(text), text);
    return *version;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
    if (const auto order = a.major <=> b.major; order != 0) return order;
    if (const auto order = a.minor <=> b.minor; order != 0) return order;
    if (const auto order = a.patch <=> b.patch; order != 0) return order;
    // A pre-release is below its release.
    if (a.preRelease.isEmpty() != b.preRelease.isEmpty()) return a.preRelease.isEmpty() ? std::strong_ordering::greater : std::strong_ordering::less;
    if (const auto order = compareIdentifiers(a.preRelease, b.preRelease); order != 0) return order;
    // No build identifiers is below some.
    if (a.build.isEmpty() != b.build.isEmpty()) return a.build.isEmpty() ? std::strong_ordering::less : std::strong_ordering::greater;
    // Two versions without build identifiers get here too and compare equal, as two empty lists.
    return compareIdentifiers(a.build, b.build);
}

}  // namespace quillane
