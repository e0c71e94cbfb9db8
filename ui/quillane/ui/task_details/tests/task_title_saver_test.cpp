/*
 * Drives a TaskTitleSaver on a fake clock and checks which titles reach its save callback and
 * when. The fixture's callback records each save with the milliseconds elapsed since the fixture
 * was built, so a test types with saveLater, moves time with elapse and compares the whole list.
 * Nothing sleeps: a delay passes when a test advances the clock. The failure test builds its own
 * saver, because it needs a callback that throws and an error hook.
 */
#include "ui/quillane/ui/task_details/task_title_saver.h"

#include "kit/async/clock.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillane {
namespace {

using namespace std::chrono_literals;

struct Save {
    QString taskId;
    QString title;
    std::optional<DocumentIdentifier> source;
    std::int64_t atMs;
    // Lets EXPECT_EQ compare whole lists of saves, time included.
    bool operator==(const Save&) const = default;
};

class TaskTitleSaverTest : public ::testing::Test {
protected:
    std::int64_t elapsedMs() const { return (clock.nowMicros() - start) / 1000; }

    kit::FakeClock clock;
    // Members are built in this order and destroyed in reverse. The fake clock is in scope before
    // the saver exists, and `saves`, which the saver's callback appends to, outlives the saver.
    kit::ClockScope scope{clock, clock};
    const std::int64_t start = clock.nowMicros();
    std::vector<Save> saves;
    TaskTitleSaver saver{[this](QString taskId, QString title, std::optional<DocumentIdentifier> source) -> QCoro::Task<> {
        saves.push_back({taskId, title, source, elapsedMs()});
        co_return;
    }};
};

// A stand-in for a details page's view model: it reaches the saver and is gone before the save.
struct PageLike {
    TaskTitleSaver* saver;
    QString taskId;
    void typed(const QString& title) { saver->saveLater(taskId, title); }
};

TEST_F(TaskTitleSaverTest, TypingQuicklySavesTheLastTitleOnce400MsAfterTheLastKey) {
    saver.saveLater("t1", "B");
    clock.elapse(200ms);
    saver.saveLater("t1", "Bu");
    clock.elapse(399ms);
    saver.saveLater("t1", "Buy");
    EXPECT_TRUE(saver.isPending("t1"));
    clock.elapse(399ms);
    EXPECT_TRUE(saves.empty());
    clock.elapse(1ms);
    // The last key came at 200 + 399 = 599 ms, so the save is due at 999. The 399 ms step before
    // it ended at 998, when nothing had been saved yet.
    EXPECT_EQ(saves, (std::vector<Save>{{"t1", "Buy", std::nullopt, 999}}));
    EXPECT_FALSE(saver.isPending("t1"));
    clock.elapse(2s);
    EXPECT_EQ(saves.size(), 1u);

    // The same task typed again later is a new save.
    saver.saveLater("t1", "Buy milk");
    clock.elapse(400ms);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].title, "Buy milk");
}

TEST_F(TaskTitleSaverTest, TitlesOfDifferentTasksWithin400MsAreAllSaved) {
    // Two pages' headers and two subtask lines of one page's notes, typed in turn.
    const auto notes = DocumentIdentifier::task("parent");
    saver.saveLater("header-a", "A");
    clock.elapse(100ms);
    saver.saveLater("header-b", "B");
    clock.elapse(100ms);
    saver.saveLater("sub-1", "one", notes);
    clock.elapse(100ms);
    saver.saveLater("sub-2", "two", notes);
    clock.elapse(1s);
    // The titles were typed at 0, 100, 200 and 300 ms, and each waits its own 400 ms. A single
    // timer shared by all tasks would lose the earlier titles.
    EXPECT_EQ(saves, (std::vector<Save>{{"header-a", "A", std::nullopt, 400},
                                        {"header-b", "B", std::nullopt, 500},
                                        {"sub-1", "one", notes, 600},
                                        {"sub-2", "two", notes, 700}}));
}

TEST_F(TaskTitleSaverTest, ASavePendingWhenItsPageClosesIsStillSent) {
    {
        // The page dies at the end of this block, before any time has passed, so the save cannot
        // depend on it.
        auto page = std::make_unique<PageLike>(PageLike{&saver, "t1"});
        page->typed("Call Anna");
    }
    clock.elapse(400ms);
    EXPECT_EQ(saves, (std::vector<Save>{{"t1", "Call Anna", std::nullopt, 400}}));
}

TEST_F(TaskTitleSaverTest, FlushSavesEveryPendingTitleNowAndOnlyOnce) {
    saver.saveLater("t1", "one");
    saver.saveLater("t2", "two");
    saver.flush();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_FALSE(saver.isPending("t1"));
    // Well past the 400 ms delay, so a timer that survived the flush would show up as a third
    // save.
    clock.elapse(1s);
    EXPECT_EQ(saves.size(), 2u);
}

TEST_F(TaskTitleSaverTest, AFailedSaveReachesTheErrorHookAndLaterSavesStillRun) {
    std::vector<QString> errors;
    int calls = 0;
    // The hooks refer to `errors` and `calls`, which are therefore declared first and outlive this
    // saver.
    TaskTitleSaver failing(
        [&calls](QString, QString title, std::optional<DocumentIdentifier>) -> QCoro::Task<> {
            ++calls;
            // Thrown inside a coroutine, so the exception travels in the returned task instead of
            // leaving the call. The count is already raised by then, which is why two calls are
            // expected although one fails.
            if (title == "bad") throw std::runtime_error("offline");
            co_return;
        },
        nullptr,
        [&errors](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors.push_back(QString::fromUtf8(e.what()));
            }
        });
    failing.saveLater("t1", "bad");
    clock.elapse(400ms);
    failing.saveLater("t1", "good");
    clock.elapse(400ms);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(errors, (std::vector<QString>{"offline"}));
}

}  // namespace
}  // namespace quillane
