/*
 * Drives the application state as a UI program would, through its method and event channels, and
 * checks what comes back. The fixture builds a context whose engines each get a Probe at their
 * entry point; launch() starts an engine, probe() waits for its Probe, and call() records one
 * answer or error in it. Engine starts and replies need the event loop, so results are read after
 * run_until has turned it.
 */
#include "host/common/app_state.h"
#include "host/common/tests/test_support.h"

#include "host/panecraft/shell/context.h"
#include "kit/async/detached.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <gtest/gtest.h>

namespace quillane::host {
namespace {

using panecraft::EngineHandle;
using panecraft::Value;
using testing::run_until;

// What a UI program in one engine sees of the application state.
struct Probe {
    explicit Probe(kit::BinaryMessenger& m)
        : messenger(&m), state(m, kAppStateChannel), notifications(m, kAppNotificationsChannel) {}
    kit::BinaryMessenger* messenger;
    kit::MethodChannel state;
    kit::EventChannel notifications;
    std::vector<Value> answers;
    std::vector<std::string> errors;
    std::vector<Value> events;
    kit::Subscription subscription;
};

class AppStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto options = panecraft::ContextOptions::default_options();
        options.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        // The engine owns its Probe through keepAlive and the fixture holds only a weak pointer,
        // so the fixture never prolongs a Probe's life. Entries stand in the order in which the
        // entry points ran.
        options.engine_entrypoint = [this](kit::EngineInstance& e) {
            auto probe = std::make_shared<Probe>(e.uiMessenger());
            e.keepAlive(probe);
            probes_.push_back(probe);
        };
        context_.emplace(panecraft::ContextImpl::new_(options).value());
    }
    EngineHandle launch(std::optional<EngineHandle> parent = std::nullopt) {
        auto engines = (*context_)->engine_manager.borrow_mut();
        const EngineHandle handle = engines->create_engine(parent).value();
        EXPECT_TRUE(engines->launch_engine(handle));
        return handle;
    }
    // Counts from 0 in entry-point order: probe(1) turns the loop until two entry points have run.
    // The result is null if that engine's Probe is already gone.
    std::shared_ptr<Probe> probe(std::size_t index) {
        EXPECT_TRUE(run_until([&] { return probes_.size() > index; }));
        return probes_[index].lock();
    }
    void call(const std::shared_ptr<Probe>& p, std::string method) {
        const std::size_t before = p->answers.size() + p->errors.size();
        // The coroutine captures nothing and takes what it needs as parameters: those are kept in
        // its frame, whereas the lambda object is a temporary that is gone before a later reply
        // arrives.
        kit::startDetached([](std::shared_ptr<Probe> p, std::string method) -> QCoro::Task<> {
            try {
                auto pending = p->state.invokeMethod(std::move(method));
                p->answers.push_back(co_await std::move(pending));
            } catch (const kit::PlatformException& e) {
                p->errors.push_back(e.code() + ": " + e.errorMessage().value_or(""));
            }
        }(p, std::move(method)));
        ASSERT_TRUE(run_until([&] { return p->answers.size() + p->errors.size() > before; }));
    }
    IsolateInfo info_of(const Value& v) { return panecraft::from_value<IsolateInfo>(v).value(); }

    std::optional<panecraft::ContextRef> context_;
    std::vector<std::weak_ptr<Probe>> probes_;
};

// The server engine and its child both answer zynhelper, an unrelated engine quillane; the last
// field is true for the server alone. The second field turns true on an engine's second request
// and is kept per engine: the child still gets false after the server has asked twice.
TEST_F(AppStateTest, RolesFollowTheServerEngineAndItsDescendants) {
    const EngineHandle server = launch();
    const EngineHandle child = launch(server);
    const EngineHandle other = launch();
    auto registration = AppStateRegistration::create(*context_, std::nullopt, server, nullptr);
    auto s = probe(0), c = probe(1), o = probe(2);
    call(s, "getIsolateInfo");
    call(s, "getIsolateInfo");
    call(c, "getIsolateInfo");
    call(o, "getIsolateInfo");
    EXPECT_EQ(info_of(s->answers[0]), (IsolateInfo{"zynhelper", false, server, true}));
    EXPECT_EQ(info_of(s->answers[1]), (IsolateInfo{"zynhelper", true, server, true}));
    EXPECT_EQ(info_of(c->answers[0]), (IsolateInfo{"zynhelper", false, child, false}));
    EXPECT_EQ(info_of(o->answers[0]), (IsolateInfo{"quillane", false, other, false}));
    // The record travels as a map with exactly these keys.
    const auto* map = s->answers[0].as_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size(), 4u);
    EXPECT_EQ(*map->find_key("engineHandle"), Value(std::int64_t(server)));
}

