/*
 * Sets up logging from an output mode, an all-loggers switch and an optional level, then writes
 * records and looks at where they arrive. Captured destinations stand in for the real ones:
 * console lines, a reporter's messages, debug-log entries and the startup logger's warnings. Tests
 * that try several settings use a fresh registry for each, so writers attached for one don't count
 * in the next. The last test runs on a thread of its own, because it is about the registry
 * belonging to a thread.
 */
#include "ui/quillane/di/run_app/logger_setup.h"

#include "ui/quillane/di/run_app/tests/run_app_test_support.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace quillane {
namespace {

class LoggerSetupTest : public ::testing::Test {
protected:
    LoggerSetupTest() {
        loggers.setConsoleOutput([this](const QByteArray& line) { console.push_back(line); });
        // Listening starts before initLoggers is called, since a warning about the settings is
        // given during that call.
        startupLogger(loggers).onRecord([this](const zyn::LogRecord& record) { warnings.push_back(record.message); });
    }

    QTemporaryDir dir;
    zyn::LoggerRegistry loggers;
    // Needs dir above it: the directory is made first and removed only after this member has let
    // go of the repository.
    std::shared_ptr<ZynDebugLogRepository> debugLog = std::make_shared<ZynDebugLogRepository>(dir.path());
    std::vector<QByteArray> console;
    std::vector<QString> warnings, reported;
    zyn::ZynLogger::PrintLog reporter = [this](const zyn::LogRecord& record) { reported.push_back(record.message); };
};

// Where records go in each output mode (every logger on), and whether the debug log writes
// files.
TEST_F(LoggerSetupTest, TheOutputModeChoosesTheWriters) {
    struct Case {
        QString output;
        std::size_t consoleLines;
        std::size_t reportedRecords;
        bool fileLogging;
        std::size_t warnings;
    };
    // "FILE" and "Both" show that the mode is read without regard to case. An unknown mode such as
    // "syslog" behaves like "console" and adds one warning, which itself makes no console line:
    // the count stays at 1 for the record written below.
    const std::vector<Case> cases = {
        {"console", 1, 0, false, 0},
        {"FILE", 0, 1, true, 0},
        {"Both", 1, 1, true, 0},
        {"syslog", 1, 0, false, 1},
    };
    for (const Case& c : cases) {
        console.clear();
        reported.clear();
        warnings.clear();
        zyn::LoggerRegistry fresh;
        fresh.setConsoleOutput([this](const QByteArray& line) { console.push_back(line); });
        startupLogger(fresh).onRecord([this](const zyn::LogRecord& record) { warnings.push_back(record.message); });
        initLoggers(fresh, LoggerSettings{c.output, "true", std::nullopt}, debugLog, reporter);
        pumpPostedEvents();
        databaseLogger(fresh).info(QStringLiteral("written"));
        EXPECT_EQ(console.size(), c.consoleLines) << c.output.toStdString();
        EXPECT_EQ(reported.size(), c.reportedRecords) << c.output.toStdString();
        // The debug log is shared by all the cases, so the last one also shows that the file
        // logging turned on by "Both" is turned off again.
        EXPECT_EQ(debugLog->fileLogger() != nullptr, c.fileLogging) << c.output.toStdString();
        // Checked with an assert because the next lines read the first warning.
        ASSERT_EQ(warnings.size(), c.warnings) << c.output.toStdString();
        if (c.warnings) {
            EXPECT_EQ(warnings[0], "Unrecognized ZYNLOGGER_OUTPUT value \"syslog\", will use console");
        }
    }
}

// Without a reporter of its own, "file" and "both" turn every record into a debug-log entry
// named after its logger; "console" writes none.
TEST_F(LoggerSetupTest, FileOutputTurnsRecordsIntoDebugLogEntries) {
    for (const QString& output : {QStringLiteral("file"), QStringLiteral("both"), QStringLiteral("console")}) {
        auto repository = std::make_shared<ZynDebugLogRepository>(dir.path());
        std::vector<DebugLogEntry> entries;
        // The listener is attached before logging is set up, so an entry made during setup would
        // be counted too.
        const kit::Subscription watching = repository->watchLogEntries().listen([&](const DebugLogEntry& e) { entries.push_back(e); });
        zyn::LoggerRegistry fresh;
        fresh.setConsoleOutput([](const QByteArray&) {});
        initLoggers(fresh, LoggerSettings{output, "true", std::nullopt}, repository);
        databaseLogger(fresh).info(QStringLiteral("opened"));
        // Entries are looked at after posted events have run, so the empty list for "console"
        // means that none was on its way.
        pumpPostedEvents();
        if (output == QLatin1String("console")) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << output.toStdString();
        EXPECT_EQ(entries[0].title, "opened");
        EXPECT_EQ(entries[0].category, DebugLogEntryCategory::auxiliary(databaseLogger(fresh).fullName()));
    }
}

// Without the switch only the error-reporting service's logger writes.
TEST_F(LoggerSetupTest, WithoutTheAllLoggersSwitchOnlyErrorReportingLogs) {
    // Console output works without a debug log, hence the null pointer. The registry's root stays
    // inactive too, so error reporting is not simply following its parent.
    initLoggers(loggers, LoggerSettings{"console", {}, std::nullopt}, nullptr, reporter);
    EXPECT_TRUE(zyn::ZynLogger::isLogActive(errorReportingServiceLogger(loggers)));
    EXPECT_FALSE(zyn::ZynLogger::isLogActive(databaseLogger(loggers)));
    EXPECT_FALSE(zyn::ZynLogger::isLogActive(loggers.root()));
}

TEST_F(LoggerSetupTest, TheAllLoggersSwitchTurnsOnEveryLoggerAtTheBuildLevel) {
    initLoggers(loggers, LoggerSettings{"file", "TRUE", std::nullopt}, nullptr, reporter);
    // The two roots get different levels: the registry's own stays at WARNING while the
    // application's loggers go down to INFO. A "fine" record lies below INFO, so only "on" reaches
    // the reporter.
    EXPECT_EQ(loggers.root().level(), zyn::Level::WARNING);
    EXPECT_EQ(quillaneRootLogger(loggers).level(), zyn::Level::INFO);
    databaseLogger(loggers).info(QStringLiteral("on"));
    databaseLogger(loggers).fine(QStringLiteral("below the level"));
    EXPECT_EQ(reported, (std::vector<QString>{"on"}));

    zyn::LoggerRegistry other;
    // A level given in the settings replaces the default, so the application's root goes to FINE
    // here.
    initLoggers(other, LoggerSettings{"file", "true", zyn::Level::FINE}, nullptr, reporter);
    EXPECT_EQ(quillaneRootLogger(other).level(), zyn::Level::FINE);
}

// Code that reaches its logger without an engine's registry in scope (a coroutine the event
// loop resumed) writes through the thread's own registry, which the first engine set up on the
// thread configures like its own; a later engine leaves it as it is.
TEST(LoggerSetupThreadTest, RecordsOutsideAnEngineScopeGoWhereTheFirstEnginesGo) {
    std::vector<QByteArray> ambientLines;
    // A new thread has a registry that no other test has set up, so the first engine below really
    // is its first.
    std::thread thread([&] {
        zyn::LoggerRegistry& ambient = zyn::LoggerRegistry::current();
        ambient.setConsoleOutput([&](const QByteArray& line) { ambientLines.push_back(line); });
        // Must leave no console line, as the thread's registry isn't configured yet. The single
        // line expected at the end is the later one.
        joinChannelsUseCaseLogger().info(QStringLiteral("before any engine"));
        zyn::LoggerRegistry first, second;
        first.setConsoleOutput([](const QByteArray&) {});
        std::vector<QString> secondReported;
        initLoggers(first, LoggerSettings{"console", "true", std::nullopt}, nullptr);
        // Differs from the first engine in both output and switch. Had it reconfigured the
        // thread's registry, the next record would be missing from the console or turn up in
        // secondReported.
        initLoggers(second, LoggerSettings{"file", "", std::nullopt}, nullptr,
                    [&](const zyn::LogRecord& record) { secondReported.push_back(record.message); });
        joinChannelsUseCaseLogger().info(QStringLiteral("Joining channels..."));
        EXPECT_TRUE(secondReported.empty());
    });
    // The thread writes to ambientLines by reference, so it must have ended before the lines are
    // read.
    thread.join();
    ASSERT_EQ(ambientLines.size(), 1u);
    EXPECT_TRUE(ambientLines[0].contains("Joining channels...")) << ambientLines[0].toStdString();
    EXPECT_TRUE(ambientLines[0].contains("JoinChannelsUseCase")) << ambientLines[0].toStdString();
}

}  // namespace
}  // namespace quillane
