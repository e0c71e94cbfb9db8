// The talk dialog in a real 800 x 600 window over a dictation against a loopback voice backend:
// it grows from the bottom centre and stands docked, "Done" waits for sound, a dictation submits
// and shows its success, the backend's error shows its text with "Try again", a success that
// closes closes it, only one opens at a time, and the language button asks before a restart.
#include "ui/quillane/ui/talk/view/anchored_talk_dialog.h"

#include "kit/widgets/backdrop.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/quillane/ui/metadata_button/document_metadata_button.h"
#include "ui/quillane/ui/talk/talk_content_presentation.h"
#include "ui/quillane/ui/talk/tests/dictation_rig.h"
#include "ui/quillane/ui/talk/tests/meeting_rig.h"
#include "tests/talk/talk_setup_rig.h"
#include "ui/quillane/ui/talk/view/language_selection_button.h"
#include "ui/quillane/ui/talk/view/talk_setup.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/waveform/waveform.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPainterPath>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace quillane::talk {
namespace {

using namespace std::chrono_literals;
using testing::loud;
namespace wire = zynpowers::talk::v1;

struct TalkDialogFixture : ::testing::Test {
    // The dictation (with the clock the window's frames run on) and what the dialog tells
    // outlive the window.
    testing::Dictation dictation;
    // Granted and seen before: the dialog goes straight to the dictation unless a test says else.
    testing::TalkSetupRig setup;
    QStringList events;
    QStringList routes;
    bool closed = false;
    std::optional<QCoro::Task<>> showing;
    // A meeting's recording against the stand-in, made by the meeting tests.
    std::optional<testing::MeetingRecording> meeting;
    std::shared_ptr<MeetingViewModel> meetingVm;
    QWidget window;
    // The painters Qt refused while the test ran ("QPainter::begin: A paint device can only be
    // painted by one painter at a time."): a widget of the dialog that began one over another
    // painted nothing in that frame.
    static inline QStringList refusedPainters;
    static inline QtMessageHandler passOn = nullptr;
    static void hear(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(u"QPainter::begin")) refusedPainters << message;
        passOn(type, context, message);
    }

    void SetUp() override {
        refusedPainters.clear();
        passOn = qInstallMessageHandler(&hear);
        setup.tutorialSeen();
        window.resize(800, 600);
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        if (isTalkDialogOpen(&window)) host().removeRoute(host().topRoute());
        if (showing) settled([&] { return closed; });
        // The closing animation ends and lets the content go.
        run(400ms);
        if (meetingVm) meetingVm->dispose();
        qInstallMessageHandler(passOn);
        EXPECT_EQ(refusedPainters, QStringList()) << "a part of the dialog painted nothing in a frame";
    }
    // The stand-in runs; the next meeting content records against it.
    void recordMeetings() {
        meeting.emplace();
        ASSERT_TRUE(meeting->start()) << meeting->server.errorString().toStdString();
        meetingVm = meeting->make();
    }
    TalkContainerServices services() {
        TalkContainerServices s;
        s.makeViewModel = [this] { return dictation.vm; };
        s.makeMeetingViewModel = [this] { return meetingVm; };
        s.makeSetupViewModel = [this] { return setup.make(); };
        s.track = [this](AnalyticsEvent event) { events << event.name; };
        s.breadcrumbs = std::make_shared<TalkBreadcrumbLogger>(*dictation.errors);
        s.openRoute = [this](const QString& route) { routes << route; };
        s.systemLanguageCode = QStringLiteral("en");
        return s;
    }
    static QCoro::Task<> awaitDialog(QWidget* context, TalkDialogOptions options, TalkContainerServices services, bool* closed) {
        auto shown = showTalkDialog(context, std::move(options), std::move(services));
        co_await std::move(shown);
        *closed = true;
    }
    TalkContent* open(TalkDialogOptions options = {}) {
        closed = false;
        showing.emplace(awaitDialog(&window, std::move(options), services(), &closed));
        TalkContainer* container = openTalkContainer(&window);
        if (!container) return nullptr;
        // The set-up checks the permissions through the plug-in first.
        settled([&] { return container->isSetUp(); });
        return container->content();
    }
    // Runs the fake clock a frame at a time and the loopback network until `done` holds; false
    // when it does not within 5 seconds of fake time.
    bool settled(const std::function<bool()>& done) {
        for (int frame = 0; frame < 300; ++frame) {
            if (kit::testing::networkUntil(done, std::chrono::milliseconds(20))) return true;
            dictation.clock.advance(16ms);
        }
        return done();
    }
    // Runs `span` of fake time a frame at a time.
    void run(std::chrono::milliseconds span) {
        for (auto passed = 0ms; passed < span; passed += 16ms) {
            QCoreApplication::processEvents();
            dictation.clock.advance(16ms);
        }
        QCoreApplication::processEvents();
    }
    kit::OverlayHost& host() { return kit::WindowContext::of(&window).overlay(); }
    static QString label(zyn::ZynButton* button) { return button->props().label; }
    static bool enabled(zyn::ZynButton* button) { return bool(button->props().onPressed); }
    static QRect frameOf(TalkContent* content) { return content->parentWidget()->geometry(); }
    // Saves the window, once its transitions have run, where QUILLANE_GRAB_DIR says.
    void grab(const QString& name) {
        if (qEnvironmentVariable("QUILLANE_GRAB_DIR").isEmpty()) return;
        run(500ms);
        if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty()) window.grab().save(QDir(dir).filePath(name));
    }
    // The same in light and in dark ("<name>-light.png", "<name>-dark.png").
    void grabBoth(const QString& name) {
        if (qEnvironmentVariable("QUILLANE_GRAB_DIR").isEmpty()) return;
        grab(name + "-light.png");
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
        grab(name + "-dark.png");
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    }
    // A click at the widget's centre as the window receives it.
    void click(QWidget* widget) {
        const QPoint at = widget->mapTo(&window, widget->rect().center());
        QWidget* target = window.childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&window, at));
    }
};

