#pragma once

// The first-run survey's state: the name step (after an e-mail-link sign-in, which supplies no
// name), the terms step, and the account's creation with what they gathered.
#include "ui/quillane/business_logic/account/account_device.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class DIContainer;

enum class IntroFlowSurveyStep { userNameSelection, step1 };

// What the survey calls; each is a use case of the container.
struct IntroFlowSurveyServices {
    std::function<QCoro::Task<AccountDevice>()> getAccountDevice;
    // The backend's redirect for the new account; none when it created none (or named none).
    std::function<QCoro::Task<std::optional<QString>>(std::optional<AccountDevice>, std::optional<QString> firstName,
                                                      std::optional<QString> lastName, bool receiveMarketingEmails)>
        createAccount;
    std::function<QCoro::Task<>()> updateApp;
    std::function<QCoro::Task<std::optional<bool>>(QString key)> getFeatureFlagValue;
    std::function<QCoro::Task<>()> clearAuth;

    static IntroFlowSurveyServices fromContainer(DIContainer& container);
};

struct SplitName {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    friend bool operator==(const SplitName&, const SplitName&) = default;
};
// A full name split at runs of white space: the first word, and the others joined by one space
// ("" for a one-word name); both none without any word.
SplitName splitFullName(const QString& fullName);

class IntroFlowSurveyViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using NavigateTo = std::function<void(const QString& path, const std::optional<QMap<QString, QString>>& queryParams)>;
    using ShowError = std::function<void(const QString&)>;

    explicit IntroFlowSurveyViewModel(IntroFlowSurveyServices services);
    ~IntroFlowSurveyViewModel() override;

    // Once per view model (a second call is a StateError); does not notify.
    void initialize(NavigateTo navigateTo, ShowError showError, bool showNameSelection);
    void completeUserNameSelection(const QString& name);
    QCoro::Task<> completeStep1(bool receiveMarketingEmails);
    // Creates the account; every failure is shown, none is thrown.
    QCoro::Task<> completeSurvey();
    QCoro::Task<> updateApp();

    IntroFlowSurveyStep currentStep() const { return currentStep_; }
    int totalSteps() const { return showNameSelection_ ? 2 : 1; }
    int currentStepIndex() const;
    bool isCreatingAccount() const { return isCreatingAccount_; }
    const QString& fullName() const { return fullName_; }
    bool receiveMarketingEmails() const { return receiveMarketingEmails_; }

private:
    IntroFlowSurveyServices services_;
    NavigateTo navigateTo_;
    ShowError showError_;
    bool initialized_ = false;
    bool showNameSelection_ = false;
    IntroFlowSurveyStep currentStep_ = IntroFlowSurveyStep::step1;
    bool isCreatingAccount_ = false;
    QString fullName_;
    bool receiveMarketingEmails_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
