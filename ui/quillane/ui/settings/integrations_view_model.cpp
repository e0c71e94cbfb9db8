/*
 * Feeds two settings pages from streams passed in by the owner: a list of integrations, and the
 * details of a single one. For the single one, each address from the stream starts a fetch whose
 * result decides the state, while a second stream supplies the appearance that picks the empty
 * state's image. Actions and setting changes run as coroutines that take a weak reference to
 * alive_ and test it after waiting, because the view model may be gone when they resume.
 * initialize must come first, since it sets the error routine and starts both streams.
 */
#include "ui/quillane/ui/settings/integrations_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

void IntegrationsViewModel::watchIntegrations() {
    // Cleared before the check, so a repeated call replaces the earlier subscription and a call
    // without a source leaves none.
    subscription_ = {};
    if (!watch_) return;
    subscription_ = watch_().listen([this](const std::vector<IntegrationModel>& integrations) {
        if (isDisposed()) return;
        integrations_ = integrations;
        notifyListeners();
    });
}

void IntegrationsViewModel::dispose() {
    subscription_ = {};
    DisposeAwareChangeNotifier::dispose();
}

IntegrationDetailViewModel::~IntegrationDetailViewModel() {
    *alive_ = false;
    integrationSubscription_ = {};
    settingsSubscription_ = {};
}

void IntegrationDetailViewModel::initialize(QString integrationId, std::function<void(QString message)> showError) {
    integrationId_ = std::move(integrationId);
    showError_ = std::move(showError);
    std::weak_ptr<bool> alive = alive_;
    if (services_.watchIntegrationUrl) {
        integrationSubscription_ = services_.watchIntegrationUrl(integrationId_).listen([this, alive](const std::optional<QString>& url) {
            if (isDisposed()) return;
            integrationUrl_ = url;
            // The lambda captures nothing and takes its values as parameters: these are copied
            // into the coroutine's frame, whereas captures would vanish with the temporary lambda
            // at the first suspension.
            kit::startDetached([](IntegrationDetailViewModel* self, std::weak_ptr<bool> alive) -> QCoro::Task<> {
                auto fetching = self->fetchDetail();
                co_await std::move(fetching);
                if (alive.expired() || self->isDisposed()) co_return;
                // An absent address makes fetchDetail return at once with detail_ untouched, so
                // the state becomes error if nothing was fetched before and loaded if older
                // details remain. fetchDetail has already notified with the new details; this
                // second round carries the state.
                self->state_ = self->detail_ ? IntegrationDetailState::loaded : IntegrationDetailState::error;
                self->notifyListeners();
            }(this, alive));
        });
    }
    if (services_.watchSettings) {
        const auto appearanceOf = [](const std::optional<AccountSettings>& settings) {
            return settings ? std::optional<Appearance>(settings->appearance) : std::nullopt;
        };
        // Reduced to the appearance before distinct, so values are compared by appearance alone
        // and other account settings play no part.
        settingsSubscription_ = kit::distinct(kit::map(services_.watchSettings(), appearanceOf)).listen([this](const std::optional<Appearance>& appearance) {
            if (isDisposed()) return;
            appearance_ = appearance;
            notifyListeners();
        });
    }
}

void IntegrationDetailViewModel::dispose() {
    integrationSubscription_ = {};
    settingsSubscription_ = {};
    DisposeAwareChangeNotifier::dispose();
}

QCoro::Task<> IntegrationDetailViewModel::fetchDetail() {
    if (!integrationUrl_ || !services_.getDetails) co_return;
    const std::weak_ptr<bool> alive = alive_;
    auto fetching = services_.getDetails(*integrationUrl_);
    std::optional<IntegrationDetail> detail = co_await std::move(fetching);
    if (alive.expired()) co_return;
    // An absent result replaces earlier details too; if the fetch throws, this line is not reached
    // and the old ones stay.
    detail_ = std::move(detail);
    notifyListeners();
}

QCoro::Task<> IntegrationDetailViewModel::performAction(QString method, std::optional<QString> url) {
    if (!url) co_return;
    // The comparison is case-sensitive: "get" would be sent as a request rather than opened.
    if (method == QLatin1String("GET")) {
        if (services_.openUrl) services_.openUrl(*url);
        co_return;
    }
    const std::weak_ptr<bool> alive = alive_;
    bool failed = false;
    try {
        auto acting = services_.performAction(method, *url);
        co_await std::move(acting);
    } catch (...) {
        failed = true;
    }
    if (alive.expired()) co_return;
    if (failed && showError_) showError_(AppLocalizations::current().settingsIntegrationsDetailActionFailed());
    // The page shows the server's state after the action, whatever its outcome.
    kit::startDetached(fetchDetail());
}

QCoro::Task<> IntegrationDetailViewModel::updateIntegrationSettingToggle(QString settingId, bool on) {
    return updateSetting(std::move(settingId), on ? QStringLiteral("on") : QStringLiteral("off"));
}

QCoro::Task<> IntegrationDetailViewModel::updateIntegrationSettingSelect(QString settingId, QString optionId) {
    return updateSetting(std::move(settingId), std::move(optionId));
}

// The outer optional tells whether anything was written, the inner one is the old value. A setting
// without a value that is switched to "on" returns a present outer holding an absent inner, so
// undoing it clears the value again.
std::optional<std::optional<QString>> IntegrationDetailViewModel::writeValue(const QString& settingId, const std::optional<QString>& value) {
    std::optional<std::optional<QString>> previous;
    if (!detail_) return previous;
    for (IntegrationSettingGroup& group : detail_->settingGroups) {
        for (IntegrationSetting& setting : group.settings) {
            if (setting.id != settingId || !setting.control) continue;
            previous = setting.control->value;
            setting.control->value = value;
            notifyListeners();
        }
    }
    return previous;
}

QCoro::Task<> IntegrationDetailViewModel::updateSetting(QString settingId, QString value) {
    if (!integrationUrl_ || !detail_) co_return;
    const std::optional<std::optional<QString>> previous = writeValue(settingId, value);
    // Copied before waiting, since a fetch that ends meanwhile can replace detail_.
    const QString settingsUrl = detail_->settingsUrl;
    const std::weak_ptr<bool> alive = alive_;
    bool failed = false;
    try {
        auto sending = services_.updateSetting(settingsUrl, settingId, value);
        co_await std::move(sending);
    } catch (...) {
        failed = true;
    }
    // On success the value written beforehand simply stays, with no new fetch.
    if (!failed || alive.expired()) co_return;
    if (previous) writeValue(settingId, *previous);
    if (showError_) showError_(AppLocalizations::current().settingsIntegrationsDetailActionFailed());
}

std::optional<QString> IntegrationDetailViewModel::integrationEmptyStateImage() const {
    if (!detail_ || !detail_->emptyStateImage) return std::nullopt;
    const IntegrationEmptyStateImage& image = *detail_->emptyStateImage;
    std::optional<QString> own;
    // An absent appearance equals none of the three, so the default is used; so does dark when the
    // image has no dark variant.
    if (appearance_ == Appearance::blackout) own = image.blackout;
    else if (appearance_ == Appearance::dark) own = image.dark;
    else if (appearance_ == Appearance::light) own = image.light;
    return own ? own : image.defaultImage;
}

}  // namespace quillane
