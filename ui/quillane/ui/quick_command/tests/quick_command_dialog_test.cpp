#include "ui/quillane/ui/quick_command/quick_command_dialog.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/widgets/overlay_host.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/common/dialogs/dialog_navigator_observer.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillane {
namespace {

// The dialog in a real 800 x 600 window over a view model whose services record what they are
// asked; the content's real field is typed into.
struct DialogFixture : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<QStringList> labels;
    QStringList calls;
    std::vector<NewTask> created;
    QStringList opened;
    std::optional<QCoro::Task<>> showing;
    bool closed = false;

    void SetUp() override {
        window.resize(800, 600);
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    std::shared_ptr<QuickCommandViewModel> viewModel() {
        QuickCommandViewModel::Services s;
        s.watchUsers = [this] { return users.stream(); };
        s.watchLabels = [this] { return labels.stream(); };
        s.accountId = [] { return QStringLiteral("alice"); };
        s.registerSourceApp = [](QString, QString, QByteArray) -> QCoro::Task<> { co_return; };
        s.sourceAppIdOf = [](QString id) -> QCoro::Task<QString> { co_return id; };
        s.createTask = [this](NewTask task) -> QCoro::Task<QString> {
            created.push_back(task);
            co_return QStringLiteral("t1");
        };
        s.addToInbox = [this](QString taskId) -> QCoro::Task<> {
            calls << "inbox " + taskId;
            co_return;
        };
        s.addToDocument = [](QString, QString) -> QCoro::Task<> { co_return; };
        s.createDocument = [this](std::optional<QString> title, std::optional<QString>) -> QCoro::Task<QString> {
            calls << "new list " + title.value_or("<none>");
            co_return QStringLiteral("d1");
        };
        s.starDocument = [this](QString id) -> QCoro::Task<> {
            calls << "star " + id;
            co_return;
        };
        s.logFailure = [](std::exception_ptr, QString) {};
        return std::make_shared<QuickCommandViewModel>(std::move(s));
    }
    static QCoro::Task<> awaitDialog(QWidget* context, bool shortcut, QuickCommandDialogParts parts, bool* closed) {
        auto shown = showQuickCommandDialog(context, shortcut, std::move(parts));
        co_await std::move(shown);
        *closed = true;
    }
    QuickCommandContentView* open(bool shortcut, std::function<void()> openTalk = {}, std::function<void()> openMeeting = {},
                                  bool meetingFlag = false) {
        QuickCommandDialogParts parts;
        parts.openTalk = std::move(openTalk);
        parts.openMeetingSummaries = std::move(openMeeting);
        parts.meetingSummariesFlag = meetingFlag;
        parts.viewModel = viewModel();
        parts.recognizers = testing::sharedRecognizers();
        parts.openList = [this](const QString& id) { opened << id; };
        closed = false;
        showing.emplace(awaitDialog(&window, shortcut, std::move(parts), &closed));
        QWidget* route = host().topRoute();
        auto* view = route ? route->findChild<QuickCommandContentView*>() : nullptr;
        if (view) view->field().field().setFocus();
        clock.advance(std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
        return view;
    }
    // Runs the fake clock a frame at a time (the dialog's transitions and timers run on it) until
    // `done` holds; false when it does not within 5 seconds of it.
    bool settled(const std::function<bool()>& done) {
        for (int frame = 0; frame < 300; ++frame) {
            QCoreApplication::processEvents();
            if (done()) return true;
            clock.advance(std::chrono::milliseconds(16));
        }
        return done();
    }
    kit::OverlayHost& host() { return kit::WindowContext::of(&window).overlay(); }
    QWidget* input(QuickCommandContentView* view) const { return &view->field().field(); }
};

TEST_F(DialogFixture, ItStandsAThirdDownOverALightScrimAndMakesATaskOrAList) {
    const QColor before = window.grab().toImage().pixelColor(4, 4);
    QuickCommandContentView* view = open(false);
    ASSERT_NE(view, nullptr);
    // The panel (the content and the 1-pixel border around it) stands at 30 % of 600, centred.
    const QPoint at = view->mapTo(&window, QPoint(0, 0));
    EXPECT_EQ(at.y() - 1, 180) << "30 % of 600";
    EXPECT_EQ(at.x(), (800 - 624) / 2) << "centred across";
    // Black at 0x33 over the window: each channel times 204 / 255.
    const QColor darkened = window.grab().toImage().pixelColor(4, 4);
    EXPECT_NEAR(darkened.red(), before.red() * 204 / 255, 1);
    EXPECT_NEAR(darkened.blue(), before.blue() * 204 / 255, 1);
    if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty()) window.grab().save(QDir(dir).filePath("dialog-light.png"));

    // A task from the button: its scope is the button's; the dialog closes.
    QTest::keyClicks(input(view), "buy milk");
    QTest::keyClick(input(view), Qt::Key_Return);
    EXPECT_TRUE(settled([&] { return closed; }));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].title, "buy milk");
    EXPECT_EQ(created[0].scope, TaskCreationScope::quickCommandButton);
    EXPECT_TRUE(settled([&] { return calls == QStringList{"inbox t1"}; })) << calls.join(", ").toStdString();

    // Ctrl+K's dialog: "Groceries", Down onto "Create list", Enter makes the list, stars and
    // opens it.
    calls.clear();
    view = open(true);
    ASSERT_NE(view, nullptr);
    QTest::keyClicks(input(view), "Groceries");
    QTest::keyClick(input(view), Qt::Key_Down);
    QTest::keyClick(input(view), Qt::Key_Return);
    EXPECT_TRUE(settled([&] { return closed; }));
    EXPECT_EQ(calls, (QStringList{"new list Groceries", "star d1"}));
    EXPECT_EQ(opened, QStringList{"d1"});
    EXPECT_EQ(created.size(), 1u) << "no task besides the list";
}

