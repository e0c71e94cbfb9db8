#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/account/account_settings.h"
#include "ui/quillane/business_logic/integrations/models/integration_view_models.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

// The integrations tab's list: the stored catalogue in table order, again after each change.
class IntegrationsViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    explicit IntegrationsViewModel(std::function<kit::Stream<std::vector<IntegrationModel>>()> watchIntegrations)
        : watch_(std::move(watchIntegrations)) {}
    ~IntegrationsViewModel() override { subscription_ = {}; }

    void watchIntegrations();
    void dispose() override;
    const std::vector<IntegrationModel>& integrations() const { return integrations_; }

private:
    std::function<kit::Stream<std::vector<IntegrationModel>>()> watch_;
    std::vector<IntegrationModel> integrations_;
    kit::Subscription subscription_;
};

enum class IntegrationDetailState { loading, loaded, error };

// One integration's page: the details fetched from the stored row's address again for each value
// of the row; actions and setting changes sent to the addresses the details name. A setting
// change shows at once and goes back when the server refuses it.
class IntegrationDetailViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    struct Services {
        // The stored row's details address; absent while no row has the id.
        std::function<kit::Stream<std::optional<QString>>(QString integrationId)> watchIntegrationUrl;
        std::function<kit::Stream<std::optional<AccountSettings>>()> watchSettings;
        std::function<QCoro::Task<std::optional<IntegrationDetail>>(QString integrationUrl)> getDetails;
        std::function<QCoro::Task<>(QString method, QString endpoint)> performAction;
        std::function<QCoro::Task<>(QString settingUrl, QString key, QString value)> updateSetting;
        // Opens an outside address in the browser (fails for one that cannot be opened).
        std::function<void(QString url)> openUrl;
    };
    explicit IntegrationDetailViewModel(Services services) : services_(std::move(services)) {}
    ~IntegrationDetailViewModel() override;

    // Once: the shown integration and the page's error routine.
    void initialize(QString integrationId, std::function<void(QString message)> showError);
    void dispose() override;

    IntegrationDetailState state() const { return state_; }
    const std::optional<IntegrationDetail>& detail() const { return detail_; }
    const std::optional<Appearance>& appearance() const { return appearance_; }

    // "GET" opens the address in the browser; any other method is sent, a failure shown, and the
    // details fetched again either way. No address: nothing.
    QCoro::Task<> performAction(QString method, std::optional<QString> url);
    QCoro::Task<> updateIntegrationSettingToggle(QString settingId, bool on);
    QCoro::Task<> updateIntegrationSettingSelect(QString settingId, QString optionId);
    // The empty state's picture for the appearance (system preference: none of its own), else the
    // default one; absent without details or pictures.
    std::optional<QString> integrationEmptyStateImage() const;

private:
    QCoro::Task<> fetchDetail();
    QCoro::Task<> updateSetting(QString settingId, QString value);
    // Writes `value` into every top-level setting of that id with a control; the previous value of
    // the last one written, absent when none matched.
    std::optional<std::optional<QString>> writeValue(const QString& settingId, const std::optional<QString>& value);

    Services services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QString integrationId_;
    std::function<void(QString)> showError_;
    IntegrationDetailState state_ = IntegrationDetailState::loading;
    std::optional<QString> integrationUrl_;
    std::optional<IntegrationDetail> detail_;
    std::optional<Appearance> appearance_;
    kit::Subscription integrationSubscription_;
    kit::Subscription settingsSubscription_;
};

}  // namespace quillane
