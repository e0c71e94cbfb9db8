// A value a window's stream delivers reaches each of its listeners as it was read, without a copy
// on the way: a page of 100,000 tasks arrives as megabytes of values, and a copy of them is that
// much more memory at the window's peak. Counted through this executable's operator new (it is
// linked on its own), which tells how many blocks of one size are live.
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Each block carries its size in front of it; those of the watched size are counted while live.
constexpr std::size_t kCountedHeader = 16;
std::atomic<std::size_t> countedSize{0};
std::atomic<int> countedLive{0};

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size + kCountedHeader);
    if (!block) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    if (size != 0 && size == countedSize.load(std::memory_order_relaxed)) countedLive.fetch_add(1, std::memory_order_relaxed);
    return static_cast<char*>(block) + kCountedHeader;
}

void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    char* block = static_cast<char*>(pointer) - kCountedHeader;
    const std::size_t size = *reinterpret_cast<std::size_t*>(block);
    if (size != 0 && size == countedSize.load(std::memory_order_relaxed)) countedLive.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace quillane::testing {
namespace {

using panecraft::Value;
using panecraft::ValueMap;

class StreamValuesTest : public IpcFixture {};

// The helper streams a list of 61 values to a window's stream with two listeners: each listener,
// as it is given the list, finds one list of that size live in the process beside those live
// before, the one read from the message (and the same object both times).
TEST_F(StreamValuesTest, AStreamsValueReachesItsListenersAsItWasReadWithoutACopy) {
    constexpr int kItems = 61;
    ServerMethodChannel server(*server_, "Values");
    std::vector<ServerEventSinkPtr> listens;
    server.setEventSinkHandlers([&](const ServerEventSinkPtr& sink) { listens.push_back(sink); }, [](const ServerEventSinkPtr&) {});
    EngineContext& client = startClient();
    ClientMethodChannel channel(client, "Values");
    const kit::Stream<IpcValue> stream = channel.receiveBroadcastStream("watch", ValueMap{{"id", "a"}});
    struct Seen {
        int live;
        const IpcValue* value;
    };
    std::vector<Seen> seen;
    const auto listener = [&](const IpcValue& value) {
        if (value.as_list() && value.as_list()->size() == std::size_t(kItems)) seen.push_back({countedLive.load(), &value});
    };
    const kit::Subscription first = stream.listen(listener);
    const kit::Subscription second = stream.listen(listener);
    pump();
    ASSERT_EQ(listens.size(), 1u) << "one server stream for both listeners";

    // The list sent grows to 64 places as it is made; the one read from the message has 61.
    countedSize = sizeof(Value) * std::size_t(kItems);
    const int before = countedLive.load();
    Value::List items;
    for (int i = 0; i < kItems; ++i) items.emplace_back(ValueMap{{"id", "task-" + std::to_string(i)}, {"order", i}});
    ASSERT_NE(items.capacity(), std::size_t(kItems));
    listens[0]->add(Value(std::move(items)));
    pump();
    countedSize = 0;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].live, before + 1) << "the list read from the message, and no copy of it";
    EXPECT_EQ(seen[1].live, before + 1);
    EXPECT_EQ(seen[0].value, seen[1].value);
}

}  // namespace
}  // namespace quillane::testing
