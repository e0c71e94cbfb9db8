#pragma once

#include "kit/async/event_wait.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "ui/zyn_image_cache/cache_folder.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/zyn_image_cache/tests/test_image_server.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace zyn::testing {

inline QByteArray pngOf(QColor colour, QSize size = {8, 8}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A cache folder of its own, a fake clock for the service's time and timers, and real
// loopback traffic.
class ImageCacheTest : public ::testing::Test {
protected:
    ImageCacheConfig config() const {
        ImageCacheConfig c;
        c.folder = dir_.path() + "/customCacheKey";
        return c;
    }
    std::unique_ptr<ImageCacheService> makeService(ImageCacheConfig c) {
        kit::ClockScope scope(clock_, clock_);
        return std::make_unique<ImageCacheService>(std::move(c));
    }
    std::unique_ptr<ImageCacheService> makeService() { return makeService(config()); }

    int filesInFolder() const {
        return int(QDir(config().folder).entryList(QDir::Files).size());
    }

    // Runs real traffic until `done` (bounded by real time); the fake clock does not move.
    static bool until(const std::function<bool()>& done) {
        return kit::runEventsUntil(done, std::chrono::seconds(15));
    }

    template <class T>
    static T await(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }

    QTemporaryDir dir_;
    kit::FakeClock clock_;
};

}  // namespace zyn::testing