// The theme's dialog shadow lies around the panel, darker below it (its offset) than above, in
// light and dark; a press on the shadow is one outside the dialog and closes it.
TEST_F(DialogFixture, TheThemesDialogShadowLiesAroundThePanelAndAPressOnItCloses) {
    for (const zyn::Brightness brightness : {zyn::Brightness::light, zyn::Brightness::dark}) {
        const bool dark = brightness == zyn::Brightness::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light, brightness));
        QuickCommandContentView* view = open(false);
        ASSERT_NE(view, nullptr);
        // A few frames for the blur's picture of the settled scrim.
        for (int frame = 0; frame < 6; ++frame) {
            clock.advance(std::chrono::milliseconds(16));
            QCoreApplication::processEvents();
        }
        const QImage grab = window.grab().toImage();
        // The box with its border, in the window.
        const QRect box(view->mapTo(&window, QPoint(-1, -1)), view->size() + QSize(2, 2));
        const int x = box.center().x();
        const auto lightness = [&](int y) { return grab.pixelColor(x, y).lightness(); };
        // The scrim alone, far from the panel.
        const int scrim = grab.pixelColor(4, 4).lightness();
        if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty())
            grab.save(QDir(dir).filePath(dark ? "dialog-shadow-dark.png" : "dialog-shadow-light.png"));
        EXPECT_LT(lightness(box.bottom() + 8), scrim - (dark ? 2 : 4)) << "shadow below";
        EXPECT_LT(lightness(box.bottom() + 8), lightness(box.top() - 8)) << "deeper below than above";
        EXPECT_LT(grab.pixelColor(box.left() - 4, box.center().y()).lightness(), scrim) << "shadow beside";
        EXPECT_EQ(grab.pixelColor(x, box.bottom() + 70).lightness(), scrim) << "none far below";
        // Beyond the rounded corner: the scrim and the shadow, as beside it.
        EXPECT_LE(grab.pixelColor(box.topLeft() + QPoint(1, 1)).lightness(), scrim) << "a corner";
        EXPECT_LE(grab.pixelColor(box.bottomRight() - QPoint(1, 1)).lightness(), scrim) << "a corner";
        // A press in the shadow, below the box, closes the dialog.
        QWidget* route = host().topRoute();
        QTest::mouseClick(route, Qt::LeftButton, {}, route->mapFrom(&window, QPoint(x, box.bottom() + 8)));
        EXPECT_TRUE(settled([&] { return closed; }));
    }
    EXPECT_TRUE(created.empty());
}

TEST_F(DialogFixture, EscapeOrTheScrimClosesItAndItsRouteHasTheDialogsIdentity) {
    const void* settings = nullptr;
    const auto listener = host().addRouteListener([&](kit::OverlayHost::RouteEvent event, QWidget*, const void* s) {
        if (event == kit::OverlayHost::RouteEvent::pushed) settings = s;
    });
    QuickCommandContentView* view = open(true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(settings, quickCommandDialogRoute());
    // The window's dialog observer reads every route's settings as a dialog's identity.
    EXPECT_EQ(DialogNavigatorObserver::dialogNameOf(nullptr, settings), QStringLiteral("QuickCommandDialog"));
    QTest::keyClick(input(view), Qt::Key_Escape);
    EXPECT_TRUE(settled([&] { return closed; }));

    open(false);
    QTest::mouseClick(host().topRoute(), Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(settled([&] { return closed; }));
    EXPECT_TRUE(created.empty());
    host().removeRouteListener(listener);
}

// With a talk opener the dialog offers "Talk": it closes the dialog and opens the dictation.
TEST_F(DialogFixture, TheTalkRowClosesTheDialogAndOpensTheDictation) {
    QuickCommandContentView* view = open(false);
    ASSERT_NE(view, nullptr);
    const std::vector<QuickCommandAction> without = view->content().actions();
    EXPECT_EQ(std::find(without.begin(), without.end(), QuickCommandAction::talk), without.end());
    QTest::keyClick(input(view), Qt::Key_Escape);
    ASSERT_TRUE(settled([&] { return closed; }));

    int talks = 0;
    view = open(false, [&] { ++talks; });
    ASSERT_NE(view, nullptr);
    const std::vector<QuickCommandAction> actions = view->content().actions();
    const auto talk = std::find(actions.begin(), actions.end(), QuickCommandAction::talk);
    ASSERT_NE(talk, actions.end());
    view->content().clickAction(int(talk - actions.begin()));
    EXPECT_TRUE(settled([&] { return closed; }));
    EXPECT_EQ(talks, 1);
}

// "Summarize a meeting" shows only while "meetingSummaries" is on; it closes the dialog and
// opens the meeting recording.
TEST_F(DialogFixture, TheMeetingRowShowsWithItsFlagAndOpensTheMeetingRecording) {
    int meetings = 0;
    QuickCommandContentView* view = open(false, [] {}, [&] { ++meetings; }, false);
    ASSERT_NE(view, nullptr);
    std::vector<QuickCommandAction> actions = view->content().actions();
    EXPECT_EQ(std::find(actions.begin(), actions.end(), QuickCommandAction::meetingSummaries), actions.end());
    QTest::keyClick(input(view), Qt::Key_Escape);
    ASSERT_TRUE(settled([&] { return closed; }));

    view = open(false, [] {}, [&] { ++meetings; }, true);
    ASSERT_NE(view, nullptr);
    actions = view->content().actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), QuickCommandAction::meetingSummaries);
    view->content().clickAction(int(actions.size()) - 1);
    EXPECT_TRUE(settled([&] { return closed; }));
    EXPECT_EQ(meetings, 1);
}

}  // namespace
}  // namespace quillane
