// The coachmark stage's hole animation over a large list, offscreen at 1280 x 800: a window with a
// conductor and its stage over a large list of 10,000 two-line task rows; the hole moves between
// two targets (300 ms, the standard curve).
//   BM_CoachmarkStageTween: the fake clock + 16 ms, the frame it runs (the tween's step: barrier,
//     mask and the repaint of the old and new hole). Counter "rows_outside": rows repainted outside
//     the frame's old ∪ new hole, over the run. Goal: 0.
//   BM_BareScrimTween: the reference, the same window with a bare widget over the same list that
//     fills the same even-odd path at the same tween's rectangle and updates the same region.
//   BM_CoachmarkStageOverBareScrim: both in one program run, interleaved: each iteration runs a
//     frame of the stage and a frame of the reference (taking turns at going first), each timed
//     on the thread's CPU clock, so that a busy machine weighs on both alike. Counters: "stage_us"
//     and "bare_us", the medians of the frames; "ratio", the median of the paired frames' ratios;
//     "rows_outside" as above. Five repetitions, their median and spread reported.
// Goal: BM_CoachmarkStageTween <= 1.2x BM_BareScrimTween (the paired "ratio" <= 1.2).
#include "kit/async/fake_clock.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_stage.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <time.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quillane::CoachmarkShape;

constexpr int kRows = 10'000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kRowHeight = 56;
const QRectF kFirst(120, 96, 420, 56);
const QRectF kSecond(640, 560, 520, 112);

// The region of the window a frame may repaint: the old and the new hole's rectangles.
QRegion allowed;
long long rowsOutside = 0;

// A task row: a check circle, the title and a second line, counting paints outside `allowed`.
class TaskRow final : public QWidget {
public:
    explicit TaskRow(int index) : index_(index) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void rebind(int index) {
        index_ = index;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return kRowHeight; }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!allowed.isEmpty()) {
            const QRegion inWindow = event->region().translated(mapTo(window(), QPoint(0, 0)));
            if (!(inWindow - allowed).isEmpty()) ++rowsOutside;
        }
        QPainter p(this);
        p.fillRect(rect(), index_ % 2 ? QColor(0xf6, 0xf6, 0xf8) : Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x9a, 0x9a, 0xa6), 1.5));
        p.drawEllipse(QRectF(14, 9, 16, 16));
        p.setPen(Qt::black);
        p.drawText(QRect(40, 6, width() - 56, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Task %1: plan the weekly call").arg(index_));
        p.setPen(QColor(0x72, 0x71, 0x8a));
        p.drawText(QRect(40, 30, width() - 56, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Today · Inbox"));
    }

private:
    int index_;
};

// The window: a large list filling it.
struct Window {
    QWidget root;
    kit::sliver::SliverScrollView* view;

    Window() {
        root.resize(kWidth, kHeight);
        auto* column = new QVBoxLayout(&root);
        column->setContentsMargins(0, 0, 0, 0);
        view = new kit::sliver::SliverScrollView(&root);
        auto& list = view->addList([](int i) { return new TaskRow(i); }, kRows);
        list.setRebind([](QWidget* row, int i) { static_cast<TaskRow*>(row)->rebind(i); });
        column->addWidget(view);
        root.show();
        for (int i = 0; i < 30; ++i) frame();
        QApplication::processEvents();
    }
    void frame() { kit::WindowContext::of(&root).scheduler().runFrame(); }
};

QRect touched(const std::optional<CoachmarkShape>& shape) {
    return shape ? shape->rect.toAlignedRect().adjusted(-1, -1, 1, 1) : QRect();
}

// The stage's walk: a conductor and its stage over the list, the hole moving between the two
// targets, one 16 ms frame a step. Its own fake clock is the current one while it works.
class StageRun {
public:
    StageRun() {
        kit::ClockScope scope(clock_, clock_);
        w_ = std::make_unique<Window>();
        for (int i = 0; i < 4096; ++i) order_.push_back(QString::number(i));
        quillane::CoachmarkOverlayState::Params params;
        params.marchingOrder = order_;
        params.initialCoachmark = order_[0];
        conductor_ = new quillane::CoachmarkConductor(&w_->root, std::move(params));
        stage_ = new quillane::CoachmarkStage(&w_->root, [] { return true; });
        quillane::CoachmarkOverlayState& overlay = conductor_->state();
        for (std::size_t i = 0; i < order_.size(); ++i) overlay.addTarget(order_[i], nullptr, {}, nullptr, i % 2 ? kSecond : kFirst);
        overlay.setEnabled(true);
        clock_.advance(400ms);
        QApplication::processEvents();
    }
    void step() {
        kit::ClockScope scope(clock_, clock_);
        quillane::CoachmarkOverlayState& overlay = conductor_->state();
        if (!overlay.isAnimating()) {
            if (next_ == order_.size()) next_ = 1;  // never reached in practice
            overlay.show(order_[next_++]);
        }
        const QRect before = touched(stage_->barrier()->hole());
        clock_.advance(16ms);
        allowed = QRegion(before) + QRegion(touched(stage_->barrier()->hole()));
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QApplication::processEvents();
        allowed = QRegion();
    }

private:
    kit::FakeClock clock_;
    std::unique_ptr<Window> w_;
    std::vector<quillane::CoachmarkKey> order_;
    quillane::CoachmarkConductor* conductor_ = nullptr;
    quillane::CoachmarkStage* stage_ = nullptr;
    std::size_t next_ = 1;
};

void BM_CoachmarkStageTween(benchmark::State& state) {
    StageRun run;
    rowsOutside = 0;
    for (auto _ : state) run.step();
    state.counters["rows_outside"] = double(rowsOutside);
}
BENCHMARK(BM_CoachmarkStageTween)->Unit(benchmark::kMicrosecond);

// The reference scrim: a bare widget over the list filling the even-odd path at `hole`, told
// the region to repaint.
class BareScrim final : public QWidget {
public:
    explicit BareScrim(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }
    std::optional<CoachmarkShape> hole;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!hole) return;
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addRect(rect());
        path.addPath(zyn::cornerRadiiPath(hole->rect, hole->radii));
        painter.fillPath(path, QColor::fromRgba(0x4D000000));
    }
};

