// The intro page's frame during a page change, offscreen at 1280 × 800: each iteration moves the
// fake clock 16 ms (the pages slide and tilt, the indicator fills, the curtain's blur of what lies
// behind it is taken again) and repaints the window; a page change starts every 18 frames so that
// the pages never rest. The reference paints the same five slide pictures with the same transforms
// on a bare widget and blurs the curtain's rect at σ80 once. Goal: ≤ 1.3×. The memory counters:
// the resident set with the page shown beside an empty window of the same size (goal ≤ +40 MB).
#include "bench/support/process_memory.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/widgets/paint.h"
#include "ui/quillane/ui/login/testing/quiet_login_services.h"
#include "ui/quillane/ui/onboarding/carousel/intro_carousel_controller.h"
#include "ui/quillane/ui/onboarding/drawings/onboarding_drawings.h"
#include "ui/quillane/ui/onboarding/intro_flow_page.h"
#include "ui/quillane/ui/onboarding/intro_stage.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
constexpr QSize kWindow(1280, 800);

void run(kit::FakeClock& clock, int ms) {
    for (int t = 0; t < ms; t += 16) {
        clock.advance(16ms);
        QApplication::processEvents();
    }
}

void BM_IntroPageFrame(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    const double before = bench::statusMib(::getpid(), "VmRSS");
    QWidget window;
    window.resize(kWindow);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    kit::PublishSubject<QUrl> links;
    auto* page = new quillane::IntroFlowPage(quillane::testing::quietLoginServices(links.stream()), &window);
    page->setGeometry(window.rect());
    window.show();
    page->startIntro();
    run(clock, 1400);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 18 == 0) page->carousel().nextSlide();
        clock.advance(16ms);
        window.repaint();
    }
    state.counters["rss_mib_over_start"] = bench::statusMib(::getpid(), "VmRSS") - before;
}
BENCHMARK(BM_IntroPageFrame)->Unit(benchmark::kMillisecond);

// The five slides as pictures, painted with the page decorator's transforms, and one blur.
class Reference final : public QWidget {
public:
    Reference() {
        for (int i = 0; i < 5; ++i) {
            QImage& image = slides[static_cast<std::size_t>(i)];
            image = QImage(768, 768, QImage::Format_ARGB32_Premultiplied);
            image.fill(quillane::introSlides()[static_cast<std::size_t>(i)].background);
            QPainter painter(&image);
            quillane::drawings::paintSlideDrawing(painter, i + 1, QRectF(100, 250, 568, 450), 0.6);
        }
    }
    double phase = 0;
    std::array<QImage, 5> slides;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintSlides(painter);
        // The curtain's rect grown by three sigma, taken as the backdrop takes it (what lies
        // behind painted into a picture), blurred, and drawn.
        const QRect curtain(width() - 448 - 240, 0, 448 + 480, height());
        QImage behind(curtain.size(), QImage::Format_ARGB32_Premultiplied);
        behind.fill(Qt::white);
        {
            QPainter picture(&behind);
            picture.translate(-curtain.topLeft());
            paintSlides(picture);
        }
        kit::blurImage(behind, 80);
        painter.drawImage(QPoint(width() - 448, 0), behind, QRect(240, 0, 448, height()));
    }

private:
    void paintSlides(QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double extent = width() * 0.65;
        for (int k = 0; k < 5; ++k) {
            const QRectF card(k * extent - phase * extent + 32, 56, extent - 64, height() - 56 - 32);
            painter.save();
            painter.translate(card.bottomRight());
            painter.rotate(-5 * std::clamp(phase - k, 0.0, 1.0));
            painter.translate(-card.bottomRight());
            QPainterPath clip;
            clip.addRoundedRect(card, 20, 20);
            painter.setClipPath(clip);
            painter.drawImage(card, slides[static_cast<std::size_t>(k)]);
            painter.restore();
        }
    }
};

void BM_ReferenceFrame(benchmark::State& state) {
    const double before = bench::statusMib(::getpid(), "VmRSS");
    Reference window;
    window.resize(kWindow);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.phase = std::fmod(window.phase + 16.0 / 280, 1.0);
        window.repaint();
    }
    state.counters["rss_mib_over_start"] = bench::statusMib(::getpid(), "VmRSS") - before;
}
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond);

void BM_EmptyWindow(benchmark::State& state) {
    const double before = bench::statusMib(::getpid(), "VmRSS");
    QWidget window;
    window.resize(kWindow);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) window.repaint();
    state.counters["rss_mib_over_start"] = bench::statusMib(::getpid(), "VmRSS") - before;
}
BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
