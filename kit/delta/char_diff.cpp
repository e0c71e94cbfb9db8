#include "kit/delta/char_diff.h"

#include <QChar>

#include <algorithm>

namespace kit::delta_detail {
namespace {

using Kind = TextEdit::Kind;

// An edit script over code points, lengths counted in code points.
class CodePointDiff {
public:
    explicit CodePointDiff(std::vector<TextEdit>& out) : out_(out) {}

    void run(const char32_t* a, qsizetype n, const char32_t* b, qsizetype m) {
        qsizetype prefix = 0;
        while (prefix < n && prefix < m && a[prefix] == b[prefix]) ++prefix;
        add(Kind::Equal, prefix);
        a += prefix;
        b += prefix;
        n -= prefix;
        m -= prefix;
        qsizetype suffix = 0;
        while (suffix < n && suffix < m && a[n - 1 - suffix] == b[m - 1 - suffix]) ++suffix;
        n -= suffix;
        m -= suffix;
        if (n == 0 || m == 0) {
            add(Kind::Delete, n);
            add(Kind::Insert, m);
        } else {
            bisect(a, n, b, m);
        }
        add(Kind::Equal, suffix);
    }

private:
    void add(Kind kind, qsizetype length) {
        if (length <= 0) return;
        if (!out_.empty() && out_.back().kind == kind) {
            out_.back().length += length;
        } else {
            out_.push_back({kind, length});
        }
    }

    // Finds the middle snake of an optimal path and solves both halves around it.
    void bisect(const char32_t* a, qsizetype n, const char32_t* b, qsizetype m) {
        const qsizetype maxD = (n + m + 1) / 2;
        const qsizetype offset = maxD;
        const qsizetype size = 2 * maxD + 2;
        forward_.assign(static_cast<std::size_t>(size), -1);
        backward_.assign(static_cast<std::size_t>(size), -1);
        forward_[static_cast<std::size_t>(offset + 1)] = 0;
        backward_[static_cast<std::size_t>(offset + 1)] = 0;
        const qsizetype delta = n - m;
        const bool front = (delta % 2) != 0;
        qsizetype k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        auto v1 = [&](qsizetype i) -> qsizetype& { return forward_[static_cast<std::size_t>(i)]; };
        auto v2 = [&](qsizetype i) -> qsizetype& { return backward_[static_cast<std::size_t>(i)]; };
        for (qsizetype d = 0; d < maxD; ++d) {
            for (qsizetype k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const qsizetype k1o = offset + k1;
                qsizetype x1 = (k1 == -d || (k1 != d && v1(k1o - 1) < v1(k1o + 1))) ? v1(k1o + 1) : v1(k1o - 1) + 1;
                qsizetype y1 = x1 - k1;
                while (x1 < n && y1 < m && a[x1] == b[y1]) ++x1, ++y1;
                v1(k1o) = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else if (front) {
                    const qsizetype k2o = offset + delta - k1;
                    if (k2o >= 0 && k2o < size && v2(k2o) != -1 && x1 >= n - v2(k2o)) return split(a, n, b, m, x1, y1);
                }
            }
            for (qsizetype k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const qsizetype k2o = offset + k2;
                qsizetype x2 = (k2 == -d || (k2 != d && v2(k2o - 1) < v2(k2o + 1))) ? v2(k2o + 1) : v2(k2o - 1) + 1;
                qsizetype y2 = x2 - k2;
                while (x2 < n && y2 < m && a[n - x2 - 1] == b[m - y2 - 1]) ++x2, ++y2;
                v2(k2o) = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const qsizetype k1o = offset + delta - k2;
                    if (k1o >= 0 && k1o < size && v1(k1o) != -1) {
                        const qsizetype x1 = v1(k1o);
                        const qsizetype y1 = offset + x1 - k1o;
                        if (x1 >= n - x2) return split(a, n, b, m, x1, y1);
                    }
                }
            }
        }
        add(Kind::Delete, n);
        add(Kind::Insert, m);
    }

    void split(const char32_t* a, qsizetype n, const char32_t* b, qsizetype m, qsizetype x, qsizetype y) {
        run(a, x, b, y);
        run(a + x, n - x, b + y, m - y);
    }

    std::vector<TextEdit>& out_;
    std::vector<qsizetype> forward_;
    std::vector<qsizetype> backward_;
};

std::vector<char32_t> codePoints(const char16_t* units, qsizetype n) {
    std::vector<char32_t> out;
    out.reserve(static_cast<std::size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            out.push_back(QChar::surrogateToUcs4(units[i], units[i + 1]));
            ++i;
        } else {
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
            const char32_t c = edit.kind == Kind::Insert ? b[ib] : a[ia];
            units += c > 0xFFFF ? 2 : 1;
            if (edit.kind != Kind::Insert) ++ia;
            if (edit.kind != Kind::Delete) ++ib;
        }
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
    if (prefix > 0 && QChar::isHighSurrogate(a[prefix - 1])) --prefix;
    qsizetype suffix = 0;
    const qsizetype room = std::min(n, m) - prefix;
    while (suffix < room && a[n - 1 - suffix] == b[m - 1 - suffix]) ++suffix;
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
        CodePointDiff(middle).run(ca.data(), static_cast<qsizetype>(ca.size()), cb.data(), static_cast<qsizetype>(cb.size()));
        appendInUnits(out, middle, ca, cb);
    }
    if (suffix > 0) {
        if (!out.empty() && out.back().kind == Kind::Equal) {
            out.back().length += suffix;
        } else {
            out.push_back({Kind::Equal, suffix});
        }
    }
    return out;
}

}  // namespace kit::delta_detail
