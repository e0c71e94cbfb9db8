/*
 * Plays the native shell in-process through ShellSide and checks what the window manager, the
 * shell managers and the engine's lifecycle make of its replies and events. A test sets replies in
 * answers or managerAnswers, pushes events with notify, drives coroutines to their end with run,
 * and then reads back the recorded calls. The handshake has to finish before the current window
 * can be used, so the fixture runs it in SetUp and the tests without the fixture run it
 * themselves. After it two windows are known: 4, a plain one, and 5, the current one.
 */
#include "ui/panecraft/shell_managers.h"
#include "ui/panecraft/tests/played_shell.h"
#include "ui/panecraft/window_manager.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "kit/engine/app_lifecycle.h"
#include "kit/engine/basic_message_channel.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace panecraft::client {
namespace {

// shell_ is a member of the fixture, so a test starts with a fresh engine, fresh recordings and a
// finished handshake. manager_ is borrowed from that engine and is not deleted here.
class WindowManagerClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = &WindowManager::of(shell_.engine());
        run(manager_->initialize());
    }
    ShellSide shell_;
    WindowManager* manager_ = nullptr;
};

TEST_F(WindowManagerClientTest, TheHandshakeRunsInOrderAndRegistersTheWindows) {
    // The three calls in the middle come from ShellManagers::initialize, which
    // WindowManager::initialize awaits between the version check and initWindow. Moving that await
    // changes this list.
    EXPECT_EQ(shell_.order, (std::vector<std::string>{"WindowManager.getApiVersion", "KeyboardMap.get", "ScreenManager.getScreens",
                                                      "StatusItem.init", "WindowManager.initWindow"}));
    ASSERT_EQ(manager_->windows().size(), 2u);
    EXPECT_EQ(manager_->currentWindow().handle(), WindowHandle{5});
    EXPECT_EQ(manager_->currentWindow().initData(), Value(ValueMap{{"taskId", "42"}}));
    // Only the handle that the shell names as currentWindow becomes a LocalWindow. Window 4 is a
    // plain Window, so the cast gives null.
    EXPECT_EQ(dynamic_cast<LocalWindow*>(manager_->window(WindowHandle{4}).get()), nullptr);
    ASSERT_TRUE(ShellManagers::of(shell_.engine()).screen(1));
    EXPECT_EQ(ShellManagers::of(shell_.engine()).screen(1)->workArea.height(), 770.0);
    EXPECT_FALSE(ShellManagers::of(shell_.engine()).screen(2));
    // getScreen asks the shell for an id and then looks it up among the screens already held. Id 1
    // is found; id 2 gives an empty optional, not an error.
    for (std::int64_t id : {1, 2}) {
        shell_.answers["Window.getScreenId"] = [id](const Value&) { return Value(ValueMap{{"result", id}}); };
        const auto screen = run(manager_->currentWindow().getScreen());
        EXPECT_EQ(screen.has_value(), id == 1) << "a screen the handshake did not read is none";
    }
    // Handler ids: the counter is incremented before use, and the manager took the first.
    auto& dispatcher = WindowMethodDispatcher::of(shell_.engine());
    EXPECT_EQ(dispatcher.registerMessageHandler([](const WindowMessage&) {}), 3);
    EXPECT_EQ(dispatcher.registerMessageHandler([](const WindowMessage&) {}), 4);
}

// The size is fixed and the work area equals the frame, so screens differ just in id, origin and
// scale. With a width of 1440, a screen at left 1440 adjoins one at left 0.
Value screenValue(std::int64_t id, double left, double top, double scale = 1.0) {
    const ValueMap frame{{"x", left}, {"y", top}, {"width", 1440.0}, {"height", 900.0}};
    return ValueMap{{"id", id}, {"frame", frame}, {"workArea", frame}, {"scalingFactor", scale}};
}

