#include "host/common/host_start.h"
#include "host/common/tests/test_support.h"

#include <gtest/gtest.h>

#include <QDir>

namespace quillane::host {
namespace {

std::vector<QString>* captured = nullptr;
void capture(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (captured && type == QtCriticalMsg) captured->push_back(message);
}

TEST(HostStart, AStartUpThatCannotGoOnIsLoggedAndEndsWithAFailureStatus) {
    testing::TempFolder folder;
    HostStartOptions options;
    options.is_tool = true;
    // Too long for a lock file's name: the lock cannot be made.
    options.executable_token = std::string(300, 'a');
    options.ipc_directory = folder.path();
    options.ui_program = [](kit::EngineInstance&) {};
    std::vector<QString> errors;
    captured = &errors;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    const int status = quillane_common(std::move(options));
    qInstallMessageHandler(previous);
    captured = nullptr;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errors, std::vector<QString>{"Unhandled error: Failed to create named lock"});
    // Nothing was served: no socket, no lock.
    EXPECT_TRUE(QDir(QString::fromStdString(folder.path())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A link of any length the desktop can pass (one argument is at most 128 KiB on Linux) is the
// application's; other schemes, empty and longer arguments are not.
TEST(HostStart, TheApplicationsLinksAreTakenUpToTheLongestArgumentLinuxPasses) {
    const std::string longLink = "quillane://app/lists/" + std::string(100 * 1024, 'a');
    const std::string longest = "quillane://app/lists/" + std::string(128 * 1024 - 21, 'b');
    const std::string tooLong = longest + "b";
    const std::vector<std::string> arguments = {"quillane", "quillane://app/inbox", longLink, longest, tooLong, "", "https://example.org/",
                                                "file:///etc/passwd", "--flag"};
    const std::vector<std::string> taken = app_urls_in(arguments);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0], "quillane://app/inbox");
    EXPECT_EQ(taken[1], longLink);
    EXPECT_EQ(taken[2].size(), std::size_t(128 * 1024));
}

}  // namespace
}  // namespace quillane::host
