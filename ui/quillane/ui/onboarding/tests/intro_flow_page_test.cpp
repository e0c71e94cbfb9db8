// The intro page offscreen on a fake clock: the loader and the intro's run, the first slide's
// start, the link request opening the curtains and "Use another account" closing them.
#include "ui/quillane/ui/onboarding/intro_flow_page.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/widgets/backdrop.h"
#include "kit/widgets/paint.h"
#include "kit/editor/model/attributed_text.h"
#include "ui/quillane/ui/login/intro_flow_sign_in_content.h"
#include "ui/quillane/ui/login/testing/quiet_login_services.h"
#include "ui/quillane/ui/onboarding/carousel/intro_carousel_controller.h"
#include "ui/quillane/ui/onboarding/intro_stage.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace quillane {
namespace {

class IntroFlowPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1280, 800);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        host = new zyn::ZynSnackbarHost({}, &window);
        host->setGeometry(window.rect());
        LoginServices s = testing::quietLoginServices(links.stream());
        s.sendSignInLinkToEmail = [this](QString email) -> QCoro::Task<> {
            sent.push_back(email);
            co_return;
        };
        page = new IntroFlowPage(std::move(s), host);
        host->setChild(page);
        window.show();
        QApplication::processEvents();
    }
    void run(int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock.elapse(std::chrono::milliseconds(16));
            QApplication::processEvents();
        }
    }
    IntroStage& stage() const { return *page->findChild<IntroStage*>(); }
    void clickStage(QPoint at) {
        QTest::mousePress(&stage(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&stage(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    zyn::ZynButton* button(const char* name) const { return page->findChild<zyn::ZynButton*>(QString::fromLatin1(name)); }

    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    zyn::ZynSnackbarHost* host = nullptr;
    IntroFlowPage* page = nullptr;
    kit::PublishSubject<QUrl> links;
    std::vector<QString> sent;
};

TEST_F(IntroFlowPageTest, TheLoaderStartsTheIntroOnceAndTheFirstSlidePlaysFromItsMiddle) {
    // Before the loader's drawing shows, a click does nothing.
    clickStage(QPoint(400, 400));
    run(100);
    EXPECT_EQ(page->introValue(), 0);
    run(300);
    ASSERT_TRUE(stage().loaderLoaded());
    clickStage(QPoint(400, 400));
    run(400);
    EXPECT_GT(page->introValue(), 0);
    EXPECT_LT(page->introValue(), 0.4);
    EXPECT_EQ(stage().slidePlays(0), 0);
    EXPECT_FALSE(page->introCompleted());
    run(200);
    EXPECT_EQ(stage().slidePlays(0), 1);
    run(800);
    ASSERT_TRUE(page->introCompleted());
    EXPECT_TRUE(stage().autoplayRunning());
    // At rest on slide 1: the curtain at least 340 wide on the right, the indicator's current
    // segment half the shared width.
    EXPECT_EQ(page->curtainRect().right(), window.width() - 1);
    EXPECT_GE(page->curtainRect().width(), 340);
    const auto segments = indicatorSegments(stage().indicatorRect().width(), 2, page->carousel().indicatorInput());
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_NEAR(segments[0].rect.width(), (stage().indicatorRect().width() - 8) / 2, 1e-6);

    // A click in the right three quarters moves on to slide 2, which plays; the left quarter
    // goes back.
    clickStage(QPoint(900, 400));
    run(300);
    EXPECT_EQ(std::lround(stage().page().value_or(-1)), 1);
    EXPECT_EQ(stage().slidePlays(1), 1);
    clickStage(QPoint(100, 400));
    run(300);
    EXPECT_EQ(std::lround(stage().page().value_or(-1)), 0);
    clickStage(QPoint(100, 400));
    run(300);
    EXPECT_EQ(stage().page().value_or(-1), 0);  // nothing before the first

    // A drag of a third of a page or more moves on; a shorter one snaps back.
    const auto drag = [&](int dx) {
        QTest::mousePress(&stage(), Qt::LeftButton, {}, QPoint(700, 400));
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(700 + dx * step / 4.0, 400), QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&stage(), &move);
        }
        QTest::mouseRelease(&stage(), Qt::LeftButton, {}, QPoint(700 + dx, 400));
        run(300);
    };
    drag(-100);
    EXPECT_EQ(stage().page().value_or(-1), 0);
    drag(-400);
    EXPECT_EQ(stage().page().value_or(-1), 1);
    EXPECT_EQ(page->carousel().currentPage(), 1);
}

TEST_F(IntroFlowPageTest, ASentLinkOpensTheCurtainsAndAnotherAccountClosesThem) {
    page->startIntro();
    run(1300);
    auto* signIn = page->findChild<IntroFlowSignInContent*>();
    button("loginWithEmail")->props().onPressed();
    run(250);
    EXPECT_TRUE(signIn->showsEmailEntry());
    auto* field = page->findChild<zyn::InputField*>(QStringLiteral("loginEmailField"));
    field->controller().setText(kit::editor::AttributedText(QStringLiteral("new@example.com ")));
    EXPECT_FALSE(button("loginSendLink")->props().onPressed);  // a trailing space
    field->controller().setText(kit::editor::AttributedText(QStringLiteral("new@example.com")));
    ASSERT_TRUE(button("loginSendLink")->props().onPressed);
    button("loginSendLink")->props().onPressed();
    EXPECT_EQ(sent, std::vector<QString>{"new@example.com"});
    run(320);
    EXPECT_EQ(page->curtainsValue(), 1);
    EXPECT_TRUE(page->magicLinkSent());
    EXPECT_FALSE(stage().autoplayRunning());
    auto* address = page->findChild<QLabel*>(QStringLiteral("emailSentAddress"));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text(), "new@example.com");
    EXPECT_TRUE(field->controller().text().text().isEmpty());

    // "Resend link" sends once; later presses send nothing.
    button("onboardingLoginEmailResend")->props().onPressed();
    button("onboardingLoginEmailResend")->props().onPressed();
    run(50);
    EXPECT_EQ(sent, (std::vector<QString>{"new@example.com", "new@example.com"}));

    button("onboardingLoginUseAnotherAccount")->props().onPressed();
    EXPECT_EQ(page->viewModel().email(), std::nullopt);
    run(100);
    // The fading layer still shows the resend button's icon and label ("Link sent" by now).
    {
        const auto* resend = button("onboardingLoginEmailResend");
        const QImage picture = window.grab().toImage();
        const QRect box(resend->mapTo(&window, QPoint(0, 0)), resend->size());
        int ink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) ink += qGray(picture.pixel(x, y)) < 200 && qBlue(picture.pixel(x, y)) > qRed(picture.pixel(x, y)) + 40;
        EXPECT_GT(ink, 30) << "the resend button's content while the curtains close";
    }
    // The address stays on screen while the curtains close.
    ASSERT_TRUE(page->findChild<QLabel*>(QStringLiteral("emailSentAddress")));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("emailSentAddress"))->text(), "new@example.com");
    run(250);
    EXPECT_EQ(page->curtainsValue(), 0);
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("emailSentAddress")));
    EXPECT_TRUE(stage().autoplayRunning());
    EXPECT_TRUE(signIn->showsEmailEntry());
}