// Keeps the order in which the screens are held, so comparing the result checks the sorting as
// well as the membership.
std::vector<std::int64_t> screenIds(const ShellManagers& managers) {
    std::vector<std::int64_t> out;
    for (const auto& s : managers.screens()) out.push_back(s.id);
    return out;
}

TEST_F(WindowManagerClientTest, ScreensAreHeldTopThenLeftAndOnlyAChangeIsAnnounced) {
    auto& managers = ShellManagers::of(shell_.engine());
    int changes = 0;
    managers.screensChanged().add([&](const std::monostate&) { ++changes; });
    Value::List reported{screenValue(1, 1440, 0), screenValue(2, 0, -900), screenValue(3, 0, 0)};
    // The reply reads reported by reference, so assigning a new list below is enough to change
    // what the next refresh receives.
    shell_.managerAnswers["ScreenManager.getScreens"] = [&] { return Value(reported); };
    EXPECT_EQ(shell_.callEngine(kScreenManagerChannel, "ScreenManager.screensChanged"), Value());
    // Screen 2 has top -900 and comes first. Screens 3 and 1 share top 0 and are ordered by left,
    // 0 before 1440.
    EXPECT_EQ(screenIds(managers), (std::vector<std::int64_t>{2, 3, 1}));
    EXPECT_EQ(changes, 1);

    // The same screens in another order: nothing changed.
    reported = Value::List{screenValue(3, 0, 0), screenValue(1, 1440, 0), screenValue(2, 0, -900)};
    // The reply now lists 3, 1, 2, yet the held order is still 2, 3, 1, so the comparison must not
    // depend on the order in which the shell reports.
    shell_.callEngine(kScreenManagerChannel, "ScreenManager.screensChanged");
    EXPECT_EQ(changes, 1);
    // One screen's scale alone is a change.
    reported = Value::List{screenValue(3, 0, 0), screenValue(1, 1440, 0, 2.0), screenValue(2, 0, -900)};
    shell_.callEngine(kScreenManagerChannel, "ScreenManager.screensChanged");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(managers.screen(1)->scalingFactor, 2.0);

    // Id 3 is in the held list and sits at the origin; id 7 is not in it, so mainScreen gives an
    // empty optional.
    for (std::int64_t main : {3, 7}) {
        shell_.managerAnswers["ScreenManager.getMainScreen"] = [main] { return Value(main); };
        const std::optional<Screen> screen = run(managers.mainScreen());
        EXPECT_EQ(screen.has_value(), main == 3) << "a main screen the list does not hold is none";
        if (screen) {
            EXPECT_EQ(screen->frame.topLeft(), QPointF(0, 0));
        }
    }

    // A reply that is no list of screens fails the refresh and keeps the screens held.
    for (Value bad : {Value(), Value(Value::List{ValueMap{{"id", 4}, {"frame", ValueMap{}}}})}) {
        // One bad reply is null, the other a list whose single screen has an empty frame. Both
        // must throw before the held list is touched, which the checks after the loop confirm by
        // finding the old ids and no further announcement.
        shell_.managerAnswers["ScreenManager.getScreens"] = [bad] { return bad; };
        EXPECT_THROW(run(managers.refreshScreens()), kit::FormatException);
    }
    EXPECT_EQ(screenIds(managers), (std::vector<std::int64_t>{2, 3, 1}));
    EXPECT_EQ(changes, 2);
}

TEST_F(WindowManagerClientTest, AKeyboardMapChangeIsTakenThenAnnouncedOnce) {
    auto& managers = ShellManagers::of(shell_.engine());
    std::vector<Value> seen;
    // The listener reads the map back from the managers instead of receiving it, so it would
    // record the old map if the announcement came before the store.
    managers.keyboardMapChanged().add([&](const std::monostate&) { seen.push_back(managers.keyboardMap()); });
    const Value map = ValueMap{{"keys", Value::List{ValueMap{{"platform", 38}, {"physical", 0x70004}, {"logical", 97}}}}};
    shell_.callEngine(kKeyboardMapManagerChannel, "KeyboardMap.onChanged", map);
    EXPECT_EQ(seen, std::vector<Value>{map});
}

