#include "ui/zyn_image_cache/image_cache_service.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/timer_slot.h"
#include "ui/zyn_image_cache/cache_folder.h"
#include "ui/zyn_image_cache/dominant_color.h"
#include "ui/zyn_image_cache/download_slots.h"
#include "ui/zyn_image_cache/image_fetcher.h"
#include "ui/zyn_image_cache/image_load_exception.h"
#include "ui/zyn_utils/directory_utils.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <QHash>
#include <QSet>
#include <algorithm>
#include <exception>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

namespace zyn {

QString ImageLoadException::typeName() const { return QStringLiteral("ImageLoadException"); }

ImageCacheConfig ImageCacheConfig::defaults() {
    ImageCacheConfig config;
    config.folder = DirectoryUtils::createFolder() + cacheKey;
    return config;
}

QCoro::Task<QImage> decodeImageOffThread(QByteArray bytes, int allocationLimitMiB, QThreadPool* pool, QSize bound, DecodeFit fit) {
    QFuture<QImage> decoding = QtConcurrent::run(pool, [bytes = std::move(bytes), allocationLimitMiB, bound, fit] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(allocationLimitMiB);
        const QSize size = reader.size();
        if (bound.isValid() && size.isValid()) {
            const QSize scaled =
                size.scaled(bound, fit == DecodeFit::covering ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            if (scaled.width() < size.width() || scaled.height() < size.height()) reader.setScaledSize(scaled);
        }
        return reader.read();
    });
    QImage image = co_await decoding;
    if (image.isNull()) throw ImageLoadException(QStringLiteral("The image cannot be decoded"));
    co_return image;
}

struct ImageCacheService::Impl {
    explicit Impl(ImageCacheConfig c)
        : config(std::move(c)), clock(kit::currentClock()), timers(kit::currentTimers()), folder(config.folder),
          fetcher(config, timers), downloads(config.maxConcurrentDownloads), flushTimer(&timers) {
        pool.setMaxThreadCount(std::max(1, config.decodeThreads));
    }
    ~Impl() {
        flushTimer.cancel();
        flush();
    }

    struct InFlight {
        std::vector<kit::Completer<QByteArray>> joiners;
        // Evicted (or the cache emptied) while downloading: the bytes still go to the waiters,
        // but are not stored, so what was removed does not come back.
        bool discard = false;
    };

    ImageCacheConfig config;
    kit::Clock& clock;
    kit::TimerFactory& timers;
    CacheFolder folder;
    ImageFetcher fetcher;
    DownloadSlots downloads;
    QThreadPool pool;
    bool indexFilled = false;
    QHash<QString, CacheRecord> index;
    QSet<QString> lastUseNoted;
    QHash<QString, std::shared_ptr<InFlight>> inFlight;
    kit::TimerSlot flushTimer;
    // Decoded pictures by URL and bound, the most recently shown at the back.
    struct Decoded {
        QString url;
        QSize bound;
        DecodeFit fit = DecodeFit::within;
        std::int64_t fetchedAt = 0;
        QImage image;
    };
    std::list<Decoded> decoded;
    std::int64_t decodedTotal = 0;
    // Decodes of kept pictures running now, by URL and bound: a second request joins the first
    // instead of decoding the same picture again beside it.
    struct Decoding {
        QString url;
        QSize bound;
        DecodeFit fit = DecodeFit::within;
        std::vector<kit::Completer<QImage>> joiners;
    };
    std::list<std::shared_ptr<Decoding>> decoding;
    int decodes = 0;
    int storesSinceScan = 0;
    int folderScans = 0;

    std::int64_t now() const { return clock.nowMicros(); }
    bool fresh(const CacheRecord& record) const { return now() - record.fetchedAt < config.stalePeriod.count(); }

    void fill() {
        if (indexFilled) return;
        indexFilled = true;
        rescan();
    }