// The first dictation, the microphone not yet asked: the tutorial, then the microphone's step,
// and the dictation starts only once "Done" confirms the granted microphone.
TEST_F(TalkDialogFixture, TheFirstDictationShowsTheTutorialThenTheMicrophoneStep) {
    setup.store->values.clear();  // the tutorial never dismissed
    setup.permissions(R"({"microphone":"canAsk"})");
    EXPECT_EQ(open(), nullptr);
    TalkContainer* container = openTalkContainer(&window);
    ASSERT_NE(container, nullptr);
    TalkSetup* screen = container->setup();
    ASSERT_NE(screen, nullptr);
    run(600ms);
    EXPECT_TRUE(screen->tutorial()->isVisible());
    EXPECT_FALSE(screen->permissions()->isVisible());
    EXPECT_EQ(screen->title(), "Get the most out of Talk");
    EXPECT_EQ(label(screen->tutorialButton()), "Let's go");
    grabBoth("talk-setup-tutorial");

    click(screen->tutorialButton());
    ASSERT_TRUE(settled([&] { return !screen->tutorial()->isVisible(); }));
    EXPECT_TRUE(screen->permissions()->isVisible());
    EXPECT_EQ(screen->title(), "Capture with voice");
    EXPECT_EQ(screen->description(), "Quillane uses AI to summarize your audio into tasks, notes, or meeting summaries.");
    EXPECT_EQ(screen->stepCounter(), "") << "one permission missing: no counter";
    EXPECT_EQ(label(screen->permissionButton()), "Enable microphone");
    EXPECT_TRUE(enabled(screen->permissionButton()));
    EXPECT_EQ(label(screen->continueButton()), "Done");
    EXPECT_FALSE(enabled(screen->continueButton()));
    grabBoth("talk-setup-microphone");

    click(screen->permissionButton());
    ASSERT_TRUE(settled([&] { return label(screen->permissionButton()) == "✅  Microphone enabled"; }));
    EXPECT_FALSE(enabled(screen->permissionButton()));
    EXPECT_TRUE(enabled(screen->continueButton()));
    EXPECT_EQ(container->content(), nullptr) << "granted, not yet confirmed";
    grabBoth("talk-setup-microphone-enabled");

    click(screen->continueButton());
    ASSERT_TRUE(settled([&] { return container->content() != nullptr; }));
    EXPECT_EQ(container->setup(), nullptr);
    // The set-up fades out over the content, then goes.
    const auto fadingOut = container->findChildren<TalkSetup*>();
    ASSERT_EQ(fadingOut.size(), 1);
    EXPECT_TRUE(fadingOut[0]->isVisible());
    run(300ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(container->findChildren<TalkSetup*>().isEmpty());
    ASSERT_TRUE(settled([&] { return dictation.vm->state() == TalkState::listening(); }));
    EXPECT_EQ(events, QStringList({"Talk opened", "Talk started"}));
}

// A meeting with neither permission: "1 of 2" for the microphone, whose prompt grants it, then
// "2 of 2" for the system audio, denied: its button opens the settings page and the permission,
// granted there, shows within about a second without another press; "Done" leads on.
TEST_F(TalkDialogFixture, AMeetingsSetUpWalksBothPermissionsWithTheStepCounter) {
    recordMeetings();
    setup.permissions(R"({"microphone":"canAsk","systemAudio":"denied"})");
    TalkDialogOptions options;
    options.mode = TalkMode::meeting;
    EXPECT_EQ(open(options), nullptr);
    TalkContainer* container = openTalkContainer(&window);
    ASSERT_NE(container, nullptr);
    TalkSetup* screen = container->setup();
    ASSERT_NE(screen, nullptr);
    run(600ms);
    EXPECT_EQ(screen->stepCounter(), "1 of 2");
    EXPECT_EQ(screen->title(), "Capture with voice");
    EXPECT_EQ(label(screen->permissionButton()), "Enable microphone");
    EXPECT_EQ(label(screen->continueButton()), "Continue");
    EXPECT_FALSE(enabled(screen->continueButton()));
    grabBoth("talk-setup-meeting-microphone");
    click(screen->permissionButton());
    ASSERT_TRUE(settled([&] { return enabled(screen->continueButton()); }));
    click(screen->continueButton());
    ASSERT_TRUE(settled([&] { return screen->stepCounter() == "2 of 2"; }));
    EXPECT_EQ(screen->title(), "Record meetings?");
    EXPECT_EQ(screen->description(), "In order to include other voices without annoying bots, we’ll need system audio access, too.");
    EXPECT_EQ(label(screen->permissionButton()), "❌  Allow system audio");
    EXPECT_EQ(label(screen->continueButton()), "Done");
    EXPECT_FALSE(enabled(screen->continueButton()));
    grabBoth("talk-setup-meeting-system-audio");

    click(screen->permissionButton());
    EXPECT_TRUE(container->setupViewModel().isWatchingSystemAudio());
    setup.permissions(R"({"microphone":"granted","systemAudio":"granted"})");
    ASSERT_TRUE(settled([&] { return enabled(screen->continueButton()); }));
    EXPECT_EQ(label(screen->permissionButton()), "✅  System audio enabled");
    EXPECT_FALSE(container->setupViewModel().isWatchingSystemAudio());
    click(screen->continueButton());
    ASSERT_TRUE(settled([&] { return container->content() != nullptr; }));
    EXPECT_EQ(container->setup(), nullptr);
}

TEST_F(TalkDialogFixture, ADictationFromTheShortcutToItsSuccess) {
    dictation.backend.answer([](wire::ServerMessage& m) { m.mutable_done(); });
    const void* settings = nullptr;
    const auto listener = host().addRouteListener([&](kit::OverlayHost::RouteEvent event, QWidget*, const void* s) {
        if (event == kit::OverlayHost::RouteEvent::pushed) settings = s;
    });
    TalkContent* content = open();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(settings, talkDialogRoute());
    host().removeRouteListener(listener);
    EXPECT_EQ(events, QStringList({"Talk opened", "Talk started"}));

    // It grows from the window's bottom centre to its docked place, 20 above the bottom.
    ASSERT_TRUE(settled([&] { return dictation.vm->state() == TalkState::listening(); }));
    // Past the elastic overshoot.
    run(600ms);
    const QRect frame = frameOf(content);
    EXPECT_EQ(frame.width(), 322);
    EXPECT_EQ(frame.left(), (800 - 322) / 2);
    EXPECT_NEAR(frame.bottom() + 1, 600 - 20, 1);
    EXPECT_EQ(window.focusWidget(), content) << "the content holds the keyboard for its main button";
    // Listening, no sound yet: "Done" disabled, the waveform waiting; pause and language usable.
    EXPECT_EQ(label(content->mainButton()), "Done");
    EXPECT_FALSE(enabled(content->mainButton()));
    EXPECT_EQ(content->waveform()->props().state, zyn::WaveformState::waiting);
    EXPECT_TRUE(enabled(content->pauseButton()));
    EXPECT_TRUE(content->languageButton()->props().enabled);
    EXPECT_EQ(content->languageButton()->button()->props().label, "EN");
    grab("talk-dialog-listening-light.png");

    // Sound: "Done" takes the press (Enter on the focused button), the backend's Done succeeds.
    dictation.chunks->add(loud(5000));
    ASSERT_TRUE(settled([&] { return enabled(content->mainButton()); }));
    EXPECT_EQ(content->waveform()->props().state, zyn::WaveformState::talking);
    QTest::keyClick(content, Qt::Key_Return);
    ASSERT_TRUE(settled([&] { return dictation.vm->state() == TalkState::restart(); }));
    EXPECT_EQ(dictation.sent(), QStringList({"start", "audio 4096", "audio 904", "end"}));
    EXPECT_EQ(content->lastSnackbar(), QStringLiteral("Tasks created in: \U0001F4E5 Inbox ")) << "the name ends with a space";
    EXPECT_EQ(label(content->mainButton()), "Go again");
    EXPECT_TRUE(events.contains("Talk submitted"));
    EXPECT_EQ(window.focusWidget(), content) << "still, after the target button was made again";
    grab("talk-dialog-success-light.png");

    // A click beside the dialog closes it.
    QTest::mouseClick(host().topRoute(), Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(settled([&] { return closed; }));
}

TEST_F(TalkDialogFixture, TheBackendsErrorShowsItsTextAndTryAgain) {
    TalkContent* content = open();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(settled([&] { return dictation.vm->state() == TalkState::listening() && dictation.backend.peer; }));
    dictation.serverSays([](wire::ServerMessage& m) { m.mutable_error()->set_message("Quota exceeded"); });
    ASSERT_TRUE(settled([&] { return dictation.vm->state().isError(); }));
    EXPECT_EQ(content->lastSnackbar(), "Quota exceeded");
    EXPECT_EQ(label(content->mainButton()), "Try again");
    EXPECT_TRUE(enabled(content->mainButton()));
    EXPECT_EQ(content->waveform()->props().state, zyn::WaveformState::sad);
    grab("talk-dialog-error-light.png");
    // "Try again" goes back to the restart state, whose tap listens again.
    QTest::keyClick(content, Qt::Key_Space);
    ASSERT_TRUE(settled([&] { return dictation.vm->state() == TalkState::restart(); }));
    QTest::mouseClick(content, Qt::LeftButton, {}, {content->width() / 2, content->height() / 2});
    EXPECT_TRUE(settled([&] { return dictation.vm->state() == TalkState::listening(); }));
    // Escape closes the dialog.
    QTest::keyClick(content, Qt::Key_Escape);
    EXPECT_TRUE(settled([&] { return closed; }));
}

TEST_F(TalkDialogFixture, ASuccessThatClosesAndOnlyOneDialogAtATime) {
    dictation.backend.answer([](wire::ServerMessage& m) { m.mutable_done(); });
    TalkDialogOptions options;
    options.successBehavior = TalkSuccessBehavior::closeDialog;
    options.initialTarget = TodayTargetIdentifier{};
    options.fixedTarget = true;
    TalkContent* content = open(options);
    ASSERT_NE(content, nullptr);
    // Another route (a popover) is no talk dialog.
    auto* popover = new QWidget;
    host().pushRoute(popover, {}, [](std::any) {});
    EXPECT_EQ(openTalkContainer(&window)->content(), content);
    host().removeRoute(popover);
    // A second opener while it is open does nothing.
    bool secondClosed = false;
    auto second = awaitDialog(&window, {}, services(), &secondClosed);
    EXPECT_TRUE(secondClosed);
    EXPECT_EQ(openTalkContainer(&window)->content(), content);

    ASSERT_TRUE(settled([&] { return dictation.vm->state() == TalkState::listening(); }));
    EXPECT_EQ(dictation.vm->currentStub(), TalkTargetStub(TodayTargetStub{}));
    dictation.chunks->add(loud(100));
    ASSERT_TRUE(settled([&] { return enabled(content->mainButton()); }));
    QTest::keyClick(content->mainButton(), Qt::Key_Return);
    EXPECT_TRUE(settled([&] { return closed; }));
    EXPECT_FALSE(isTalkDialogOpen(&window));
}

// A window that turns (higher than wide) closes the dialog at once, without its closing
// animation; one that only grows keeps it.
TEST_F(TalkDialogFixture, AWindowThatTurnsClosesTheDialogAtOnce) {
    TalkContent* content = open();
    ASSERT_NE(content, nullptr);
    run(400ms);
    EXPECT_EQ(window.findChild<kit::BackdropBlur*>(QStringLiteral("talkDialogBackgroundBlur")), nullptr) << "nothing blurs unless asked";
    window.resize(900, 650);
    ASSERT_TRUE(kit::testing::networkUntil([&] { return host().size() == QSize(900, 650); }, 2000ms));
    run(100ms);
    EXPECT_TRUE(isTalkDialogOpen(&window)) << "still wider than high";

    window.resize(500, 700);
    ASSERT_TRUE(kit::testing::networkUntil([&] { return !isTalkDialogOpen(&window); }, 2000ms));
    EXPECT_EQ(host().closingCount(), 0) << "no closing animation";
    EXPECT_TRUE(settled([&] { return closed; }));
}

// The opening's first frames: the frame is still smaller than the content's least size
// (200 x 140), and nothing of the content shows outside the frame's rounded shape: there the
// window looks as it does without the content.
TEST_F(TalkDialogFixture, TheOpeningShowsTheContentOnlyInsideTheFrame) {
    TalkContent* content = open();
    ASSERT_NE(content, nullptr);
    QWidget* container = content;
    while (container->parentWidget() && !container->parentWidget()->property("frame").isValid()) container = container->parentWidget();
    QWidget* stage = container->parentWidget();
    ASSERT_NE(stage, nullptr);
    QRectF frame;
    for (int step = 0; step < 10; ++step) {
        run(16ms);
        frame = stage->property("frame").toRectF();
        if (!frame.isEmpty()) break;
    }
    ASSERT_FALSE(frame.isEmpty());
    ASSERT_TRUE(frame.width() < 200 && frame.height() < 140) << frame.width() << " x " << frame.height();
    const QRect placed(container->mapTo(&window, QPoint()), container->size());
    EXPECT_TRUE(placed.width() >= 200 && placed.height() >= 140) << "the content keeps its least size";
    const QImage shown = window.grab().toImage();
    container->hide();
    const QImage without = window.grab().toImage();
    container->show();
    ASSERT_EQ(shown.size(), without.size());
    // The frame's shape in the window, with a pixel's band for its antialiased edge.
    QPainterPath inside;
    inside.addRoundedRect(QRectF(stage->mapTo(&window, frame.topLeft().toPoint()), frame.size()).adjusted(-1.5, -1.5, 1.5, 1.5), 21.5, 21.5);
    const double ratio = shown.devicePixelRatio();
    int outside = 0, differing = 0;
    for (int y = placed.top(); y <= placed.bottom(); ++y)
        for (int x = placed.left(); x <= placed.right(); ++x) {
            if (inside.contains(QPointF(x + 0.5, y + 0.5))) continue;
            ++outside;
            const QPoint at(int(x * ratio), int(y * ratio));
            if (shown.pixel(at) != without.pixel(at)) ++differing;
        }
    EXPECT_GT(outside, 1000);
    EXPECT_EQ(differing, 0) << "of " << outside << " pixels outside the frame";
    if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty()) shown.save(QDir(dir).filePath("talk-dialog-opening-light.png"));
}

// The open dialog's shadow is its surface's colour at alpha 177, 12 down, blurred over 24:
// under the frame the window is tinted towards the surface (here lighter), above it far less.
TEST_F(TalkDialogFixture, TheShadowIsTheSurfaceColourTwelveDown) {
    // A page far from the light surface's colour, darker than it.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(96, 96, 96));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    TalkContent* content = open();
    ASSERT_NE(content, nullptr);
    run(500ms);
    QWidget* stage = content;
    while (stage && !stage->property("frame").isValid()) stage = stage->parentWidget();
    ASSERT_NE(stage, nullptr);
    const QRectF local = stage->property("frame").toRectF();
    const QRect frame(stage->mapTo(&window, local.topLeft().toPoint()), local.size().toSize());
    const QImage shown = window.grab().toImage();
    const QImage page = [&] {
        stage->hide();
        QImage without = window.grab().toImage();
        stage->show();
        return without;
    }();
    const QColor surface = zyn::QuillaneTheme::of(stage).colorScheme().backgroundSecondary;
    const double ratio = shown.devicePixelRatio();
    // How far a pixel has moved from the page's colour towards the surface's (0: not at all).
    const auto tint = [&](QPoint at) {
        const QPoint px(int(at.x() * ratio), int(at.y() * ratio));
        const QColor over = shown.pixelColor(px), under = page.pixelColor(px);
        double most = 0;
        for (const auto& [o, u, s] : {std::tuple{over.red(), under.red(), surface.red()}, std::tuple{over.green(), under.green(), surface.green()},
                                      std::tuple{over.blue(), under.blue(), surface.blue()}}) {
            if (std::abs(s - u) < 40) continue;
            EXPECT_TRUE((o - u) * (s - u) >= 0) << "towards the surface's colour, at " << at.x() << "," << at.y();
            most = std::max(most, double(o - u) / (s - u));
        }
        return most;
    };
    const int middle = frame.center().x();
    const double below = tint(QPoint(middle, frame.bottom() + 6));
    const double above = tint(QPoint(middle, frame.top() - 6));
    EXPECT_GT(below, 0.3) << "under the frame";
    EXPECT_LT(above, below / 2) << "12 down: less above the frame";
    ASSERT_LT(frame.bottom() + 6, window.height());
    EXPECT_GT(tint(QPoint(frame.left() - 6, frame.center().y())), 0.1) << "beside the frame";
    EXPECT_LT(tint(QPoint(frame.left() - 60, frame.center().y())), 0.02) << "it fades out within the blur";
}

// Over the page colour it opens on (a list page's), the dialog reads as a dialog in both themes:
// its card is the modals' surface, a step off the page, inside its border, and its shadow
// darkens the page below it.
TEST_F(TalkDialogFixture, TheCardStandsOffThePageInBothThemes) {
    window.setAutoFillBackground(true);
    TalkContent* content = open();
    ASSERT_NE(content, nullptr);
    QWidget* stage = content;
    while (stage && !stage->property("frame").isValid()) stage = stage->parentWidget();
    ASSERT_NE(stage, nullptr);
    // The open dialog is seen in the light theme, then in the dark one.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const zyn::QuillaneThemeData theme =
            dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light);
        zyn::QuillaneTheme::provide(&window, theme);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, theme.colorScheme().background);
        window.setPalette(palette);
        run(500ms);
        const QRectF local = stage->property("frame").toRectF();
        const QRect frame(stage->mapTo(&window, local.topLeft().toPoint()), local.size().toSize());
        const QImage shown = window.grab().toImage();
        const double ratio = shown.devicePixelRatio();
        const auto at = [&](QPoint p) { return shown.pixelColor(int(p.x() * ratio), int(p.y() * ratio)); };
        const auto lightness = [](const QColor& c) { return qGray(c.rgb()); };
        const int page = lightness(at(QPoint(10, 10)));
        // Inside the frame, at its left edge below the target chip, where only the card is drawn.
        const QColor card = at(QPoint(frame.left() + 3, frame.top() + 60));
        EXPECT_EQ(card.rgb(), theme.colorScheme().backgroundSecondary.rgb());
        EXPECT_GE(std::abs(page - lightness(card)), 9) << "page " << page << ", card " << lightness(card);
        // The page under the frame is darker than the page far from it.
        ASSERT_LT(frame.bottom() + 8, window.height());
        EXPECT_LT(lightness(at(QPoint(frame.center().x(), frame.bottom() + 8))), page) << "a shadow below the card";
        if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty())
            shown.save(QDir(dir).filePath(dark ? "talk-card-on-page-dark.png" : "talk-card-on-page-light.png"));
    }
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
}

