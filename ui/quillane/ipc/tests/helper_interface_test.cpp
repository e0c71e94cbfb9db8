/*
 * Checks the helper's side of its windows (hellos, deep links, the quit after the last window) and
 * the relay of quick command calls, with every engine in one process. A test makes windows on
 * engines of their own, acts through either end, and calls pump() before it looks at results,
 * because messages between engines are posted. What the helper would do to the process, exiting or
 * launching the app, is only recorded by callbacks, so a test can assert that nothing happened.
 * The quick command tests use raw method channels in place of the real windows.
 */
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane::testing {
namespace {

// Member order matters here: exits and launches are declared before helper, whose callbacks write
// to them, and windows comes last, so the clients are destroyed before the helper they talk to.
class HelperInterfaceTest : public IpcFixture {
protected:
    // server_ is dereferenced in the initializer, so the base fixture must have started the server
    // engine by the time this constructor runs.
    HelperInterfaceTest() : helper(*server_, [this](int status) { exits.push_back(status); }) {
        helper.setLaunchClientAction([this] { ++launches; });
    }

    // Each call starts a further engine, so two calls give two clients even with equal arguments.
    // The hello has not been handled when this returns; pump before reading helper.clientIds().
    // The reference stays valid as more windows are added, because the vector holds pointers.
    HelperInterfaceClient& window(QString version = QStringLiteral("2.1.0+345"), Module module = Module::quillane) {
        EngineContext& context = startClient(module);
        windows.push_back(std::make_unique<HelperInterfaceClient>(context, [version] { return version; }));
        return *windows.back();
    }

    // Statuses the helper asked to exit with, in order. Empty means it would still be running.
    std::vector<int> exits;
    int launches = 0;
    HelperInterfaceServer helper;
    std::vector<std::unique_ptr<HelperInterfaceClient>> windows;
};

// The same window gets true while alone and false once a second has said hello, so the answer
// depends on the clients known at the time of the question, not at the time of the hello.
TEST_F(HelperInterfaceTest, WindowsSayHelloAndLearnWhetherTheyAreTheLast) {
    HelperInterfaceClient& first = window();
    pump();
    ASSERT_EQ(helper.clientIds().size(), 1u);
    EXPECT_TRUE(await(first.isLastClientWindow()));
    HelperInterfaceClient& second = window();
    pump();
    EXPECT_EQ(helper.clientIds().size(), 2u);
    EXPECT_FALSE(await(first.isLastClientWindow()));
    EXPECT_FALSE(await(second.isLastClientWindow()));
    // Helper engines (the quick-command window) never count as windows.
    HelperInterfaceClient& quickCommand = window(QStringLiteral("2.1.0+345"), Module::zynhelper);
    pump();
    EXPECT_EQ(helper.clientIds().size(), 2u);
    EXPECT_EQ(await(quickCommand.getPendingDeepLink()), std::nullopt);
    EXPECT_TRUE(exits.empty());
}

// Each link reaches one window of two. Links handed over faster than the windows fetch them (a
// second start ends once the helper has its link, and the next may follow at once) all arrive,
// once each, in the order they came.
TEST_F(HelperInterfaceTest, EachDeepLinkReachesExactlyOneWindowAlsoWhenTheNextComesBeforeItsFetch) {
    HelperInterfaceClient& first = window();
    HelperInterfaceClient& second = window();
    std::vector<QUrl> received;
    // Both listeners write to one vector, so a link delivered to both windows would show up twice.
    auto a = first.onDeepLink().listen([&](const QUrl& url) { received.push_back(url); });
    auto b = second.onDeepLink().listen([&](const QUrl& url) { received.push_back(url); });
    pump();
    helper.openDeepLink("quillane://tasks/1");
    pump();
    EXPECT_EQ(received, std::vector<QUrl>{QUrl("quillane://tasks/1")});

    received.clear();
    const std::vector<QUrl> links{QUrl("quillane://sign-in?mode=signIn"), QUrl("quillane://app/today"),
                                  QUrl("quillane://app/all-lists")};
    // There is no pump between these calls, so all three links are with the helper before a window
    // can fetch the first.
    for (const QUrl& link : links) helper.openDeepLink(link.toString());
    pump();
    EXPECT_EQ(received, links);
    // The windows' own fetches have emptied the helper, so nothing is left to ask for.
    EXPECT_EQ(await(first.getPendingDeepLink()), std::nullopt);
    EXPECT_EQ(launches, 0);
}

// With no window to tell, each link asks for a launch, but only the latest is kept: after lists/6
// and lists/7 the launched window gets lists/7, and the second fetch gets nothing because the
// first took it.
TEST_F(HelperInterfaceTest, WithoutWindowsADeepLinkLaunchesTheAppWhichFetchesIt) {
    helper.openDeepLink("quillane://lists/6");
    helper.openDeepLink("quillane://lists/7");
    EXPECT_EQ(launches, 2);
    HelperInterfaceClient& launched = window();
    EXPECT_EQ(await(launched.getPendingDeepLink()), QUrl("quillane://lists/7"));
    EXPECT_EQ(await(launched.getPendingDeepLink()), std::nullopt);
}

TEST_F(HelperInterfaceTest, TheHelperQuitsOneSecondAfterItsLastWindowUnlessOneReturns) {
    window();
    pump();
    const QString firstId = helper.clientIds().at(0);
    // Only the relay's entry for the client goes and the helper is told of it; the window object
    // itself lives on in windows.
    relay_.dropClient(firstId);
    pump();
    elapse(std::chrono::milliseconds(500));
    window();  // comes back within the second
    pump();
    // By now 2000 ms have passed since the drop, well past the second, so the window that came
    // back at 500 ms must have called off the quit.
    elapse(std::chrono::milliseconds(1500));
    EXPECT_TRUE(exits.empty());

    relay_.dropClient(helper.clientIds().at(0));
    pump();
    // 900 ms and then 200 ms more put the checks on either side of the one second limit: nothing
    // at 900, status 0 by 1100.
    elapse(std::chrono::milliseconds(900));
    EXPECT_TRUE(exits.empty());
    elapse(std::chrono::milliseconds(200));
    EXPECT_EQ(exits, std::vector<int>{0});
}

// The exit comes without any elapse(), so it does not wait for the one second timer, and its
// status 1 tells it apart from the 0 of an ordinary quit. The single entry also shows that the
// exit is asked for once.
TEST_F(HelperInterfaceTest, AWindowOfAnotherVersionEndsTheHelperWithStatusOne) {
    window("2.1.0+345");
    pump();
    window("2.2.0+400");
    pump();
    EXPECT_EQ(exits, std::vector<int>{1});
}

TEST_F(HelperInterfaceTest, AHelloWithoutVersionFailsAndChangesNothing) {
    EngineContext& context = startClient();
    // A raw channel stands in for HelperInterfaceClient so that a malformed hello, with a number
    // for its version, can be sent at all.
    ClientMethodChannel raw(context, "helper-interface");
    EXPECT_THROW(await(raw.invokeMethod("hello", panecraft::ValueMap{{"version", 3}})), RemoteException);
    // The refused caller must not have been added as a client, so the version has to be checked
    // before the window is registered.
    EXPECT_TRUE(helper.clientIds().empty());
    EXPECT_EQ(await(raw.invokeMethod("unknownMethod")), panecraft::Value());
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

class QuickCommandRelayTest : public IpcFixture {};

// "register" carries no arguments: the relay knows the window by the client that sent the call. A
// "show" from another client is then passed to that window as "onShow" with its arguments
// unchanged.
TEST_F(QuickCommandRelayTest, ShowCallsReachTheRegisteredWindowOnly) {
    IpcQuickCommandHandler relay(*server_);
    EngineContext& mainWindow = startClient();
    EngineContext& quickCommandWindow = startClient(Module::zynhelper);
    ClientMethodChannel caller(mainWindow, kQuickCommandChannel);
    ClientMethodChannel shown(quickCommandWindow, kQuickCommandChannel);
    std::vector<IpcValue> onShow;
    shown.setMethodCallHandler([&onShow](IpcMethodCall call) -> QCoro::Task<IpcValue> {
        if (call.method == "onShow") onShow.push_back(call.arguments);
        co_return IpcValue();
    });
    // Before anyone registers, "show" is answered with nothing and forwarded nowhere.
    EXPECT_EQ(await(caller.invokeMethod("show", IpcValue("early"))), IpcValue());
    EXPECT_EQ(await(caller.invokeMethod("show", IpcValue("early"))), IpcValue());
    EXPECT_EQ(await(shown.invokeMethod("register")), IpcValue());
    EXPECT_EQ(await(caller.invokeMethod("show", panecraft::ValueMap{{"text", "Buy milk"}})), IpcValue());
    pump();
    // One entry only: the early "show" was not kept and replayed when the window registered.
    EXPECT_EQ(onShow, std::vector<IpcValue>{IpcValue(panecraft::ValueMap{{"text", "Buy milk"}})});
}

// The relay answers a "show" when the window's "onShow" handler ends, with that handler's outcome.
// The handler here ends when the test completes its entry in openings, so the test decides when
// and how each call finishes.
TEST_F(QuickCommandRelayTest, AShowEndsWithItsOpeningAndFailsAsTheWindowFailsIt) {
    IpcQuickCommandHandler relay(*server_);
    EngineContext& mainWindow = startClient();
    EngineContext& oldWindow = startClient(Module::zynhelper);
    EngineContext& quickCommandWindow = startClient(Module::zynhelper);
    ClientMethodChannel caller(mainWindow, kQuickCommandChannel);
    ClientMethodChannel old(oldWindow, kQuickCommandChannel);
    ClientMethodChannel shown(quickCommandWindow, kQuickCommandChannel);
    std::vector<kit::Completer<void>> openings;
    int oldShows = 0;
    old.setMethodCallHandler([&oldShows](IpcMethodCall) -> QCoro::Task<IpcValue> {
        ++oldShows;
        co_return IpcValue();
    });
    shown.setMethodCallHandler([&openings](IpcMethodCall call) -> QCoro::Task<IpcValue> {
        if (call.method != "onShow") co_return IpcValue("unexpected");
        // A newer opening fails the one before it, as the window's content does.
        if (!openings.empty() && !openings.back().isCompleted()) {
            openings.back().completeError(std::make_exception_ptr(kit::Exception("New quick command opened before completion of this one.")));
        }
        openings.emplace_back();
        // The future is held by the coroutine itself, since the next "onShow" appends to openings
        // and may move its elements while this one is suspended.
        auto ended = openings.back().future();
        co_await std::move(ended);
        co_return IpcValue();
    });
    EXPECT_EQ(await(old.invokeMethod("register")), IpcValue());
    EXPECT_EQ(await(shown.invokeMethod("register")), IpcValue()) << "a later register replaces the earlier";
    // An unknown method is answered with nothing and leaves the registration as it is.
    EXPECT_EQ(await(caller.invokeMethod("other", IpcValue(1))), IpcValue());
    const std::optional<QString> registered = relay.registeredClient();
    ASSERT_TRUE(registered);

    auto first = start(caller.invokeMethod("show", panecraft::ValueMap{{"openedUsingShortcut", true}}));
    pump();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_FALSE(first.done()) << "open until the opening ends, with no time limit";
    elapse(std::chrono::minutes(10));
    EXPECT_FALSE(first.done());

    auto second = start(caller.invokeMethod("show", panecraft::ValueMap{{"openedUsingShortcut", false}}));
    pump();
    ASSERT_TRUE(first.done());
    ASSERT_TRUE(*first.error);
    // The error set on the first opening travels from the window through the relay to the caller
    // that is still waiting.
    EXPECT_EQ(messageOf<kit::Exception>(*first.error), "New quick command opened before completion of this one.");
    EXPECT_FALSE(second.done());
    // The last entry belongs to the second call; the first has already been completed with its
    // error.
    openings.back().complete();
    pump();
    ASSERT_TRUE(second.done());
    EXPECT_FALSE(*second.error);
    EXPECT_EQ(**second.value, IpcValue());
    EXPECT_EQ(oldShows, 0);

    // A failed "show" does not cost the window its registration.
    EXPECT_EQ(relay.registeredClient(), registered);
}

}  // namespace
}  // namespace quillane::testing
