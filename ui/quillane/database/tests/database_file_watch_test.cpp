// The helper's database file watched under it: removed with its folder while the connection
// still writes into it, and a folder that can only be read (a read-only mount).
#include "ui/quillane/database/database_file_watch.h"

#include "kit/async/fake_clock.h"
#include "ui/quillane/database/tests/database_test_support.h"
#include "ui/quillane/database/zyn_database.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// A small file system of the test's own at `folder`, unmounted when it goes; none where the
// machine allows no mount.
class SmallMount {
public:
    explicit SmallMount(QString folder) : folder_(std::move(folder)) {
        mounted_ = run({"-t", "tmpfs", "-o", "size=2m", "tmpfs", folder_});
    }
    ~SmallMount() {
        if (mounted_) run({folder_}, QStringLiteral("umount"));
    }
    bool mounted() const { return mounted_; }
    bool readOnly() { return run({"-o", "remount,ro", folder_}); }

private:
    static bool run(const QStringList& arguments, const QString& program = QStringLiteral("mount")) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QString folder_;
    bool mounted_ = false;
};

class DatabaseFileWatchTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    testing::RecordingReporter reporter;
    QTemporaryDir dir;
};

TEST_F(DatabaseFileWatchTest, AFolderRemovedUnderTheRunningHelperIsNoticedWithinTheCheckAndReportedOnce) {
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ZynDatabase database(folder + QStringLiteral("/db.sqlite"), &reporter);
    DatabaseFileWatch watch(database);
    std::vector<StorageProblem> seen;
    auto following = watch.problems().listen([&](const StorageProblem& problem) { seen.push_back(problem); });
    watch.start();
    EXPECT_EQ(watch.problem(), StorageProblem::none);
    EXPECT_TRUE(database.isOpen());

    ASSERT_TRUE(QDir(folder).removeRecursively());
    clock.elapse(DatabaseFileWatch::kCheckPeriod - 1ms);
    EXPECT_EQ(watch.problem(), StorageProblem::none);
    clock.elapse(1ms);
    EXPECT_EQ(watch.problem(), StorageProblem::gone);
    clock.elapse(10s);
    EXPECT_EQ(seen, (std::vector<StorageProblem>{StorageProblem::none, StorageProblem::gone}));
    ASSERT_EQ(reporter.warnings.size(), 1);
    EXPECT_EQ(reporter.warnings[0], QStringLiteral("The database file was removed while the app runs: ") + folder + QStringLiteral("/db.sqlite"));
    EXPECT_EQ(reporter.fingerprints[0], (QStringList{QStringLiteral("database"), QStringLiteral("gone")}));
}

TEST_F(DatabaseFileWatchTest, AReadOnlyFolderSaysSoAtOnce) {
    const QString folder = dir.filePath(QStringLiteral("mount"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SmallMount mount(folder);
    if (!mount.mounted()) GTEST_SKIP() << "this machine allows no mount of a small file system";
    const QString file = folder + QStringLiteral("/db.sqlite");
    {
        ZynDatabase written(file, &reporter);
        DatabaseFileWatch watch(written);
        watch.start();
        EXPECT_EQ(watch.problem(), StorageProblem::none);
    }
    ASSERT_TRUE(mount.readOnly());
    ZynDatabase database(file, &reporter);
    DatabaseFileWatch watch(database);
    watch.start();
    EXPECT_EQ(watch.problem(), StorageProblem::cannotWrite);
    ASSERT_EQ(reporter.warnings.size(), 1);
    EXPECT_EQ(reporter.warnings[0], QStringLiteral("The database file can be read but not written: ") + file);
}

TEST(StorageProblemTest, NamesRoundTrip) {
    for (const StorageProblem problem : {StorageProblem::none, StorageProblem::cannotWrite, StorageProblem::gone})
        EXPECT_EQ(storageProblemFromName(storageProblemName(problem)), problem);
    EXPECT_THROW(storageProblemFromName(QStringLiteral("full")), kit::StateError);
}

}  // namespace
}  // namespace quillane
