// The large list (kit::sliver) beside QListView on one table of 100,000 rows, each 1-4 lines of
// text wrapped at the row width with a painted check circle, in an 800 x 600 viewport.
//   BM_SliverScroll / BM_QListViewScroll: offset + 40 px, one frame (run directly), one render
//     of the viewport into a QImage. Goal: <= 1.5x.
//   BM_SliverJump / BM_QListViewJump: jumpToItem to the next index of a fixed random sequence,
//     frames until settled, one render; the reference calls scrollTo. Goal: <= 1.5x.
//   BM_SliverMemory / BM_QListViewMemory: heap bytes per row beyond the row data, the list built
//     and every 2000th row visited (counter "bytes_per_row"). Goal: <= 48 bytes.
//   BM_IndexForOffset / BM_UpperBound: the extent list's index search beside std::upper_bound
//     on a prefix-sum array. Goal: <= 2x.
// QListView uses per-pixel scrolling and non-uniform sizes; its one-time layout is done before
// timing. Both sides measure a row the same way and paint the same text and circle.
#include "bench/support/reference_list_view.h"
#include "kit/async/fake_clock.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/extent_list.h"
#include "kit/widgets/sliver/list_controller.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100'000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTextLeft = 40;
constexpr int kPadding = 8;

const char* const kWords[] = {"plan", "garden", "review", "the", "notes", "for", "weekly", "call", "with",
                              "team", "budget", "draft", "send", "invoice", "book", "train", "tickets",
                              "water", "plants", "and", "tidy", "kitchen", "before", "friday"};

// The table: one text per row, long enough to wrap into 1-4 lines at the row width.
const std::vector<QString>& table() {
    static const std::vector<QString> rows = [] {
        std::vector<QString> out;
        out.reserve(kRows);
        std::mt19937 random(7);
        for (int i = 0; i < kRows; ++i) {
            const int lines = 1 + static_cast<int>(random() % 4);
            QString text = QString::number(i) + QLatin1Char(' ');
            const int chars = lines * 100 - 40;  // about 100 characters per wrapped line
            while (text.size() < chars) {
                text += QLatin1String(kWords[random() % std::size(kWords)]);
                text += QLatin1Char(' ');
            }
            out.push_back(text.trimmed());
        }
        return out;
    }();
    return rows;
}

QFont rowFont() {
    QFont font;
    font.setPixelSize(13);
    return font;
}

QRect textRect(int width, int height) { return QRect(kTextLeft, kPadding, width - kTextLeft - 16, height - 2 * kPadding); }

int rowHeight(const QString& text, int width) {
    const QFontMetrics metrics(rowFont());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width - kTextLeft - 16, 100000), Qt::TextWordWrap, text);
    return bounds.height() + 2 * kPadding;
}

void paintRow(QPainter& p, const QRect& rect, const QString& text, int index) {
    p.fillRect(rect, index % 2 ? QColor(0xf6, 0xf6, 0xf8) : Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9a, 0x9a, 0xa6), 1.5));
    p.drawEllipse(QRectF(rect.left() + 14, rect.top() + kPadding + 1, 16, 16));
    p.setPen(Qt::black);
    p.setFont(rowFont());
    p.drawText(textRect(rect.width(), rect.height()).translated(rect.topLeft()), Qt::TextWordWrap, text);
}

// A large-list row: measured through heightForWidth, rebound to another index when reused.
class SliverRow final : public QWidget {
public:
    explicit SliverRow(int index) : index_(index) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void rebind(int index) {
        index_ = index;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return rowHeight(table()[index_], width); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintRow(p, rect(), table()[index_], index_);
    }

private:
    int index_;
};

class Model final : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) return table()[index.row()];
        return {};
    }
};

class Delegate final : public QStyledItemDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {kWidth, rowHeight(table()[index.row()], kWidth)};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        paintRow(*p, option.rect, table()[index.row()], index.row());
        p->restore();
    }
};

struct SliverFixture {
    kit::sliver::SliverScrollView view;
    kit::sliver::WidgetSliverList* list;
    kit::sliver::ListController controller;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    SliverFixture() {
        list = &view.addList([](int i) { return new SliverRow(i); }, kRows);
        list->setRebind([](QWidget* row, int i) { static_cast<SliverRow*>(row)->rebind(i); });
        list->setController(&controller);
        view.resize(kWidth, kHeight);
        view.show();
        settle();
    }
    void frame() { kit::WindowContext::of(&view).scheduler().runFrame(); }
    void settle() {
        for (int i = 0; i < 30; ++i) {
            frame();
            if (!view.viewport().needsLayout() && !kit::WindowContext::of(&view).scheduler().hasScheduledFrame()) break;
        }
    }
    void render() { view.render(&image); }
};