// The indicator belongs to the carousel's area: at rest it shows on the slide, and as the
// curtains open it rises out of the area's top edge instead of over the page above it.
TEST_F(IntroFlowPageTest, TheIndicatorShowsOnlyInsideTheCarouselArea) {
    page->startIntro();
    run(1300);
    const auto stripRow = [&](int above) {
        const QRectF strip = stage().indicatorRect();
        const QImage picture = window.grab().toImage();
        const QPoint at = stage().mapTo(&window, QPointF(strip.left() + 8, strip.top() + 1 - above).toPoint());
        return picture.pixelColor(at);
    };
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_GT(distance(stripRow(0), stripRow(5)), 30) << "the indicator on slide 1";
    // Below 800 wide the carousel keeps its 800 and is clipped: the indicator stays over the page.
    for (const auto& [width, strip] : {std::pair{1280, 0.65 * 1280 - 270}, std::pair{760, 0.65 * 800 - 270}}) {
        window.resize(width, 800);
        host->setGeometry(window.rect());
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(stage().indicatorRect().width(), strip) << width;
    }
    window.resize(1280, 800);
    host->setGeometry(window.rect());
    QApplication::processEvents();

    button("loginWithEmail")->props().onPressed();
    run(250);
    auto* field = page->findChild<zyn::InputField*>(QStringLiteral("loginEmailField"));
    field->controller().setText(kit::editor::AttributedText(QStringLiteral("new@example.com")));
    button("loginSendLink")->props().onPressed();
    run(200);
    ASSERT_GT(page->curtainsValue(), 0.5);
    ASSERT_LT(page->curtainsValue(), 1);
    ASSERT_LT(stage().indicatorRect().bottom(), stage().carouselClip().top()) << "risen above the area";
    EXPECT_LE(distance(stripRow(0), stripRow(5)), 6) << "nothing of the indicator above the area";
}

