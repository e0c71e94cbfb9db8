#pragma once

#include "ui/zyn_image_cache/image_cache_config.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class QThreadPool;

namespace zyn {

class DominantColorExtractor;

// How a picture asked for at a box is scaled down as it is decoded (aspect kept, never
// enlarged): to fit within the box, or to cover it (the smallest size that fills the box, for a
// picture drawn cropped to it).
enum class DecodeFit { within, covering };

// One engine's image cache over the folder that every engine of both processes shares (see
// CacheFolder). The in-memory index, filled from the folder's sidecars at first use, is only a
// hint: a file that is gone is a miss (another process evicted it), and a miss reads the
// sidecar again before downloading. Staleness is checked at each request; last-use times are
// noted in memory and go back to the sidecars in batches (every flush period, before a trim and
// at the end), never one write per display. After each download the folder is trimmed to its
// object limit, least recently used first. Downloads are limited per engine (the rest queue), a
// request for a URL already downloading joins it, and decoding runs on the engine's own pool.
//
// Clock and timers are those of the context current at construction (the engine's).
class ImageCacheService {
public:
    explicit ImageCacheService(ImageCacheConfig config = ImageCacheConfig::defaults());
    ~ImageCacheService();
    ImageCacheService(const ImageCacheService&) = delete;
    ImageCacheService& operator=(const ImageCacheService&) = delete;

    const ImageCacheConfig& config() const;

    // The bytes of the URL: the cached file when there is a fresh one, else the file downloaded
    // now into the cache. Fails with ImageLoadException (refused URL, failed download).
    QCoro::Task<QByteArray> bytesForUrl(QString url);
    // The decoded image of the URL (bytes as above, decoded off this thread within the
    // allocation limit). Undecodable bytes fail with ImageLoadException.
    QCoro::Task<QImage> imageForUrl(QString url);
    // The same, decoded at most `bound` large (aspect kept, never enlarged): a picture shown in a
    // box is kept at the box's size, not at the size another user uploaded. The engine keeps such
    // pictures decoded within `decodedBudgetBytes`, least recently shown going first.
    QCoro::Task<QImage> imageForUrl(QString url, QSize bound);
    // The same, decoded just large enough to cover `box` (see DecodeFit): a cover drawn cropped to
    // its panel is held at the panel's size, not at the picture's. The engine keeps one such
    // picture of a URL, the one of the box asked for last (a panel being resized asks for many).
    QCoro::Task<QImage> imageCoveringForUrl(QString url, QSize box);
    // The picture of the URL at `bound` as the engine still holds it decoded (noting it shown),
    // or a null image when it was never decoded, has gone from the budget or its file is stale.
    QImage heldImage(const QString& url, QSize bound);
    // The bytes of pixels of the decoded pictures the engine holds.
    std::int64_t decodedBytes() const;
    // How many pictures the engine has decoded so far.
    int decodesStarted() const;
    // An image fetched and decoded the same way, without the disk (and outside the download
    // limit of cached images).
    QCoro::Task<QImage> imageWithoutCache(QString url);
    // Removes the URL's file from the cache.
    QCoro::Task<> evictFromCache(QString url);
    // Removes every cached file.
    void emptyCache();

    // The engine's dominant colours of images by URL, sampled from a picture the engine holds
    // or is decoding for a box, else from a small decode of their own.
    DominantColorExtractor& dominantColors();

    // Writes the noted last-use times to the sidecars now.
    void flushLastUse();
    // Fills the index from the folder now (it fills itself at first use otherwise).
    void fillIndex();

    // How often the folder's sidecars were all read (at first use and to recount the folder).
    int folderScans() const;
    int downloadsInProgress() const;
    int downloadsWaiting() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::unique_ptr<DominantColorExtractor> dominantColors_;
};

// Decodes image bytes on a thread of `pool` within QImageReader's allocation limit (MiB); the
// image comes back on the calling thread. Used by the cache and by images fetched without it.
// A valid `bound` scales a larger picture down to fit it, or to cover it (aspect kept) as it is
// decoded.
QCoro::Task<QImage> decodeImageOffThread(QByteArray bytes, int allocationLimitMiB, QThreadPool* pool, QSize bound = QSize(),
                                         DecodeFit fit = DecodeFit::within);

}  // namespace zyn
