// The survey's screen offscreen on a fake clock: the name step's button and Return, the step
// switch, the terms box, its links and "Done".
#include "ui/quillane/ui/onboarding/intro_flow_survey_page.h"

#include "kit/async/completer.h"
#include "kit/async/fake_clock.h"
#include "kit/editor/model/attributed_text.h"
#include "ui/quillane/ui/tutorial/in_app_tutorial_view_model.h"
#include "ui/quillane/ui/onboarding/terms_of_service_checkbox.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace quillane {
namespace {

// Puts the real survey page in a window and feeds it services made of lambdas, which note each
// account request in `created` and each opened link in `opened`. A test calls `open()` first,
// since `page` is null until then, then finds widgets by object name and presses them with mouse
// events or by calling `onPressed`. Time moves only inside `settle()`, so the step switch and
// other delayed work have to be stepped through. A completer put in `hold` before "Done" is
// pressed keeps the creation pending, which makes the busy state visible.
struct CreatedAccount {
    std::optional<QString> firstName, lastName;
    bool receive;
};

class IntroFlowSurveyPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1024, 720);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        host = new zyn::ZynSnackbarHost({}, &window);
        host->setGeometry(window.rect());
    }
    void open(bool showNameSelection) {
        IntroFlowSurveyPageProps props;
        props.services.getAccountDevice = []() -> QCoro::Task<AccountDevice> { co_return AccountDevice{}; };
        // The request is recorded before any wait, so `created` already has its entry while the
        // answer is still held back.
        props.services.createAccount = [this](std::optional<AccountDevice>, std::optional<QString> first, std::optional<QString> last,
                                              bool receive) -> QCoro::Task<std::optional<QString>> {
            created.push_back({first, last, receive});
            // `hold` is read when the creation runs, so a test has to set it before pressing
            // "Done". The local copy keeps the completer alive in the coroutine for as long as it
            // waits.
            if (auto held = hold) co_await held->future();
            co_return std::nullopt;
        };
        props.services.updateApp = []() -> QCoro::Task<> { co_return; };
        props.services.getFeatureFlagValue = [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        props.services.clearAuth = []() -> QCoro::Task<> { co_return; };
        props.showNameSelection = showNameSelection;
        props.tutorial = &tutorial;
        props.openUrl = [this](const QUrl& url) { opened.push_back(url.toString()); };
        props.websiteUrl = QUrl(QStringLiteral("http://127.0.0.1:9/website"));
        page = new IntroFlowSurveyPage(std::move(props), host);
        host->setChild(page);
        window.show();
        settle();
    }
    // Lets posted calls run and the clock move on by `ms`, frame by frame.
    void settle(int ms = 50) {
        // Delivers what is already posted before the clock moves for the first time.
        QApplication::processEvents();
        // Whole frames of 16 ms, so the time is rounded up: 50 takes four steps and moves the
        // clock by 64 ms, 1300 takes 82 steps and moves it by 1312 ms.
        for (int t = 0; t < ms; t += 16) {
            clock.elapse(std::chrono::milliseconds(16));
            QApplication::processEvents();
        }
    }
    // Gives null when the page has no such child of type `T`, which the tests also use to check
    // that a step is gone.
    template <class T>
    T* named(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    void click(QWidget* widget, QPoint at = {}) {
        // `QPoint::isNull` is true for (0, 0), so the default means the widget's centre and the
        // exact corner can't be asked for.
        const QPoint point = at.isNull() ? widget->rect().center() : at;
        QTest::mousePress(widget, Qt::LeftButton, {}, point);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
        QApplication::processEvents();
    }
    // A button counts as enabled when it has a press handler. The button must exist, as the
    // pointer is used unchecked.
    bool enabled(const char* button) const { return static_cast<bool>(named<zyn::ZynButton>(button)->props().onPressed); }

    // The clock and its scope are declared before the window, so they are in place before any
    // widget is built and outlive the window and its children.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    zyn::ZynSnackbarHost* host = nullptr;
    IntroFlowSurveyPage* page = nullptr;
    InAppTutorialViewModel tutorial;
    std::vector<CreatedAccount> created;
    std::vector<QString> opened;
    // Set: the account's creation waits for it.
    std::shared_ptr<kit::Completer<void>> hold;
};

TEST_F(IntroFlowSurveyPageTest, TheNameMovesOnOnlyWithAWordAndReachesTheAccount) {
    open(true);
    EXPECT_TRUE(tutorial.tutorialRequested());
    auto* field = named<zyn::InputField>("surveyNameField");
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_FALSE(enabled("surveyNextButton"));
    field->controller().setText(kit::editor::AttributedText(QStringLiteral("    ")));
    EXPECT_FALSE(enabled("surveyNextButton"));
    // Return is tried apart from the button, because a disabled button alone would not show that
    // the key is refused too. The key goes to the focused widget, so the field needs the focus
    // first.
    field->focusNode().requestFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(page->viewModel().currentStep(), IntroFlowSurveyStep::userNameSelection);

    // The uneven spaces are kept up to the account request: the first word becomes "Mary" and the
    // rest, with its inner run reduced to one space, "Ann Smith".
    field->controller().setText(kit::editor::AttributedText(QStringLiteral("  Mary  Ann   Smith ")));
    ASSERT_TRUE(enabled("surveyNextButton"));
    field->focusNode().requestFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle(1300);
    EXPECT_EQ(page->viewModel().currentStep(), IntroFlowSurveyStep::step1);
    ASSERT_TRUE(named<QWidget>("surveyTermsStep"));
    EXPECT_FALSE(named<QWidget>("surveyNameStep"));  // gone once the switch has run

    // "Done" waits for the terms, whatever the marketing box says.
    EXPECT_FALSE(enabled("surveyDoneButton"));
    // This single click is what makes `receive` true in the request checked at the end.
    click(named<zyn::FormInputCheckbox>("surveyMarketingCheckbox"));
    EXPECT_FALSE(enabled("surveyDoneButton"));
    auto* terms = named<TermsOfServiceCheckbox>("surveyTermsCheckbox");
    // A point near the corner toggles the box. The label's links are part of the same widget, and
    // a click on one of them opens a page instead.
    click(terms, QPoint(4, 4));
    EXPECT_TRUE(terms->value());
    ASSERT_TRUE(enabled("surveyDoneButton"));
    click(terms, QPoint(4, 4));
    EXPECT_FALSE(enabled("surveyDoneButton"));
    // The third click ticks the terms again, as the second one took the handler away and calling
    // it would then fail.
    click(terms, QPoint(4, 4));
    named<zyn::ZynButton>("surveyDoneButton")->props().onPressed();
    settle();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].firstName, "Mary");
    EXPECT_EQ(created[0].lastName, "Ann Smith");
    EXPECT_TRUE(created[0].receive);
    // Nothing was created: "Done" can be pressed again.
    EXPECT_TRUE(enabled("surveyDoneButton"));
}

