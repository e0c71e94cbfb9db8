/*
 * Keeps the state of the first-run survey and creates the account at its end. The name step stores
 * the full name and moves on to the terms; accepting those stores the marketing choice and starts
 * the creation, which splits the name, asks for the device and calls the backend. Listeners are
 * notified after the state has changed, so they read the new values. The creation may outlast the
 * view model, so it works on copies of the callbacks and checks that the object still exists
 * before touching its members again.
 */
#include "ui/quillane/ui/onboarding/intro_flow_survey_view_model.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_http_service.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/app_services/app_update_use_cases.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/l10n/app_localizations.h"

#include <QRegularExpression>

namespace quillane {

namespace {

const QString kInAppTutorialFlag = QStringLiteral("inAppTutorial");

}  // namespace

// The functions capture the use cases they call and not the container's reference. The HTTP
// service and the account use case are put together here; the others are taken from the container.
IntroFlowSurveyServices IntroFlowSurveyServices::fromContainer(DIContainer& container) {
    IntroFlowSurveyServices services;
    auto device = container.get<GetAccountDeviceUseCase>();
    services.getAccountDevice = [device] { return device->call(); };
    auto errors = container.get<ErrorReportingService>();
    auto http = std::make_shared<AccountHttpService>(container.get<ZynBackend>(), std::make_shared<RestRequestLogger>(errors), errors);
    auto create = std::make_shared<CreateAccountUseCase>(http, container.get<AccountRepository>());
    services.createAccount = [create](std::optional<AccountDevice> device, std::optional<QString> firstName,
                                      std::optional<QString> lastName, bool receiveMarketingEmails) {
        return create->call(std::move(device), std::move(firstName), std::move(lastName), {}, receiveMarketingEmails);
    };
    auto update = container.get<UpdateAppUseCase>();
    services.updateApp = [update] { return update->call(); };
    auto flag = container.get<GetFeatureFlagValueUseCase>();
    services.getFeatureFlagValue = [flag](QString key) { return flag->call(std::move(key)); };
    auto clear = container.get<ClearAuthUseCase>();
    services.clearAuth = [clear] { return clear->call(); };
    return services;
}

// The Unicode option makes white space outside ASCII, such as a no-break space, separate words
// too. " A B  C " gives "A" and "B C". One word gives an empty last name that is present, while an
// empty string, as when the name step was left out, gives two absent names.
SplitName splitFullName(const QString& fullName) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = fullName.split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    return SplitName{words.front(), words.mid(1).join(u' ')};
}

IntroFlowSurveyViewModel::IntroFlowSurveyViewModel(IntroFlowSurveyServices services) : services_(std::move(services)) {}

IntroFlowSurveyViewModel::~IntroFlowSurveyViewModel() { *alive_ = false; }

void IntroFlowSurveyViewModel::initialize(NavigateTo navigateTo, ShowError showError, bool showNameSelection) {
    // A second call would replace the callbacks and reset the step in the middle of a survey.
    if (initialized_) throw kit::StateError(QStringLiteral("IntroFlowSurveyViewModel is already initialized"));
    initialized_ = true;
    navigateTo_ = std::move(navigateTo);
    showError_ = std::move(showError);
    showNameSelection_ = showNameSelection;
    currentStep_ = showNameSelection ? IntroFlowSurveyStep::userNameSelection : IntroFlowSurveyStep::step1;
}

// Without the name step the terms are the single step and have index 0; with it they have index 1.
int IntroFlowSurveyViewModel::currentStepIndex() const {
    if (!showNameSelection_) return 0;
    return currentStep_ == IntroFlowSurveyStep::userNameSelection ? 0 : 1;
}

// Does not refuse an empty name; the name step checks that before it calls. The step changes
// before the notification, because the page builds its next widget from currentStep().
void IntroFlowSurveyViewModel::completeUserNameSelection(const QString& name) {
    fullName_ = name.trimmed();
    currentStep_ = IntroFlowSurveyStep::step1;
    notifyListeners();
}

// The task ends when the account's creation has ended, whether it succeeded or not.
QCoro::Task<> IntroFlowSurveyViewModel::completeStep1(bool receiveMarketingEmails) {
    receiveMarketingEmails_ = receiveMarketingEmails;
    notifyListeners();
    co_await completeSurvey();
}

QCoro::Task<> IntroFlowSurveyViewModel::completeSurvey() {
    // The view model holds the one lasting shared pointer to this flag, so the weak pointer
    // expires when the view model is destroyed.
    const std::weak_ptr<bool> alive = alive_;
    isCreatingAccount_ = true;
    notifyListeners();
    const SplitName name = splitFullName(fullName_);
    const bool receive = receiveMarketingEmails_;
    // The callbacks are taken now: the view model may be gone when the account call returns.
    const NavigateTo navigateTo = navigateTo_;
    const ShowError showError = showError_;
    const auto clearAuth = services_.clearAuth;
    const auto flagValue = services_.getFeatureFlagValue;
    // C++ does not allow co_await inside a catch handler, so the handlers just record what
    // happened and the reaction follows after the try block.
    std::exception_ptr failure;
    bool notCreated = false;
    bool offline = false;
    try {
        const AccountDevice device = co_await services_.getAccountDevice();
        // If the survey has gone while the device was being read, no account is created.
        if (alive.expired()) co_return;
        const std::optional<QString> redirect = co_await services_.createAccount(device, name.firstName, name.lastName, receive);
        // The account made turns the application signed in, which replaces the survey (and this
        // view model) by the home: the backend's path is still followed, through the callback
        // taken above, which the window keeps.
        if (redirect && navigateTo && flagValue) {
            const std::optional<bool> tutorial = co_await flagValue(kInAppTutorialFlag);
                // Navigates on a definite false: with the flag true or without a value the
                // comparison fails and the redirect is not followed.
                if (tutorial == false) navigateTo(*redirect, std::nullopt);
        }
    } catch (const CannotReachServerException&) {
        failure = std::current_exception();
        offline = true;
    } catch (const UserNotCreatedException&) {
        failure = std::current_exception();
        notCreated = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Uses the copied callback, so it is called even when the view model is gone; whoever supplied
    // it decides whether the message can still be shown.
    if (failure && showError) {
        const auto& texts = AppLocalizations::current();
        showError(offline ? texts.onboardingAccountCreationCannotReachServer() : texts.onboardingAccountCreationFailed(errorMessage(failure)));
    }
    // Signs out just when the backend did not create the user; after other failures the sign-in is
    // kept. It comes before the check below, so it happens even if the view model is gone.
    if (notCreated && clearAuth) co_await clearAuth();
    if (alive.expired()) co_return;
    // Reached after a failure as well as a success, which lets the user try again from the terms
    // step.
    isCreatingAccount_ = false;
    notifyListeners();
}

QCoro::Task<> IntroFlowSurveyViewModel::updateApp() { return services_.updateApp(); }

}  // namespace quillane