// The reference's walk: the bare scrim over the same list, the same tween back and forth, one
// 16 ms frame a step.
class BareRun {
public:
    BareRun() {
        kit::ClockScope scope(clock_, clock_);
        w_ = std::make_unique<Window>();
        scrim_ = new BareScrim(&w_->root);
        scrim_->setGeometry(w_->root.rect());
        scrim_->show();
        scrim_->hole = tween_.begin;
        scrim_->update();
        QApplication::processEvents();
    }
    void step() {
        kit::ClockScope scope(clock_, clock_);
        constexpr std::int64_t kFrames = 19;  // 300 ms in 16 ms steps
        if (frame_ == kFrames) {
            frame_ = 0;
            tween_ = {tween_.end, tween_.begin};
        }
        ++frame_;
        clock_.advance(16ms);
        const QRect before = touched(scrim_->hole);
        scrim_->hole = tween_.at(curve_.transform(std::min(1.0, frame_ * 16.0 / 300.0)));
        scrim_->update(QRegion(before) + QRegion(touched(scrim_->hole)));
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QApplication::processEvents();
    }

private:
    kit::FakeClock clock_;
    std::unique_ptr<Window> w_;
    BareScrim* scrim_ = nullptr;
    const kit::Curve curve_ = kit::Curve::cubic(0.4, 0.0, 0.2, 1.0);
    quillane::CoachmarkTween tween_{CoachmarkShape{kFirst, {8, 8, 8, 8}}, CoachmarkShape{kSecond, {8, 8, 8, 8}}};
    std::int64_t frame_ = 0;
};

void BM_BareScrimTween(benchmark::State& state) {
    BareRun run;
    for (auto _ : state) run.step();
}
BENCHMARK(BM_BareScrimTween)->Unit(benchmark::kMicrosecond);

// The thread's CPU time in microseconds.
double threadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void BM_CoachmarkStageOverBareScrim(benchmark::State& state) {
    StageRun stage;
    BareRun bare;
    std::vector<double> stageFrames, bareFrames, ratios;
    rowsOutside = 0;
    bool stageFirst = true;
    const auto timed = [](auto& run) {
        const double start = threadMicros();
        run.step();
        return threadMicros() - start;
    };
    for (auto _ : state) {
        double s = 0, b = 0;
        if (stageFirst) {
            s = timed(stage);
            b = timed(bare);
        } else {
            b = timed(bare);
            s = timed(stage);
        }
        stageFirst = !stageFirst;
        stageFrames.push_back(s);
        bareFrames.push_back(b);
        if (b > 0) ratios.push_back(s / b);
    }
    state.counters["stage_us"] = median(stageFrames);
    state.counters["bare_us"] = median(bareFrames);
    state.counters["ratio"] = median(ratios);
    state.counters["rows_outside"] = double(rowsOutside);
}
BENCHMARK(BM_CoachmarkStageOverBareScrim)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
