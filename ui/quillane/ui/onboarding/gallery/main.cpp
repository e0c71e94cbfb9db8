// The onboarding screens in the gallery, on recorded services: the survey's two steps (and the
// signed-out screens' pages as they join). quillane-onboarding-gallery --page NAME --theme
// light|dark [--grab FILE | --grab-screen FILE --after MS].
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/login/intro_flow_sign_in_content.h"
#include "ui/quillane/ui/login/testing/quiet_login_services.h"
#include "ui/quillane/ui/onboarding/intro_flow_page.h"
#include "ui/quillane/ui/onboarding/intro_flow_survey_page.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "kit/async/publish_subject.h"
#include "kit/editor/model/attributed_text.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QTimer>

namespace {

using namespace quillane;

// Each service finishes without waiting on anything and gives back a default or empty result, so
// the survey runs with no backend. The lambdas capture nothing, so a coroutine has no captured
// state to lose if it outlives its lambda.
IntroFlowSurveyServices recordedSurveyServices() {
    IntroFlowSurveyServices s;
    s.getAccountDevice = []() -> QCoro::Task<AccountDevice> { co_return AccountDevice{}; };
    s.createAccount = [](std::optional<AccountDevice>, std::optional<QString>, std::optional<QString>, bool) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    s.updateApp = []() -> QCoro::Task<> { co_return; };
    s.getFeatureFlagValue = [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    s.clearAuth = []() -> QCoro::Task<> { co_return; };
    return s;
}

// A window-sized page with a snackbar host around the screen.
QWidget* screenPage(bool dark, QWidget* parent, const std::function<QWidget*(QWidget*)>& build) {
    auto* page = zyn::gallery::themedPage(dark, parent);
    // The size has to be set before the host reads page->rect() below: the host gets its geometry
    // once, with no layout to correct it later.
    page->setFixedSize(1024, 720);
    auto* host = new zyn::ZynSnackbarHost({}, page);
    host->setGeometry(page->rect());
    // The builder receives the host as parent, so deleting the page takes the host and the screen
    // with it.
    host->setChild(build(host));
    return page;
}

QWidget* surveyPage(bool dark, QWidget* parent, bool atTerms) {
    return screenPage(dark, parent, [atTerms](QWidget* host) {
        // Has no QObject parent; the page gets only a pointer through the props, and the
        // connection below frees it.
        auto* tutorial = new InAppTutorialViewModel();
        IntroFlowSurveyPageProps props;
        props.services = recordedSurveyServices();
        props.showNameSelection = true;
        props.tutorial = tutorial;
        props.websiteUrl = QUrl(QStringLiteral("http://127.0.0.1/website"));
        auto* page = new IntroFlowSurveyPage(std::move(props), host);
        // destroyed is emitted from QObject's own destructor, after the page's destructor and the
        // deletion of its child widgets, so the tutorial outlives all that may read it through the
        // page.
        QObject::connect(page, &QObject::destroyed, [tutorial] { delete tutorial; });
        if (atTerms) {
            // The page is the timer's context, so the call is dropped if the page goes within the
            // 50 ms. The name carries extra spaces at both ends and between its words, to show the
            // terms step after untidy input.
            QTimer::singleShot(50, page, [page] { page->viewModel().completeUserNameSelection(QStringLiteral("  Mary  Ann   Smith ")); });
        }
        return page;
    });
}

LoginServices recordedLoginServices() {
    // Static, so the subject behind the stream lives until the program exits, whichever page holds
    // the services. Nothing here adds a link to it.
    static kit::PublishSubject<QUrl> links;
    return testing::quietLoginServices(links.stream());
}

// The intro page; `stage`: 0 as it opens, 1 with the address entry, 2 with a link sent.
QWidget* introPage(bool dark, QWidget* parent, int stage) {
    return screenPage(dark, parent, [stage](QWidget* host) {
        auto* page = new IntroFlowPage(recordedLoginServices(), host);
        // Stage 0 stops here and leaves the intro to the page itself; the higher stages start it
        // by hand.
        if (stage >= 1) {
            page->startIntro();
            // The intro's timeline takes 1250 ms, so 1500 ms leaves 250 ms for the curtain to be
            // at rest before the form changes.
            QTimer::singleShot(1500, page, [page, stage] {
                auto* signIn = page->findChild<IntroFlowSignInContent*>();
                signIn->setEmailMode(true);
                auto* field = page->findChild<zyn::InputField*>(QStringLiteral("loginEmailField"));
                field->controller().setText(kit::editor::AttributedText(QStringLiteral("new@example.com")));
                if (stage >= 2) {
                    // Runs 1900 ms after the page was built, 1500 + 400, which gives the form time
                    // to take in the address.
                    QTimer::singleShot(400, page, [page] {
                        auto* send = page->findChild<zyn::ZynButton*>(QStringLiteral("loginSendLink"));
                        // Calls the handler the button holds at this moment rather than faking a
                        // click. With no button or no handler, the page stays at the address
                        // entry.
                        if (send && send->props().onPressed) send->props().onPressed();
                    });
                }
            });
        }
        return page;
    });
}

}  // namespace

// Pages are registered before runGallery starts, whose result is the exit code. The five names are
// the values for --page, and they share two builders that differ only in the step they go to.
int main(int argc, char** argv) {
    zyn::gallery::addPage(QStringLiteral("survey-name"), [](bool dark, QWidget* parent) { return surveyPage(dark, parent, false); });
    zyn::gallery::addPage(QStringLiteral("survey-terms"), [](bool dark, QWidget* parent) { return surveyPage(dark, parent, true); });
    zyn::gallery::addPage(QStringLiteral("intro"), [](bool dark, QWidget* parent) { return introPage(dark, parent, 0); });
    zyn::gallery::addPage(QStringLiteral("intro-email"), [](bool dark, QWidget* parent) { return introPage(dark, parent, 1); });
    zyn::gallery::addPage(QStringLiteral("intro-link-sent"), [](bool dark, QWidget* parent) { return introPage(dark, parent, 2); });
    return zyn::gallery::runGallery(argc, argv);
}
