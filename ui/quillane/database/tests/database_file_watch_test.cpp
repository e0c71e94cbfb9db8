// The helper's database file watched under it: removed with its folder while the connection
// still writes into it, and a folder that can only be read (a read-only mount).
#include "ui/quillane/database/database_file_watch.h"

#include "kit/async/fake_clock.h"
#include "kit/sql/testing/fault_vfs.h"
#include "ui/quillane/database/testing/small_mount.h"
#include "ui/quillane/database/tests/database_test_support.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace quillane {
namespace {

using namespace std::chrono_literals;

using testing::SmallMount;

class DatabaseFileWatchTest : public ::testing::Test {
protected:
    // Runs the event loop (where the file system's notices arrive) until `done`, for at most 5 s.
    static bool eventsUntil(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    testing::RecordingReporter reporter;
    QTemporaryDir dir;
};

TEST_F(DatabaseFileWatchTest, AFolderRemovedUnderTheRunningHelperIsNoticedAtOnceToldAndWrittenBackWhole) {
    const QString folder = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/db.sqlite");
    ZynDatabase database(file, &reporter);
    DatabaseFileWatch watch(database);
    std::vector<StorageProblem> seen;
    auto following = watch.problems().listen([&](const StorageProblem& problem) { seen.push_back(problem); });
    // The other files kept beside it are written back after it, each once.
    std::vector<bool> writtenBackAfterTheFile;
    watch.onWrittenBack([&] { writtenBackAfterTheFile.push_back(QFileInfo::exists(file)); });
    watch.start();
    EXPECT_EQ(watch.problem(), StorageProblem::none);
    EXPECT_TRUE(database.isOpen());
    // A healthy file is looked at by no timer: the helper does not wake for it.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    database.sql().executeScript(QStringLiteral("CREATE TABLE notes (text TEXT)"));
    database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES ('before')"));
    QCoreApplication::processEvents();
    clock.elapse(DatabaseFileWatch::kNoticeSettle);
    EXPECT_EQ(seen.size(), 1u) << "writes into the file are no change of it";
    EXPECT_EQ(clock.pendingTimers(), 0u);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Written into the removed file meanwhile: kept too.
    database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES ('while gone')"));
    EXPECT_EQ(watch.problem(), StorageProblem::none);
    EXPECT_FALSE(QFileInfo::exists(file));
    // Told by the file system, and looked into once it has been quiet for a moment (not in the
    // middle of the removal, which the file written back would make fail).
    ASSERT_TRUE(eventsUntil([&] { return clock.pendingTimers() == 1; }));
    clock.elapse(DatabaseFileWatch::kNoticeSettle - 1ms);
    EXPECT_EQ(watch.problem(), StorageProblem::none);
    clock.elapse(1ms);
    EXPECT_EQ(seen, (std::vector<StorageProblem>{StorageProblem::none, StorageProblem::gone, StorageProblem::none}));
    EXPECT_EQ(clock.pendingTimers(), 0u);
    ASSERT_EQ(reporter.warnings.size(), 2);
    EXPECT_EQ(reporter.warnings[0], QStringLiteral("The database file was removed while the app runs: ") + file);
    EXPECT_EQ(reporter.fingerprints[0], (QStringList{QStringLiteral("database"), QStringLiteral("gone")}));
    EXPECT_EQ(reporter.warnings[1], QStringLiteral("The database file was written again from the running app: ") + file);
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(writtenBackAfterTheFile, std::vector<bool>{true});

    // The connection writes into the file at the path again: another connection (the next
    // start) reads all of it.
    database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES ('after')"));
    clock.elapse(10s);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 3u);
    const auto next = kit::SqlDatabase::open(file);
    QStringList texts;
    for (const auto& row : next->select(QStringLiteral("SELECT text FROM notes ORDER BY rowid"))) texts << row.text(QStringLiteral("text"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("before"), QStringLiteral("while gone"), QStringLiteral("after")}));
}

