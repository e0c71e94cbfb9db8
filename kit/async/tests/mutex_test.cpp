/*
 * Checks that a Mutex runs its actions one at a time in call order, and that a failure reaches
 * only the caller concerned. Each action logs its start, waits on a Completer gate and logs its
 * end, so a test decides when an action finishes and reads the order from the log. The first
 * action starts inside protect(). When it ends, a posted drain serves those queued behind it, so
 * the tests process events at that point before they look for the next start.
 */
#include "kit/async/mutex.h"

#include "kit/async/wait.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// An action that records its start, then waits until the test opens its gate.
QCoro::Task<int> gated(Log* log, std::string name, kit::Completer<int> gate) {
    // If the gate is completed with an error, the co_await below throws and no "end" entry is
    // written.
    log->push_back("start " + name);
    int value = co_await gate.future();
    log->push_back("end " + name);
    co_return value;
}

class MutexTest : public ::testing::Test {
protected:
    // Gates are numbered by the order of these calls, not by name. The stored gate and the one in
    // the lambda are copies sharing one state, so a test can open a gate before or after its
    // action starts.
    QCoro::Task<int> protect(const std::string& name) {
        kit::Completer<int> gate;
        gates_.push_back(gate);
        return mutex_.protect([this, name, gate] { return gated(&log_, name, gate); });
    }
    kit::Completer<int>& gate(std::size_t i) { return gates_.at(i); }
    static void runPosted() { QCoreApplication::processEvents(); }

    kit::Mutex mutex_;
    Log log_;
    std::vector<kit::Completer<int>> gates_;
};

// Returns -1 and fills message if the task fails; message stays untouched when it succeeds.
int errorOf(QCoro::Task<int> task, std::string* message) {
    try {
        return kit::runPostedUntilDone(std::move(task));
    } catch (const std::exception& e) {
        *message = e.what();
        return -1;
    }
}

TEST_F(MutexTest, RunsActionsOneAtATimeInCallOrderEvenWhenOneFails) {
    auto a = protect("A");
    auto b = protect("B");
    auto c = protect("C");
    EXPECT_EQ(log_, Log{"start A"});  // A starts in the caller's turn, the others wait
    EXPECT_TRUE(mutex_.isLocked());

    gate(0).completeError(std::make_exception_ptr(std::runtime_error("A failed")));
    EXPECT_EQ(log_, Log{"start A"});  // B waits for the posted drain
    runPosted();
    EXPECT_EQ(log_, (Log{"start A", "start B"}));

    gate(1).complete(2);
    // B ends and C starts within gate(1).complete(): once the drain is running it goes on without
    // another posted turn.
    EXPECT_EQ(log_, (Log{"start A", "start B", "end B", "start C"}));
    gate(2).complete(3);
    EXPECT_FALSE(mutex_.isLocked());

    std::string message;
    // A's error was kept in its own task and is thrown only here; b and c still give their values.
    EXPECT_EQ(errorOf(std::move(a), &message), -1);
    EXPECT_EQ(message, "A failed");
    EXPECT_EQ(kit::runPostedUntilDone(std::move(b)), 2);
    EXPECT_EQ(kit::runPostedUntilDone(std::move(c)), 3);
}

TEST_F(MutexTest, CallMadeWhileTheDrainRunsIsServedInTheSameDrain) {
    auto a = protect("A");
    auto b = protect("B");
    gate(0).complete(1);
    runPosted();
    ASSERT_EQ(log_.back(), "start B");

    // D is the third call of the helper, so its gate is number 2.
    auto d = protect("D");  // while the drain awaits B
    EXPECT_EQ(log_.back(), "start B");
    gate(1).complete(2);
    // D starts right after B, without another posted turn.
    EXPECT_EQ(log_, (Log{"start A", "end A", "start B", "end B", "start D"}));
    gate(2).complete(4);
    EXPECT_EQ(kit::runPostedUntilDone(std::move(d)), 4);
    EXPECT_FALSE(mutex_.isLocked());

    // A free mutex starts the next action at once again.
    auto e = protect("E");
    // No posted turn is needed, because the earlier drain has finished and the mutex is free.
    EXPECT_EQ(log_.back(), "start E");
    gate(3).complete(5);
    EXPECT_EQ(kit::runPostedUntilDone(std::move(e)), 5);
}

TEST_F(MutexTest, ActionThrowingBeforeItsTaskExistsFailsOnlyItsCaller) {
    auto a = protect("A");
    // This lambda has no co_await or co_return, so it is a plain function: the throw leaves the
    // call itself and there is no task to carry it. The mutex has to turn it into the failure of
    // the returned task and go on to C.
    auto bad = mutex_.protect(std::function<QCoro::Task<int>()>(
        []() -> QCoro::Task<int> { throw kit::StateError(QStringLiteral("no task")); }));
    auto c = protect("C");
    gate(0).complete(1);
    runPosted();
    EXPECT_EQ(log_.back(), "start C");
    // Gate 1 belongs to C, since the failing action bypassed the helper and took no number.
    gate(1).complete(3);
    std::string message;
    EXPECT_EQ(errorOf(std::move(bad), &message), -1);
    EXPECT_EQ(message, "no task");
    EXPECT_EQ(kit::runPostedUntilDone(std::move(c)), 3);
}

TEST(Mutex, VoidActionsAndQueuedWorkOutliveTheMutexObject) {
    Log log;
    kit::Completer<void> gate;
    QCoro::Task<> first, second;
    {
        kit::Mutex mutex;
        // The inner lambda gets the log and the gate as parameters, which live in its coroutine
        // frame; the closures themselves may be gone before the gate opens.
        first = mutex.protect([&]() -> QCoro::Task<> { return [](Log* l, kit::Completer<void> g) -> QCoro::Task<> {
            co_await g.future();
            l->push_back("first");
        }(&log, gate); });
        second = mutex.protect([&]() -> QCoro::Task<> { return [](Log* l) -> QCoro::Task<> {
            l->push_back("second");
            co_return;
        }(&log); });
    }
    // The mutex is already destroyed here, with "first" suspended and "second" still queued, so
    // the queue cannot live in the Mutex object alone.
    gate.complete();
    kit::runPostedUntilDone(std::move(second));
    EXPECT_EQ(log, (Log{"first", "second"}));
}

}  // namespace
