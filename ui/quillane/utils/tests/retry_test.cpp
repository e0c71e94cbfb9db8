/*
 * Drives `retry` on a fake clock with a seeded random source, so waits pass without real time.
 * `failing` builds an action that logs the fake time of its attempts in `attemptsAt`, and `run`
 * starts the task and moves the clock until it ends. The cases then read the number and spacing of
 * the attempts, next to the value or exception that came out.
 */
#include "ui/quillane/utils/retry.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/random.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class Transient : public kit::Exception {
public:
    using kit::Exception::Exception;
};

// The type behind an exception_ptr shows only by rethrowing it. The pointer must not be null, so
// callers test it first.
bool isTransient(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Transient&) {
        return true;
    } catch (...) {
        return false;
    }
}

class RetryTest : public ::testing::Test {
protected:
    std::int64_t elapsedMs() const { return (clock.nowMicros() - start) / 1000; }

    // An action that fails with `failure` the first `failures` times, recording when it ran.
    std::function<QCoro::Task<int>()> failing(int failures, std::function<void()> failure) {
        // The coroutine reads its captures from the closure, so the function object must live
        // until the task ends.
        return [this, failures, failure]() -> QCoro::Task<int> {
            attemptsAt.push_back(elapsedMs());
            // The attempt is logged before it can fail, so the size is this attempt's number: with
            // `failures` = 2, attempts 1 and 2 throw and the third returns 3.
            if (static_cast<int>(attemptsAt.size()) <= failures) failure();
            co_return static_cast<int>(attemptsAt.size());
        };
    }

    // Runs the task to its end on the fake clock, a minute at a time.
    template <class T>
    std::pair<std::optional<T>, std::exception_ptr> run(QCoro::Task<T> task) {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        // The lambda captures nothing and takes its inputs as parameters, because the closure is a
        // temporary that is gone before the coroutine resumes. The references point at locals of
        // `run`, so the task has to end before `run` returns.
        kit::startDetached([](QCoro::Task<T> inner, std::optional<T>& v, std::exception_ptr& e, bool& d) -> QCoro::Task<> {
            try {
                v = co_await inner;
            } catch (...) {
                e = std::current_exception();
            }
            d = true;
        }(std::move(task), value, error, done));
        // At most 100 minutes of fake time, so a task that never ends fails the check below
        // instead of hanging the test.
        for (int i = 0; i < 100 && !done; ++i) clock.elapse(60s);
        EXPECT_TRUE(done);
        return {value, error};
    }

    kit::FakeClock clock;
    // Declared after the clock it refers to: members are destroyed in reverse order, so the scope
    // ends first.
    kit::ClockScope scope{clock, clock};
    kit::SeededRandom seeded{7};
    kit::RandomScope randomScope{seeded};
    const std::int64_t start = clock.nowMicros();
    std::vector<std::int64_t> attemptsAt;
};

TEST_F(RetryTest, WaitsTwoHundredMillisecondsTimesTwoToTheNWithinAQuarter) {
    RetryOptions options;
    options.maxAttempts = 3;
    std::vector<std::exception_ptr> retried;
    const auto [value, error] = run(retry<int>(failing(2, [] { throw Transient(QStringLiteral("later")); }), options, isTransient,
                                               [&](const std::exception_ptr& e) { retried.push_back(e); }));
    ASSERT_FALSE(error);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(attemptsAt.size(), 3u);
    EXPECT_EQ(retried.size(), 2u);
    const std::int64_t first = attemptsAt[1] - attemptsAt[0];
    const std::int64_t second = attemptsAt[2] - attemptsAt[1];
    // The first wait is 200 ms * 2 = 400 ms, give or take a quarter: 300 to 500. The second
    // doubles to 800 ms, which gives 600 to 1000.
    EXPECT_GE(first, 300);
    EXPECT_LE(first, 500);
    EXPECT_GE(second, 600);
    EXPECT_LE(second, 1000);
}

TEST_F(RetryTest, GivesUpAfterMaxAttemptsWithTheLastFailure) {
    RetryOptions options;
    options.maxAttempts = 3;
    const auto [value, error] = run(retry<int>(failing(10, [] { throw Transient(QStringLiteral("still")); }), options, isTransient));
    EXPECT_FALSE(value);
    EXPECT_TRUE(error && isTransient(error));
    EXPECT_EQ(attemptsAt.size(), 3u);
}

TEST_F(RetryTest, AFailureRetryIfRefusesEndsAtOnce) {
    const auto [value, error] = run(retry<int>(failing(10, [] { throw kit::StateError(QStringLiteral("no")); }), RetryOptions{}, isTransient));
    EXPECT_FALSE(value);
    EXPECT_TRUE(error);
    EXPECT_EQ(attemptsAt.size(), 1u);
}

TEST_F(RetryTest, DelaysAreCappedAtTheMaximum) {
    const RetryOptions options;
    for (int attempt = 1; attempt <= 12; ++attempt) {
        const auto delay = options.delayAfter(attempt);
        EXPECT_LE(delay, kit::Micros(30s)) << attempt;
        // At attempt 9 the uncapped wait is 200 ms * 512 = 102.4 s. Even a quarter less, 76.8 s,
        // is over the cap, so the result must be exactly 30 s.
        if (attempt >= 9) {
            EXPECT_EQ(delay, kit::Micros(30s)) << attempt;
        }
    }
}

}  // namespace
}  // namespace quillane
