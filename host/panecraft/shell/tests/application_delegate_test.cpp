/*
 * Drives the context's delegate manager and engine manager directly and compares what they report
 * with exact, ordered lists. The launch test runs a real run loop that has been told in advance to
 * stop, then calls the manager by hand for reopening, opening URLs and termination. The other two
 * tests create engines: one checks what terminating does to them, the other what a mixed list of
 * good, absent and throwing plug-ins leaves behind in the log. Call order is the main subject, so
 * callbacks append to one list instead of setting flags.
 */
#include "host/panecraft/shell/context.h"

#include "kit/engine/plugin_registry.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <stdexcept>

namespace panecraft {
namespace {

using namespace std::chrono_literals;

// Logs callbacks as text in the order they arrive, so one comparison covers both order and count.
// It holds a plain pointer to the manager, which belongs to the context, so the context has to
// outlive any callback.
class RecordingDelegate : public ApplicationDelegate {
public:
    explicit RecordingDelegate(ApplicationDelegateManager* manager) : manager_(manager) {}
    std::vector<std::string> calls;
    std::vector<QUrl> urls;

    void application_will_finish_launching() override {
        calls.push_back("will-finish");
        // The pending start action runs right after this method returns.
        manager_->execute_after_handler([this] { calls.push_back("start action"); });
        // Pushed after the action was handed over, so its place ahead of "start action" proves
        // that execute_after_handler defers the closure instead of calling it inline.
        calls.push_back("will-finish returns");
    }
    void application_did_finish_launching() override { calls.push_back("did-finish"); }
    bool application_should_handle_reopen(bool has_visible_windows) override {
        calls.push_back(has_visible_windows ? "reopen visible" : "reopen hidden");
        return true;
    }
    void application_open_urls(const std::vector<QUrl>& opened) override { urls = opened; }
    void application_will_terminate() override { calls.push_back("will-terminate"); }

private:
    ApplicationDelegateManager* manager_;
};

TEST(ApplicationDelegate, LaunchCallbacksFireOnceWhenTheRunLoopStarts) {
    ContextRef context = ContextImpl::new_(ContextOptions::default_options()).value();
    // The borrow lasts only for this statement. Keeping the guard instead of the pointer would
    // leave the manager borrowed while the run loop calls into it.
    auto* manager = &*context->application_delegate_manager.borrow_mut();
    auto delegate = std::make_shared<RecordingDelegate>(manager);
    manager->set_delegate_ref(delegate);
    EXPECT_TRUE(delegate->calls.empty());

    // The stop has to be queued before run(), which would otherwise block the test. The launch
    // callbacks still fire, because they belong to the start of the loop.
    context->run_loop.borrow()->schedule(0us, [&] { context->run_loop.borrow()->stop(); }).detach();
    context->run_loop.borrow()->run();
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"will-finish", "will-finish returns", "start action", "did-finish"}));

    manager->on_run_loop_started();  // never twice
    EXPECT_EQ(delegate->calls.size(), 4u);

    EXPECT_TRUE(manager->handle_reopen(false));
    // Four strings go in and two URLs come out: the text and the bare path, neither of which has a
    // scheme, are dropped, and the rest keep their order.
    manager->open_urls({"quillane://tasks/1", "not a url", "/plain/path", "https://example.com/x"});
    ASSERT_EQ(delegate->urls.size(), 2u);
    EXPECT_EQ(delegate->urls[0].toString(), "quillane://tasks/1");
    EXPECT_EQ(delegate->urls[1].toString(), "https://example.com/x");
    EXPECT_EQ(manager->should_terminate(), TerminateReply::Now);
}

TEST(ApplicationDelegate, TerminationShutsEveryEngineDownAndCallsTheLastEngineActionOnce) {
    auto options = ContextOptions::default_options();
    int last_engine_actions = 0;
    options.last_engine_removed_action = [&](const ContextRef&) { ++last_engine_actions; };
    ContextRef context = ContextImpl::new_(options).value();
    // Two engines, so that an action run per engine would count 2 and not the expected 1.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(context->engine_manager.borrow_mut()->create_engine(std::nullopt));
    auto* manager = &*context->application_delegate_manager.borrow_mut();
    auto delegate = std::make_shared<RecordingDelegate>(manager);
    manager->set_delegate_ref(delegate);
    manager->terminate();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"will-terminate"});
    EXPECT_TRUE(context->engine_manager.borrow()->get_all_engines().empty());
    EXPECT_EQ(last_engine_actions, 1);
}

TEST(EngineManager, PluginsRegisterInOrderAMissingClassIsNotedOnceQuietlyAndAFailingOneWarns) {
    // Static because the plug-in callbacks and the message handler capture nothing: the handler
    // must convert to a plain function pointer, and the registry is global and may hold the
    // callbacks beyond this test.
    static std::vector<std::string> registered;
    static QStringList warnings;
    static QStringList debugLines;
    registered.clear();
    warnings.clear();
    debugLines.clear();
    kit::PluginRegistry::global().registerClass("EngineManagerTestFirst",
                                                [](kit::PluginRegistrar& r) { registered.push_back(r.pluginName()); });
    kit::PluginRegistry::global().registerClass("EngineManagerTestSecond",
                                                [](kit::PluginRegistrar& r) { registered.push_back(r.pluginName()); });
    auto options = ContextOptions::default_options();
    kit::PluginRegistry::global().registerClass("EngineManagerTestBroken",
                                                [](kit::PluginRegistrar&) { throw std::runtime_error("no device"); });
    // "second" stands after both failing entries, so its registration shows that neither an absent
    // class nor an exception ends the loading.
    options.plugins = {{"first", "EngineManagerTestFirst"}, {"gone", "NoSuchPluginClass"}, {"broken", "EngineManagerTestBroken"},
                       {"second", "EngineManagerTestSecond"}};
    ContextRef context = ContextImpl::new_(options).value();

    std::vector<EngineHandle> created;
    auto notification = context->engine_manager.borrow_mut()->register_create_engine_notification(
        [&](EngineHandle handle, const UiEngine&) { created.push_back(handle); });
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) warnings << text;
        // Filtered by prefix, since unrelated debug output would otherwise break the exact
        // comparison.
        if (type == QtDebugMsg && text.startsWith("Plugin ")) debugLines << text;
    });
    const EngineHandle first = context->engine_manager.borrow_mut()->create_engine(std::nullopt).value();
    EXPECT_EQ(registered, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(warnings, QStringList{"Plugin broken for plugin EngineManagerTestBroken failed to load: no device"});
    // A plug-in without an implementation on this platform is expected: noted once per process.
    EXPECT_EQ(debugLines, QStringList{"Plugin gone for plugin NoSuchPluginClass not found"});

    // A dropped notification handle is not called any more; handles are never reused.
    { auto dropped = std::move(notification); }
    ASSERT_TRUE(context->engine_manager.borrow_mut()->remove_engine(first));
    const EngineHandle second = context->engine_manager.borrow_mut()->create_engine(std::nullopt).value();
    qInstallMessageHandler(previous);
    // The second engine loads the same list again: the absent class adds no line, while the
    // throwing one warns anew, giving 1 and 2.
    EXPECT_EQ(debugLines.size(), 1);
    EXPECT_EQ(warnings.size(), 2);
    // Only handle 1 is here, because the notification was dropped before the second engine was
    // created.
    EXPECT_EQ(created, std::vector<EngineHandle>{1});
    EXPECT_EQ(second, 2);
}

}  // namespace
}  // namespace panecraft
