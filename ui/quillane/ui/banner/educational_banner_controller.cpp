/*
 * Lists the known banners and connects one banner's dismissed flag and its two actions to the
 * services. The controller takes the flag from a stream and notifies its listeners when it
 * changes; the actions are callbacks that the factory builds around a shared copy of the services.
 * Each action does its work first and is tracked after it.
 */
#include "ui/quillane/ui/banner/educational_banner_controller.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/analytics/app_service_events.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

const std::vector<EducationalBannerKind>& educationalBannerKinds() {
    // The texts are functions, so they are looked up in the current language at each call,
    // although the list is built once.
    static const std::vector<EducationalBannerKind> kinds = {
        {QStringLiteral("inbox-introduction"), [] { return AppLocalizations::current().bannerInboxExplanation(); },
         QStringLiteral("/articles/73472")},
        {QStringLiteral("today-introduction"), [] { return AppLocalizations::current().bannerTodayExplanation(); },
         QStringLiteral("/articles/78868")},
        {QStringLiteral("alltasks-introduction"), [] { return AppLocalizations::current().bannerAllTasksExplanation(); },
         QStringLiteral("/articles/10058")},
        {QStringLiteral("alllists-introduction"), [] { return AppLocalizations::current().bannerListsExplanation(); },
         QStringLiteral("/articles/22661")},
    };
    return kinds;
}

// Compares the ids in order and throws for an unknown one. The result refers into the static list,
// so it stays valid after the call.
const EducationalBannerKind& educationalBannerKind(const QString& bannerId) {
    for (const auto& kind : educationalBannerKinds()) {
        if (kind.bannerId == bannerId) return kind;
    }
    throw kit::ArgumentError(bannerId, QStringLiteral("bannerId"), QStringLiteral("Unknown banner"));
}

EducationalBannerController::EducationalBannerController(kit::Stream<bool> dismissed, Dismiss dismiss, Launch launch)
    : dismiss_(std::move(dismiss)), launch_(std::move(launch)) {
    subscription_ = dismissed.listen([this](bool value) {
        // Set before the comparison: a first value equal to the starting one changes nothing, yet
        // the state is known from then on.
        known_ = true;
        if (value == bannerIsDismissed_) return;
        // Stored before notifying, because listeners read the flag back from the controller.
        bannerIsDismissed_ = value;
        notifyListeners();
    });
}

// The subscription ends first, so no later value can notify through a disposed notifier.
void EducationalBannerController::dispose() {
    subscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

namespace {

using Services = EducationalBannerControllerFactory::Services;

// Coroutines of their own (not lambdas) so that what they use lives in their frames, whatever
// happens to the controller meanwhile.
QCoro::Task<> dismissAndTrack(std::shared_ptr<const Services> s, QString bannerId) {
    auto dismissing = s->dismissBanner(bannerId);
    // If storing the dismissal fails, the await throws and the event is not tracked.
    co_await std::move(dismissing);
    s->track(BannerAnalyticsEvent::bannerDismissed(bannerId));
}

QCoro::Task<> openAndTrack(std::shared_ptr<const Services> s, QString bannerId, QString url) {
    s->openUrl(url);
    s->track(BannerAnalyticsEvent::bannerActionLaunched(bannerId));
    // Nothing is awaited here; co_return is what makes this function a coroutine.
    co_return;
}

}  // namespace

std::unique_ptr<EducationalBannerController> EducationalBannerControllerFactory::create(const QString& bannerId) const {
    // Both callbacks share this copy, so they go on working after the factory is gone.
    const auto s = shared();
    EducationalBannerController::Dismiss dismiss = [s, bannerId] { return dismissAndTrack(s, bannerId); };
    EducationalBannerController::Launch launch = [s, bannerId](QString url) { return openAndTrack(s, bannerId, std::move(url)); };
    return std::make_unique<EducationalBannerController>(s->watchBannerIsDismissed(bannerId), std::move(dismiss), std::move(launch));
}

// Slashes at the end of the base are dropped because the path brings its own: "help//" and
// "/articles/73472" give "help/articles/73472".
QString EducationalBannerControllerFactory::linkFor(const QString& articlePath) const {
    QString base = s_.helpCenterUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + articlePath;
}

std::shared_ptr<const EducationalBannerControllerFactory::Services> EducationalBannerControllerFactory::shared() const {
    // A copy is made at each call, so a controller keeps the services as they were when it was
    // created.
    return std::make_shared<const Services>(s_);
}

}  // namespace quillane
