#pragma once

// The one shortest-edit-script core of the program (Myers' algorithm in linear space, after
// cutting the common prefix and suffix), over any two sequences given by their lengths and an
// equality of positions. The text diff runs it over code points, the list diff over items.
// Included by the diff sources only (and with char_diff.h).
//
// With a trace budget, a stretch with few edits is solved by one greedy forward pass that keeps the
// furthest positions of every round and walks them back: each equal run is compared once instead
// of once per level of the linear-space recursion (about log2 of the edits), which is most of the
// cost when long lists differ at a few scattered places. A stretch whose rounds would outgrow the
// budget falls back to the linear-space split, whose halves try the pass again.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kit::delta_detail {

// One step of an edit script, its length in sequence elements.
struct SequenceEdit {
    enum class Kind { Equal, Delete, Insert };
    Kind kind;
    qsizetype length;
    friend bool operator==(const SequenceEdit&, const SequenceEdit&) = default;
};

// `equal(i, j)`: element i of the first sequence equals element j of the second.
template <class Equal>
class MyersDiff {
public:
    // `traceBudget`: the most furthest positions the greedy pass may keep (0: linear space only).
    MyersDiff(Equal equal, std::vector<SequenceEdit>& out, std::size_t traceBudget = 0)
        : equal_(equal), out_(out), traceBudget_(traceBudget) {}

    void run(qsizetype a, qsizetype n, qsizetype b, qsizetype m) {
        qsizetype prefix = 0;
        while (prefix < n && prefix < m && equal_(a + prefix, b + prefix)) ++prefix;
        add(SequenceEdit::Kind::Equal, prefix);
        a += prefix;
        b += prefix;
        n -= prefix;
        m -= prefix;
        qsizetype suffix = 0;
        while (suffix < n && suffix < m && equal_(a + n - 1 - suffix, b + m - 1 - suffix)) ++suffix;
        n -= suffix;
        m -= suffix;
        if (n == 0 || m == 0) {
            add(SequenceEdit::Kind::Delete, n);
            add(SequenceEdit::Kind::Insert, m);
        } else if (!greedy(a, n, b, m)) {
            bisect(a, n, b, m);
        }
        add(SequenceEdit::Kind::Equal, suffix);
    }

private:
    void add(SequenceEdit::Kind kind, qsizetype length) {
        if (length <= 0) return;
        if (!out_.empty() && out_.back().kind == kind) {
            out_.back().length += length;
        } else {
            out_.push_back({kind, length});
        }
    }

    // The forward pass of Myers' greedy algorithm, each round's furthest positions kept: round d
    // holds the diagonals -d, -d + 2, ..., d from `trace_[d (d + 1) / 2]`. Ties go as in the
    // linear-space rounds (further along the diagonal above, else a deletion), so a replaced run
    // reads as its deletion before its insertion. False, nothing added, once the rounds would
    // outgrow the budget.
    bool greedy(qsizetype a, qsizetype n, qsizetype b, qsizetype m) {
        trace_.clear();
        for (qsizetype d = 0; d <= n + m; ++d) {
            const auto base = static_cast<std::size_t>(d * (d + 1) / 2);
            if (base + static_cast<std::size_t>(d) + 1 > traceBudget_) return false;
            trace_.resize(base + static_cast<std::size_t>(d) + 1);
            const qsizetype* previous = d > 0 ? trace_.data() + (d - 1) * d / 2 : nullptr;
            qsizetype* current = trace_.data() + base;
            for (qsizetype i = 0; i <= d; ++i) {
                const qsizetype k = 2 * i - d;
                // previous[i - 1] is diagonal k - 1 of the round before, previous[i] diagonal k + 1.
                qsizetype x = 0;
                if (d > 0) x = (k == -d || (k != d && previous[i - 1] < previous[i])) ? previous[i] : previous[i - 1] + 1;
                qsizetype y = x - k;
                while (x < n && y < m && equal_(a + x, b + y)) ++x, ++y;
                current[i] = x;
                if (x >= n && y >= m) {
                    walkBack(d, n, m);
                    return true;
                }
            }
        }
        return false;
    }

