/*
 * Tests the debouncer that collects changes to items and runs them in batches, on a fake clock so
 * that no test waits for real time. Queued actions write their text to `log`, the callbacks record
 * item ids in `completed` and `failed`, and the error hook collects exceptions that nobody
 * awaited. Each test queues actions, then flushes by advancing the clock, calling sync() or
 * closing, and compares these records.
 */
#include "ui/quillane/ui/task_list/item_action_debouncer.h"

#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
namespace {

struct DebouncerFixture : ::testing::Test {
    kit::FakeClock clock;
    QStringList log;
    QStringList completed;
    QStringList failed;
    std::vector<std::exception_ptr> reported;
    // Declared after `reported` so that it is destroyed first: the hook's lambda writes to that
    // vector through `this`.
    kit::ErrorHookScope hook{[this](std::exception_ptr e) { reported.push_back(e); }};

    // Overwrites `completed` and `failed` even when `extra` sets them, so a test can add only
    // other callbacks, such as `retry`.
    std::shared_ptr<ItemActionDebouncer> make(ItemActionDebouncer::Callbacks extra = {}) {
        ItemActionDebouncer::Callbacks callbacks = std::move(extra);
        callbacks.completed = [this](const QString& id) { completed << id; };
        callbacks.failed = [this](const QString& id, std::optional<DebounceAspect>, std::exception_ptr) { failed << id; };
        return ItemActionDebouncer::create(clock, std::move(callbacks));
    }
    ItemActionDebouncer::Action note(QString text) {
        return [this, text]() -> QCoro::Task<> {
            log << text;
            co_return;
        };
    }
    // The co_return is never reached, but it makes the lambda a coroutine. The exception is
    // therefore stored in the returned task and surfaces where that is awaited, instead of being
    // thrown by the call itself.
    ItemActionDebouncer::Action fail(QString text, std::exception_ptr error) {
        return [this, text, error]() -> QCoro::Task<> {
            log << text;
            std::rethrow_exception(error);
            co_return;
        };
    }
};

TEST_F(DebouncerFixture, FlushesOneSecondAfterTheLastChangeKeepingOneActionPerItemAndAspect) {
    auto debouncer = make();
    debouncer->updateItem(note("title a 1"), DebounceAspect::title, "a");
    clock.elapse(900ms);
    // Replaces "title a 1", which has the same item and aspect. The two label changes below have
    // no aspect, so neither replaces the other and both run.
    debouncer->updateItem(note("title a 2"), DebounceAspect::title, "a");
    debouncer->updateItem(note("due a"), DebounceAspect::dueDate, "a");
    debouncer->updateItem(note("label b x"), std::nullopt, "b");
    debouncer->updateItem(note("label b y"), std::nullopt, "b");
    // The last change came at 900 ms, so the flush is due at 1900 ms. This step stops at 1899 ms,
    // and the next millisecond triggers it.
    clock.elapse(999ms);
    EXPECT_TRUE(log.isEmpty()) << "the timer restarts on every change, shared by all items";
    clock.elapse(1ms);
    EXPECT_EQ(log, (QStringList{"title a 2", "due a", "label b x", "label b y"}));
    // Four actions ran but each item is reported once, after its whole share of the batch.
    EXPECT_EQ(completed, (QStringList{"a", "b"}));
    EXPECT_FALSE(debouncer->hasPending());
}

TEST_F(DebouncerFixture, AFailedActionDoesNotStopTheRestOfItsBatchAndTheFirstFailureLeavesSync) {
    auto debouncer = make();
    auto first = std::make_exception_ptr(kit::StateError("first"));
    auto second = std::make_exception_ptr(kit::StateError("second"));
    debouncer->updateItem(fail("title a", first), DebounceAspect::title, "a");
    debouncer->updateItem(note("title b"), DebounceAspect::title, "b");
    debouncer->updateItem(fail("title c", second), DebounceAspect::title, "c");
    try {
        kit::runPostedUntilDone(debouncer->sync());
        FAIL() << "sync succeeded";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()).contains("first"), true);
    }
    EXPECT_EQ(log, (QStringList{"title a", "title b", "title c"}));
    EXPECT_EQ(failed, (QStringList{"a", "c"}));
    EXPECT_EQ(completed, (QStringList{"b"}));
    // Only one error can leave through sync(), so "second" must reach the hook, as the very same
    // exception pointer.
    ASSERT_EQ(reported.size(), 1u) << "the later failure is reported on its own";
    EXPECT_EQ(reported[0], second);
}

