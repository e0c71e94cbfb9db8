/*
 * Test doubles that append a short text to a shared Log when they are called, so a test can
 * compare the order of calls across several objects in one list. Failures are set up through
 * public counters and queues that are used up one per call, after which the calls succeed again.
 * Connection status, required version and maintenance mode sit in public subjects, so a test can
 * push a value and have both the getters and the streams show it. The socket alone carries work
 * from one call to another: a hanging connect() is ended by a later disconnect().
 */
#pragma once

// Fakes of what the connection's life drives: the socket, the monitor, the catch-up's steps and
// the job queue, each recording what it was asked in one shared log.
#include "kit/async/behavior_subject.h"
#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace quillane::testing {

struct Log {
    QStringList entries;
    // Compares whole entries, so counting "connect" does not include "disconnect".
    int count(const QString& entry) const { return static_cast<int>(entries.count(entry)); }
};

class FakeSocket final : public QuillaneUserSocket {
public:
    explicit FakeSocket(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // How many of the next connects are refused: with 1 the first fails and the second goes
    // through. Looked at before hangConnects, so refusals are used up first when both are set.
    int refuseConnects = 0;
    int failDisconnects = 0;
    // Connects that neither open nor fail until the socket is disconnected (a server that
    // takes the connection and never answers).
    int hangConnects = 0;
    kit::BehaviorSubject<SocketConnectionStatus> status{SocketConnectionStatus::unknown};

    QCoro::Task<> connect() override {
        log_->entries << QStringLiteral("connect");
        if (refuseConnects > 0) {
            --refuseConnects;
            // Published before the throw, so a listener to the status learns of the refusal as
            // well as the caller.
            status.add(SocketConnectionStatus::disconnected);
            throw kit::StateError(QStringLiteral("refused"));
        }
        if (hangConnects > 0) {
            --hangConnects;
            kit::Completer<void> cut;
            // The list holds a copy of the completer while the local one is awaited, so
            // disconnect() can end this wait from outside.
            hung_.push_back(cut);
            // disconnect() ends this wait with an error, so a hung connect throws here and does
            // not reach the line that reports it connected.
            co_await cut.future();
        }
        status.add(SocketConnectionStatus::connected);
        co_return;
    }
    QCoro::Task<> disconnect() override {
        log_->entries << QStringLiteral("disconnect");
        status.add(SocketConnectionStatus::disconnected);
        // The list is emptied before the waiters are failed. One that resumes at once and connects
        // again then adds to a fresh list and not to the one being walked.
        for (auto& waiting : std::exchange(hung_, {})) waiting.completeError(std::make_exception_ptr(kit::StateError(QStringLiteral("Socket disconnected"))));
        // Checked last: a disconnect that fails has still logged, set the status to disconnected
        // and ended the hung connects.
        if (failDisconnects > 0) {
            --failDisconnects;
            throw kit::StateError(QStringLiteral("disconnect failed"));
        }
        co_return;
    }
    // The status starts as unknown, so this is false until a connect has succeeded.
    QCoro::Task<bool> isConnected() override { co_return status.value() == SocketConnectionStatus::connected; }
    kit::Stream<SocketConnectionStatus> connectionStateChanges() override { return status.stream(); }
    // There is no channel to hand out, so code under test that opens one needs another fake.
    std::shared_ptr<QuillaneChannel> channel(const QString&, kit::Json) override { return nullptr; }

private:
    std::shared_ptr<Log> log_;
    std::vector<kit::Completer<void>> hung_;
};

class FakeMonitor final : public MonitorService {
public:
    explicit FakeMonitor(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // The monitor starts with a version and a mode already known, so a test that cares about
    // neither need not set them.
    kit::BehaviorSubject<std::optional<QString>> version{std::optional<QString>(QStringLiteral("0.0.1"))};
    kit::BehaviorSubject<std::optional<bool>> maintenance{std::optional<bool>(false)};

    QCoro::Task<> join() override {
        log_->entries << QStringLiteral("join monitor");
        co_return;
    }
    QCoro::Task<> leave() override {
        log_->entries << QStringLiteral("leave monitor");
        co_return;
    }
    QCoro::Task<std::optional<QString>> getAppRequiredVersion() override { co_return *version.value(); }
    kit::Stream<std::optional<QString>> watchAppRequiredVersion() override { return version.stream(); }
    QCoro::Task<std::optional<bool>> getMaintenanceMode() override { co_return *maintenance.value(); }
    kit::Stream<std::optional<bool>> watchMaintenanceMode() override { return maintenance.stream(); }

private:
    std::shared_ptr<Log> log_;
};

// One of the catch-up's steps: logs its name; fails with the queued failures first.
class FakeStep final : public JoinChannelsUseCase, public LeaveChannelsUseCase, public SyncWithServerUseCase, public LogoutUseCase {
public:
    // One class serves all four interfaces, which share the single call(); the name tells their
    // entries apart in the log.
    FakeStep(std::shared_ptr<Log> log, QString name) : log_(std::move(log)), name_(std::move(name)) {}
    std::deque<std::exception_ptr> failures;
    QCoro::Task<> call() override {
        log_->entries << name_;
        if (!failures.empty()) {
            auto failure = failures.front();
            // Taken off the queue before it is thrown, so each failure serves one call: with two
            // queued, the first two calls fail and the third succeeds.
            failures.pop_front();
            std::rethrow_exception(failure);
        }
        co_return;
    }

private:
    std::shared_ptr<Log> log_;
    QString name_;
};

class FakeSetup final : public SetupUserUseCase {
public:
    explicit FakeSetup(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void call() override { log_->entries << QStringLiteral("setup"); }

private:
    std::shared_ptr<Log> log_;
};

// Records only waking and sleeping. A job given to enqueue() is dropped without an entry, and
// hasPendingJobs() answers false even after it.
class FakeJobQueue final : public PersistentJobQueue {
public:
    explicit FakeJobQueue(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    QCoro::Task<> enqueue(std::shared_ptr<Job>, JobRetryOptions) override { co_return; }
    void wakeUp() override { log_->entries << QStringLiteral("wake jobs"); }
    void putToSleep() override { log_->entries << QStringLiteral("sleep jobs"); }
    QCoro::Task<bool> hasPendingJobs() override { co_return false; }

private:
    std::shared_ptr<Log> log_;
};

}  // namespace quillane::testing
