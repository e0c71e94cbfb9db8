// The clean-up after sign-out: what runs together, what after, and that a failure leaves no
// step out.
#include "ui/quillane/business_logic/app_state/clear_data_use_case.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// The push token's deletion waits for the test; it notes when it starts and ends.
class HeldPushNotifications final : public PushNotificationsService {
public:
    explicit HeldPushNotifications(std::vector<QString>& log) : log_(log) {}
    // Left uncompleted by the fake itself, so deleteToken() stays suspended until the test
    // completes it.
    kit::Completer<void> release;
    QCoro::Task<> requestPermission() override { co_return; }
    QCoro::Task<std::optional<QString>> getDeviceToken() override { co_return std::nullopt; }
    QCoro::Task<> deleteToken() override {
        // With one entry before the wait and one after it, anything logged between the two ran
        // while the deletion was pending.
        log_.push_back(QStringLiteral("token deletion started"));
        auto released = release.future();
        co_await std::move(released);
        log_.push_back(QStringLiteral("token deleted"));
    }
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override { co_return std::nullopt; }
    kit::Stream<QString> onNotificationLink() override { return kit::Stream<QString>::never(); }

private:
    std::vector<QString>& log_;
};

// Only cancelAllNotifications() leaves an entry. A clean-up that cancelled the active and pending
// ones separately would leave the log short and fail the test.
class NotedNotifications final : public LocalNotificationsService {
public:
    explicit NotedNotifications(std::vector<QString>& log) : log_(log) {}
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> requestPermissions() override { co_return; }
    QCoro::Task<int> showNotification(ShowNotificationData) override { co_return 0; }
    QCoro::Task<int> scheduleNotification(ScheduleNotificationData) override { co_return 0; }
    QCoro::Task<> cancelNotification(int) override { co_return; }
    QCoro::Task<> cancelActiveNotifications() override { co_return; }
    QCoro::Task<> cancelPendingNotifications() override { co_return; }
    QCoro::Task<> cancelAllNotifications() override {
        log_.push_back(QStringLiteral("notifications cancelled"));
        co_return;
    }
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override { co_return std::nullopt; }
    kit::Stream<QString> onNotificationLink() override { return kit::Stream<QString>::never(); }

private:
    std::vector<QString>& log_;
};

// Both rows expect the same log and the same cleared user; they differ only in whether call() ends
// with an error. That is how the test shows that a failure while clearing the data skips nothing
// after it.
TEST(ClearAccountUseCaseTest, TheTokenAndTheDataGoTogetherThenTheNotificationsThenTheReportedUser) {
    struct Case {
        const char* name;
        bool dataFails;
    };
    for (const Case& c : {Case{"every step succeeds", false}, Case{"clearing the data fails", true}}) {
        SCOPED_TRACE(c.name);
        // The fakes keep a reference to this vector, so it is declared ahead of them and outlives
        // them in each round.
        std::vector<QString> log;
        auto push = std::make_shared<HeldPushNotifications>(log);
        auto errors = std::make_shared<RecordingErrorReportingService>();
        const bool dataFails = c.dataFails;
        ClearAccountUseCase clear(
            [&log, dataFails]() -> QCoro::Task<> {
                log.push_back(QStringLiteral("data cleared"));
                if (dataFails) throw kit::StateError(QStringLiteral("database locked"));
                co_return;
            },
            push, errors, std::make_shared<NotedNotifications>(log));
        std::exception_ptr failure;
        bool done = false;
        // The coroutine captures nothing and gets what it needs as parameters, because the lambda
        // is a temporary that is gone after this statement while the coroutine is still suspended.
        // Captures would dangle; the references point to locals that outlive the wait.
        auto running = [](ClearAccountUseCase& useCase, std::exception_ptr& error, bool& finished) -> QCoro::Task<> {
            try {
                co_await useCase.call();
            } catch (...) {
                error = std::current_exception();
            }
            finished = true;
        }(clear, failure, done);
        // The task cannot finish yet, so there is nothing to wait for; a fixed number of rounds
        // gives posted work its chance to run.
        for (int round = 0; round < 50; ++round) QCoreApplication::processEvents();
        // The data is cleared while the token's deletion is still under way.
        EXPECT_EQ(log, (std::vector<QString>{"token deletion started", "data cleared"}));
        // In the second row the data has already failed by now, yet the call has not ended: the
        // error is held back until the token's deletion is over.
        EXPECT_FALSE(done);
        EXPECT_TRUE(errors->users.empty());

        push->release.complete();
        // Completing the token lets the call go on, and this runs events until the wrapper has
        // stored the outcome and set `done`.
        kit::runPostedUntilDone(std::move(running));
        EXPECT_TRUE(done);
        EXPECT_EQ(log, (std::vector<QString>{"token deletion started", "data cleared", "token deleted", "notifications cancelled"}));
        // One entry without a value: the reported user is cleared exactly once, and not before the
        // token was deleted.
        EXPECT_EQ(errors->users, (std::vector<std::optional<QString>>{std::nullopt}));
        // The wrapper keeps the exception instead of letting it escape, so it can be checked after
        // the log.
        EXPECT_EQ(failure != nullptr, c.dataFails);
    }
}

}  // namespace
}  // namespace quillane::testing
