// The wait for what a helper holds in memory only, against a served "waitUntilStored".
#include "ui/quillane/ipc/held_until_stored.h"

#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"

#include <memory>
#include <string>
#include <vector>

namespace quillane::testing {
namespace {

// A helper's "Held" channel: each "waitUntilStored" is kept with its ids until the test answers
// or fails it.
struct StoringHelper {
    explicit StoringHelper(EngineContext& context) : channel(context, "Held") {
        channel.setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> {
            if (call.method != "waitUntilStored") throw kit::StateError("Unknown method");
            waits.push_back(ipcValueToJson(call.arguments));
            answers.push_back(std::make_shared<kit::Completer<IpcValue>>());
            auto answer = answers.back();
            co_return co_await answer->future();
        });
    }
    ServerMethodChannel channel;
    std::vector<kit::Json> waits;
    std::vector<std::shared_ptr<kit::Completer<IpcValue>>> answers;
};

// A window's items held by its helpers: each id with the helper that holds it.
struct HeldByHelpers {
    struct Item {
        QString id;
        std::int64_t helper = 0;
    };
    std::int64_t helper = 0;
    std::vector<Item> items;
    std::vector<std::int64_t> gatheredFor;
    std::vector<QString> landed;

    HeldItems gather(std::int64_t of) {
        gatheredFor.push_back(of);
        HeldItems held;
        for (const auto& item : items)
            if (item.helper == of) held.ids.push_back(item.id);
        held.letGo = [this, ids = held.ids] {
            for (const auto& id : ids) {
                landed.push_back(id);
                std::erase_if(items, [&](const Item& item) { return item.id == id; });
            }
        };
        return held;
    }
};

kit::Json idsWaitedFor(std::initializer_list<const char*> ids) {
    kit::Json list = kit::Json::array();
    for (const char* id : ids) list.push_back(id);
    return kit::Json{{"ulids", list}};
}

QCoro::Task<bool> ended(QCoro::Task<> waiting) {
    co_await std::move(waiting);
    co_return true;
}

class HeldUntilStoredTest : public IpcFixture {
protected:
    Outcome<bool> startWaiting(HeldByHelpers& held) {
        auto waiting = waitUntilHeldItemsAreStored(
            channel, QStringLiteral("ulids"), [&held] { return held.helper; }, [&held](std::int64_t of) { return held.gather(of); });
        return start(ended(std::move(waiting)));
    }

    StoringHelper helper{*server_};
    std::shared_ptr<ClientMethodChannel> channel = std::make_shared<ClientMethodChannel>(startClient(), "Held");
};

// Each round waits on the items the current helper holds and lets exactly those go once it
// answered; what it came to hold meanwhile is the next round's; nothing held ends the wait.
TEST_F(HeldUntilStoredTest, TheCurrentHelpersItemsGoRoundByRoundOnceItSaysTheyLanded) {
    HeldByHelpers held;
    held.helper = 2;
    held.items = {{"a", 2}, {"old", 1}, {"b", 2}};
    auto waited = startWaiting(held);
    pump();
    ASSERT_EQ(helper.waits.size(), 1u);
    EXPECT_EQ(helper.waits[0], idsWaitedFor({"a", "b"}));
    EXPECT_TRUE(held.landed.empty());
    EXPECT_FALSE(waited.done());

    held.items.push_back({"c", 2});
    helper.answers[0]->complete(IpcValue());
    pump();
    EXPECT_EQ(held.landed, (std::vector<QString>{"a", "b"}));
    ASSERT_EQ(helper.waits.size(), 2u);
    EXPECT_EQ(helper.waits[1], idsWaitedFor({"c"}));

    helper.answers[1]->complete(IpcValue());
    pump();
    ASSERT_TRUE(waited.done());
    EXPECT_FALSE(*waited.error);
    EXPECT_EQ(held.landed, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(held.gatheredFor, (std::vector<std::int64_t>{2, 2, 2}));
    EXPECT_EQ(helper.waits.size(), 2u);
    ASSERT_EQ(held.items.size(), 1u);
    EXPECT_EQ(held.items[0].id, "old");
}

// A wait that ends with its helper lets nothing go (the items went again to the next helper)
// and asks nothing more; with nothing held it asks nothing at all.
TEST_F(HeldUntilStoredTest, AWaitEndedByItsHelpersGoingLetsNothingGo) {
    enum class Ending { answeredAfterAnotherHelperCame, refused, helperDied };
    for (const Ending ending : {Ending::answeredAfterAnotherHelperCame, Ending::refused, Ending::helperDied}) {
        SCOPED_TRACE(static_cast<int>(ending));
        HeldByHelpers held;
        held.items = {{"a", 0}};
        const std::size_t asked = helper.waits.size();
        auto waited = startWaiting(held);
        pump();
        ASSERT_EQ(helper.waits.size(), asked + 1);
        switch (ending) {
        case Ending::answeredAfterAnotherHelperCame:
            held.helper = 1;
            helper.answers.back()->complete(IpcValue());
            break;
        case Ending::refused:
            helper.answers.back()->completeError(std::make_exception_ptr(kit::StateError("No such store")));
            break;
        case Ending::helperDied:
            killServer();
            break;
        }
        pump();
        ASSERT_TRUE(waited.done());
        EXPECT_FALSE(*waited.error);
        EXPECT_TRUE(held.landed.empty());
        EXPECT_EQ(held.items.size(), 1u);
        EXPECT_EQ(helper.waits.size(), asked + 1);
        EXPECT_EQ(held.gatheredFor, std::vector<std::int64_t>{0});
    }

    HeldByHelpers nothing;
    nothing.items = {{"other", 5}};
    auto waited = startWaiting(nothing);
    pump();
    ASSERT_TRUE(waited.done());
    EXPECT_TRUE(nothing.landed.empty());
    EXPECT_EQ(nothing.gatheredFor, std::vector<std::int64_t>{0});
}

}  // namespace
}  // namespace quillane::testing
