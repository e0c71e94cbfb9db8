// The list of rows animated by the difference between one list of keys and the next
// (DiffUtilZynSliverList over the large list) beside QListView over a QStandardItemModel, 10,000
// rows of 40 px in an 800 x 600 view, offscreen.
//   BM_DiffUtilList: a new key list with 50 removals and 50 insertions at random positions: the
//     difference, the animated list's bookkeeping, one frame, one render of the view into a
//     QImage. Between iterations (not timed) the clock runs 500 ms on so that the rows of the
//     last change finish their animations.
//   BM_QListViewChanges: the same 100 changes as removeRows and insertRows, the view's layout of
//     its rows, one render.
//   Goal: <= 2x.
//   BM_ListDiffAlone: the difference of BM_DiffUtilList on its own (a part of it, no goal).
#include "kit/async/fake_clock.h"
#include "kit/delta/list_diff.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/animated_list/diff_util_zyn_sliver_list.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quillane::DiffUtilZynSliverList;

constexpr int kRows = 10'000;
constexpr int kChanges = 50;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRowHeight = 40;

// Rows painted so far, by both lists: each benchmark reports how many rows a frame of it showed.
long rowsPainted = 0;

void paintRow(QPainter& p, const QRect& rect, const QString& text) {
    ++rowsPainted;
    p.fillRect(rect, Qt::white);
    p.setPen(QColor(0x9a, 0x9a, 0xa6));
    p.drawEllipse(QRectF(rect.left() + 14, rect.top() + 12, 16, 16));
    p.setPen(Qt::black);
    p.drawText(rect.adjusted(40, 0, -16, 0), Qt::AlignVCenter, text);
}

class Row final : public QWidget {
public:
    explicit Row(QString text) : text_(std::move(text)) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void setText(const QString& text) {
        text_ = text;
        update();
    }
    QSize sizeHint() const override { return {kWidth, kRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintRow(p, rect(), text_);
    }

private:
    QString text_;
};

class Delegate final : public QStyledItemDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kWidth, kRowHeight}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        paintRow(*p, option.rect, index.data().toString());
        p->restore();
    }
};

// One change: the positions removed (descending, in the list before) and inserted (ascending,
// in the list after the removals), with the new keys.
struct Change {
    std::vector<int> removed;
    std::vector<std::pair<int, QString>> inserted;
};

class Changes {
public:
    Changes() {
        for (int i = 0; i < kRows; ++i) keys_.push_back(QStringLiteral("task-%1").arg(i));
    }
    const std::vector<QString>& keys() const { return keys_; }
    Change next() {
        Change change;
        std::vector<int> positions(keys_.size());
        for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int>(i);
        std::shuffle(positions.begin(), positions.end(), random_);
        change.removed.assign(positions.begin(), positions.begin() + kChanges);
        std::sort(change.removed.rbegin(), change.removed.rend());
        for (int p : change.removed) keys_.erase(keys_.begin() + p);
        std::vector<int> places;
        for (int i = 0; i < kChanges; ++i) places.push_back(static_cast<int>(random_() % (keys_.size() + 1)));
        std::sort(places.begin(), places.end());
        for (int i = 0; i < kChanges; ++i) {
            const int at = places[static_cast<std::size_t>(i)] + i;
            const QString key = QStringLiteral("new-%1").arg(next_++);
            keys_.insert(keys_.begin() + at, key);
            change.inserted.emplace_back(at, key);
        }
        return change;
    }

private:
    std::vector<QString> keys_;
    std::mt19937 random_{59};
    int next_ = 0;
};

void BM_DiffUtilList(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    Changes changes;
    kit::sliver::SliverScrollView view;
    DiffUtilZynSliverList list(
        view, changes.keys(), [](const QString& key) { return new Row(key); },
        [](QWidget* row, const QString& key) {
            static_cast<Row*>(row)->setText(key);
            return true;
        });
    view.resize(kWidth, kHeight);
    view.show();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    auto& scheduler = kit::WindowContext::of(&view).scheduler();
    scheduler.runFrame();
    const long paintedBefore = rowsPainted;
    for (auto _ : state) {
        state.PauseTiming();
        changes.next();
        std::vector<QString> keys = changes.keys();
        state.ResumeTiming();
        list.setItems(std::move(keys));
        QCoreApplication::sendPostedEvents();
        scheduler.runFrame();
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        clock.elapse(500ms);
        QCoreApplication::sendPostedEvents();
        scheduler.runFrame();
        state.ResumeTiming();
    }
    state.counters["rows"] = list.state().itemsCount();
    state.counters["painted"] = benchmark::Counter(static_cast<double>(rowsPainted - paintedBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DiffUtilList)->Unit(benchmark::kMicrosecond);

// The difference alone, as a part of BM_DiffUtilList.
void BM_ListDiffAlone(benchmark::State& state) {
    Changes changes;
    // Outside the loop, so that the copies of the last iteration go while the timing is paused.
    std::vector<QString> before, after;
    for (auto _ : state) {
        state.PauseTiming();
        before = changes.keys();
        changes.next();
        after = changes.keys();
        state.ResumeTiming();
        benchmark::DoNotOptimize(kit::diffLists(before, after));
    }
}
BENCHMARK(BM_ListDiffAlone)->Unit(benchmark::kMicrosecond);

void BM_QListViewChanges(benchmark::State& state) {
    Changes changes;
    QStandardItemModel model;
    for (const auto& key : changes.keys()) model.appendRow(new QStandardItem(key));
    Delegate delegate;
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setUniformItemSizes(true);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(kWidth, kHeight);
    view.show();
    QApplication::processEvents();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const long paintedBefore = rowsPainted;
    for (auto _ : state) {
        state.PauseTiming();
        const Change change = changes.next();
        state.ResumeTiming();
        for (int p : change.removed) model.removeRows(p, 1);
        for (const auto& [at, key] : change.inserted) model.insertRow(at, new QStandardItem(key));
        // The view lays its rows out again on a zero timer after a change, before the window's
        // next frame; a render before that layout paints the background and no row.
        view.doItemsLayout();
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = model.rowCount();
    state.counters["painted"] = benchmark::Counter(static_cast<double>(rowsPainted - paintedBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QListViewChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
