#include "ui/quillane/utils/bytes_chunker.h"
#include "ui/quillane/utils/cancellable_delayer.h"
#include "ui/quillane/utils/debouncer.h"
#include "ui/quillane/utils/throttler.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class TimingTest : public ::testing::Test {
protected:
    // Milliseconds of fake time since the test started.
    std::int64_t elapsedMs() const { return (clock.nowMicros() - start) / 1000; }
    std::function<void()> record(const char* name) {
        return [this, name] { runs.emplace_back(name, elapsedMs()); };
    }

    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    const std::int64_t start = clock.nowMicros();
    std::vector<std::pair<std::string, std::int64_t>> runs;
};

using Runs = std::vector<std::pair<std::string, std::int64_t>>;

TEST_F(TimingTest, ThrottlerRunsAtOnceAndDropsCallsForThreeSeconds) {
    Throttler throttler;
    throttler.call(record("a"));
    clock.elapse(2999ms);
    throttler.call(record("b"));
    clock.elapse(1ms);
    throttler.call(record("c"));
    clock.elapse(10s);
    EXPECT_EQ(runs, (Runs{{"a", 0}, {"c", 3000}}));
}

TEST_F(TimingTest, CancellableDelayerRunsTheFirstActionAfterTheDelay) {
    CancellableDelayer delayer;
    delayer.call(record("a"));
    clock.elapse(50ms);
    delayer.call(record("b"));
    clock.elapse(1s);
    EXPECT_EQ(runs, (Runs{{"a", 100}}));

    delayer.call(record("c"));
    clock.elapse(50ms);
    delayer.cancel();
    clock.elapse(1s);
    delayer.call(record("d"));
    clock.elapse(1s);
    EXPECT_EQ(runs, (Runs{{"a", 100}, {"d", 2200}}));
}

TEST_F(TimingTest, DebouncerRunsTheLastActionOneQuietPeriodAfterTheLastCall) {
    Debouncer debouncer(400ms);
    debouncer.call(record("a"));
    clock.elapse(300ms);
    debouncer.call(record("b"));
    clock.elapse(300ms);
    debouncer.call(record("c"));
    EXPECT_TRUE(debouncer.isActive());
    clock.elapse(399ms);
    EXPECT_TRUE(runs.empty());
    clock.elapse(1ms);
    EXPECT_EQ(runs, (Runs{{"c", 1000}}));
    EXPECT_FALSE(debouncer.isActive());

    debouncer.call(record("d"));
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isActive());
    clock.elapse(1s);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TimingTest, DisposedDebouncerRefusesUseAndNeverRuns) {
    Debouncer debouncer(100ms);
    debouncer.call(record("a"));
    debouncer.dispose();
    EXPECT_FALSE(debouncer.isActive());
    clock.elapse(1s);
    EXPECT_TRUE(runs.empty());

    const std::function<void()> operations[] = {
        [&] { debouncer.call(record("b")); }, [&] { debouncer.cancel(); },
        [&] { debouncer.dispose(); }};
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const kit::StateError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Debouncer is already disposed"));
        }
    }
}

TEST_F(TimingTest, DestroyedOwnersLeaveNoTimerBehind) {
    {
        Debouncer debouncer(100ms);
        debouncer.call(record("debounced"));
        CancellableDelayer delayer;
        delayer.call(record("delayed"));
    }
    clock.elapse(1s);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(TimingTest, ActionErrorGoesToTheErrorHookNotTheEventLoop) {
    std::vector<QString> reported;
    kit::ErrorHookScope hook([&](std::exception_ptr error) {
        reported.push_back(kit::describeException(error));
    });
    Debouncer debouncer(100ms);
    debouncer.call([] { throw std::runtime_error("boom"); });
    clock.elapse(100ms);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("boom")));
    debouncer.call(record("again"));
    clock.elapse(100ms);
    EXPECT_EQ(runs, (Runs{{"again", 200}}));
}

TEST(BytesChunkerTest, CutsIntoChunksOf4096AndFlushesTheRest) {
    QList<QByteArray> chunks;
    BytesChunker chunker([&](QByteArray chunk) { chunks.append(chunk); });
    QByteArray input(10'000, Qt::Uninitialized);
    for (int i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i % 251);

    chunker.add(input.first(3000));
    EXPECT_TRUE(chunks.isEmpty());
    chunker.add(input.sliced(3000));
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0], input.first(4096));
    EXPECT_EQ(chunks[1], input.sliced(4096, 4096));
    chunker.flush();
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[2], input.sliced(8192));
    EXPECT_EQ(chunks[2].size(), 1808);
    chunker.flush();
    EXPECT_EQ(chunks.size(), 3);

    chunker.add(input.first(4096));
    ASSERT_EQ(chunks.size(), 4);
    EXPECT_EQ(chunks[3], input.first(4096));
}

}  // namespace
}  // namespace quillane
