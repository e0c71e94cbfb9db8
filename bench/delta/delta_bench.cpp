// Deltas under load, on bodies of 10,000 and 100,000 UTF-16 units: lines of mean 100 units,
// formatted runs, task lines and surrogate pairs.
//   KeystrokeCompose   a keystroke group (ten one-character inserts composed together) composed
//                      onto the body; reference: the same edit spliced into a flat u16string.
//   Transform          two 20-operation changes transformed against each other; reference: the
//                      splice. Goal for both: at most 20x the splice (counter ratio_to_splice).
//   CharDiffOneEdit    the body's character diff against itself with one character typed in;
//                      references in the same run: a naive Myers O(ND) diff written here and
//                      std::mismatch on the same texts as UTF-16 arrays. Goals: at most 1.5x
//                      naive Myers and 3x mismatch (counters ratio_to_myers, ratio_to_mismatch).
//   CleanDiffOneNode / CleanDiffOnePercent   CleanDeltaDiff with one node or 1% of the nodes
//                      edited, beside naive Myers on the texts. Goals: at most 5x for one node;
//                      on 100k bodies at most 0.2x for 1% of the nodes.
//   CacheMemory        resident memory growth of 5,000 parsed 2,000-unit bodies beside their
//                      UTF-16 size (goal: at most 3x).
// Each ratio takes the best of rounds in which the measure and its references take turns.
#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using kit::Delta;
using quillane::DeltaDocumentNode;
using Clock = std::chrono::steady_clock;

struct Body {
    Delta delta;
    std::u16string text;
    std::vector<qsizetype> lineStarts;
};

// Lines of mean 100 units; every fifth a task, every third with a bold run, one pair per line.
Body makeBody(qsizetype units, std::uint32_t seed) {
    std::mt19937 random(seed);
    Body body;
    int line = 0;
    while (static_cast<qsizetype>(body.text.size()) < units) {
        const int length = 60 + static_cast<int>(random() % 80);
        QString text;
        for (int i = 0; i < length; ++i) text += QChar(u'a' + static_cast<char16_t>(random() % 26));
        text += QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString id = QStringLiteral("node-%1").arg(line);
        body.lineStarts.push_back(static_cast<qsizetype>(body.text.size()));
        if (line % 5 == 0) {
            DeltaDocumentNode::task(id, QStringLiteral("task-%1").arg(line), text).insertTo(body.delta);
        } else if (line % 3 == 0) {
            body.delta.insert(text.left(20), {{"bold", true}});
            body.delta.insert(text.mid(20) + QLatin1Char('\n'), {{"node_id", id}});
        } else {
            DeltaDocumentNode::paragraph(id, text).insertTo(body.delta);
        }
        body.text += (text + QLatin1Char('\n')).toStdU16String();
        ++line;
    }
    return body;
}

const Body& body(qsizetype units) {
    static const Body small = makeBody(10'000, 1);
    static const Body large = makeBody(100'000, 2);
    return units <= 10'000 ? small : large;
}

// The reference diff: Myers' greedy O(ND) algorithm on UTF-16 units, without trimming the
// common ends first. Each round keeps the furthest points reached on its diagonals; the last
// point is walked back through them into the edit script (runs of equal, deleted and inserted
// units), as a plain diff returns it.
struct EditRun {
    enum Kind { Equal, Delete, Insert } kind;
    long length;
};

std::vector<EditRun> walkBack(const std::vector<std::vector<long>>& trace, long x, long y) {
    std::vector<EditRun> runs;
    auto add = [&runs](EditRun::Kind kind, long length) {
        if (length <= 0) return;
        if (!runs.empty() && runs.back().kind == kind) {
            runs.back().length += length;
        } else {
            runs.push_back({kind, length});
        }
    };
    for (long d = static_cast<long>(trace.size()) - 1; d > 0; --d) {
        const std::vector<long>& before = trace[static_cast<std::size_t>(d - 1)];
        auto reached = [&](long k) { return before[static_cast<std::size_t>(k + d - 1)]; };
        const long k = x - y;
        const bool inserted = k == -d || (k != d && reached(k - 1) < reached(k + 1));
        const long fromK = inserted ? k + 1 : k - 1;
        const long fromX = reached(fromK);
        add(EditRun::Equal, x - (inserted ? fromX : fromX + 1));
        add(inserted ? EditRun::Insert : EditRun::Delete, 1);
        x = fromX;
        y = fromX - fromK;
    }
    add(EditRun::Equal, x);
    std::reverse(runs.begin(), runs.end());
    return runs;
}

std::vector<EditRun> naiveMyers(const std::u16string& a, const std::u16string& b) {
    const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
    std::vector<std::vector<long>> trace;  // round d: x on the diagonals -d..d, at k + d
    for (long d = 0; d <= n + m; ++d) {
        std::vector<long> v(static_cast<std::size_t>(2 * d + 1), 0);
        for (long k = -d; k <= d; k += 2) {
            long x = 0;
            if (d > 0) {
                const std::vector<long>& before = trace.back();
                auto reached = [&](long j) { return before[static_cast<std::size_t>(j + d - 1)]; };
                x = (k == -d || (k != d && reached(k - 1) < reached(k + 1))) ? reached(k + 1) : reached(k - 1) + 1;
            }
            long y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
            v[static_cast<std::size_t>(k + d)] = x;
            if (x >= n && y >= m) {
                trace.push_back(std::move(v));
                return walkBack(trace, n, m);
            }
        }
        trace.push_back(std::move(v));
    }
    return {};
}

// How many units a script deletes plus inserts; the reference's and the delta's must agree.
long editedUnits(const std::vector<EditRun>& runs) {
    long sum = 0;
    for (const auto& run : runs) sum += run.kind == EditRun::Equal ? 0 : run.length;
    return sum;
}

template <class F>
double secondsOf(int repeats, F f) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) f();
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
}

