/*
 * Drives ToolLauncher with an injected path lookup, so the tests can count launch attempts without
 * the real helper. The two launcher tests each take a lock in a temporary folder of their own.
 * Expected log lines are announced with QTest::ignoreMessage before the call that logs them, since
 * it only covers messages that come later.
 */
#include "host/common/tests/test_support.h"
#include "host/common/tool_launcher.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace quillane::host {
namespace {

using testing::run_until_done;
using testing::TempFolder;

TEST(ToolLauncher, StartsTheHelperOnceAndLogsItsExit) {
    TempFolder folder;
    auto lock = NamedLock::create("lock", folder.path()).value();
    int looked_up = 0;
    auto launcher = std::make_shared<ToolLauncher>("T", lock, [&]() -> HostResult<std::string> {
        ++looked_up;
        return std::string("/bin/true");
    });
    QTest::ignoreMessage(QtWarningMsg, "Quillane Helper prematurely exitted with status exit status: 0");
    // run() does not look at the lock; it returns once /bin/true has exited and been reaped.
    auto outcome = run_until_done(launcher->run());
    EXPECT_TRUE(outcome.ok());
    EXPECT_FALSE(launcher->is_running());
    EXPECT_EQ(looked_up, 1);
}

TEST(ToolLauncher, LaunchesOnlyWhileNoHelperHoldsTheLock) {
    TempFolder folder;
    auto helper_lock = NamedLock::create("lock", folder.path()).value();
    // Held through a second NamedLock object, which stands in for a running helper.
    ASSERT_EQ(helper_lock->try_lock().value(), NamedLock::TryLock::Locked);
    int looked_up = 0;
    auto launcher = std::make_shared<ToolLauncher>("T", NamedLock::create("lock", folder.path()).value(),
                                                   [&]() -> HostResult<std::string> {
                                                       ++looked_up;
                                                       return std::unexpected(HostError("no helper here"));
                                                   });
    EXPECT_TRUE(launcher->launch_if_needed());
    EXPECT_EQ(looked_up, 0);
    helper_lock->release();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Future \\(host/common/tool_launcher.cpp:\\d+\\) failed: no helper here"));
    // Still a success: the failed lookup happens inside the task that was started, so it reaches
    // the log and not the caller.
    EXPECT_TRUE(launcher->launch_if_needed());
    EXPECT_EQ(looked_up, 1);
    EXPECT_FALSE(launcher->is_running());
}

TEST(ToolLauncher, ExitStatusInWords) {
    EXPECT_EQ(describe_exit(CLD_EXITED, 1), "exit status: 1");
    EXPECT_EQ(describe_exit(CLD_KILLED, 9), "signal: 9");
}

}  // namespace
}  // namespace quillane::host