// Opened with the background blurred: the window behind blurs in with the opening (4 at its
// strongest) and clears again as the dialog goes.
TEST_F(TalkDialogFixture, TheBackgroundBlursInAndOutWithTheDialog) {
    TalkDialogOptions options;
    options.blurBackground = true;
    ASSERT_NE(open(options), nullptr);
    run(400ms);
    auto* blur = window.findChild<kit::BackdropBlur*>(QStringLiteral("talkDialogBackgroundBlur"));
    ASSERT_NE(blur, nullptr);
    EXPECT_DOUBLE_EQ(blur->props().sigma, 4);
    EXPECT_TRUE(blur->isVisible());
    EXPECT_EQ(blur->mapTo(&window, QPoint()), QPoint());
    EXPECT_EQ(blur->size(), window.size());

    // Closing (200 ms): full for its first half, then back to nothing.
    QPointer<kit::BackdropBlur> closing(blur);
    host().removeRoute(host().topRoute());
    std::vector<double> sigmas;
    for (int frame = 0; frame < 30 && closing && host().closingCount() > 0; ++frame) {
        sigmas.push_back(closing->isVisible() ? closing->props().sigma : 0);
        run(16ms);
    }
    EXPECT_EQ(host().closingCount(), 0) << "the dialog has gone";
    ASSERT_GE(sigmas.size(), 6u) << ::testing::PrintToString(sigmas);
    EXPECT_DOUBLE_EQ(sigmas.front(), 4);
    EXPECT_TRUE(std::is_sorted(sigmas.rbegin(), sigmas.rend())) << "it only clears";
    EXPECT_TRUE(std::any_of(sigmas.begin(), sigmas.end(), [](double s) { return s > 0 && s < 4; })) << "it clears gradually";
}