TEST_F(WindowManagerClientTest, AnUnknownSourceIsRegisteredBeforeItsNotificationIsHandled) {
    std::vector<std::string> seen;
    manager_->windowAdded().add([&](const std::shared_ptr<Window>& w) {
        seen.push_back("added " + std::to_string(w->handle().value));
        w->visibilityChanged().add([&](const bool& v) { seen.push_back(v ? "visible" : "hidden"); });
    });
    // The handshake did not list window 9. "visible" can be heard only because windowAdded fires
    // before the message is passed on, giving the listener time to subscribe to the new window.
    shell_.notify(9, "event:Window.visibilityChanged", Value(true));
    EXPECT_EQ(seen, (std::vector<std::string>{"added 9", "visible"}));
    // Shown already: showing again sends nothing.
    run(manager_->window(WindowHandle{9})->show());
    EXPECT_TRUE(shell_.callsOf("Window.show").empty());
    shell_.notify(9, "event:Window.close");
    EXPECT_EQ(manager_->window(WindowHandle{9}), nullptr);
}

// Creation needs both the reply with the handle and the window's initialize event, and these may
// come in either order. Window 20 plays the event first, window 21 the reply first.
TEST_F(WindowManagerClientTest, CreateWindowCompletesOnceWhicheverArrivesFirst) {
    for (bool initializeFirst : {true, false}) {
        const std::int64_t handle = initializeFirst ? 20 : 21;
        // In the first round the event is started before the reply is returned. The manager then
        // registers window 20 from its message, and createWindow must pick up that same, already
        // initialized window instead of waiting for another event.
        shell_.answers["WindowManager.createWindow"] = [this, handle, initializeFirst](const Value&) {
            if (initializeFirst)
                kit::startDetached([](ShellSide* shell, std::int64_t h) -> QCoro::Task<> {
                    shell->notify(h, "event:Window.initialize");
                    co_return;
                }(&shell_, handle));
            return Value(ValueMap{{"result", ValueMap{{"windowHandle", handle}}}});
        };
        int completed = 0;
        std::shared_ptr<Window> made;
        // The lambda captures nothing and takes its state as parameters, because parameters are
        // kept in the coroutine frame while captures would vanish with the temporary closure at
        // the first suspension. completed and made must outlive the coroutine.
        kit::startDetached([](WindowManager* m, int* completed, std::shared_ptr<Window>* out) -> QCoro::Task<> {
            Value initData = ValueMap{{"taskId", "42"}};
            auto creating = m->createWindow(std::move(initData));
            *out = co_await std::move(creating);
            ++*completed;
        }(manager_, &completed, &made));
        kit::runPostedUntilDone([]() -> QCoro::Task<> { co_return; }());
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        if (!initializeFirst) {
            EXPECT_EQ(completed, 0) << "waits for the window's engine";
            shell_.notify(handle, "event:Window.initialize");
        }
        // A further initialize event must not complete the creation again: the waiters were taken
        // off the window when the first one arrived.
        shell_.notify(handle, "event:Window.initialize");
        EXPECT_EQ(completed, 1) << initializeFirst;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->handle(), WindowHandle{handle});
        const auto created = shell_.callsOf("WindowManager.createWindow");
        // The parent is the current window's handle, 5, which createWindow adds itself.
        EXPECT_EQ(entry(created.back(), "arguments"), Value(ValueMap{{"parent", 5}, {"initData", ValueMap{{"taskId", "42"}}}}));
    }
}