// Times the jobs in turn, round after round, and keeps each one's best round: on a machine
// busy with other work the least time is the least disturbed, and taking turns gives the
// measure and its references the same conditions.
std::vector<double> bestSeconds(const std::vector<std::pair<int, std::function<void()>>>& jobs, int rounds = 9) {
    std::vector<double> best(jobs.size(), std::numeric_limits<double>::infinity());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < jobs.size(); ++i) best[i] = std::min(best[i], secondsOf(jobs[i].first, jobs[i].second));
    }
    return best;
}

Delta keystrokeGroup(qsizetype at) {
    Delta group;
    for (int i = 0; i < 10; ++i) group = group.compose(Delta().retain(at + i).insert(QStringLiteral("x"), {{"node_id", "node-1"}}));
    return group;
}

// The reference for compose and transform: the same ten units spliced into the flat text.
std::pair<int, std::function<void()>> splice(const std::u16string& text, qsizetype at) {
    return {50, [&text, at] {
                std::u16string copy = text;
                copy.insert(static_cast<std::size_t>(at), u"xxxxxxxxxx");
                benchmark::DoNotOptimize(copy.data());
            }};
}

void KeystrokeCompose(benchmark::State& state) {
    const Body& b = body(state.range(0));
    const qsizetype at = b.lineStarts[b.lineStarts.size() / 2] + 3;
    const Delta group = keystrokeGroup(at);
    for (auto _ : state) benchmark::DoNotOptimize(b.delta.compose(group));
    const auto best = bestSeconds({{20, [&] { benchmark::DoNotOptimize(b.delta.compose(group)); }}, splice(b.text, at)});
    state.counters["ratio_to_splice"] = best[0] / best[1];
}

// Twenty operations spread over the body: six times a retain, a two-unit insert and a one-unit
// delete, then a retain and an insert.
Delta twentyOps(const Body& b, std::uint32_t seed) {
    std::mt19937 random(seed);
    Delta change;
    const qsizetype step = static_cast<qsizetype>(b.text.size()) / 8;
    for (int i = 0; i < 7; ++i) {
        change.retain(1 + static_cast<qsizetype>(random() % static_cast<std::uint32_t>(step)));
        change.insert(QStringLiteral("ab"));
        if (i < 6) change.remove(1);
    }
    return change;
}

void Transform(benchmark::State& state) {
    const Body& b = body(state.range(0));
    const Delta x = twentyOps(b, 3), y = twentyOps(b, 4);
    for (auto _ : state) benchmark::DoNotOptimize(x.transform(y, true));
    const auto best = bestSeconds({{50, [&] { benchmark::DoNotOptimize(x.transform(y, true)); }},
                                   splice(b.text, static_cast<qsizetype>(b.text.size()) / 2)});
    state.counters["ops"] = static_cast<double>(std::min(x.operations().size(), y.operations().size()));
    state.counters["ratio_to_splice"] = best[0] / best[1];
}