TEST_F(DebouncerFixture, AChangeQueuedWhileAFlushRunsJoinsTheNextBatchAndKeepsItsItemOpen) {
    auto debouncer = make();
    kit::Completer<void> gate;
    // A QCoro task can be moved but not copied; the shared pointer lets the lambda that awaits it
    // stay copyable.
    auto future = std::make_shared<QCoro::Task<>>(gate.future());
    debouncer->updateItem(
        [this, future]() -> QCoro::Task<> {
            log << "title a 1";
            co_await std::move(*future);
        },
        DebounceAspect::title, "a");
    // The action runs up to its wait on the gate before startDetached returns, so the log can be
    // checked without an event loop turn. From here the first flush stays open until the gate
    // completes.
    kit::startDetached(debouncer->sync());
    ASSERT_EQ(log, QStringList{"title a 1"});
    debouncer->updateItem(note("title a 2"), DebounceAspect::title, "a");
    kit::startDetached(debouncer->sync());
    EXPECT_EQ(log, QStringList{"title a 1"}) << "the second flush waits for the lock";
    gate.complete();
    // Lets the posted continuations run: the first flush ends, and the waiting one then takes
    // "title a 2".
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (QStringList{"title a 1", "title a 2"}));
    EXPECT_EQ(completed, QStringList{"a"}) << "done only once, after the batch holding the later change";
}

TEST_F(DebouncerFixture, AnActionTheRetryRuleAcceptsIsQueuedOnceMore) {
    ItemActionDebouncer::Callbacks callbacks;
    callbacks.retry = [](const QString&, std::optional<DebounceAspect> aspect, std::exception_ptr, int retries) {
        // Accepts only a title that has not been retried yet, so the failed completion is dropped
        // at once and the title is dropped after its second run.
        return aspect == DebounceAspect::title && retries == 0;
    };
    auto debouncer = make(std::move(callbacks));
    auto lost = std::make_exception_ptr(kit::StateError("lost"));
    debouncer->updateItem(fail("title a", lost), DebounceAspect::title, "a");
    debouncer->updateItem(fail("completed a", lost), DebounceAspect::completed, "a");
    EXPECT_THROW(kit::runPostedUntilDone(debouncer->sync()), kit::StateError);
    EXPECT_EQ(log, (QStringList{"title a", "completed a"}));
    EXPECT_TRUE(debouncer->hasPending()) << "the title goes again";
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_TRUE(debouncer->timerActive());
    clock.elapse(1s);
    EXPECT_EQ(log, (QStringList{"title a", "completed a", "title a"})) << "once more only, and never the completion";
    EXPECT_FALSE(debouncer->hasPending());
    // Three runs failed but only two are recorded: the title's first failure led to a retry and
    // was not reported as failed.
    EXPECT_EQ(failed, (QStringList{"a", "a"}));
}

TEST_F(DebouncerFixture, ClosingSendsWhatIsPendingAtOnceWithoutCallingBack) {
    auto debouncer = make();
    debouncer->updateItem(note("title a"), DebounceAspect::title, "a");
    // Observes the debouncer without owning it, to show below that neither a timer nor a finished
    // action still holds it after the reset.
    std::weak_ptr<ItemActionDebouncer> weak = debouncer;
    debouncer->close();
    debouncer.reset();
    EXPECT_EQ(log, QStringList{"title a"});
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    // Passes the one-second delay to show that the action sent by close() does not run a second
    // time.
    clock.elapse(2s);
    EXPECT_EQ(log, QStringList{"title a"});
}

TEST(DebounceAspectTest, NamesItsValues) {
    EXPECT_EQ(debounceAspectName(DebounceAspect::persist), "DebounceAspect.persist");
    EXPECT_EQ(debounceAspectName(DebounceAspect::dueDate), "DebounceAspect.dueDate");
}

}  // namespace
}  // namespace quillane
