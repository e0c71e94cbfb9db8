// The installation's settings across two windows of one device, each a staged quillane process
// served by the same zynhelper over the device's preferences.json: a view's ordering changed in
// one window reaches the other window's copy and the file, and stays through a helper restart;
// with the file turned into a folder the change fails in the window that made it, and neither
// window moves off the stored value.
#include "kit/json/json_parse.h"
#include "tests/e2e/device_rig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace quillane::host {
namespace {

using namespace e2e;

class PreferencesAcrossWindows : public StandInDevices {
protected:
    void TearDown() override {
        // Every window first, so that the shared helper leaves after the last one.
        for (auto& device : devices_) end_process(device->app);
        StandInDevices::TearDown();
    }
    json orderings(Device& window) {
        json answer = ok(window, {{"method", "orderingOptions"}});
        answer.erase("id");
        answer.erase("ok");
        return answer;
    }
    // Waits until the window's views read `expected`.
    bool reads(Device& window, const json& expected) {
        return until([&] { return orderings(window) == expected; });
    }
    json storedOrderings(Device& device) {
        QFile file(device.dataFile(QStringLiteral("preferences.json")));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        const json stored = kit::parseJsonOrDiscarded(file.readAll().toStdString());
        if (!stored.is_object()) return nullptr;
        return {{"inbox", stored.value("inbox_ordering_option", "")},
                {"today", stored.value("today_ordering_option", "")},
                {"allTasks", stored.value("all_tasks_ordering_option", "")}};
    }
};

TEST_F(PreferencesAcrossWindows, AnOrderingReachesTheOtherWindowAndTheFileAndAFailedWriteMovesNeither) {
    Device& first = firstDevice("first", "orderings@example.com");
    Device& second = anotherWindow(first, "second");
    ASSERT_TRUE(signedIn(second));
    const json defaults{{"inbox", "none"}, {"today", "groupByDueDate"}, {"allTasks", "none"}};
    ASSERT_EQ(orderings(second), defaults);

    ok(first, {{"method", "setOrderingOption"}, {"view", "inbox"}, {"option", "sortByAlphabetical"}});
    const json chosen{{"inbox", "sortByAlphabetical"}, {"today", "groupByDueDate"}, {"allTasks", "none"}};
    EXPECT_TRUE(reads(second, chosen)) << orderings(second).dump();
    EXPECT_TRUE(until([&] { return storedOrderings(first)["inbox"] == "\"sortByAlphabetical\""; })) << storedOrderings(first).dump();

    // A new helper reads the file again; the windows' streams start over from it.
    const pid_t helper = first.helperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(until([&] { return first.helperPid() > 0 && first.helperPid() != helper; }, 60000));
    ok(second, {{"method", "setOrderingOption"}, {"view", "today"}, {"option", "groupByLabel"}});
    const json both{{"inbox", "sortByAlphabetical"}, {"today", "groupByLabel"}, {"allTasks", "none"}};
    EXPECT_TRUE(reads(first, both)) << orderings(first).dump();
    EXPECT_EQ(orderings(second), both);
    EXPECT_TRUE(until([&] { return storedOrderings(first)["today"] == "\"groupByLabel\""; })) << storedOrderings(first).dump();
    // A window started now fills its copy from the new helper alone.
    Device& third = anotherWindow(first, "third");
    ASSERT_TRUE(signedIn(third));
    EXPECT_EQ(orderings(third), both);

    // Nothing can replace a folder (whoever runs the helper): the write fails. The helper may
    // write the file again at any moment (other kept values), so the folder takes the file's
    // place in one step: removed first, the file could be written again before the folder is made.
    const QString file = first.dataFile(QStringLiteral("preferences.json"));
    const QString folder = file + QStringLiteral(".folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(folder).constData(), AT_FDCWD, QFile::encodeName(file).constData(), RENAME_EXCHANGE), 0)
        << std::strerror(errno);
    ASSERT_TRUE(QFile::remove(folder));  // the file, now under the folder's name
    ASSERT_TRUE(QFileInfo(file).isDir());
    const json refused = command(first, {{"method", "setOrderingOption"}, {"view", "inbox"}, {"option", "groupByLabel"}});
    EXPECT_FALSE(refused.contains("ok")) << refused.dump();
    EXPECT_NE(refused.value("error", std::string()).find("Could not store the setting inbox_ordering_option"), std::string::npos) << refused.dump();
    for (Device* window : {&first, &second, &third}) EXPECT_EQ(orderings(*window), both) << window->name.toStdString();
    ASSERT_TRUE(QDir().rmdir(file));
}

}  // namespace
}  // namespace quillane::host