TEST_F(WindowManagerClientTest, ShellErrorsAndMalformedEnvelopes) {
    // A reply with a code that is not null is an error. Its code and message come back in the
    // exception thrown from the awaited call.
    shell_.answers["Window.getGeometry"] = [](const Value&) {
        return Value(ValueMap{{"code", "no-window"}, {"message", "Target window not found"}, {"details", Value()}});
    };
    try {
        run(manager_->currentWindow().getGeometry());
        FAIL();
    } catch (const kit::PlatformException& e) {
        EXPECT_EQ(e.code(), "no-window");
        EXPECT_EQ(e.errorMessage(), std::optional<std::string>("Target window not found"));
    }
    // A reply that is no map has no code to read, so the dispatcher reports it under its own code,
    // "format".
    shell_.answers["Window.getGeometry"] = [](const Value&) { return Value(7); };
    try {
        run(manager_->currentWindow().getGeometry());
        FAIL();
    } catch (const kit::PlatformException& e) {
        EXPECT_EQ(e.code(), "format");
    }
    // An envelope needs a method or a message; this one has neither. The next has a method but a
    // channel without a call handler, and the last reaches the drop target handler that initialize
    // registered.
    EXPECT_EQ(shell_.send(ValueMap{{"channel", kWindowManagerSubChannel}}), Value(ValueMap{{"code", "error"}, {"message", "Malformed message"}}));
    EXPECT_EQ(shell_.send(ValueMap{{"targetWindowHandle", 5}, {"channel", ".window.other"}, {"method", "X"}, {"arguments", Value()}}),
              Value(ValueMap{{"code", "missing-handler"}, {"message", "Missing handler for channel"}}));
    EXPECT_EQ(shell_.send(ValueMap{{"targetWindowHandle", 5}, {"channel", kDropTargetSubChannel}, {"method", "DragDriver.draggingUpdated"}, {"arguments", Value()}}),
              Value(ValueMap{{"result", ValueMap{{"effect", "None"}}}}));
}

TEST(WindowRecordsTest, RecordsReadAndWriteAsTheShellSpeaks) {
    struct Case {
        const char* text;
        BoolTransition expected;
    };
    // Matching ignores case, and text that is not recognised, such as "maybe", falls back to no.
    for (const Case& c : {Case{"YES", BoolTransition::yes}, Case{"noToYes", BoolTransition::noToYes}, Case{"YesToNo", BoolTransition::yesToNo},
                          Case{"maybe", BoolTransition::no}})
        EXPECT_EQ(boolTransitionFromText(QString::fromLatin1(c.text)), c.expected) << c.text;
    Geometry onlySize;
    onlySize.contentSize = QSizeF(800, 600);
    const Value encoded = onlySize.toValue();
    // The encoded geometry has its eight members even when one alone is set; the others are
    // written as null. Reading is more lenient: members left out count as unset.
    ASSERT_EQ(encoded.as_map()->size(), 8u);
    EXPECT_EQ(entry(encoded, "contentSize"), Value(ValueMap{{"width", 800.0}, {"height", 600.0}}));
    EXPECT_EQ(entry(encoded, "frameOrigin"), Value());
    EXPECT_EQ(Geometry::fromValue(ValueMap{{"contentSize", ValueMap{{"width", 800.0}, {"height", 600.0}}}}), onlySize);
    // Flags are stricter than a geometry: a map that holds only some of the members is refused.
    EXPECT_THROW(GeometryFlags::fromValue(ValueMap{{"frameOrigin", true}}), kit::PlatformException);
    // The client speaks version 1. A reply of 2 is newer, so the client should be updated; a reply
    // of 0 is older, so the shell should.
    EXPECT_EQ(WindowManager::apiVersionWarning(Value(1)), std::vector<std::string>{});
    EXPECT_EQ(WindowManager::apiVersionWarning(Value(2)).back(), "  Please update the client package.");
    EXPECT_EQ(WindowManager::apiVersionWarning(Value(0)),
              (std::vector<std::string>{"Warning: Mismatched API version!", "  Panecraft native shell API version: 0",
                                        "  Panecraft client package API version: 1.", "  Please update the native shell."}));
}