struct ListViewFixture {
    Model model;
    Delegate delegate;
    QListView view;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    // The one-time layout of every row, before timing.
    ListViewFixture() { bench::prepareReferenceListView(view, &model, &delegate, kWidth, kHeight); }
    void render() { view.viewport()->render(&image); }
};

std::vector<int> jumpSequence() {
    std::mt19937 random(11);
    std::vector<int> out(1024);
    for (int& i : out) i = static_cast<int>(random() % kRows);
    return out;
}

void BM_SliverScroll(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    SliverFixture f;
    for (auto _ : state) {
        double next = f.view.viewport().pixels() + 40;
        if (next > f.view.viewport().maxScrollExtent()) next = 0;
        f.view.viewport().jumpTo(next);
        f.frame();
        f.render();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_SliverScroll)->Unit(benchmark::kMicrosecond);

void BM_QListViewScroll(benchmark::State& state) {
    ListViewFixture f;
    QScrollBar* bar = f.view.verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + 40;
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        f.render();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_QListViewScroll)->Unit(benchmark::kMicrosecond);

void BM_SliverJump(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    SliverFixture f;
    const std::vector<int> targets = jumpSequence();
    std::size_t next = 0;
    for (auto _ : state) {
        f.controller.jumpToItem(targets[next++ % targets.size()], f.view.viewport(), 0);
        f.settle();
        f.render();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_SliverJump)->Unit(benchmark::kMicrosecond);

void BM_QListViewJump(benchmark::State& state) {
    ListViewFixture f;
    const std::vector<int> targets = jumpSequence();
    std::size_t next = 0;
    for (auto _ : state) {
        f.view.scrollTo(f.model.index(targets[next++ % targets.size()]), QAbstractItemView::PositionAtTop);
        f.render();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_QListViewJump)->Unit(benchmark::kMicrosecond);

// The heap bytes in use, those in chunks of their own mapping included: glibc maps a large
// block (an extent array of 100,000 rows) apart from the heap until a freed one has raised its
// threshold, so the heap's count alone would leave such blocks out in a run on its own and count
// them after the earlier benchmarks. (The resident set barely moves here: the earlier
// benchmarks' freed memory is still resident and is reused.)
double residentBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_SliverMemory(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    table();  // the row data, before the measurement
    for (auto _ : state) {
        const double before = residentBytes();
        auto f = std::make_unique<SliverFixture>();
        // Every row visited once, so every extent is measured.
        for (int target = 0; target < kRows; target += 2000) {
            f->controller.jumpToItem(target, f->view.viewport(), 0);
            f->settle();
        }
        state.counters["bytes_per_row"] = (residentBytes() - before) / kRows;
    }
}
BENCHMARK(BM_SliverMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QListViewMemory(benchmark::State& state) {
    table();
    for (auto _ : state) {
        const double before = residentBytes();
        auto f = std::make_unique<ListViewFixture>();
        state.counters["bytes_per_row"] = (residentBytes() - before) / kRows;
    }
}
BENCHMARK(BM_QListViewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Extents {
    std::vector<double> heights, prefix;
    std::vector<double> offsets;
    Extents() {
        std::mt19937 random(5);
        for (int i = 0; i < kRows; ++i) heights.push_back(30 + static_cast<double>(random() % 60));
        prefix.reserve(kRows);
        double sum = 0;
        for (double h : heights) prefix.push_back(sum += h);
        std::uniform_real_distribution<double> at(0, sum);
        for (int i = 0; i < 4096; ++i) offsets.push_back(at(random));
    }
};

void BM_IndexForOffset(benchmark::State& state) {
    const Extents e;
    kit::sliver::ExtentList list;
    list.resize(kRows, [](std::optional<int>) { return 100.0; });
    for (int i = 0; i < kRows; ++i) list.setExtent(i, e.heights[static_cast<std::size_t>(i)]);
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(list.indexForOffset(e.offsets[next++ & 4095]));
}
BENCHMARK(BM_IndexForOffset);

void BM_UpperBound(benchmark::State& state) {
    const Extents e;
    std::size_t next = 0;
    for (auto _ : state) {
        const double offset = e.offsets[next++ & 4095];
        benchmark::DoNotOptimize(std::upper_bound(e.prefix.begin(), e.prefix.end(), offset) - e.prefix.begin());
    }
}
BENCHMARK(BM_UpperBound);

}  // namespace
