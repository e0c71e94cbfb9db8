#include "ui/quillane/di/run_app/deep_link_route_info_provider.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/zyn_logger/logger.h"

#include <QUrlQuery>

namespace quillane {

DeepLinkRouteInfoProvider::DeepLinkRouteInfoProvider(const std::optional<QString>& initialPath,
                                                     WatchDeepLinksUseCase& watchDeepLinks, FrillRedirect frill,
                                                     OpenUrl openUrl, QString defaultFeedbackBoard, zyn::Logger& logger,
                                                     NamesRoute namesRoute)
    : route_(initialPath && !initialPath->isEmpty() ? QUrl(*initialPath) : QUrl(QStringLiteral("/"))),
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
    const QString query = uri.query(QUrl::FullyEncoded);
    const QString path = deepLinkPath(uri, namesRoute_);
    const QString text = path + (query.isEmpty() ? QString() : QStringLiteral("?") + query);
    // Share links carry their "token" in the query: the log line leaves its value out.
    logger_.info(redactSecrets(QStringLiteral("Deep link received: '%1'").arg(text)));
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
