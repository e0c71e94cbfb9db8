#include "ui/quillane/ui/onboarding/signed_out_screens.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/ui/onboarding/intro_flow_page.h"
#include "ui/quillane/ui/onboarding/intro_flow_survey_page.h"

#include <QPointer>

namespace quillane {

QWidget* makeIntroFlowPage(DIContainer& container, QWidget* parent) {
    return new IntroFlowPage(LoginServices::fromContainer(container), parent);
}

QWidget* makeIntroFlowSurveyPage(DIContainer& container, bool showNameSelection, InAppTutorialViewModel* tutorial,
                                 IntroFlowSurveyViewModel::NavigateTo redirectTo, QWidget* parent) {
    IntroFlowSurveyPageProps props;
    props.services = IntroFlowSurveyServices::fromContainer(container);
    props.showNameSelection = showNameSelection;
    props.tutorial = tutorial;
    props.redirectTo = std::move(redirectTo);
    props.websiteUrl = QUrl(EndpointUrlConfig::builtIn().websiteUrl);
    auto urls = container.get<UrlHandler>();
    auto holder = std::make_shared<QPointer<QWidget>>();
    // A page that cannot be opened is reported as the window reports errors; the survey stays.
    props.openUrl = [urls, holder](const QUrl& url) {
        const QWidget* page = holder->data();
        if (!page) return;
        kit::WindowContext::of(page).call([&] { urls->openUrl(url.toString(QUrl::FullyEncoded)); });
    };
    auto* page = new IntroFlowSurveyPage(std::move(props), parent);
    *holder = page;
    return page;
}

}  // namespace quillane
