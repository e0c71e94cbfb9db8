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

// The router's route information: the engine's initial path, then every deep link. A link to
// "/frill" is not a route: it asks the backend for the feedback board's address (of the link's
// "redirect", else the default board) and opens that outside the application.
class DeepLinkRouteInfoProvider : public DisposeAwareChangeNotifier {
public:
    // The feedback board's address that the backend gives for a redirect, or none.
    using FrillRedirect = std::function<QCoro::Task<std::optional<QString>>(QString redirect)>;
    using OpenUrl = std::function<void(const QUrl& url)>;

    DeepLinkRouteInfoProvider(const std::optional<QString>& initialPath, WatchDeepLinksUseCase& watchDeepLinks,
                              FrillRedirect frill, OpenUrl openUrl, QString defaultFeedbackBoard, zyn::Logger& logger);
    ~DeepLinkRouteInfoProvider() override;

    // "/" when the initial path is empty.
    const QUrl& routeInformation() const { return route_; }
    // Ends the deep-link subscription.
    void dispose() override;

private:
    void onDeepLink(const QUrl& uri);
    QCoro::Task<> openFeedbackBoard(QString redirect);

    QUrl route_;
    FrillRedirect frill_;
    OpenUrl openUrl_;
    QString defaultFeedbackBoard_;
    zyn::Logger& logger_;
    kit::Subscription deepLinks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
