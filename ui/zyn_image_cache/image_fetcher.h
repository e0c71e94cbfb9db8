#pragma once

#include "ui/zyn_image_cache/image_cache_config.h"

#include <QByteArray>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kit {
class HttpClient;
class TimerFactory;
}

namespace zyn {

// Whether an outside URL may be fetched as an image: http and https only (never file:, data:,
// qrc: or anything else), with a host.
bool isFetchableImageUrl(const QUrl& url);

// Why a redirect from `from` to `to` is refused, or none when it may be followed: only to http
// or https, and never from https down to http.
std::optional<QString> redirectRefusal(const QUrl& from, const QUrl& to);

// Downloads image bytes from outside URLs: a plain HTTP client without interceptors (no bearer,
// no app headers), redirects followed by hand (at most `maxRedirects`, only to http or https,
// never from https down to http), the body capped and a stalled transfer aborted. Anything but
// a 200 answer fails with ImageLoadException.
class ImageFetcher {
public:
    // Stalled transfers are measured on `timers`.
    ImageFetcher(const ImageCacheConfig& config, kit::TimerFactory& timers);
    ~ImageFetcher();

    QCoro::Task<QByteArray> fetch(QUrl url);

private:
    std::unique_ptr<kit::HttpClient> client_;
    int maxRedirects_;
};

}  // namespace zyn
