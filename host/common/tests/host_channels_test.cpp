/*
 * Calls the host's method channels from engines launched in this process and checks what each call
 * answers. SetUp gives the context an entrypoint that creates a Caller for each engine; launch
 * waits for that Caller, and call sends one method through its messenger and runs the event loop
 * until the outcome is recorded as text. Each test keeps its HostChannels in a local variable, so
 * it is destroyed before the fixture's context and window. Window handles are resolved by a lookup
 * that knows only handle 3.
 */
#include "host/common/host_channels.h"
#include "host/common/tests/test_support.h"

#include "host/panecraft/shell/context.h"
#include "kit/async/detached.h"
#include "kit/engine/method_channel.h"
#include "kit/engine/platform_exception.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace quillane::host {
namespace {

using panecraft::Value;
using panecraft::ValueMap;
using testing::run_until;

// One engine's view of the host channels: each call's answer or error code.
struct Caller {
    explicit Caller(kit::BinaryMessenger& m) : messenger(&m) {}
    // Not owned: it belongs to the engine, which in turn keeps this Caller alive.
    kit::BinaryMessenger* messenger;
    std::vector<std::string> outcomes;  // "null", "value:<text>", "error:<code>", "missing"
    // The arguments of each "appUpdatePending" call, in order of arrival.
    std::vector<Value> update_pending;
};

class HostChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto options = panecraft::ContextOptions::default_options();
        options.last_engine_removed_action = [](const panecraft::ContextRef&) {};
        options.engine_entrypoint = [this](kit::EngineInstance& e) {
            auto caller = std::make_shared<Caller>(e.uiMessenger());
            // The engine holds the only lasting strong reference, so the handler and callers_ keep
            // weak ones and do not prolong the Caller's life.
            e.keepAlive(caller);
            std::weak_ptr<Caller> weak = caller;
            // The channel object is a temporary, so the handler has to stay registered with the
            // messenger after it is gone. Any method is answered with null, but only
            // "appUpdatePending" is recorded.
            kit::MethodChannel(e.uiMessenger(), kUpdaterChannel).setMethodCallHandler([weak](panecraft::MethodCall call) -> QCoro::Task<Value> {
                if (auto c = weak.lock(); c && call.method == "appUpdatePending") c->update_pending.push_back(call.arguments);
                co_return Value();
            });
            // Comes last, because launch waits for this list to grow: a Caller found there already
            // has its handler.
            callers_.push_back(caller);
        };
        context_.emplace(panecraft::ContextImpl::new_(options).value());
        window_.resize(300, 200);
    }
    std::shared_ptr<Caller> launch() {
        // Taken before the launch, so the new entry is found whether the entrypoint runs at once
        // or later from the event loop. This relies on launching one engine at a time.
        const std::size_t index = callers_.size();
        {
            // The mutable borrow ends with this block, before the event loop runs code that may
            // need the engine manager itself.
            auto engines = (*context_)->engine_manager.borrow_mut();
            EXPECT_TRUE(engines->launch_engine(engines->create_engine(std::nullopt).value()));
        }
        EXPECT_TRUE(run_until([&] { return callers_.size() > index; }));
        return callers_[index].lock();
    }
    std::string call(const std::shared_ptr<Caller>& c, const char* channel, std::string method, Value arguments = {}) {
        // The call has finished once the list is longer than this, so calls from one Caller are
        // made one after the other.
        const std::size_t before = c->outcomes.size();
        // The lambda is a temporary that is gone when the coroutine resumes, so it captures
        // nothing; everything it needs is passed by value and lives in the coroutine's frame.
        kit::startDetached([](std::shared_ptr<Caller> c, std::string channel, std::string method, Value arguments) -> QCoro::Task<> {
            try {
                auto pending = kit::MethodChannel(*c->messenger, channel).invokeMethod(std::move(method), std::move(arguments));
                const Value answer = co_await std::move(pending);
                // Text is recorded as it is, any other value in its debug form.
                c->outcomes.push_back(answer.is_null() ? "null" : "value:" + (answer.as_string() ? *answer.as_string() : answer.debug()));
            } catch (const kit::PlatformException& e) {
                c->outcomes.push_back("error:" + e.code());
            } catch (const kit::MissingPluginException&) {
                c->outcomes.push_back("missing");
            }
        }(c, channel, std::move(method), std::move(arguments)));
        EXPECT_TRUE(run_until([&] { return c->outcomes.size() > before; }));
        // The list is empty only if no call has ever finished, and the EXPECT above has then
        // already failed.
        return c->outcomes.empty() ? "" : c->outcomes.back();
    }
    WindowLookup lookup() {
        // Any other handle finds nothing, which is how the tests imitate a closed window.
        return [this](std::int64_t handle) -> QWidget* { return handle == 3 ? &window_ : nullptr; };
    }
    static Value handle(const char* key, Value v) { return Value(ValueMap{{Value(key), std::move(v)}}); }

    std::optional<panecraft::ContextRef> context_;
    // In launch order; an entry expires when its engine lets go of the Caller.
    std::vector<std::weak_ptr<Caller>> callers_;
    QWidget window_;
};

