#include "ui/quillane/di/run_app/deep_link_route_info_provider.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/zyn_logger/logger.h"

#include <QUrlQuery>

namespace quillane {

namespace {

// The longest id in a route is a UUID's 36 characters; a longer segment is cut to this many
// characters and marked with "~", a character no id holds, so the page it names is not found.
constexpr int kMaxSegmentLength = 64;
constexpr int kKeptSegmentLength = 32;
// A query longer than this is no link's: the route keeps its path alone.
constexpr int kMaxQueryLength = 2048;

}  // namespace

QString boundedRoutePath(const QString& path) {
    if (path.size() <= kMaxSegmentLength) return path;
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments)
        if (segment.size() > kMaxSegmentLength) segment = segment.left(kKeptSegmentLength) + QLatin1Char('~');
    return segments.join(QLatin1Char('/'));
}

DeepLinkRouteInfoProvider::DeepLinkRouteInfoProvider(const std::optional<QString>& initialPath,
                                                     WatchDeepLinksUseCase& watchDeepLinks, FrillRedirect frill,
                                                     OpenUrl openUrl, QString defaultFeedbackBoard, zyn::Logger& logger,
                                                     NamesRoute namesRoute)
    : route_(initialPath && !initialPath->isEmpty() ? QUrl(boundedRoutePath(*initialPath)) : QUrl(QStringLiteral("/"))),
      namesRoute_(std::move(namesRoute)),
      frill_(std::move(frill)),
      openUrl_(std::move(openUrl)),
      defaultFeedbackBoard_(std::move(defaultFeedbackBoard)),
      logger_(logger) {
    deepLinks_ = watchDeepLinks.call().listen([this](const QUrl& uri) { onDeepLink(uri); });
}

DeepLinkRouteInfoProvider::~DeepLinkRouteInfoProvider() { deepLinks_.cancel(); }

void DeepLinkRouteInfoProvider::dispose() {
    deepLinks_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

void DeepLinkRouteInfoProvider::onDeepLink(const QUrl& uri) {
    if (uri.isEmpty()) return;
    QString query = uri.query(QUrl::FullyEncoded);
    const QString path = boundedRoutePath(deepLinkPath(uri, namesRoute_));
    if (query.size() > kMaxQueryLength) {
        logger_.warning(QStringLiteral("Deep link's query of %1 characters left out").arg(query.size()));
        query.clear();
    }
    const QString text = path + (query.isEmpty() ? QString() : QStringLiteral("?") + query);
    // Share links carry their "token" in the query: the log line leaves its value out.
    logger_.info(redactSecrets(QStringLiteral("Deep link received: '%1'").arg(text)));
    // A sign-in link is for the signed-out screens, which watch the links themselves; its code
    // never becomes a route, which the history, the breadcrumbs and the reports would keep.
    if (carriesSignInSecret(uri)) {
        logger_.info(QStringLiteral("Sign-in link left out of the route"));
        return;
    }
    if (path.startsWith(QLatin1String("/frill"))) {
        const QUrlQuery parameters(uri);
        const QString redirect = parameters.hasQueryItem(QStringLiteral("redirect"))
                                     ? parameters.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded)
                                     : defaultFeedbackBoard_;
        kit::startDetached(openFeedbackBoard(redirect));
        return;
    }
    route_ = QUrl(text);
    notifyListeners();
}

QCoro::Task<> DeepLinkRouteInfoProvider::openFeedbackBoard(QString redirect) {
    std::weak_ptr<bool> alive = alive_;
    auto asked = frill_(std::move(redirect));
    const std::optional<QString> address = co_await std::move(asked);
    if (alive.expired() || !address) co_return;
    openUrl_(QUrl(*address));
}

}  // namespace quillane
