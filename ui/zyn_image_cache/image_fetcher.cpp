/*
 * Downloads the bytes of one image, following redirects in its own loop so that each new address
 * is checked like the first. fetch() sends one request per hop and ends by returning the body of a
 * 200 answer or by throwing. The two free functions hold no state and decide which addresses may
 * be asked.
 */
#include "ui/zyn_image_cache/image_fetcher.h"

#include "kit/http/http_client.h"
#include "ui/zyn_image_cache/image_load_exception.h"

namespace zyn {

bool isFetchableImageUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

std::optional<QString> redirectRefusal(const QUrl& from, const QUrl& to) {
    // Checked first, so the comparison below meets only http and https targets.
    if (!isFetchableImageUrl(to)) return QStringLiteral("Refused redirect to ") + to.scheme();
    if (from.scheme().toLower() == "https" && to.scheme().toLower() == "http") {
        return QStringLiteral("Refused redirect from https to http");
    }
    return std::nullopt;
}

ImageFetcher::ImageFetcher(const ImageCacheConfig& config, kit::TimerFactory& timers)
    : client_(std::make_unique<kit::HttpClient>(
          std::vector<std::shared_ptr<kit::HttpInterceptor>>{},
          kit::HttpClient::Limits{.maxResponseBodyBytes = config.maxBodyBytes, .transferTimeout = config.transferTimeout,
                                     .timers = &timers})),
      maxRedirects_(config.maxRedirects) {}

ImageFetcher::~ImageFetcher() = default;

// The URL is taken by value: the coroutine outlives the call, and each followed redirect
// overwrites its copy. The fetcher must outlive the task, which uses its members after suspending.
QCoro::Task<QByteArray> ImageFetcher::fetch(QUrl url) {
    if (!isFetchableImageUrl(url)) throw ImageLoadException(QStringLiteral("Refused image URL: ") + url.scheme());
    for (int redirects = 0;; ++redirects) {
        kit::HttpRequest request;
        request.url = url;
        // Asked uncompressed, so the body limit counts the bytes that are kept.
        request.setHeader("Accept-Encoding", "identity");
        kit::HttpResponse response;
        try {
            response = co_await client_->send(std::move(request));
        } catch (const kit::HttpTransportException& e) {
            throw ImageLoadException(QString::fromUtf8(e.what()));
        }
        if (response.status >= 300 && response.status < 400) {
            const QByteArray location = [&] {
                for (const auto& [name, value] : response.headers) {
                    // The first Location header wins; one with an empty value ends up like none at
                    // all.
                    if (name.compare("Location", Qt::CaseInsensitive) == 0) return value;
                }
                return QByteArray();
            }();
            if (location.isEmpty()) throw ImageLoadException(QStringLiteral("Redirect without a location"));
            // With a limit of 5, the answers counted 0 to 4 are followed and the sixth throws,
            // after six requests.
            if (redirects >= maxRedirects_) throw ImageLoadException(QStringLiteral("Too many redirects"));
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (auto refusal = redirectRefusal(url, next)) throw ImageLoadException(*refusal);
            url = next;
            continue;
        }
        if (response.status != 200) {
            throw ImageLoadException(QStringLiteral("HTTP status %1").arg(response.status));
        }
        co_return std::move(response.body);
    }
}

}  // namespace zyn
