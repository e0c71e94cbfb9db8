/*
 * Computes the edits that turn one UTF-16 text into another, with lengths in code units but never
 * splitting a surrogate pair. The common ends are trimmed first, and only a middle that differs on
 * both sides is decoded to code points and diffed, after which the lengths are converted back to
 * units.
 */
#include "kit/delta/char_diff.h"

#include "kit/delta/myers.h"

#include <QChar>

#include <algorithm>

namespace kit::delta_detail {
namespace {

using Kind = TextEdit::Kind;

std::vector<char32_t> codePoints(const char16_t* units, qsizetype n) {
    std::vector<char32_t> out;
    out.reserve(static_cast<std::size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            out.push_back(QChar::surrogateToUcs4(units[i], units[i + 1]));
            ++i;
        } else {
            // An unpaired surrogate stays as a code point of its own, so malformed text still maps
            // back to the same number of units.
            out.push_back(units[i]);
        }
    }
    return out;
}

// Turns lengths in code points into lengths in code units, walking both texts.
void appendInUnits(std::vector<TextEdit>& out, const std::vector<TextEdit>& edits, const std::vector<char32_t>& a,
                   const std::vector<char32_t>& b) {
    std::size_t ia = 0, ib = 0;
    for (const auto& edit : edits) {
        qsizetype units = 0;
        for (qsizetype i = 0; i < edit.length; ++i) {
            // An Equal run is in both texts and is read from a, but has to advance both positions;
            // Delete advances only a, Insert only b.
            const char32_t c = edit.kind == Kind::Insert ? b[ib] : a[ia];
            units += c > 0xFFFF ? 2 : 1;
            if (edit.kind != Kind::Insert) ++ia;
            if (edit.kind != Kind::Delete) ++ib;
        }
        // Joins neighbouring runs of one kind, including an Equal that continues the prefix
        // already in out.
        if (!out.empty() && out.back().kind == edit.kind) {
            out.back().length += units;
        } else {
            out.push_back({edit.kind, units});
        }
    }
}

}  // namespace

std::vector<TextEdit> diffTexts(const char16_t* a, qsizetype n, const char16_t* b, qsizetype m) {
    // The common prefix and suffix in code units first (the usual edit touches one place), never
    // ending between the halves of a pair.
    qsizetype prefix = std::mismatch(a, a + std::min(n, m), b).first - a;
    // U+1F600 (D83D DE00) and U+1F601 (D83D DE01) share their first unit; stepping back from 1 to
    // 0 makes the edit replace the whole character.
    if (prefix > 0 && QChar::isHighSurrogate(a[prefix - 1])) --prefix;
    qsizetype suffix = 0;
    // Keeps the suffix from overlapping the prefix: for "aa" and "aaa" the prefix takes 2, no room
    // is left, and the result is Equal 2, Insert 1.
    const qsizetype room = std::min(n, m) - prefix;
    while (suffix < room && a[n - 1 - suffix] == b[m - 1 - suffix]) ++suffix;
    // The same care at the other end: U+1F600 and U+1FA00 share only the low half DE00, which goes
    // back to the middle.
    if (suffix > 0 && QChar::isLowSurrogate(a[n - suffix])) --suffix;

    std::vector<TextEdit> out;
    out.reserve(3);
    if (prefix > 0) out.push_back({Kind::Equal, prefix});
    const qsizetype middleA = n - prefix - suffix, middleB = m - prefix - suffix;
    if (middleA == 0 || middleB == 0) {
        // Only an insert or only a delete is left: whole code points, no diff to run.
        if (middleA > 0) out.push_back({Kind::Delete, middleA});
        if (middleB > 0) out.push_back({Kind::Insert, middleB});
    } else {
        const std::vector<char32_t> ca = codePoints(a + prefix, middleA);
        const std::vector<char32_t> cb = codePoints(b + prefix, middleB);
        std::vector<TextEdit> middle;
        const char32_t* pa = ca.data();
        const char32_t* pb = cb.data();
        const auto equal = [pa, pb](qsizetype i, qsizetype j) { return pa[i] == pb[j]; };
        // Indexes count code points within the middle parts, not units of the whole texts.
        MyersDiff<decltype(equal)>(equal, middle).run(0, static_cast<qsizetype>(ca.size()), 0, static_cast<qsizetype>(cb.size()));
        appendInUnits(out, middle, ca, cb);
    }
    if (suffix > 0) {
        // Extends a closing Equal run, so that no two Equal edits stand side by side.
        if (!out.empty() && out.back().kind == Kind::Equal) {
            out.back().length += suffix;
        } else {
            out.push_back({Kind::Equal, suffix});
        }
    }
    return out;
}

}  // namespace kit::delta_detail
