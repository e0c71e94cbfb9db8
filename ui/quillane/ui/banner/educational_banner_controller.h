#pragma once

// The short introductions at the top of the Inbox, Today, All tasks and All lists pages, shown
// until the user dismisses them. Dismissal is stored in the account, so a dismissed banner stays
// away on every page and device; the banner hides when the account says so, not when pressed.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

struct EducationalBannerKind {
    QString bannerId;
    QString (*text)();  // the message, in the current catalogue
    QString articlePath;  // on the help centre
};
// "inbox-introduction", "today-introduction", "alltasks-introduction", "alllists-introduction".
const std::vector<EducationalBannerKind>& educationalBannerKinds();
const EducationalBannerKind& educationalBannerKind(const QString& bannerId);

class EducationalBannerController final : public DisposeAwareChangeNotifier {
public:
    using Dismiss = std::function<QCoro::Task<>()>;
    using Launch = std::function<QCoro::Task<>(QString url)>;
    EducationalBannerController(kit::Stream<bool> dismissed, Dismiss dismiss, Launch launch);

    // True until the account's answer arrives, so a banner never flashes before it is known.
    bool bannerIsDismissed() const { return bannerIsDismissed_; }
    // Whether the account's answer has arrived.
    bool known() const { return known_; }
    QCoro::Task<> onBannerDismissed() { return dismiss_(); }
    // Fails with "Could not open <url>" when the link cannot be opened (nothing is tracked then).
    QCoro::Task<> onActionLaunched(QString url) { return launch_(std::move(url)); }
    void dispose() override;

private:
    bool bannerIsDismissed_ = true;
    bool known_ = false;
    Dismiss dismiss_;
    Launch launch_;
    kit::Subscription subscription_;
};

class EducationalBannerControllerFactory {
public:
    struct Services {
        std::function<kit::Stream<bool>(QString bannerId)> watchBannerIsDismissed;
        std::function<QCoro::Task<>(QString bannerId)> dismissBanner;
        std::function<void(QString url)> openUrl;  // throws when it cannot
        std::function<void(AnalyticsEvent)> track;
        QString helpCenterUrl;  // the help centre's address, a setting
    };
    explicit EducationalBannerControllerFactory(Services services) : s_(std::move(services)) {}

    std::unique_ptr<EducationalBannerController> create(const QString& bannerId) const;
    // The help centre's address followed by the article's path.
    QString linkFor(const QString& articlePath) const;

private:
    std::shared_ptr<const Services> shared() const;
    Services s_;
};

}  // namespace quillane