    // A fresh cached copy of the URL, noting its use; none when there is none on disk.
    std::optional<QByteArray> lookup(const QString& url) {
        fill();
        auto it = index.find(url);
        if (it == index.end() || !fresh(*it)) {
            // The index is a hint: another process may have stored or refreshed the URL.
            auto record = folder.readRecord(url);
            if (!record) {
                index.remove(url);
                return std::nullopt;
            }
            it = index.insert(url, *record);
            if (!fresh(*it)) return std::nullopt;
        }
        auto data = folder.readData(url);
        if (!data) {
            index.remove(url);
            lastUseNoted.remove(url);
            return std::nullopt;
        }
        noteUse(url);
        return data;
    }

    void noteUse(const QString& url) {
        auto it = index.find(url);
        if (it == index.end()) return;
        it->lastUsed = now();
        lastUseNoted.insert(url);
        if (!flushTimer.isActive()) flushTimer.start(config.lastUseFlushPeriod, [this] { flush(); });
    }

    void flush() {
        for (const QString& url : std::as_const(lastUseNoted)) {
            auto it = index.find(url);
            if (it == index.end()) continue;
            // Another process may have refreshed the file meanwhile: keep its record, with the
            // later of the two last uses.
            CacheRecord record = folder.readRecord(url).value_or(*it);
            record.lastUsed = std::max(record.lastUsed, it->lastUsed);
            folder.writeRecord(record);
        }
        lastUseNoted.clear();
    }

    void store(const QString& url, const QByteArray& data) {
        CacheRecord record{url, now(), now(), data.size()};
        if (folder.write(record, data)) index.insert(url, record);
        trim();
    }

    // Reads every sidecar of the folder into the index, so it counts what every process stored.
    void rescan() {
        ++folderScans;
        storesSinceScan = 0;
        index.clear();
        for (auto& record : folder.readAll()) index.insert(record.url, std::move(record));
    }

    // Keeps the folder at its object limit. The index is the running total: it grows with each
    // store and with other processes' entries met on lookups, and is read again from the folder
    // every `trimRescanInterval` stores, so other processes' downloads are counted without
    // reading every sidecar after each download. The oldest entry's sidecar is read again
    // before it goes, as another process may have used it meanwhile.
    void trim() {
        flush();
        if (++storesSinceScan >= std::max(1, config.trimRescanInterval)) rescan();
        while (index.size() > config.maxObjects) {
            auto oldest = std::min_element(index.cbegin(), index.cend(), [](const CacheRecord& a, const CacheRecord& b) {
                return a.lastUsed != b.lastUsed ? a.lastUsed < b.lastUsed : a.fetchedAt < b.fetchedAt;
            });
            const QString url = oldest.key();
            auto onDisk = folder.readRecord(url);
            if (!onDisk) {
                index.remove(url);  // another process removed it already
                continue;
            }
            if (onDisk->lastUsed > oldest->lastUsed || onDisk->fetchedAt != oldest->fetchedAt) {
                index.insert(url, *onDisk);  // used or refreshed elsewhere: choose again
                continue;
            }
            evict(url);
        }
    }

    // The held picture, when its bytes are still the cached ones and fresh; moved to the back.
    // An invalid bound takes the picture held at any bound.
    QImage held(const QString& url, QSize bound, DecodeFit fit = DecodeFit::within) {
        for (auto it = decoded.begin(); it != decoded.end(); ++it) {
            if (it->url != url || (bound.isValid() && (it->bound != bound || it->fit != fit))) continue;
            const auto record = index.constFind(url);
            if (record == index.constEnd() || record->fetchedAt != it->fetchedAt || !fresh(*record)) {
                dropDecoded(it);
                return {};
            }
            decoded.splice(decoded.end(), decoded, it);
            noteUse(url);
            return decoded.back().image;
        }
        return {};
    }

    void keepDecoded(const QString& url, QSize bound, DecodeFit fit, const QImage& image) {
        const auto record = index.constFind(url);
        if (record == index.constEnd()) return;  // not stored (refused by the disk or evicted)
        // The same picture at the same bound goes; a covering picture replaces every other
        // covering one of the URL, so that a panel resized through many sizes holds one.
        for (auto it = decoded.begin(); it != decoded.end();) {
            auto next = std::next(it);
            if (it->url == url && it->fit == fit && (it->bound == bound || fit == DecodeFit::covering)) dropDecoded(it);
            it = next;
        }
        const std::int64_t bytes = image.sizeInBytes();
        if (bytes > config.decodedBudgetBytes) return;
        decoded.push_back(Decoded{url, bound, fit, record->fetchedAt, image});
        decodedTotal += bytes;
        while (decodedTotal > config.decodedBudgetBytes && !decoded.empty()) dropDecoded(decoded.begin());
    }