TEST_F(HostChannelsTest, SilentUpdateCheckTellsEveryEngineThatCalledTheChannel) {
    auto updater = HostChannels::updater(*context_);
    auto a = launch(), b = launch(), bystander = launch();
    EXPECT_EQ(call(a, kUpdaterChannel, "checkForUpdates"), "null");
    EXPECT_EQ(call(b, kUpdaterChannel, "somethingElse"), "missing");  // still counts as a caller
    // Gives a notification sent by mistake the chance to arrive before the lists are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->update_pending.empty());  // a user check sends nothing
    EXPECT_EQ(call(a, kUpdaterChannel, "probeForUpdates"), "null");
    // Both engines hear of it although only `a` asked: `b` became a caller through its unanswered
    // method.
    ASSERT_TRUE(run_until([&] { return a->update_pending.size() == 1 && b->update_pending.size() == 1; }));
    EXPECT_EQ(a->update_pending[0], Value(false));
    // This engine was launched too but never used the channel. It is checked after the others have
    // been told.
    EXPECT_TRUE(bystander->update_pending.empty());
}

TEST_F(HostChannelsTest, VisualEffectRestylesTheWindowByHandle) {
    auto channels = HostChannels::window_channels(*context_, lookup());
    auto c = launch();
    EXPECT_EQ(call(c, kVisualEffectChannel, "enableAppCornerRadius", handle("windowHandle", Value(3))), "null");
    EXPECT_EQ(window_.property("quillaneCornerRadius").toInt(), kAppCornerRadius);
    EXPECT_TRUE(window_.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window_.size(), QSize(300, 200));
    EXPECT_EQ(call(c, kVisualEffectChannel, "disableAppCornerRadius", handle("windowHandle", Value(3))), "null");
    // toInt also gives 0 for a property that is not set, so this accepts a cleared property as
    // well as a zero.
    EXPECT_EQ(window_.property("quillaneCornerRadius").toInt(), 0);
    EXPECT_FALSE(window_.testAttribute(Qt::WA_TranslucentBackground));
    // Here the handle is the first element of a list instead of a map entry; both forms are
    // accepted.
    EXPECT_EQ(call(c, kVisualEffectChannel, "enableQuickCommandWindow", Value(Value::List{Value(3)})), "null");
    EXPECT_TRUE(window_.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt::Tool consists of several bits, and testFlag is true only if all of them are set.
    EXPECT_TRUE(window_.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The quick command window follows its content: its size is not fixed.
    window_.resize(624, 320);
    // Qt keeps a resize within the minimum and maximum size, so a fixed size would show up here.
    EXPECT_EQ(window_.size(), QSize(624, 320));
    EXPECT_EQ(window_.property("quillaneCornerRadius").toInt(), kQuickCommandCornerRadius);
    // A closed window answers null; a float is not a handle; unknown methods are not answered.
    EXPECT_EQ(call(c, kVisualEffectChannel, "enableWindowBlur", handle("windowHandle", Value(9))), "null");
    // 3.0 equals the known handle in number, so only its type can cause the refusal.
    EXPECT_EQ(call(c, kVisualEffectChannel, "enableWindowBlur", handle("windowHandle", Value(3.0))), "error:invalid_arguments");
    EXPECT_EQ(call(c, kVisualEffectChannel, "blurEverything", handle("windowHandle", Value(3))), "missing");
}

TEST_F(HostChannelsTest, FileDialogAndEmojiPickerAnswerTheirErrors) {
    auto channels = HostChannels::window_channels(*context_, lookup());
    auto c = launch();
    // The lookup does not know handle 7, so the call ends with an error before any dialog is
    // shown.
    EXPECT_EQ(call(c, kFileOpenDialogChannel, "showFileOpenDialog", handle("parentWindow", Value(7))), "error:no_window");
    // Unlike the visual effect channel, this one and the emoji picker answer an unknown method
    // with an error of their own instead of leaving it unanswered.
    EXPECT_EQ(call(c, kFileOpenDialogChannel, "open"), "error:invalid_method");
    const Value rect = Value(std::vector<std::int32_t>{1, 2, 300, 40});
    EXPECT_EQ(call(c, kEmojiPickerChannel, "showEmojiPicker", handle("rect", rect)), "null");
    // Three numbers where the accepted call gave four, and in a general list instead of a vector
    // of 32-bit integers.
    EXPECT_EQ(call(c, kEmojiPickerChannel, "showEmojiPicker", handle("rect", Value(Value::List{Value(1), Value(2), Value(3)}))),
              "error:invalid_arguments");
    EXPECT_EQ(call(c, kEmojiPickerChannel, "pick"), "error:invalid_method");
}

}  // namespace
}  // namespace quillane::host
