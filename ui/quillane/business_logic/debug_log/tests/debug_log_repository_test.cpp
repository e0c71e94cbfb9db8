/*
 * Exercises the in-memory log, the entry's text and JSON forms, and the file logger behind the
 * repository. The file tests run on a fake clock, so flush times are checked to the millisecond
 * without waiting.
 */
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/json/checked_from_json_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// The title has outer spaces and a line break on purpose, to show that the file format trims it
// and keeps each entry on one line. The last two time arguments, 6 ms and 7 µs, print as .006007.
DebugLogEntry sample() {
    return DebugLogEntry{QStringLiteral("g1"), QStringLiteral("  Sending TaskEvent\nsecond line "),
                         zyn::LocalDateTime(2026, 3, 5, 10, 4, 5, 6, 7), std::nullopt,
                         DebugLogEntryCategory::send(), DebugLogEntrySeverity::info};
}

TEST(DebugLogEntry, FileLineAndJsonRoundTrip) {
    auto entry = sample();
    EXPECT_EQ(entry.toFileFormatString(),
              QStringLiteral("2026-03-05T10:04:05.006007 INFO send [g1] Sending TaskEvent second line"));
    entry.payload = kit::Json{{"error", "timeout"}};
    entry.category = DebugLogEntryCategory::auxiliary(QStringLiteral("quillane.http"));
    EXPECT_EQ(kit::dumpJson(entry.toJson()["category"]), R"({"name":"quillane.http","runtimeType":"auxiliary"})");
    EXPECT_EQ(DebugLogEntry::fromJson(entry.toJson()), entry);

    // An absent severity falls back to info, but an unknown one is an error.
    auto json = entry.toJson();
    json.erase("severity");
    EXPECT_EQ(DebugLogEntry::fromJson(json).severity, DebugLogEntrySeverity::info);
    json["severity"] = "loud";
    EXPECT_THROW(DebugLogEntry::fromJson(json), kit::ArgumentError);
    // The severity is made valid again so that only the category can cause the next failure.
    json["severity"] = "warning";
    json["category"] = kit::Json{{"runtimeType", "other"}};
    try {
        DebugLogEntry::fromJson(json);
        FAIL();
    } catch (const kit::CheckedFromJsonException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Invalid union type \"other\"!")));
    }
}

TEST(ZynDebugLogRepository, KeepsTheLastThousandEntriesForNewWatchers) {
    ZynDebugLogRepository repository;
    // The titles run from 0 to 1000, one more than the log holds, so "0" is dropped and "1"
    // becomes the oldest.
    for (int i = 0; i < 1001; ++i) {
        auto entry = sample();
        entry.title = QString::number(i);
        kit::runPostedUntilDone(repository.log(entry));
    }
    std::vector<QString> seen;
    // The kept entries arrive during listen() itself, so seen is complete without running any
    // posted work.
    auto subscription = repository.watchLogEntries().listen([&](const DebugLogEntry& e) { seen.push_back(e.title); });
    ASSERT_EQ(seen.size(), 1000u);
    EXPECT_EQ(seen.front(), QStringLiteral("1"));
    EXPECT_EQ(seen.back(), QStringLiteral("1000"));
    EXPECT_EQ(kit::runPostedUntilDone(repository.getLogDirectoryPath()), std::nullopt);
}

TEST(ZynDebugLogRepository, FileLoggingWritesPrivateFilesFiveSecondsAfterALineAndOnClose) {
    kit::FakeClock clock;
    // The fake clock stands in for both the time source and the timers, which lets elapse() fire
    // the logger's flush.
    kit::ClockScope scope(clock, clock);
    QTemporaryDir parent;
    ZynDebugLogRepository repository(parent.path());
    kit::runPostedUntilDone(repository.setFileLoggingEnabled(true));
    auto dir = kit::runPostedUntilDone(repository.getLogDirectoryPath());
    ASSERT_TRUE(dir.has_value());
    EXPECT_TRUE(QFileInfo(*dir).fileName().startsWith(QStringLiteral("quillane.")));
    EXPECT_EQ(QFileInfo(*dir).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther),
              0);

    kit::runPostedUntilDone(repository.log(sample()));
    const auto path = repository.fileLogger()->currentFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The file exists as soon as a line is logged, but the line itself still waits in the buffer.
    EXPECT_EQ(QFileInfo(path).size(), 0);
    clock.elapse(std::chrono::seconds(5));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), sample().toFileFormatString().toUtf8() + '\n');
    // Nothing logged, nothing runs: no timer wakes the helper for an empty buffer.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    // After a long idle time a new line still gets its own full five seconds, counted from that
    // line: nothing at 4999 ms, written at 5000 ms.
    clock.elapse(std::chrono::seconds(60));
    auto later = sample();
    later.title = QStringLiteral("later");
    kit::runPostedUntilDone(repository.log(later));
    clock.elapse(std::chrono::milliseconds(4999));
    // The open file keeps its read position, so each readAll() returns only what was appended
    // since the last one.
    EXPECT_TRUE(file.readAll().isEmpty());
    clock.elapse(std::chrono::milliseconds(1));
    EXPECT_TRUE(file.readAll().endsWith("later\n"));

    auto second = sample();
    second.title = QStringLiteral("last");
    kit::runPostedUntilDone(repository.log(second));
    // The clock does not move here, so only the flush on close can have written the last line.
    kit::runPostedUntilDone(repository.setFileLoggingEnabled(false));
    EXPECT_TRUE(file.readAll().endsWith("last\n"));
}

TEST(RotatingFileLogger, MissingParentFailsWithItsPath) {
    // Construction does not check the parent; the failure comes when the directory is first
    // needed.
    RotatingFileLogger logger(QStringLiteral("/nonexistent/quillane-parent"));
    try {
        logger.logDirectory();
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not create a temporary log directory, parent does not exist: "
                                              "/nonexistent/quillane-parent"));
    }
}

}  // namespace
}  // namespace quillane