    void dropDecoded(std::list<Decoded>::iterator it) {
        decodedTotal -= it->image.sizeInBytes();
        decoded.erase(it);
    }

    void dropDecodedOf(const QString& url) {
        for (auto it = decoded.begin(); it != decoded.end();) {
            auto next = std::next(it);
            if (it->url == url) dropDecoded(it);
            it = next;
        }
    }

    void evict(const QString& url) {
        dropDecodedOf(url);
        folder.remove(url);
        index.remove(url);
        lastUseNoted.remove(url);
        if (auto running = inFlight.value(url)) running->discard = true;
    }

    void empty() {
        decoded.clear();
        decodedTotal = 0;
        folder.removeAll();
        index.clear();
        lastUseNoted.clear();
        for (const auto& running : std::as_const(inFlight)) running->discard = true;
    }
};

namespace {

QCoro::Task<QByteArray> download(std::shared_ptr<ImageCacheService::Impl> self, QString url) {
    auto flight = std::make_shared<ImageCacheService::Impl::InFlight>();
    self->inFlight.insert(url, flight);
    QByteArray data;
    std::exception_ptr error;
    const QUrl parsed(url);
    co_await self->downloads.acquire();
    try {
        data = co_await self->fetcher.fetch(parsed);
    } catch (...) {
        error = std::current_exception();
    }
    self->downloads.release();
    if (!error && !flight->discard) self->store(url, data);
    self->inFlight.remove(url);
    for (auto& joiner : flight->joiners) {
        if (error) joiner.completeError(error);
        else joiner.complete(data);
    }
    if (error) std::rethrow_exception(error);
    co_return data;
}

QCoro::Task<QByteArray> bytesFor(std::shared_ptr<ImageCacheService::Impl> self, QString url) {
    if (!isFetchableImageUrl(QUrl(url))) throw ImageLoadException(QStringLiteral("Refused image URL"));
    if (auto cached = self->lookup(url)) co_return std::move(*cached);
    if (auto running = self->inFlight.value(url)) {
        kit::Completer<QByteArray> joiner;
        auto result = joiner.future();
        running->joiners.push_back(std::move(joiner));
        co_return co_await std::move(result);
    }
    co_return co_await download(self, url);
}

QCoro::Task<QImage> decode(std::shared_ptr<ImageCacheService::Impl> self, QString url, QSize bound, DecodeFit fit = DecodeFit::within) {
    QByteArray bytes = co_await bytesFor(self, url);
    ++self->decodes;
    co_return co_await decodeImageOffThread(std::move(bytes), self->config.decodeAllocationLimitMiB, &self->pool, bound, fit);
}

QCoro::Task<QImage> joinDecoding(std::shared_ptr<ImageCacheService::Impl::Decoding> running) {
    kit::Completer<QImage> joiner;
    auto result = joiner.future();
    running->joiners.push_back(std::move(joiner));
    co_return co_await std::move(result);
}

// A kept decode: the held picture, else the running decode of the same URL and bound, else a
// new decode that is kept and handed to everyone who joined it.
QCoro::Task<QImage> keptImageFor(std::shared_ptr<ImageCacheService::Impl> self, QString url, QSize bound, DecodeFit fit = DecodeFit::within) {
    self->fill();
    if (QImage image = self->held(url, bound, fit); !image.isNull()) co_return image;
    for (const auto& running : self->decoding) {
        if (running->url == url && running->bound == bound && running->fit == fit) co_return co_await joinDecoding(running);
    }
    auto running = std::make_shared<ImageCacheService::Impl::Decoding>(ImageCacheService::Impl::Decoding{url, bound, fit, {}});
    self->decoding.push_back(running);
    QImage image;
    std::exception_ptr error;
    try {
        image = co_await decode(self, url, bound, fit);
    } catch (...) {
        error = std::current_exception();
    }
    self->decoding.remove(running);
    if (!error) self->keepDecoded(url, bound, fit, image);
    for (auto& joiner : running->joiners) {
        if (error) joiner.completeError(error);
        else joiner.complete(image);
    }
    if (error) std::rethrow_exception(error);
    co_return image;
}

QCoro::Task<QImage> imageFor(std::shared_ptr<ImageCacheService::Impl> self, QString url, QSize bound) {
    if (bound.isValid()) co_return co_await keptImageFor(std::move(self), std::move(url), bound);
    co_return co_await decode(std::move(self), std::move(url), QSize());
}

// The picture a colour is sampled from: one the engine holds or is decoding for a box (the
// colour then costs no decode of its own), else a small decode of its own that is not kept.
QCoro::Task<QImage> sampleImageFor(std::shared_ptr<ImageCacheService::Impl> self, QString url, QSize sampleBound) {
    self->fill();
    if (QImage image = self->held(url, QSize()); !image.isNull()) co_return image;
    for (const auto& running : self->decoding) {
        if (running->url == url) co_return co_await joinDecoding(running);
    }
    co_return co_await decode(std::move(self), std::move(url), sampleBound);
}

QCoro::Task<QImage> imageUncached(std::shared_ptr<ImageCacheService::Impl> self, QString url) {
    const QUrl parsed(url);
    QByteArray bytes = co_await self->fetcher.fetch(parsed);
    co_return co_await decodeImageOffThread(std::move(bytes), self->config.decodeAllocationLimitMiB, &self->pool);
}

}  // namespace

ImageCacheService::ImageCacheService(ImageCacheConfig config)
    : impl_(std::make_shared<Impl>(std::move(config))),
      dominantColors_(std::make_unique<DominantColorExtractor>([impl = std::weak_ptr<Impl>(impl_)](QString url) {
          auto self = impl.lock();
          if (!self) throw ImageLoadException(QStringLiteral("The image cache has ended"));
          return sampleImageFor(self, std::move(url), QSize(kDominantColorSampleEdge, kDominantColorSampleEdge));
      })) {}

ImageCacheService::~ImageCacheService() {
    impl_->flush();
    impl_->flushTimer.cancel();
}

const ImageCacheConfig& ImageCacheService::config() const { return impl_->config; }

QCoro::Task<QByteArray> ImageCacheService::bytesForUrl(QString url) { return bytesFor(impl_, std::move(url)); }

QCoro::Task<QImage> ImageCacheService::imageForUrl(QString url) { return imageFor(impl_, std::move(url), QSize()); }

QCoro::Task<QImage> ImageCacheService::imageForUrl(QString url, QSize bound) { return imageFor(impl_, std::move(url), bound); }

QCoro::Task<QImage> ImageCacheService::imageCoveringForUrl(QString url, QSize box) {
    if (!box.isValid() || box.isEmpty()) return imageFor(impl_, std::move(url), QSize());
    return keptImageFor(impl_, std::move(url), box, DecodeFit::covering);
}

QImage ImageCacheService::heldImage(const QString& url, QSize bound) {
    if (!bound.isValid()) return {};
    impl_->fill();
    return impl_->held(url, bound);
}

std::int64_t ImageCacheService::decodedBytes() const { return impl_->decodedTotal; }

int ImageCacheService::decodesStarted() const { return impl_->decodes; }

QCoro::Task<QImage> ImageCacheService::imageWithoutCache(QString url) { return imageUncached(impl_, std::move(url)); }

QCoro::Task<> ImageCacheService::evictFromCache(QString url) {
    impl_->evict(url);
    co_return;
}

void ImageCacheService::emptyCache() { impl_->empty(); }

DominantColorExtractor& ImageCacheService::dominantColors() { return *dominantColors_; }

void ImageCacheService::flushLastUse() { impl_->flush(); }

void ImageCacheService::fillIndex() { impl_->fill(); }

int ImageCacheService::folderScans() const { return impl_->folderScans; }

int ImageCacheService::downloadsInProgress() const { return impl_->downloads.held(); }

int ImageCacheService::downloadsWaiting() const { return impl_->downloads.waiting(); }

}  // namespace zyn