    // The edits of the path that reached (n, m) in round `rounds`, from its end to its start,
    // then added in order.
    void walkBack(qsizetype rounds, qsizetype n, qsizetype m) {
        walked_.clear();
        qsizetype x = n, y = m;
        for (qsizetype d = rounds; d > 0; --d) {
            const qsizetype* previous = trace_.data() + (d - 1) * d / 2;
            const qsizetype k = x - y;
            const qsizetype i = (k + d) / 2;
            const bool down = k == -d || (k != d && previous[i - 1] < previous[i]);
            // The step's start on the diagonal it came from, and where its equal run began.
            const qsizetype fromX = down ? previous[i] : previous[i - 1];
            const qsizetype fromY = fromX - (down ? k + 1 : k - 1);
            const qsizetype runX = down ? fromX : fromX + 1;
            walked_.push_back({SequenceEdit::Kind::Equal, x - runX});
            walked_.push_back({down ? SequenceEdit::Kind::Insert : SequenceEdit::Kind::Delete, 1});
            x = fromX;
            y = fromY;
        }
        walked_.push_back({SequenceEdit::Kind::Equal, x});
        for (auto edit = walked_.rbegin(); edit != walked_.rend(); ++edit) add(edit->kind, edit->length);
    }

    // Finds the middle snake of an optimal path and solves both halves around it. The two
    // diagonal arrays stay filled with -1 between calls: each call touches only the diagonals
    // its rounds reached and gives them back before it recurses, so a long list with few edits
    // does not clear arrays of its whole length at every level.
    void bisect(qsizetype a, qsizetype n, qsizetype b, qsizetype m) {
        const qsizetype maxD = (n + m + 1) / 2;
        const qsizetype offset = maxD;
        const qsizetype size = 2 * maxD + 2;
        if (static_cast<qsizetype>(forward_.size()) < size) {
            forward_.resize(static_cast<std::size_t>(size), -1);
            backward_.resize(static_cast<std::size_t>(size), -1);
        }
        auto v1 = [&](qsizetype i) -> qsizetype& { return forward_[static_cast<std::size_t>(i)]; };
        auto v2 = [&](qsizetype i) -> qsizetype& { return backward_[static_cast<std::size_t>(i)]; };
        v1(offset + 1) = 0;
        v2(offset + 1) = 0;
        qsizetype reached = 0;
        const auto release = [&] {
            const qsizetype from = std::max<qsizetype>(0, offset - reached - 1);
            const qsizetype to = std::min<qsizetype>(size, offset + reached + 2);
            std::fill(forward_.begin() + from, forward_.begin() + to, -1);
            std::fill(backward_.begin() + from, backward_.begin() + to, -1);
        };
        const qsizetype delta = n - m;
        const bool front = (delta % 2) != 0;
        qsizetype k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        for (qsizetype d = 0; d < maxD; ++d) {
            reached = d;
            for (qsizetype k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const qsizetype k1o = offset + k1;
                qsizetype x1 = (k1 == -d || (k1 != d && v1(k1o - 1) < v1(k1o + 1))) ? v1(k1o + 1) : v1(k1o - 1) + 1;
                qsizetype y1 = x1 - k1;
                while (x1 < n && y1 < m && equal_(a + x1, b + y1)) ++x1, ++y1;
                v1(k1o) = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else if (front) {
                    const qsizetype k2o = offset + delta - k1;
                    if (k2o >= 0 && k2o < size && v2(k2o) != -1 && x1 >= n - v2(k2o)) {
                        release();
                        return split(a, n, b, m, x1, y1);
                    }
                }
            }
            for (qsizetype k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const qsizetype k2o = offset + k2;
                qsizetype x2 = (k2 == -d || (k2 != d && v2(k2o - 1) < v2(k2o + 1))) ? v2(k2o + 1) : v2(k2o - 1) + 1;
                qsizetype y2 = x2 - k2;
                while (x2 < n && y2 < m && equal_(a + n - x2 - 1, b + m - y2 - 1)) ++x2, ++y2;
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
                        if (x1 >= n - x2) {
                            release();
                            return split(a, n, b, m, x1, y1);
                        }
                    }
                }
            }
        }
        release();
        add(SequenceEdit::Kind::Delete, n);
        add(SequenceEdit::Kind::Insert, m);
    }

    void split(qsizetype a, qsizetype n, qsizetype b, qsizetype m, qsizetype x, qsizetype y) {
        run(a, x, b, y);
        run(a + x, n - x, b + y, m - y);
    }

    Equal equal_;
    std::vector<SequenceEdit>& out_;
    std::vector<qsizetype> forward_;
    std::vector<qsizetype> backward_;
    std::size_t traceBudget_;
    std::vector<qsizetype> trace_;
    std::vector<SequenceEdit> walked_;
};

}  // namespace kit::delta_detail