TEST_F(TalkDialogFixture, TheLanguageButtonAsksBeforeARestart) {
    // Other routes are no talk dialog: one still opens over them.
    auto* popover = new QWidget;
    host().pushRoute(popover, {}, [](std::any) {});
    EXPECT_FALSE(isTalkDialogOpen(&window));
    EXPECT_EQ(openTalkContainer(&window), nullptr);
    host().removeRoute(popover);

    QStringList told;
    LanguageSelectionButton::Props props;
    props.languageCode = QStringLiteral("en-GB");
    props.askForConfirmation = true;
    props.onLanguageSelected = [&](const QString& code) { told << "language " + code; };
    props.onDoNotShowAgain = [&](bool value) { told << QStringLiteral("do not ask %1").arg(value); };
    auto* button = new LanguageSelectionButton(props, &window);
    button->show();
    EXPECT_EQ(button->button()->props().label, "EN");
    // The current language neither asks nor calls back.
    auto same = button->choose("en-GB");
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(host().routeCount(), 0);

    struct Case {
        bool restart, tick;
        QStringList expected;
    } cases[] = {
        {false, false, {}},
        {true, true, {"language de", "do not ask 1"}},
    };
    for (const Case& c : cases) {
        told.clear();
        std::optional<QCoro::Task<>> choosing;
        choosing.emplace(button->choose("de"));
        ConfirmationDialog* dialog = nullptr;
        ASSERT_TRUE(settled([&] {
            // The dialog has no meta-object of its own: found by its name.
            // The one of the open route (the last one may still be fading out).
            QWidget* route = host().topRoute();
            dialog = route ? static_cast<ConfirmationDialog*>(route->findChild<QWidget*>(QStringLiteral("talkRestartConfirmation"))) : nullptr;
            return dialog != nullptr;
        }));
        EXPECT_EQ(dialog->props().title, "Restart recording?");
        grab("talk-language-confirmation-light.png");
        if (c.tick) QTest::mouseClick(dialog->doNotShowAgainBox(), Qt::LeftButton);
        if (c.restart)
            dialog->confirm();
        else
            dialog->cancel();
        EXPECT_TRUE(settled([&] { return choosing->isReady(); }));
        EXPECT_EQ(told, c.expected) << told.join(", ").toStdString();
    }
    delete button;
}

