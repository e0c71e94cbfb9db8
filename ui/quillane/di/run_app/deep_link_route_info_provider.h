#pragma once

#include "kit/async/subscription.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zyn {
class Logger;
}

namespace quillane {

class WatchDeepLinksUseCase;

// A route path whose segments longer than 64 characters are cut to their first 32 followed by "~"
// (no id holds it, so the page such a segment names is not found); shorter paths as they are.
QString boundedRoutePath(const QString& path);

// The router's route information: the engine's initial path, then every deep link. A link's route
// is its path and query ("quillane://app/lists/1?focus=2" is "/lists/1?focus=2"), and a link whose
// host names a route starts with it ("quillane://quick-create?mode=list" is
// "/quick-create?mode=list"). A link to "/frill" is not a route: it asks the backend for the
// feedback board's address (of the link's "redirect", else the default board) and opens that
// outside the application. A sign-in link ("oobCode", "mode=signIn") is no route: the signed-out
// screens take it from the deep links, and its code never enters the history. Routes are bounded:
// a path segment longer than 64 characters is cut (boundedRoutePath) and a query longer than
// 2,048 characters left out, so an id from outside is never stored or sent at any length.
class DeepLinkRouteInfoProvider : public DisposeAwareChangeNotifier {
public:
    // The feedback board's address that the backend gives for a redirect, or none.
    using FrillRedirect = std::function<QCoro::Task<std::optional<QString>>(QString redirect)>;
    using OpenUrl = std::function<void(const QUrl& url)>;
    // Whether a link's host is the first segment of a route ("quick-create", "tasks"); none: no
    // host is.
    using NamesRoute = std::function<bool(const QString& host)>;

    DeepLinkRouteInfoProvider(const std::optional<QString>& initialPath, WatchDeepLinksUseCase& watchDeepLinks,
                              FrillRedirect frill, OpenUrl openUrl, QString defaultFeedbackBoard, zyn::Logger& logger,
                              NamesRoute namesRoute = {});
    ~DeepLinkRouteInfoProvider() override;

    // "/" when the initial path is empty.
    const QUrl& routeInformation() const { return route_; }
    // Ends the deep-link subscription.
    void dispose() override;

private:
    void onDeepLink(const QUrl& uri);
    QCoro::Task<> openFeedbackBoard(QString redirect);

    QUrl route_;
    NamesRoute namesRoute_;
    FrillRedirect frill_;
    OpenUrl openUrl_;
    QString defaultFeedbackBoard_;
    zyn::Logger& logger_;
    kit::Subscription deepLinks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
