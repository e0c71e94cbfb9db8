// Deltas under load, on bodies of 10,000 and 100,000 UTF-16 units: lines of mean 100 units,
// formatted runs, task lines and surrogate pairs.
//   KeystrokeCompose   a keystroke group (ten one-character inserts composed together) composed
//                      onto the body; reference: the same edit spliced into a flat u16string.
//   Transform          two 20-operation changes transformed against each other; reference: the
//                      splice. Goal for both: at most 20x the splice (counter ratio_to_splice).
//   CharDiffOneEdit    the body's character diff against itself with one character changed;
//                      references in the same run: a naive Myers O(ND) diff written here and
//                      std::mismatch on the same texts as UTF-16 arrays. Goals: at most 1.5x
//                      naive Myers and 3x mismatch (counters ratio_to_myers, ratio_to_mismatch).
//   CleanDiffOneNode / CleanDiffOnePercent   CleanDeltaDiff with one node or 1% of the nodes
//                      edited, beside naive Myers on the texts. Goals: at most 5x for one node;
//                      on 100k bodies at most 0.2x for 1% of the nodes.
//   CacheMemory        resident memory growth of 5,000 parsed 2,000-unit bodies beside their
//                      UTF-16 size (goal: at most 3x).
#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/utils/clean_delta_diff.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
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

// The reference diff: Myers' greedy O(ND) algorithm with a full trace, on UTF-16 units.
std::size_t naiveMyers(const std::u16string& a, const std::u16string& b) {
    const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
    const long max = n + m;
    std::vector<long> v(static_cast<std::size_t>(2 * max + 2), 0);
    std::vector<std::vector<long>> trace;
    for (long d = 0; d <= max; ++d) {
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[static_cast<std::size_t>(k - 1 + max)] < v[static_cast<std::size_t>(k + 1 + max)]))
                         ? v[static_cast<std::size_t>(k + 1 + max)]
                         : v[static_cast<std::size_t>(k - 1 + max)] + 1;
            long y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
            v[static_cast<std::size_t>(k + max)] = x;
            if (x >= n && y >= m) return static_cast<std::size_t>(d) + trace.size();
        }
    }
    return 0;
}

template <class F>
double secondsOf(int repeats, F f) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) f();
    return std::chrono::duration<double>(Clock::now() - start).count() / repeats;
}

Delta keystrokeGroup(qsizetype at) {
    Delta group;
    for (int i = 0; i < 10; ++i) group = group.compose(Delta().retain(at + i).insert(QStringLiteral("x"), {{"node_id", "node-1"}}));
    return group;
}

double spliceSeconds(const std::u16string& text, qsizetype at) {
    return secondsOf(50, [&] {
        std::u16string copy = text;
        copy.insert(static_cast<std::size_t>(at), u"xxxxxxxxxx");
        benchmark::DoNotOptimize(copy.data());
    });
}

void KeystrokeCompose(benchmark::State& state) {
    const Body& b = body(state.range(0));
    const qsizetype at = b.lineStarts[b.lineStarts.size() / 2] + 3;
    const Delta group = keystrokeGroup(at);
    for (auto _ : state) benchmark::DoNotOptimize(b.delta.compose(group));
    const double mine = secondsOf(20, [&] { benchmark::DoNotOptimize(b.delta.compose(group)); });
    state.counters["ratio_to_splice"] = mine / spliceSeconds(b.text, at);
}

Delta twentyOps(const Body& b, std::uint32_t seed) {
    std::mt19937 random(seed);
    Delta change;
    qsizetype position = 0;
    const qsizetype step = static_cast<qsizetype>(b.text.size()) / 8;
    for (int i = 0; i < 7; ++i) {
        const qsizetype skip = 1 + static_cast<qsizetype>(random() % static_cast<std::uint32_t>(step));
        change.retain(skip);
        position += skip;
        change.insert(QStringLiteral("ab"));
        change.remove(1);
        position += 1;
    }
    return change;
}

void Transform(benchmark::State& state) {
    const Body& b = body(state.range(0));
    const Delta x = twentyOps(b, 3), y = twentyOps(b, 4);
    for (auto _ : state) benchmark::DoNotOptimize(x.transform(y, true));
    const double mine = secondsOf(50, [&] { benchmark::DoNotOptimize(x.transform(y, true)); });
    state.counters["ops"] = static_cast<double>(x.operations().size());
    state.counters["ratio_to_splice"] = mine / spliceSeconds(b.text, static_cast<qsizetype>(b.text.size()) / 2);
}

Delta editedCopy(const Body& b, int every) {
    Delta out;
    int node = 0;
    for (const auto& op : b.delta.operations()) {
        auto copy = op;
        if (op.text.endsWith(QLatin1Char('\n')) && op.attributes.contains(QStringLiteral("node_id"))) {
            if (node++ % every == 0) copy.text.insert(5, QLatin1Char('Z'));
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

void CharDiffOneEdit(benchmark::State& state) {
    const Body& b = body(state.range(0));
    Delta doc;
    for (const auto& op : b.delta.operations()) doc.insert(op.text);  // one run of text, plain
    Delta edited = doc;
    const qsizetype at = b.lineStarts[b.lineStarts.size() / 2] + 3;
    edited = doc.compose(Delta().retain(at).insert(QStringLiteral("Z")));
    const std::u16string ta = textOf(doc), tb = textOf(edited);
    for (auto _ : state) benchmark::DoNotOptimize(doc.diff(edited));
    const double mine = secondsOf(20, [&] { benchmark::DoNotOptimize(doc.diff(edited)); });
    const double myers = secondsOf(20, [&] { benchmark::DoNotOptimize(naiveMyers(ta, tb)); });
    const double mismatch = secondsOf(50, [&] { benchmark::DoNotOptimize(std::mismatch(ta.begin(), ta.end(), tb.begin(), tb.end())); });
    state.counters["ratio_to_myers"] = mine / myers;
    state.counters["ratio_to_mismatch"] = mine / mismatch;
}

void CleanDiff(benchmark::State& state, int every) {
    const Body& b = body(state.range(0));
    const Delta edited = editedCopy(b, every);
    const std::u16string ta = textOf(b.delta), tb = textOf(edited);
    for (auto _ : state) benchmark::DoNotOptimize(quillane::CleanDeltaDiff::diff(b.delta, edited));
    const double mine = secondsOf(5, [&] { benchmark::DoNotOptimize(quillane::CleanDeltaDiff::diff(b.delta, edited)); });
    const double myers = secondsOf(2, [&] { benchmark::DoNotOptimize(naiveMyers(ta, tb)); });
    state.counters["ratio_to_myers"] = mine / myers;
}

void CleanDiffOneNode(benchmark::State& state) { CleanDiff(state, 1'000'000); }
void CleanDiffOnePercent(benchmark::State& state) { CleanDiff(state, 100); }

long residentKb() {
    std::ifstream status("/proc/self/statm");
    long size = 0, resident = 0;
    status >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void CacheMemory(benchmark::State& state) {
    for (auto _ : state) {
        const long before = residentKb();
        std::vector<Delta> cache;
        cache.reserve(5000);
        qsizetype units = 0;
        for (int i = 0; i < 5000; ++i) {
            Body b = makeBody(2000, static_cast<std::uint32_t>(100 + i));
            units += static_cast<qsizetype>(b.text.size());
            cache.push_back(Delta::fromJson(b.delta.toJson()));
        }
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
