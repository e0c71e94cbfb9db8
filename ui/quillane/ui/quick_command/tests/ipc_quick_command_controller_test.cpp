/*
 * Follows an opening from the controller that asks for it, over the relay, to the window's
 * controller and its content, and back to the asker's task when it ends. Two client engines share
 * one server here. The account and the application in front are read when an opening is asked for,
 * so a test changes them between calls, and pumps before it checks the results.
 */
#include "ui/quillane/ui/quick_command/ipc_quick_command_controller.h"

#include "ui/quillane/ipc/ipc_quick_command_handler.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/quillane/ui/quick_command/quick_command_content_controller.h"

namespace quillane::testing {
namespace {

const ForegroundApp gedit{"gedit", "org.gnome.gedit", std::nullopt};

// The opening's end as a value the fixture's outcome can hold.
QCoro::Task<bool> ended(QCoro::Task<> opening) {
    co_await std::move(opening);
    co_return true;
}

// The helper's relay, the quick command window's engine with its content, and a main window's
// engine that asks for the window.
struct QuickCommandChannelTest : IpcFixture {
    IpcQuickCommandHandler relay{*server_};
    EngineContext& windowEngine = startClient(Module::zynhelper);
    EngineContext& mainEngine = startClient();
    std::optional<QString> account = QStringLiteral("alice");
    std::optional<ForegroundApp> front = gedit;
    int placements = 0;
    std::unique_ptr<IpcQuickCommandController> window;
    std::unique_ptr<IpcQuickCommandController> main;
    std::unique_ptr<QuickCommandContentController> content;

    std::unique_ptr<IpcQuickCommandController> controllerOf(EngineContext& engine) {
        IpcQuickCommandController::Services s;
        s.accountIdOrNull = [this] { return account; };
        s.foregroundApp = [this] { return front; };
        // Stands in for the lookup of an application's display name and icon, so that a test can
        // see that the content received the completed record and not the bare one.
        s.withSourceApp = [](ForegroundApp app) -> QCoro::Task<ForegroundApp> { co_return app.copyWith(QStringLiteral("Text Editor"), QByteArray("icon")); };
        return std::make_unique<IpcQuickCommandController>(engine, std::move(s));
    }

    QuickCommandChannelTest() {
        window = controllerOf(windowEngine);
        main = controllerOf(mainEngine);
        QuickCommandContentController::Host host;
        host.searchUsers = [](const QString&) { return std::vector<User>{}; };
        host.searchLabels = [](const QString&, const QStringList&) { return QStringList{}; };
        host.createTask = [](QString, std::optional<QString>, QStringList, std::optional<DueDate>, std::optional<ForegroundApp>, bool) {};
        content = std::make_unique<QuickCommandContentController>(std::move(host), QuickCommandContentController::Field{});
        content->listen(window->onShowNotification(), window->onHideNotification());
    }
    // The content listens to the window's controller, so it is disposed while that controller
    // still exists.
    ~QuickCommandChannelTest() override { content->dispose(); }

    void registerWindow() {
        // Kept out of the constructor so that a test can ask for an opening before any window is
        // registered.
        window->setOnShow([this] { ++placements; });
        pump();
    }
};

TEST_F(QuickCommandChannelTest, AnOpeningEndsTheShowWhenItClosesAndANewerOneFailsTheOlder) {
    registerWindow();
    auto first = start(ended(main->showWindow(true)));
    pump();
    EXPECT_EQ(placements, 1);
    ASSERT_TRUE(content->linkedApp());
    EXPECT_EQ(content->linkedApp()->name, "Text Editor") << "named and drawn as its source app";
    EXPECT_EQ(content->linkedApp()->icon, QByteArray("icon"));
    EXPECT_TRUE(content->openedUsingShortcut());
    // The asker's task lasts as long as the opening, not just until the window is placed.
    EXPECT_FALSE(first.done());

    // This opening comes from the window's own engine, yet it replaces the one the main engine
    // asked for: the older task fails and the content takes over the newer one's shortcut flag.
    auto second = start(ended(window->showWindow(false)));
    pump();
    ASSERT_TRUE(first.done());
    ASSERT_TRUE(*first.error);
    EXPECT_EQ(messageOf<kit::Exception>(*first.error), "New quick command opened before completion of this one.");
    EXPECT_FALSE(content->openedUsingShortcut());
    EXPECT_FALSE(second.done());
    // Does what the window does when it loses the focus. The pending opening ends without an error
    // and the content lets go of its linked application.
    window->notifyHidden();
    pump();
    ASSERT_TRUE(second.done());
    EXPECT_FALSE(*second.error) << "a hidden window ends its opening";
    EXPECT_FALSE(content->linkedApp());
}

TEST_F(QuickCommandChannelTest, NothingOpensWhileSignedOutOrWithoutARegisteredWindow) {
    // With no show callback set, the opening ends at once and without an error instead of waiting
    // for a window.
    auto unregistered = start(ended(main->showWindow(true)));
    pump();
    EXPECT_TRUE(unregistered.done());
    EXPECT_FALSE(*unregistered.error);

    registerWindow();
    account.reset();
    auto signedOut = start(ended(main->showWindow(true)));
    pump();
    EXPECT_TRUE(signedOut.done());
    EXPECT_FALSE(*signedOut.error);
    // Covers both attempts: signing out stops the second, and the first was not kept back to be
    // placed once the window registered.
    EXPECT_EQ(placements, 0);
    EXPECT_FALSE(content->linkedApp());

    account = QStringLiteral("alice");
    // An unknown application in front does not prevent the opening; it only leaves the content
    // without a link.
    front.reset();
    auto shown = start(ended(main->showWindow(false)));
    pump();
    EXPECT_EQ(placements, 1);
    EXPECT_FALSE(content->linkedApp()) << "no application known in front";
    // No notifyHidden() is called here: dismissing the content is enough to end the task in the
    // other engine.
    content->dismiss();
    pump();
    EXPECT_TRUE(shown.done());
    EXPECT_TRUE(main->dialogEnabled());
    EXPECT_TRUE(main->windowEnabled());
}

}  // namespace
}  // namespace quillane::testing