TEST_F(DatabaseFileWatchTest, AReadOnlyFolderSaysSoAtOnceAndOnceWritableAgainTheFileTakesWritesAtTheNextLook) {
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
        written.sql().executeScript(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        // The write-ahead log and its shared-memory index stay with the file (as after a helper
        // that was killed): the read-only start then reads through them.
        int persist = 1;
        ASSERT_EQ(sqlite3_file_control(written.sql().handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist), SQLITE_OK);
    }
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-shm")));
    ASSERT_TRUE(mount.readOnly());
    ZynDatabase database(file, &reporter);
    DatabaseFileWatch watch(database);
    watch.start();
    EXPECT_EQ(watch.problem(), StorageProblem::cannotWrite);
    ASSERT_EQ(reporter.warnings.size(), 1);
    EXPECT_EQ(reporter.warnings[0], QStringLiteral("The database file can be read but not written: ") + file);
    // What it holds is still read.
    EXPECT_EQ(database.sql().select(QStringLiteral("SELECT text FROM notes")).size(), 0u);
    EXPECT_ANY_THROW(database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES ('refused')")));
    EXPECT_EQ(watch.problem(), StorageProblem::cannotWrite);

    // Writable again: the connection SQLite opened for reading only is opened again at the next
    // look (a remount tells the file system's notices nothing: the looks run on the clock while
    // the problem lasts, and stop with it), and takes writes.
    EXPECT_EQ(clock.pendingTimers(), 1u);
    ASSERT_TRUE(mount.writable());
    clock.elapse(DatabaseFileWatch::kCheckPeriod);
    EXPECT_EQ(watch.problem(), StorageProblem::none);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES ('kept')"));
    EXPECT_EQ(database.sql().select(QStringLiteral("SELECT text FROM notes")).size(), 1u);
    EXPECT_EQ(reporter.warnings.size(), 1);
}

// A file of the current schema closed cleanly (its write-ahead log folded into it and removed)
// on a folder that is then mounted for reading only: no shared-memory index can be made beside
// it, so the file is read as it stands, and what it holds shows.
TEST_F(DatabaseFileWatchTest, ACurrentFileWithoutItsLogOnAReadOnlyFolderIsStillRead) {
    const QString folder = dir.filePath(QStringLiteral("mount"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SmallMount mount(folder);
    if (!mount.mounted()) GTEST_SKIP() << "this machine allows no mount of a small file system";
    const QString file = folder + QStringLiteral("/db.sqlite");
    {
        ZynDatabase written(file, &reporter);
        written.sql().execute(QStringLiteral("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES ('t', 'u', 'kept', 'a', 'b')"));
    }
    ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
    ASSERT_TRUE(mount.readOnly());
    ZynDatabase database(file, &reporter);
    DatabaseFileWatch watch(database);
    watch.start();
    EXPECT_EQ(watch.problem(), StorageProblem::cannotWrite);
    QStringList titles;
    for (const auto& row : database.sql().select(QStringLiteral("SELECT title FROM tasks"))) titles << row.text(QStringLiteral("title"));
    EXPECT_EQ(titles, QStringList{QStringLiteral("kept")});
    ASSERT_TRUE(mount.writable());
}

// A write the file refuses is a problem at once, told once while it lasts, and the first write
// that lands ends it: through SQLite's own I/O faults (a VFS that fails writes), and on a real
// small file system filled up where the machine allows the mount.
TEST_F(DatabaseFileWatchTest, AWriteTheFileRefusesIsAProblemAtOnceUntilAWriteLands) {
    struct Case {
        int code;
        StorageProblem problem;
        QString warning;
    };
    const std::vector<Case> cases{
        {SQLITE_FULL, StorageProblem::full, QStringLiteral("The disk is full: the database file cannot take a write: ")},
        {SQLITE_IOERR_WRITE, StorageProblem::cannotWrite, QStringLiteral("The database file can be read but not written: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        reporter.warnings.clear();
        kit::testing::FaultVfs vfs;
        const QString file = dir.filePath(QStringLiteral("faults-%1.sqlite").arg(c.code));
        ZynDatabase database(file, &reporter);
        DatabaseFileWatch watch(database);
        std::vector<StorageProblem> seen;
        auto following = watch.problems().listen([&](const StorageProblem& problem) { seen.push_back(problem); });
        watch.start();
        database.sql().executeScript(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        vfs.failWrites(c.code);
        for (int i = 0; i < 3; ++i)
            EXPECT_ANY_THROW(database.sql().transaction([&] { database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES ('x')")); }));
        EXPECT_EQ(watch.problem(), c.problem);
        clock.elapse(3 * DatabaseFileWatch::kCheckPeriod);
        EXPECT_EQ(watch.problem(), c.problem);
        vfs.allowWrites();
        clock.elapse(DatabaseFileWatch::kCheckPeriod);
        EXPECT_EQ(watch.problem(), c.problem) << "only a write that lands ends it";
        database.sql().transaction([&] { database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES ('kept')")); });
        EXPECT_EQ(watch.problem(), StorageProblem::none);
        EXPECT_EQ(seen, (std::vector<StorageProblem>{StorageProblem::none, c.problem, StorageProblem::none}));
        ASSERT_EQ(reporter.warnings.size(), 1);
        EXPECT_EQ(reporter.warnings[0], c.warning + file);
    }

    const QString folder = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SmallMount mount(folder);
    if (!mount.mounted()) GTEST_SKIP() << "this machine allows no mount of a small file system";
    ZynDatabase database(folder + QStringLiteral("/db.sqlite"), &reporter);
    DatabaseFileWatch watch(database);
    watch.start();
    database.sql().executeScript(QStringLiteral("CREATE TABLE notes (text TEXT)"));
    {
        QFile filler(folder + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QString big(200'000, QLatin1Char('b'));
    EXPECT_ANY_THROW(database.sql().transaction([&] { database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES (?1)"), {big}); }));
    EXPECT_EQ(watch.problem(), StorageProblem::full);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    database.sql().transaction([&] { database.sql().execute(QStringLiteral("INSERT INTO notes (text) VALUES (?1)"), {big}); });
    EXPECT_EQ(watch.problem(), StorageProblem::none);
}

TEST(StorageProblemTest, NamesRoundTrip) {
    for (const StorageProblem problem : {StorageProblem::none, StorageProblem::cannotWrite, StorageProblem::gone, StorageProblem::full})
        EXPECT_EQ(storageProblemFromName(storageProblemName(problem)), problem);
    EXPECT_THROW(storageProblemFromName(QStringLiteral("broken")), kit::StateError);
}

}  // namespace
}  // namespace quillane
