/*
 * Checks where the error of a task that nobody awaits ends up: in the hook passed to
 * startDetached, in the hook of the ErrorHookScope around the call, or in the Qt log when there is
 * neither. Tests that need a late failure park a coroutine on a Completer, detach it and then
 * complete the gate. Completing resumes the coroutine inside that call, so the result can be
 * checked on the next line. The last test covers the Completer itself.
 */
#include "kit/async/detached.h"

#include "kit/async/completer.h"
#include "kit/async/exception.h"
#include "kit/async/wait.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

namespace {

// The parameters are taken by value so that they live in the coroutine frame past the caller's
// statement. Copies of a Completer share one state, so completing the test's copy resumes this
// one.
QCoro::Task<> failAfter(kit::Completer<void> gate, QString message) {
    co_await gate.future();
    throw kit::StateError(message);
}

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry
// captures.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) { capturedMessages << text; }

TEST(StartDetached, ReportsTheTaskErrorToTheGivenHook) {
    kit::Completer<void> gate;
    QStringList reported;
    kit::startDetached(failAfter(gate, QStringLiteral("boom")),
                       [&](std::exception_ptr e) { reported << kit::describeException(e); });
    EXPECT_TRUE(reported.isEmpty());
    gate.complete();
    EXPECT_EQ(reported, QStringList{QStringLiteral("StateError: boom")});
}

TEST(StartDetached, UsesTheContextHookOfTheCallEvenAfterItsScopeEnded) {
    kit::Completer<void> gate;
    QStringList outer, inner;
    kit::ErrorHookScope outerScope([&](std::exception_ptr e) { outer << kit::describeException(e); });
    {
        kit::ErrorHookScope innerScope([&](std::exception_ptr e) { inner << kit::describeException(e); });
        kit::startDetached(failAfter(gate, QStringLiteral("late")));
    }
    // The inner scope is gone by now, yet its hook gets the error: the hook was picked when
    // startDetached was called.
    gate.complete();
    EXPECT_EQ(inner, QStringList{QStringLiteral("StateError: late")});
    EXPECT_TRUE(outer.isEmpty());
    // A direct report uses the hook current at this moment, which is the outer one again.
    kit::reportError(std::make_exception_ptr(std::runtime_error("direct")));
    EXPECT_EQ(outer, QStringList{QStringLiteral("direct")});
}

TEST(StartDetached, WithoutScopeTheErrorIsLoggedAndAFailingHookIsContained) {
    capturedMessages.clear();
    auto previous = qInstallMessageHandler(captureMessage);
    // The unreachable co_return makes the lambda a coroutine, so the throw is stored in its task;
    // without it the exception would leave the call before a task existed.
    kit::startDetached([]() -> QCoro::Task<> {
        throw kit::ArgumentError(QStringLiteral("x"), QStringLiteral("date"), QStringLiteral("bad"));
        co_return;
    }());
    // This hook throws in turn. Neither "first" nor "hook failed" appears in the log, and nothing
    // escapes to the caller.
    kit::startDetached(
        []() -> QCoro::Task<> {
            throw std::runtime_error("first");
            co_return;
        }(),
        [](std::exception_ptr) { throw std::runtime_error("hook failed"); });
    qInstallMessageHandler(previous);
    EXPECT_EQ(capturedMessages,
              QStringList{QStringLiteral("Uncaught error in a detached task: ArgumentError: bad")});
}

TEST(StartDetached, TaskWithAResultReportsItsErrorToo) {
    kit::Completer<int> gate;
    QStringList reported;
    // The gate is a parameter, not a capture: the closure dies at the end of this statement while
    // its coroutine is still suspended, and a captured gate would die with it.
    kit::startDetached([](kit::Completer<int> g) -> QCoro::Task<int> { co_return co_await g.future() + 1; }(gate),
                       [&](std::exception_ptr e) { reported << kit::describeException(e); });
    gate.completeError(std::make_exception_ptr(kit::StateError(QStringLiteral("no value"))));
    EXPECT_EQ(reported, QStringList{QStringLiteral("StateError: no value")});
}

TEST(StartDetached, SuccessfulTaskReportsNothing) {
    int reports = 0;
    kit::Completer<void> gate;
    bool finished = false;
    kit::startDetached([](kit::Completer<void> g, bool* done) -> QCoro::Task<> {
        co_await g.future();
        *done = true;
    }(gate, &finished), [&](std::exception_ptr) { ++reports; });
    gate.complete();
    EXPECT_TRUE(finished);
    // The hook is for errors only; it is not a completion callback.
    EXPECT_EQ(reports, 0);
}

}  // namespace

namespace {

TEST(Completer, ResultIsTakenByOneConsumer) {
    kit::Completer<int> completer;
    auto task = completer.future();
    // The refusal comes from asking for the future twice, even though no result exists yet.
    EXPECT_THROW(completer.future(), kit::StateError);
    completer.complete(1);
    completer.complete(2);  // ignored
    completer.completeError(std::make_exception_ptr(std::runtime_error("late")));  // ignored
    EXPECT_EQ(kit::runPostedUntilDone(std::move(task)), 1);
}

}  // namespace
