/*
 * Assembles the two onboarding pages from the container's services and, when given an engine,
 * installs the signed-out menu on them. The callbacks hold guarded pointers to the page, so an
 * update or link request that comes after the page is deleted does nothing.
 */
#include "ui/quillane/ui/onboarding/signed_out_screens.h"

#include "kit/async/detached.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/ui/onboarding/intro_flow_page.h"
#include "ui/quillane/ui/onboarding/intro_flow_survey_page.h"
#include "ui/quillane/ui/onboarding/signed_out_menu.h"

#include <QPointer>

namespace quillane {

QWidget* makeIntroFlowPage(DIContainer& container, kit::EngineInstance* engine, QWidget* parent) {
    auto* page = new IntroFlowPage(LoginServices::fromContainer(container), parent);
    if (engine) {
        const QPointer<IntroFlowPage> shown(page);
        // The installer reacts to the page's show event, so it has to be in place before the
        // caller gets the page and shows it.
        installSignedOutMenu(page, *engine, [shown] {
            if (shown) kit::startDetached(shown->viewModel().updateApp());
        });
    }
    return page;
}

QWidget* makeIntroFlowSurveyPage(DIContainer& container, kit::EngineInstance* engine, bool showNameSelection,
                                 InAppTutorialViewModel* tutorial, IntroFlowSurveyViewModel::NavigateTo redirectTo, QWidget* parent) {
    IntroFlowSurveyPageProps props;
    props.services = IntroFlowSurveyServices::fromContainer(container);
    props.showNameSelection = showNameSelection;
    props.tutorial = tutorial;
    props.redirectTo = std::move(redirectTo);
    props.websiteUrl = QUrl(EndpointUrlConfig::builtIn().websiteUrl);
    auto urls = container.get<UrlHandler>();
    // openUrl must be in the props before the page built from them exists. The shared holder
    // breaks that circle: the function keeps a copy of the shared pointer, and the page is put
    // into it right after construction. Before that, and once the page is deleted, it reads null
    // and openUrl returns without opening anything.
    auto holder = std::make_shared<QPointer<QWidget>>();
    // A page that cannot be opened is reported as the window reports errors; the survey stays.
    props.openUrl = [urls, holder](const QUrl& url) {
        const QWidget* page = holder->data();
        if (!page) return;
        kit::WindowContext::of(page).call([&] { urls->openUrl(url.toString(QUrl::FullyEncoded)); });
    };
    auto* page = new IntroFlowSurveyPage(std::move(props), parent);
    *holder = page;
    if (engine) {
        const QPointer<IntroFlowSurveyPage> shown(page);
        installSignedOutMenu(page, *engine, [shown] {
            if (shown) kit::startDetached(shown->viewModel().updateApp());
        });
    }
    return page;
}

}  // namespace quillane