TEST_F(AppStateTest, InitialUrlIsTheLastOneBeforeTheRequestThenUrlsBecomeEvents) {
    launch();
    auto registration = AppStateRegistration::create(*context_, std::nullopt, std::nullopt, nullptr);
    auto p = probe(0);
    // The Probe holds the subscription that keeps this callback, so the callback takes a bare
    // pointer: a shared one would make the Probe keep itself alive.
    p->subscription = p->notifications.receiveBroadcastStream().listen([p = p.get()](const Value& v) { p->events.push_back(v); });
    auto& delegates = (*context_)->application_delegate_manager;
    delegates.borrow_mut()->open_urls({"quillane://lists/1", "https://example.com/x", "quillane-dev://today"});
    call(p, "getInitialUrl");
    EXPECT_EQ(p->answers[0], Value("quillane-dev://today"));
    delegates.borrow_mut()->open_urls({"quillane://inbox", "myquillane://no"});
    call(p, "getInitialUrl");
    EXPECT_TRUE(p->answers[1].is_null());
    ASSERT_TRUE(run_until([&] { return p->events.size() == 1; }));
    EXPECT_EQ(panecraft::from_value<AppNotification>(p->events[0]).value(),
              (AppNotification{"url-open-request", "quillane://inbox", std::nullopt}));
    EXPECT_TRUE(delegates.borrow_mut()->handle_reopen(false));
    ASSERT_TRUE(run_until([&] { return p->events.size() == 2; }));
    const auto* reopen = p->events[1].as_map();
    EXPECT_EQ(reopen->size(), 3u);
    EXPECT_EQ(*reopen->find_key("event"), Value("reopen-request"));
    EXPECT_TRUE(reopen->find_key("detail")->is_null());
    EXPECT_TRUE(reopen->find_key("appInfo")->is_null());
}

TEST_F(AppStateTest, ASecondListenFromAnEngineReplacesItsEarlierSink) {
    launch();
    auto registration = AppStateRegistration::create(*context_, std::nullopt, std::nullopt, nullptr);
    auto p = probe(0);
    // The UI program restarted inside its engine and listens again, without cancelling.
    int delivered = 0;
    p->messenger->setMessageHandler(kAppNotificationsChannel, [&](kit::ByteView, kit::BinaryReply) { ++delivered; });
    kit::MethodChannel raw(*p->messenger, kAppNotificationsChannel);
    int listened = 0;
    for (int i = 0; i < 2; ++i)
        kit::startDetached([](kit::MethodChannel channel, int* done) -> QCoro::Task<> {
            auto pending = channel.invokeMethod("listen");
            co_await std::move(pending);
            ++*done;
        }(raw, &listened));
    ASSERT_TRUE(run_until([&] { return listened == 2; }));
    EXPECT_TRUE((*context_)->application_delegate_manager.borrow_mut()->handle_reopen(false));
    ASSERT_TRUE(run_until([&] { return delivered >= 1; }));
    // Gives a second delivery, had one been posted, a chance to arrive before the count is
    // checked; the wait above ends at the first.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1);
}

TEST_F(AppStateTest, LaunchClientReportsFailuresAsLaunchError) {
    launch();
    auto registration = AppStateRegistration::create(*context_, std::nullopt, std::nullopt,
                                                     [] { return std::optional<std::string>("No such file or directory"); });
    auto p = probe(0);
    // Text returned by the launcher means failure and becomes the message of a launch_error. An
    // unknown method is answered with null rather than an error, hence one error and one answer in
    // the end.
    call(p, "launchClient");
    call(p, "somethingElse");
    EXPECT_EQ(p->errors, (std::vector<std::string>{"launch_error: No such file or directory"}));
    ASSERT_EQ(p->answers.size(), 1u);
    EXPECT_TRUE(p->answers[0].is_null());
}

int app_starts = 0;
void count_app_start() { ++app_starts; }

TEST_F(AppStateTest, StartActionRunsOnceAfterWillFinishLaunching) {
    struct Case {
        bool is_main;
        int windows;
    };
    // The main process gets one start and one window, the other one start and no window. A second
    // on_run_loop_started must leave both counts as they were.
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        app_starts = 0;
        int windows = 0;
        {
            auto registration = AppStateRegistration::create(
                *context_, AppState::StartAction{count_app_start, c.is_main, [&] { ++windows; }}, std::nullopt, nullptr);
            auto& delegates = (*context_)->application_delegate_manager;
            delegates.borrow_mut()->on_run_loop_started();
            ASSERT_TRUE(run_until([&] { return app_starts == 1; }));
            EXPECT_EQ(windows, c.windows);  // the main window in the main process only
            delegates.borrow_mut()->on_run_loop_started();
            QCoreApplication::processEvents();
            EXPECT_EQ(app_starts, 1);
            EXPECT_EQ(windows, c.windows);
        }
        // The registration has left its scope by now, so it is destroyed before its context. This
        // test launches no engine, so probes_ is still empty when SetUp() runs again.
        context_.reset();
        SetUp();  // a fresh application for the next case
    }
}

// Only the beginning of the scheme counts: quillane-staging passes, myquillane fails although it
// contains the name, and a matching host under https does not help.
TEST(AppUrl, SchemeMustBeginWithTheAppName) {
    EXPECT_TRUE(is_app_url(QUrl("quillane://x")));
    EXPECT_TRUE(is_app_url(QUrl("quillane-staging://x")));
    EXPECT_FALSE(is_app_url(QUrl("myquillane://x")));
    EXPECT_FALSE(is_app_url(QUrl("https://quillane.app")));
}

}  // namespace
}  // namespace quillane::host
