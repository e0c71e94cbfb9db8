// Image cache figures. BM_CachedAvatars: 200 cached 64 × 64 avatars requested at once (index
// lookup, file read, decode on the engine's pool, the QImage back on this thread, last use
// noted), done when all are back; the index is filled and the page cache warm before timing.
// BM_ReferenceReaderOnPool: QImageReader on the same 200 files through QtConcurrent::run on a
// pool of the same size, done when all are back here. Goal: ≤ 1.3×. BM_DominantColor: one
// 1024 × 768 photograph-like image (goal ≤ 15 ms). BM_AvatarsShownRss: the resident set with
// 200 photo avatars shown in a window (counter "rss_mib"; "baseline_mib" before the first window).
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/zyn_image_cache/cache_folder.h"
#include "ui/zyn_image_cache/dominant_color.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFutureSynchronizer>
#include <QGridLayout>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kAvatars = 200;

struct Folder {
    QTemporaryDir dir;
    zyn::ImageCacheConfig config;
    QStringList urls;
    QStringList paths;

    Folder() {
        config.folder = dir.path() + "/customCacheKey";
        const zyn::CacheFolder folder(config.folder);
        // Fetched "now" by the system clock the service reads, so every file is fresh.
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch() * 1000;
        std::mt19937 random(1);
        for (int i = 0; i < kAvatars; ++i) {
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(int(random() % 360), 160, 220));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor(255, 255, 255, 160));
            painter.drawEllipse(QPointF(32, 24), 12, 12);
            painter.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            const QString url = QStringLiteral("https://avatars.example.invalid/%1.png").arg(i);
            folder.write({url, now, now, bytes.size()}, bytes);
            urls << url;
            paths << config.folder + "/" + zyn::CacheFolder::fileNameFor(url);
        }
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_CachedAvatars(benchmark::State& state) {
    auto& f = folder();
    zyn::ImageCacheService service(f.config);
    service.fillIndex();
    for (const QString& path : f.paths) {  // page cache warm
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    for (auto _ : state) {
        int done = 0;
        std::vector<QCoro::Task<>> tasks;
        tasks.reserve(kAvatars);
        for (const QString& url : f.urls) {
            tasks.push_back([](zyn::ImageCacheService& s, QString u, int& n) -> QCoro::Task<> {
                QImage image = co_await s.imageForUrl(u);
                benchmark::DoNotOptimize(image.constBits());
                ++n;
            }(service, url, done));
        }
        while (done < kAvatars) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.SetItemsProcessed(state.iterations() * kAvatars);
}
BENCHMARK(BM_CachedAvatars)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceReaderOnPool(benchmark::State& state) {
    auto& f = folder();
    QThreadPool pool;
    pool.setMaxThreadCount(f.config.decodeThreads);
    for (auto _ : state) {
        QFutureSynchronizer<QImage> all;
        for (const QString& path : f.paths) {
            all.addFuture(QtConcurrent::run(&pool, [path] { return QImageReader(path).read(); }));
        }
        all.waitForFinished();
        for (const auto& future : all.futures()) benchmark::DoNotOptimize(future.result().constBits());
    }
    state.SetItemsProcessed(state.iterations() * kAvatars);
}
BENCHMARK(BM_ReferenceReaderOnPool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DominantColor(benchmark::State& state) {
    QImage image(1024, 768, QImage::Format_ARGB32);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random() % 40);
            line[x] = y < image.height() / 3 ? qRgb(90 + noise, 150 + noise, 220) : qRgb(40 + x / 20, 110 + noise, 50 + noise / 2);
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(zyn::dominantColorOf(image));
}
BENCHMARK(BM_DominantColor)->Unit(benchmark::kMillisecond);

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_AvatarsShownRss(benchmark::State& state) {
    auto& f = folder();
    auto service = std::make_shared<zyn::ImageCacheService>(f.config);
    const double baseline = residentMiB();
    for (auto _ : state) {
        state.PauseTiming();
        const double before = residentMiB();
        state.ResumeTiming();
        QWidget window;
        quillane::provideImageCache(&window, service);
        auto* grid = new QGridLayout(&window);
        std::vector<quillane::CachedImage*> images;
        for (int i = 0; i < kAvatars; ++i) {
            auto* avatar = new quillane::UserAvatar({.user = {.photoUrl = f.urls[i]}, .size = 32});
            avatar->setFixedSize(32, 32);
            grid->addWidget(avatar, i / 20, i % 20);
        }
        window.show();
        const auto loaded = [&] {
            for (auto* avatar : window.findChildren<quillane::UserAvatar*>()) {
                auto* image = qobject_cast<quillane::CachedImage*>(avatar->contentWidget());
                if (!image || image->phase() == quillane::RemoteImage::Phase::loading) return false;
            }
            return true;
        };
        while (!loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        window.repaint();
        state.counters["rss_mib"] = residentMiB();
        state.counters["rss_growth_mib"] = residentMiB() - before;
        // Before the first window: with the filter set to this benchmark alone, rss_mib minus this
        // is what showing the 200 avatars costs the process.
        state.counters["baseline_mib"] = baseline;
    }
}
BENCHMARK(BM_AvatarsShownRss)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