// The curtain's blur works from what lies behind it where it is now: on every frame of the
// intro (the curtain sliding in over the moving pages) and of the curtains opening, its picture
// is the blur of a fresh quarter-size rendering behind its current rectangle.
TEST_F(IntroFlowPageTest, TheCurtainBlursWhatLiesBehindItsCurrentPlace) {
    auto* blur = page->findChild<kit::BackdropBlur*>();
    ASSERT_TRUE(blur);
    const double scale = blur->props().pictureScale;
    const int margin = static_cast<int>(std::ceil(3 * blur->props().sigma));
    const auto checkFrames = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            run(16);
            const QRect own(blur->mapTo(&window, QPoint()), blur->size());
            if (!blur->isVisible() || own.x() >= window.width()) continue;
            QImage picture = kit::renderBehind(blur, own.adjusted(-margin, -margin, margin, margin), scale);
            kit::blurImage(picture, blur->props().sigma * scale);
            const QRect part = QRectF(QPointF(margin, margin) * scale, QSizeF(own.size()) * scale).toAlignedRect();
            const QImage truth = picture.copy(part).scaled(own.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
            const QImage shown = blur->blurred().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), truth.size()) << "frame " << frame;
            int differing = 0;
            for (int y = 0; y < truth.height(); y += 5)
                for (int x = 0; x < truth.width(); x += 5) {
                    // Antialiasing may differ by a step; a picture from another place differs by far more.
                    const QRgb t = truth.pixel(x, y), v = shown.pixel(x, y);
                    differing += std::abs(qRed(t) - qRed(v)) > 8 || std::abs(qGreen(t) - qGreen(v)) > 8 || std::abs(qBlue(t) - qBlue(v)) > 8;
                }
            EXPECT_EQ(differing, 0) << "frame " << frame << " at curtain x " << page->curtainRect().x();
        }
    };
    page->startIntro();
    checkFrames(90);
    ASSERT_TRUE(page->introCompleted());
    button("loginWithEmail")->props().onPressed();
    run(250);
    page->findChild<zyn::InputField*>(QStringLiteral("loginEmailField"))->controller().setText(kit::editor::AttributedText(QStringLiteral("new@example.com")));
    button("loginSendLink")->props().onPressed();
    checkFrames(20);
    EXPECT_EQ(page->curtainsValue(), 1);
}

TEST(SignInPanelTest, SendLinkNeedsAWellFormedAddressAsTyped) {
    struct Case {
        const char* text;
        bool submitting;
        bool allowed;
    };
    const Case cases[] = {
        {"", false, false},
        {"new@example.com ", false, false},
        {" new@example.com", false, false},
        {"newexample.com", false, false},
        {"new@example.com", true, false},
        {"new@example.com", false, true},
        {"a.b+c@sub.example.org", false, true},
    };
    for (const auto& c : cases) EXPECT_EQ(canSubmitEmail(QString::fromLatin1(c.text), c.submitting), c.allowed) << c.text;
}

}  // namespace
}  // namespace quillane
