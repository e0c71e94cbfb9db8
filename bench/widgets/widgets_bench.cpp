// Frame cost of the widget layer's animations against Qt's own: each iteration moves the fake
// clock 16 ms (one tick of every running animation, each storing its value in its widget and
// calling update()) and repaints the window once. The reference drives 100 QVariantAnimations
// on the same curve with setCurrentTime, storing the value from valueChanged. Goal: ≤ 1.0×.
#include "kit/async/fake_clock.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr int kWidgets = 100;
// At 16 ms per iteration this is 1,000,000 / 16 = 62,500 iterations of movement. Both benchmarks
// share it, so a change here keeps them comparable.
constexpr std::int64_t kDurationMs = 1'000'000;  // long enough to run for the whole benchmark

// A filled rect, offset by the number, in the colour.
class Cell final : public QWidget {
public:
    // The cell is 24 px wide and the rect 12 px, so an offset of 0 to 12 keeps the rect inside the
    // cell: at 12 its right edge is at 24.
    explicit Cell(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }
    QColor color = Qt::black;
    double offset = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRectF(offset, 0, 12, 12), color);
    }
};

// The cells are children of `root`, which deletes them; `cells` holds plain pointers that are
// valid as long as the window lives.
struct Window {
    QWidget root;
    std::vector<Cell*> cells;
    Window() {
        auto* grid = new QGridLayout(&root);
        grid->setSpacing(0);
        for (int i = 0; i < kWidgets; ++i) {
            cells.push_back(new Cell(&root));
            // Ten cells per row: cell 37 lands in row 3, column 7.
            grid->addWidget(cells.back(), i / 10, i % 10);
        }
        // repaint() does nothing on a hidden widget, so the window has to be shown before the
        // timed loops.
        root.show();
    }
};

void BM_AnimatedValues(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    // Declared before the animated values, so it is destroyed after them: their callbacks hold raw
    // Cell pointers.
    Window window;
    std::vector<std::unique_ptr<kit::AnimatedValue<QColor>>> colors;
    std::vector<std::unique_ptr<kit::AnimatedValue<double>>> numbers;
    const kit::Curve curve = kit::curves::easeInOutCubic();
    for (int i = 0; i < kWidgets; ++i) {
        Cell* cell = window.cells[i];
        if (i % 2 == 0) {
            auto& value = colors.emplace_back(std::make_unique<kit::AnimatedValue<QColor>>(cell, kDurationMs, curve));
            // Captures the object's own address, not `value`: that is a reference into the vector
            // and dangles once the vector grows, while the object behind the unique_ptr stays
            // where it is.
            value->setOnChange([cell, v = value.get()] {
                cell->color = v->value();
                cell->update();
            });
            // Black, then white: the same two ends as the start and end values in
            // BM_QVariantAnimations.
            value->setTarget(Qt::black);
            value->setTarget(Qt::white);
        } else {
            auto& value = numbers.emplace_back(std::make_unique<kit::AnimatedValue<double>>(cell, kDurationMs, curve));
            value->setOnChange([cell, v = value.get()] {
                cell->offset = v->value();
                cell->update();
            });
            value->setTarget(0);
            value->setTarget(12);
        }
    }
    for (auto _ : state) {
        clock.advance(16ms);
        // repaint() paints before it returns, so the painting is part of the measured time without
        // an event loop having to run.
        window.root.repaint();
    }
}
BENCHMARK(BM_AnimatedValues);

void BM_QVariantAnimations(benchmark::State& state) {
    Window window;
    QEasingCurve easing(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) implicitly; the last point has to be (1, 1) for the easing to end
    // at full progress.
    easing.addCubicBezierSegment(QPointF(0.645, 0.045), QPointF(0.355, 1), QPointF(1, 1));
    std::vector<std::unique_ptr<QVariantAnimation>> animations;
    for (int i = 0; i < kWidgets; ++i) {
        Cell* cell = window.cells[i];
        auto& animation = animations.emplace_back(std::make_unique<QVariantAnimation>());
        animation->setDuration(static_cast<int>(kDurationMs));
        animation->setEasingCurve(easing);
        // The same split as in BM_AnimatedValues: 50 cells change colour, 50 move.
        if (i % 2 == 0) {
            animation->setStartValue(QColor(Qt::black));
            animation->setEndValue(QColor(Qt::white));
            QObject::connect(animation.get(), &QVariantAnimation::valueChanged, [cell](const QVariant& v) {
                cell->color = v.value<QColor>();
                cell->update();
            });
        } else {
            animation->setStartValue(0.0);
            animation->setEndValue(12.0);
            QObject::connect(animation.get(), &QVariantAnimation::valueChanged, [cell](const QVariant& v) {
                cell->offset = v.toDouble();
                cell->update();
            });
        }
    }
    int time = 0;
    for (auto _ : state) {
        time += 16;
        // Takes an absolute position, hence the running total 16, 32, 48. The animations are not
        // started, so Qt's own animation timer plays no part.
        for (auto& animation : animations) animation->setCurrentTime(time);
        window.root.repaint();
    }
}
BENCHMARK(BM_QVariantAnimations);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, whose constructor loads the platform plugin; "offscreen"
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