// A meeting from its content: "Done" waits for sound from both
// sources; the list's meeting arriving opens its transcript over the list while the dialog
// stays; "Done" ends the meeting with one end call and offers "Go again".
TEST_F(TalkDialogFixture, AMeetingRecordsOpensItsTranscriptAndDoneEndsIt) {
    recordMeetings();
    TalkDialogOptions options;
    options.mode = TalkMode::meeting;
    TalkContent* content = open(options);
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(settled([&] { return meetingVm->state() == TalkState::listening() && meeting->capture; }));
    EXPECT_EQ(label(content->mainButton()), "Done");
    EXPECT_FALSE(enabled(content->mainButton()));
    EXPECT_EQ(content->waveform()->props().state, zyn::WaveformState::waiting);
    for (int i = 0; i < 8; ++i) {
        meeting->capture->add(testing::tenthOfASecond(zyn::AudioSource::mic, i * 100'000));
        meeting->capture->add(testing::tenthOfASecond(zyn::AudioSource::system, i * 100'000, i % 2 == 0));
        run(100ms);
    }
    ASSERT_TRUE(settled([&] { return enabled(content->mainButton()); }));
    EXPECT_EQ(content->waveform()->props().state, zyn::WaveformState::talking);
    grabBoth("talk-meeting-recording");

    ASSERT_TRUE(settled([&] { return !meeting->watchedLists.isEmpty(); }));
    meeting->documentMeeting.add(std::nullopt);
    meeting->documentMeeting.add(meeting->arrivedMeeting());
    const QString transcript = "/lists/" + meeting->watchedLists.back() + "/transcripts/" + meeting->meetingId();
    EXPECT_EQ(routes, QStringList{transcript});
    EXPECT_TRUE(isTalkDialogOpen(&window));

    click(content->mainButton());
    ASSERT_TRUE(settled([&] { return meetingVm->state() == TalkState::restart(); }));
    EXPECT_EQ(meeting->meetingCalls(), (QStringList{"POST en", "PUT " + meeting->meetingId()}));
    EXPECT_EQ(label(content->mainButton()), "Go again");
    EXPECT_TRUE(events.contains("Talk submitted"));
    grabBoth("talk-meeting-done");
}

// The server closes the meeting's socket while recording: "Error while recording" and
// "Try again".
TEST_F(TalkDialogFixture, AMeetingWhoseSocketClosesShowsTheRecordingError) {
    recordMeetings();
    ASSERT_EQ(meeting->server.control(QStringLiteral("meeting-script"), nlohmann::ordered_json{{"closeAfterBatches", 1}}).status, 200);
    TalkDialogOptions options;
    options.mode = TalkMode::meeting;
    TalkContent* content = open(options);
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(settled([&] { return meetingVm->state() == TalkState::listening() && meeting->capture; }));
    for (int i = 0; i < 12; ++i) meeting->capture->add(testing::tenthOfASecond(zyn::AudioSource::mic, i * 100'000));
    ASSERT_TRUE(settled([&] { return meetingVm->state().isError(); }));
    EXPECT_EQ(content->lastSnackbar(), "Error while recording");
    EXPECT_EQ(label(content->mainButton()), "Try again");
    EXPECT_EQ(content->waveform()->props().state, zyn::WaveformState::sad);
    grabBoth("talk-meeting-error");
}

}  // namespace
}  // namespace quillane::talk
