#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zyn {

// One representative colour of an image: the image is scaled down, its pixels quantised into
// boxes of the colour cube, and the boxes scored by population times a chroma weight; greys
// (nearly equal red, green and blue) lose against any colourful box of some size and win only
// when nothing else exists. The result is the mean colour of the best box. None for an empty
// or fully transparent image.
std::optional<QColor> dominantColorOf(const QImage& image);

// The largest edge a picture needs to be decoded at for its colour: well above the size it is
// sampled at, so a picture decoded this small gives the colour of the full one.
inline constexpr int kDominantColorSampleEdge = 384;

// The engine's dominant colours by URL: computed once per URL and kept for the engine's life
// (never evicted); a URL whose image could not be loaded or gave no colour is tried again on
// the next call.
class DominantColorExtractor {
public:
    using ImageLoader = std::function<QCoro::Task<QImage>(QString url)>;
    explicit DominantColorExtractor(ImageLoader loader);

    QCoro::Task<std::optional<QColor>> getDominantColorForUrl(QString url);
    // The colour already known for the URL.
    std::optional<QColor> cached(const QString& url) const;

private:
    ImageLoader loader_;
    std::shared_ptr<QHash<QString, QColor>> cache_;
};

}  // namespace zyn
