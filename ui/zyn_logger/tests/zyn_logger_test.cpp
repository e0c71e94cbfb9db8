/*
 * Checks what the console writers print, which loggers they are attached to and at which level,
 * and how the start-up trace is switched on. The fixture's clock stands still and its registry
 * hands finished lines to a list, so tests can compare whole lines byte by byte, colours included.
 * The last test instead sends real standard output through a pipe.
 */
#include "ui/zyn_logger/zyn_logger.h"

#include "ui/zyn_logger/logger_registry.h"
#include "ui/zyn_logger/tests/logger_fixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <unistd.h>

namespace zyn {
namespace {

class ZynLoggerTest : public ::testing::Test, public testing::LoggerFixture {
protected:
    // With the clock fixed at 9:05:07.045, lines in these tests carry the prefix "(7.045)".
    ZynLoggerTest() { setLocalTime(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7, 45))); }
    Logger& named(const char* name) { return registry.logger(QString::fromLatin1(name)); }
};

TEST_F(ZynLoggerTest, ConsoleLinesAreColouredByLevel) {
    // A SEVERE line shows the error and stack trace instead of the message, with null for an
    // absent one. The WARNING row has an error to show that it is left out there, and SHOUT stays
    // uncoloured although it ranks above SEVERE.
    struct Case {
        Level level;
        std::optional<QString> error;
        std::optional<QString> stack;
        QByteArray line;
    } cases[] = {
        {Level::SEVERE, QStringLiteral("E"), QStringLiteral("S"),
         "\x1b[31m(7.045) quillane.http > SEVERE: E\nS\x1b[0m\n"},
        {Level::SEVERE, std::nullopt, std::nullopt,
         "\x1b[31m(7.045) quillane.http > SEVERE: null\nnull\x1b[0m\n"},
        {Level::WARNING, QStringLiteral("E"), std::nullopt,
         "\x1b[33m(7.045) quillane.http > WARNING: message\x1b[0m\n"},
        {Level::INFO, std::nullopt, std::nullopt,
         "\x1b[34m(7.045) quillane.http > INFO: message\x1b[0m\n"},
        {Level::SHOUT, QStringLiteral("E"), QStringLiteral("S"),
         "(7.045) quillane.http > SHOUT: message\n"},
        {Level::FINE, std::nullopt, std::nullopt, "(7.045) quillane.http > FINE: message\n"},
    };
    // ALL has the value 0, so the FINE row is printed as well.
    ZynLogger::initAll(Level::ALL);
    for (const Case& c : cases) {
        lines.clear();
        named("quillane.http").log(c.level, QStringLiteral("message"), c.error, c.stack);
        EXPECT_EQ(lines, QList<QByteArray>{c.line}) << c.level.name;
    }
}

TEST_F(ZynLoggerTest, PrefixShowsSecondOfMinuteAndPaddedMilliseconds) {
    // Milliseconds are padded to three digits, so 3 becomes 003, while the second is not padded.
    // Hour and minute do not appear.
    const std::pair<QTime, const char*> cases[] = {{QTime(9, 5, 7, 45), "(7.045) a > FINE"},
                                                   {QTime(9, 5, 0, 3), "(0.003) a > FINE"},
                                                   {QTime(23, 59, 59, 999), "(59.999) a > FINE"}};
    for (const auto& [time, expected] : cases) {
        const LogRecord record{Level::FINE, QString(), QStringLiteral("a"),
                               QDateTime(QDate(2026, 3, 5), time)};
        EXPECT_EQ(ZynLogger::prefix(record), QLatin1StringView(expected));
    }
}

TEST_F(ZynLoggerTest, ActivatingALoggerTwiceSubscribesOnceAndKeepsTheFirstLevel) {
    Logger& http = named("quillane.http");
    // The repeated pointer covers a duplicate within one call, the next line a duplicate across
    // calls.
    ZynLogger::init({&http, &http}, &ZynLogger::defaultPrintLog, Level::WARNING);
    ZynLogger::init({&http}, &ZynLogger::defaultPrintLog, Level::ALL);
    EXPECT_EQ(http.ownLevel(), Level::WARNING);
    EXPECT_TRUE(registry.hierarchicalLoggingEnabled());

    http.info(QStringLiteral("dropped"));
    http.warning(QStringLiteral("kept"));
    // A second subscription would show up here as the same line twice.
    EXPECT_EQ(lines, QList<QByteArray>{"\x1b[33m(7.045) quillane.http > WARNING: kept\x1b[0m\n"});
    EXPECT_EQ(registry.activeLoggers(), std::vector<Logger*>{&http});
}

