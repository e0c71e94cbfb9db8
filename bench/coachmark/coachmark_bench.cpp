// The coachmark stage's hole animation over a large list, offscreen at 1280 x 800: a window with a
// conductor and its stage over a large list of 10,000 two-line task rows; the hole moves between
// two targets (300 ms, the standard curve).
//   BM_CoachmarkStageTween: the fake clock + 16 ms, the frame it runs (the tween's step: barrier,
//     mask and the repaint of the old and new hole). Counter "rows_outside": rows repainted outside
//     the frame's old ∪ new hole, over the run. Goal: 0.
//   BM_BareScrimTween: the reference, the same window with a bare widget over the same list that
//     fills the same even-odd path at the same tween's rectangle and updates the same region.
// Goal: BM_CoachmarkStageTween <= 1.2x BM_BareScrimTween.
#include "kit/async/fake_clock.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/in_app_tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/in_app_tutorial/coachmark_stage.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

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

void BM_CoachmarkStageTween(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    Window w;
    // A long walk of keys, every one a target alternating between the two rectangles.
    std::vector<quillane::CoachmarkKey> order;
    for (int i = 0; i < 4096; ++i) order.push_back(QString::number(i));
    quillane::CoachmarkOverlayState::Params params;
    params.marchingOrder = order;
    params.initialCoachmark = order[0];
    auto* conductor = new quillane::CoachmarkConductor(&w.root, std::move(params));
    auto* stage = new quillane::CoachmarkStage(&w.root, [] { return true; });
    quillane::CoachmarkOverlayState& overlay = conductor->state();
    for (std::size_t i = 0; i < order.size(); ++i)
        overlay.addTarget(order[i], nullptr, {}, nullptr, i % 2 ? kSecond : kFirst);
    overlay.setEnabled(true);
    clock.advance(400ms);
    QApplication::processEvents();
    std::size_t next = 1;
    rowsOutside = 0;
    for (auto _ : state) {
        if (!overlay.isAnimating()) {
            if (next == order.size()) next = 1;  // never reached in practice
            overlay.show(order[next++]);
        }
        const QRect before = touched(stage->barrier()->hole());
        clock.advance(16ms);
        allowed = QRegion(before) + QRegion(touched(stage->barrier()->hole()));
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QApplication::processEvents();
        allowed = QRegion();
    }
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

void BM_BareScrimTween(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    Window w;
    auto* scrim = new BareScrim(&w.root);
    scrim->setGeometry(w.root.rect());
    scrim->show();
    const kit::Curve curve = kit::Curve::cubic(0.4, 0.0, 0.2, 1.0);
    const CoachmarkShape first{kFirst, {8, 8, 8, 8}}, second{kSecond, {8, 8, 8, 8}};
    quillane::CoachmarkTween tween{first, second};
    std::int64_t frame = 0;
    constexpr std::int64_t kFrames = 19;  // 300 ms in 16 ms steps
    scrim->hole = first;
    scrim->update();
    QApplication::processEvents();
    for (auto _ : state) {
        if (frame == kFrames) {
            frame = 0;
            tween = {tween.end, tween.begin};
        }
        ++frame;
        clock.advance(16ms);
        const QRect before = touched(scrim->hole);
        scrim->hole = tween.at(curve.transform(std::min(1.0, frame * 16.0 / 300.0)));
        scrim->update(QRegion(before) + QRegion(touched(scrim->hole)));
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareScrimTween)->Unit(benchmark::kMicrosecond);

}  // namespace