// The name step's explanation needs a window wider than 320; while the account is being made,
// "Done" reads "Creating account..." and takes no press, and it comes back after the answer.
TEST_F(IntroFlowSurveyPageTest, TheExplanationNeedsTheWidthAndDoneWaitsForTheAccount) {
    open(true);
    QLabel* explanation = nullptr;
    // The explanation is picked out by its text. The pointer stays good through the resizes below,
    // which only show or hide the label.
    for (auto* label : named<QWidget>("surveyNameStep")->findChildren<QLabel*>())
        if (label->text() == "Enter your first and last name below.") explanation = label;
    ASSERT_TRUE(explanation);
    // The limit is exclusive: 320 hides the text and 321 shows it. The host is resized by hand
    // each time because the window has no layout that would do it.
    for (const auto& [width, shown] : {std::pair{1024, true}, std::pair{320, false}, std::pair{321, true}}) {
        window.resize(width, 720);
        host->setGeometry(window.rect());
        settle();
        EXPECT_EQ(explanation->isVisible(), shown) << width;
    }
    window.resize(1024, 720);
    host->setGeometry(window.rect());

    auto* field = named<zyn::InputField>("surveyNameField");
    field->controller().setText(kit::editor::AttributedText(QStringLiteral("Mary")));
    named<zyn::ZynButton>("surveyNextButton")->props().onPressed();
    settle(1300);
    click(named<TermsOfServiceCheckbox>("surveyTermsCheckbox"), QPoint(4, 4));
    auto* done = named<zyn::ZynButton>("surveyDoneButton");
    EXPECT_EQ(done->props().label, "Done");
    // Set before the press, so that the creation stops at the completer and the page stays in its
    // busy state until `complete()`.
    hold = std::make_shared<kit::Completer<void>>();
    done->props().onPressed();
    settle();
    // The request has gone out although its answer is still pending.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].lastName, "") << "a one-word name has an empty last name";
    EXPECT_TRUE(page->viewModel().isCreatingAccount());
    EXPECT_EQ(done->props().label, "Creating account...");
    EXPECT_FALSE(enabled("surveyDoneButton"));
    // Completing lets the creation go on to its empty answer, after which the label and the
    // handler return on the same button.
    hold->complete();
    settle();
    EXPECT_FALSE(page->viewModel().isCreatingAccount());
    EXPECT_EQ(done->props().label, "Done");
    EXPECT_TRUE(enabled("surveyDoneButton"));
}

TEST_F(IntroFlowSurveyPageTest, TheTermsLinksOpenTheirPagesAndLeaveTheBox) {
    // Without the name step the page opens directly on the terms and has no step counter to show.
    open(false);
    auto* terms = named<TermsOfServiceCheckbox>("surveyTermsCheckbox");
    ASSERT_TRUE(terms && terms->isVisible());
    EXPECT_FALSE(named<QWidget>("surveyStepCounter"));
    auto& label = terms->label();
    for (int link = 0; link < 2; ++link) {
        // Link rectangles are in the label's own coordinates, so the mouse events go to the label
        // and not to the checkbox around it.
        const QPoint at = label.linkRect(link).center().toPoint();
        QTest::mouseMove(&label, at);
        click(&label, at);
    }
    // Each page is added below the base address's own path, so "/website" gives "/website/terms".
    // Link 0 is the terms and link 1 the privacy policy.
    EXPECT_EQ(opened, (std::vector<QString>{"http://127.0.0.1:9/website/terms", "http://127.0.0.1:9/website/privacy-policy"}));
    EXPECT_FALSE(terms->value());
}

}  // namespace
}  // namespace quillane