TEST_F(ZynLoggerTest, WithoutOverrideTheBuildLevelOrOffApplies) {
    Logger& database = named("quillane.database");
    ZynLogger::init({&database}, &ZynLogger::defaultPrintLog);
    EXPECT_TRUE(ZynLogger::isLogActive(database));
    EXPECT_FALSE(ZynLogger::isLogActive(named("quillane")));
    // The expectation is read from the same build setting as the code under test, so the test
    // holds whichever level the build names, or none.
    const std::optional<Level> buildLevel = Level::byName(QLatin1StringView(ZYNLOGGER_LEVEL_SETTING));
    EXPECT_EQ(levelFromEnvironment(), buildLevel);
    EXPECT_EQ(database.ownLevel(), buildLevel.value_or(Level::OFF));
    // Only without a build level is the logger OFF (2000), which stops even SHOUT (1200).
    if (!buildLevel) {
        database.shout(QStringLiteral("silent"));
        EXPECT_TRUE(lines.isEmpty());
    }
}

TEST_F(ZynLoggerTest, ChildRecordReachesTheActiveAncestorOnceUnderItsOwnName) {
    ZynLogger::init({&named("quillane")}, &ZynLogger::defaultPrintLog, Level::INFO);
    // The child was never activated and has no level of its own: it takes INFO from its parent,
    // and the parent's writer prints the record under the child's name.
    named("quillane.http").warning(QStringLiteral("slow"));
    named("quillane.http").fine(QStringLiteral("below"));
    EXPECT_EQ(lines, QList<QByteArray>{"\x1b[33m(7.045) quillane.http > WARNING: slow\x1b[0m\n"});
}

TEST_F(ZynLoggerTest, InitAllWritesEveryAttachedLoggerButNotDetachedOnes) {
    QStringList written;
    ZynLogger::initAll(Level::ALL, [&](const LogRecord& r) { written.append(r.loggerName); });
    EXPECT_TRUE(ZynLogger::isLogActive(registry.root()));
    named("quillane.http").fine(QStringLiteral("a"));
    named("other").finest(QStringLiteral("b"));
    // A detached logger has no parent, so its records cannot travel up to the writer on the root.
    registry.detached(QStringLiteral("startup")).info(QStringLiteral("c"));
    EXPECT_EQ(written, (QStringList{QStringLiteral("quillane.http"), QStringLiteral("other")}));
}

TEST_F(ZynLoggerTest, StartupTraceNeedsTheSwitchSetExactlyToTrue) {
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    // The value is compared as it stands, so another case, a number or a trailing space leaves the
    // trace off.
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"TRUE", false}, {"1", false}, {"true ", false}, {"true", true}};
    for (const auto& [value, traced] : cases) {
        // A subscription lasts as long as its logger, so each case gets a new registry and with it
        // an unsubscribed start-up logger.
        LoggerRegistry fresh;
        fresh.setConsoleOutput([this](const QByteArray& line) { lines.append(line); });
        lines.clear();
        if (value) {
            qputenv("QUILLANE_LOG_APP_STARTUP", value);
            EXPECT_EQ(getEnvironentVariable(), QString::fromLatin1(value));
        } else {
            qunsetenv("QUILLANE_LOG_APP_STARTUP");
            EXPECT_EQ(getEnvironentVariable(), std::nullopt);
        }
        Logger& startup = fresh.detached(QStringLiteral("startup"));
        ZynLogger::initStartupLogger(startup);
        EXPECT_EQ(startup.level(), Level::INFO);
        startup.fine(QStringLiteral("below INFO"));
        startup.warning(QStringLiteral("step"));
        // Even when traced, the FINE record is missing, since the level stays INFO. The WARNING
        // line has the process id in front and no colour.
        const auto expected = traced ? QList<QByteArray>{pid + ": (7.045) startup > WARNING: step\n"}
                                     : QList<QByteArray>{};
        EXPECT_EQ(lines, expected) << (value ? value : "unset");
    }
    // The environment belongs to the whole process, so the variable must not stay set for tests
    // that run later.
    qunsetenv("QUILLANE_LOG_APP_STARTUP");
}

// Standard output that is no terminal (a pipe, a log file) gets the lines without colours.
TEST_F(ZynLoggerTest, DefaultConsoleOutputIsStandardOutput) {
    LoggerRegistry console;  // its own output: standard output
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Keeps a second descriptor for the real standard output, the only way back once the pipe has
    // taken its place.
    const int savedStdout = ::dup(STDOUT_FILENO);
    ::fflush(stdout);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    {
        // initAll works on the current registry, so without this scope it would activate the
        // fixture's root instead.
        LoggerRegistryScope scope(console);
        ZynLogger::initAll(Level::ALL);
        console.logger(QStringLiteral("quillane.http")).info(QStringLiteral("one"));
        console.logger(QStringLiteral("quillane.http")).fine(QStringLiteral("two"));
    }
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);
    ::close(pipeFds[1]);
    QByteArray written;
    char buffer[256];
    // Reading ends only when no write end is left open, which is why standard output is restored
    // and the pipe's write end closed first. The two short lines fit in the pipe's buffer, so
    // writing them before anyone reads does not block.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) written.append(buffer, n);
    ::close(pipeFds[0]);
    // A pipe is no terminal: the lines come without their colours (a log file reads the text).
    EXPECT_EQ(written, QByteArray("(7.045) quillane.http > INFO: one\n"
                                  "(7.045) quillane.http > FINE: two\n"));
}

}  // namespace
}  // namespace zyn