TEST_F(WindowManagerClientTest, AHiddenWindowPausesTheEngineFromThePassAfterItWasReady) {
    kit::AppLifecycle& lifecycle = kit::AppLifecycle::of(shell_.engine());
    std::vector<std::string> reported;
    lifecycle.addListener([&](kit::AppLifecycleState state) { reported.push_back(kit::appLifecycleStateName(state)); });
    LocalWindow& window = manager_->currentWindow();
    // Before the window is ready, its visibility counts for nothing.
    shell_.notify(5, "event:Window.visibilityChanged", Value(false));
    EXPECT_TRUE(reported.empty());
    shell_.notify(5, "event:Window.visibilityChanged", Value(true));

    run(window.readyToShow());
    EXPECT_TRUE(reported.empty()) << "the pause state is taken in the pass after readyToShow";
    // readyToShow starts tracking from a zero timer, so the event loop has to turn once before
    // visibility affects the lifecycle.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported.empty()) << "shown already: nothing to report";
    // Only transitions are reported: the second false and the second true repeat the state already
    // taken, so five events give three reports.
    for (bool visible : {false, false, true, true, false}) shell_.notify(5, "event:Window.visibilityChanged", Value(visible));
    EXPECT_EQ(reported, (std::vector<std::string>{"paused", "resumed", "paused"}));
    EXPECT_TRUE(window.isPaused());
    EXPECT_EQ(lifecycle.pausedWindows(), 1);
}

// No visibility event has arrived when tracking starts, which counts as hidden, so the engine is
// paused at once. The first visible event resumes it and brings the count of paused windows back
// to 0.
TEST(WindowPause, AWindowReadyButNotYetShownIsPausedUntilItShows) {
    ShellSide shell;
    WindowManager& manager = WindowManager::of(shell.engine());
    run(manager.initialize());
    kit::AppLifecycle& lifecycle = kit::AppLifecycle::of(shell.engine());
    run(manager.currentWindow().readyToShow());
    QCoreApplication::processEvents();
    EXPECT_EQ(lifecycle.state(), kit::AppLifecycleState::paused);
    shell.notify(5, "event:Window.visibilityChanged", Value(true));
    EXPECT_EQ(lifecycle.state(), kit::AppLifecycleState::resumed);
    EXPECT_EQ(lifecycle.pausedWindows(), 0);
}

// Shown but not the active window: inactive; hidden it is paused whatever its activation, and
// shown again it comes back to the activation it has.
TEST(WindowPause, AShownWindowThatIsNotActiveIsInactive) {
    ShellSide shell;
    WindowManager& manager = WindowManager::of(shell.engine());
    run(manager.initialize());
    kit::AppLifecycle& lifecycle = kit::AppLifecycle::of(shell.engine());
    run(manager.currentWindow().readyToShow());
    QCoreApplication::processEvents();
    shell.notify(5, "event:Window.visibilityChanged", Value(true));
    const auto flags = [](bool active) { return Value(ValueMap{{"active", Value(active)}}); };
    shell.notify(5, "event:Window.stateFlagsChanged", flags(false));
    EXPECT_EQ(lifecycle.state(), kit::AppLifecycleState::inactive);
    // Being hidden outranks being inactive. The visible event that follows says nothing about
    // activation, so the lifecycle must have kept the earlier active=false to return to inactive
    // instead of resumed.
    shell.notify(5, "event:Window.visibilityChanged", Value(false));
    EXPECT_EQ(lifecycle.state(), kit::AppLifecycleState::paused);
    shell.notify(5, "event:Window.visibilityChanged", Value(true));
    EXPECT_EQ(lifecycle.state(), kit::AppLifecycleState::inactive);
    shell.notify(5, "event:Window.stateFlagsChanged", flags(true));
    EXPECT_EQ(lifecycle.state(), kit::AppLifecycleState::resumed);
    EXPECT_STREQ(kit::appLifecycleStateName(kit::AppLifecycleState::inactive), "inactive");
}

}  // namespace
}  // namespace panecraft::client