// The body with a 'Z' typed into the text of the chosen nodes (a line's closing insert holds
// its node id): from node `first` on, every `every`-th one.
Delta editedCopy(const Body& b, std::size_t first, std::size_t every) {
    Delta out;
    std::size_t node = 0;
    for (const auto& op : b.delta.operations()) {
        auto copy = op;
        if (op.text.endsWith(QLatin1Char('\n')) && op.attributes.contains(QStringLiteral("node_id"))) {
            if (node >= first && (node - first) % every == 0) copy.text.insert(5, QLatin1Char('Z'));
            ++node;
        }
        out.push(copy);
    }
    return out;
}

std::u16string textOf(const Delta& d) {
    std::u16string out;
    for (const auto& op : d.operations()) out += op.text.toStdU16String();
    return out;
}

// How many units a change deletes plus inserts.
long editedUnits(const Delta& change) {
    long sum = 0;
    for (const auto& op : change.operations()) sum += op.isRetain() ? 0 : op.length();
    return sum;
}

void CharDiffOneEdit(benchmark::State& state) {
    const Body& b = body(state.range(0));
    Delta doc;
    for (const auto& op : b.delta.operations()) doc.insert(op.text);  // one run of text, plain
    const qsizetype at = b.lineStarts[b.lineStarts.size() / 2] + 3;
    const Delta edited = doc.compose(Delta().retain(at).insert(QStringLiteral("Z")));
    const std::u16string ta = textOf(doc), tb = textOf(edited);
    if (editedUnits(doc.diff(edited)) != editedUnits(naiveMyers(ta, tb))) state.SkipWithError("the diffs disagree");
    for (auto _ : state) benchmark::DoNotOptimize(doc.diff(edited));
    const auto best = bestSeconds({{20, [&] { benchmark::DoNotOptimize(doc.diff(edited)); }},
                                   {20, [&] { benchmark::DoNotOptimize(naiveMyers(ta, tb)); }},
                                   {50, [&] { benchmark::DoNotOptimize(std::mismatch(ta.begin(), ta.end(), tb.begin(), tb.end())); }}});
    state.counters["ratio_to_myers"] = best[0] / best[1];
    state.counters["ratio_to_mismatch"] = best[0] / best[2];
}

void CleanDiff(benchmark::State& state, std::size_t first, std::size_t every) {
    const Body& b = body(state.range(0));
    const Delta edited = editedCopy(b, first, every);
    const std::u16string ta = textOf(b.delta), tb = textOf(edited);
    if (editedUnits(quillane::CleanDeltaDiff::diff(b.delta, edited)) != editedUnits(naiveMyers(ta, tb))) {
        state.SkipWithError("the diffs disagree");
    }
    for (auto _ : state) benchmark::DoNotOptimize(quillane::CleanDeltaDiff::diff(b.delta, edited));
    const auto best = bestSeconds({{5, [&] { benchmark::DoNotOptimize(quillane::CleanDeltaDiff::diff(b.delta, edited)); }},
                                   {5, [&] { benchmark::DoNotOptimize(naiveMyers(ta, tb)); }}});
    state.counters["ratio_to_myers"] = best[0] / best[1];
}

void CleanDiffOneNode(benchmark::State& state) {
    CleanDiff(state, body(state.range(0)).lineStarts.size() / 2, std::numeric_limits<std::size_t>::max());
}
void CleanDiffOnePercent(benchmark::State& state) { CleanDiff(state, 50, 100); }

long residentKb() {
    std::ifstream status("/proc/self/statm");
    long size = 0, resident = 0;
    status >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The stored texts are made first; the growth counted is that of parsing them into the cache,
// from a heap that gave its free pages back (earlier benchmarks leave free memory behind).
void CacheMemory(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> stored;
        stored.reserve(5000);
        qsizetype units = 0;
        for (int i = 0; i < 5000; ++i) {
            const Body b = makeBody(2000, static_cast<std::uint32_t>(100 + i));
            units += static_cast<qsizetype>(b.text.size());
            stored.push_back(kit::dumpJson(b.delta.toJson()));
        }
        std::vector<Delta> cache;
        cache.reserve(stored.size());
        malloc_trim(0);
        const long before = residentKb();
        for (const auto& text : stored) cache.push_back(Delta::fromJson(kit::parseJson(std::string_view(text))));
        const long after = residentKb();
        state.counters["ratio_to_utf16"] = static_cast<double>(after - before) * 1024.0 / (static_cast<double>(units) * 2.0);
        benchmark::DoNotOptimize(cache.data());
    }
}

}  // namespace

BENCHMARK(KeystrokeCompose)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Transform)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CharDiffOneEdit)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CleanDiffOneNode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CleanDiffOnePercent)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CacheMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
