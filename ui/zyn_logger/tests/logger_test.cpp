/*
 * Checks how loggers are created, inherit levels and deliver records, plus the table of levels, on
 * registries that start empty with hierarchical mode off. Delivery tests subscribe through trace,
 * which adds one string per call to a shared list, so one comparison shows who was called, for
 * which record and in what order. A test that needs levels or subscriptions below the root turns
 * hierarchical mode on before it sets them.
 */
#include "ui/zyn_logger/logger.h"

#include "ui/zyn_logger/logger_registry.h"
#include "ui/zyn_logger/tests/logger_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zyn {
namespace {

// The test framework builds a new object for each test, so the registry, its subscribers and the
// recorded deliveries never carry over from one test to the next.
class LoggerTest : public ::testing::Test, public testing::LoggerFixture {
protected:
    // Records "<subscribed logger>:<record logger>" for each delivery.
    void trace(Logger& logger) {
        // The name is copied when subscribing, because a record only carries the name of the
        // logger that emitted it. The part before the colon is therefore the logger given to
        // trace, even when the subscription itself lands on the root.
        logger.onRecord([this, name = logger.fullName()](const LogRecord& record) {
            deliveries.append(name + QLatin1Char(':') + record.loggerName);
        });
    }
    // Filled in the order of delivery, across all traced loggers of a test, whichever registry
    // they belong to.
    QStringList deliveries;
};

TEST_F(LoggerTest, NamesFormATreeOfLoggersCreatedOncePerName) {
    Logger& http = registry.logger(QStringLiteral("quillane.http"));
    EXPECT_EQ(&http, &registry.logger(QStringLiteral("quillane.http")));
    EXPECT_EQ(http.name(), QStringLiteral("http"));
    EXPECT_EQ(http.fullName(), QStringLiteral("quillane.http"));
    // Asking for the child first has already created its parent, so this lookup must find that
    // same object. The assertion is fatal because the next line goes through the parent pointer.
    ASSERT_EQ(http.parent(), &registry.logger(QStringLiteral("quillane")));
    EXPECT_EQ(http.parent()->parent(), &registry.root());
    EXPECT_EQ(&registry.logger(QString()), &registry.root());
    EXPECT_EQ(registry.root().parent(), nullptr);
    EXPECT_THROW(registry.logger(QStringLiteral(".quillane")), std::invalid_argument);

    Logger& startup = registry.detached(QStringLiteral("startup"));
    EXPECT_EQ(&startup, &registry.detached(QStringLiteral("startup")));
    EXPECT_EQ(startup.parent(), nullptr);
    EXPECT_TRUE(startup.isDetached());
    // Detached loggers are kept apart from the tree, so one name can stand for two different
    // loggers.
    EXPECT_NE(&startup, &registry.logger(QStringLiteral("startup")));
}

TEST_F(LoggerTest, EffectiveLevelFollowsTheModeOfTheRegistry) {
    Logger& quillane = registry.logger(QStringLiteral("quillane"));
    Logger& http = registry.logger(QStringLiteral("quillane.http"));
    EXPECT_EQ(registry.root().level(), Level::INFO);
    EXPECT_EQ(registry.detached(QStringLiteral("startup")).level(), Level::INFO);
    EXPECT_EQ(http.level(), Level::INFO);

    // Without hierarchical mode only loggers without parent take levels.
    EXPECT_THROW(http.setLevel(Level::FINE), std::logic_error);
    // The root has no parent to inherit a level from, so its own level cannot be cleared.
    EXPECT_THROW(registry.root().setLevel(std::nullopt), std::invalid_argument);
    registry.root().setLevel(Level::SEVERE);
    EXPECT_EQ(http.level(), Level::SEVERE);

    registry.setHierarchicalLoggingEnabled(true);
    quillane.setLevel(Level::FINE);
    EXPECT_EQ(http.level(), Level::FINE);
    // OFF has the value 2000, above SHOUT at 1200, so even the highest record level does not pass.
    http.setLevel(Level::OFF);
    EXPECT_EQ(http.level(), Level::OFF);
    EXPECT_FALSE(http.isLoggable(Level::SHOUT));
    // Clearing the own level makes the logger inherit again, here FINE (500) from its parent: a
    // FINE record just passes, FINER (400) does not.
    http.setLevel(std::nullopt);
    EXPECT_TRUE(http.isLoggable(Level::FINE));
    EXPECT_FALSE(http.isLoggable(Level::FINER));
}

TEST_F(LoggerTest, HierarchicalDeliveryGoesFromTheLoggerUpToTheRoot) {
    registry.setHierarchicalLoggingEnabled(true);
    Logger& http = registry.logger(QStringLiteral("quillane.http"));
    // The root is subscribed before the child, so the expected order below can only come from the
    // walk up the tree, not from the order of subscription.
    trace(registry.root());
    trace(http);
    trace(registry.logger(QStringLiteral("quillane")));
    trace(registry.logger(QStringLiteral("quillane.database")));
    trace(registry.detached(QStringLiteral("startup")));

    http.warning(QStringLiteral("w"));
    registry.detached(QStringLiteral("startup")).info(QStringLiteral("s"));
    // No level was set, so the INFO (800) of the root applies and FINE (500) is dropped before any
    // subscriber is called.
    http.fine(QStringLiteral("below the level"));

    // The root has an empty name, hence the entry that begins with the colon. The sibling
    // "quillane.database" was traced too but is not on the way up, so it adds nothing.
    EXPECT_EQ(deliveries, (QStringList{QStringLiteral("quillane.http:quillane.http"),
                                       QStringLiteral("quillane:quillane.http"),
                                       QStringLiteral(":quillane.http"),
                                       QStringLiteral("startup:startup")}));
}

TEST_F(LoggerTest, WithoutHierarchicalModeRecordsAndSubscriptionsGoToTheRoot) {
    Logger& http = registry.logger(QStringLiteral("quillane.http"));
    trace(http);  // subscribes to the root
    http.info(QStringLiteral("i"));
    // One entry only: the logger and the root do not both deliver the record.
    EXPECT_EQ(deliveries, QStringList{QStringLiteral("quillane.http:quillane.http")});
}

TEST_F(LoggerTest, ARecordIsHeardWhenItsLevelPassesAndASubscriberIsOnItsWay) {
    Logger& quillane = registry.logger(QStringLiteral("quillane"));
    Logger& http = registry.logger(QStringLiteral("quillane.http"));
    Logger& startup = registry.detached(QStringLiteral("startup"));
    // Loggable, but nobody listens.
    EXPECT_TRUE(http.isLoggable(Level::INFO));
    EXPECT_FALSE(http.isHeard(Level::INFO));
    EXPECT_FALSE(registry.root().isHeard(Level::SHOUT));

    // Without hierarchical mode every logger with a parent is heard through the root's
    // subscribers; a detached logger only through its own.
    trace(http);  // subscribes to the root
    EXPECT_TRUE(http.isHeard(Level::INFO));
    EXPECT_TRUE(quillane.isHeard(Level::INFO));
    EXPECT_FALSE(http.isHeard(Level::FINE));
    EXPECT_FALSE(startup.isHeard(Level::INFO));
    trace(startup);
    EXPECT_TRUE(startup.isHeard(Level::INFO));

    // In hierarchical mode a subscriber hears its logger and the loggers below it.
    LoggerRegistry tree;
    // This registry is not the current one; its loggers still follow its mode, not that of the
    // fixture's registry.
    tree.setHierarchicalLoggingEnabled(true);
    Logger& treeHttp = tree.logger(QStringLiteral("quillane.http"));
    Logger& below = tree.logger(QStringLiteral("quillane.http.requests"));
    trace(treeHttp);
    EXPECT_TRUE(treeHttp.isHeard(Level::INFO));
    EXPECT_TRUE(below.isHeard(Level::INFO));
    // Hearing is decided by looking from a logger towards the root, so a subscriber on
    // "quillane.http" does not count for its parent, its sibling or the root.
    EXPECT_FALSE(tree.logger(QStringLiteral("quillane")).isHeard(Level::INFO));
    EXPECT_FALSE(tree.logger(QStringLiteral("quillane.database")).isHeard(Level::INFO));
    EXPECT_FALSE(tree.root().isHeard(Level::INFO));
    // A subscriber is on the way, but the own level now decides first: INFO (800) is under WARNING
    // (900).
    below.setLevel(Level::WARNING);
    EXPECT_FALSE(below.isHeard(Level::INFO));
    EXPECT_TRUE(below.isHeard(Level::WARNING));

    // What is heard is delivered; what is not reaches nobody.
    deliveries.clear();
    below.warning(QStringLiteral("w"));
    below.info(QStringLiteral("below its level"));
    tree.logger(QStringLiteral("quillane.database")).info(QStringLiteral("unheard"));
    EXPECT_EQ(deliveries, QStringList{QStringLiteral("quillane.http:quillane.http.requests")});
}

TEST_F(LoggerTest, RecordCarriesItsFieldsAndTheLocalTimeOfTheContextClock) {
    const QDateTime local(QDate(2026, 3, 5), QTime(9, 5, 7, 45));
    setLocalTime(local);
    std::optional<LogRecord> seen;
    registry.root().onRecord([&](const LogRecord& record) { seen = record; });
    registry.logger(QStringLiteral("quillane.http"))
        .severe(QStringLiteral("m"), QStringLiteral("E"), QStringLiteral("S"));

    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, (LogRecord{Level::SEVERE, QStringLiteral("m"), QStringLiteral("quillane.http"),
                                local, QStringLiteral("E"), QStringLiteral("S")}));
    // Equality of two date-times compares the moment, not how it is expressed, so local time needs
    // a check of its own.
    EXPECT_EQ(seen->time.timeSpec(), Qt::LocalTime);
}

TEST_F(LoggerTest, WritersRunWithTheRegistryOfTheirLoggerCurrent) {
    LoggerRegistry other;
    LoggerRegistry* seenCurrent = nullptr;
    other.root().onRecord([&](const LogRecord&) { seenCurrent = &LoggerRegistry::current(); });
    other.root().info(QStringLiteral("x"));
    EXPECT_EQ(seenCurrent, &other);
    // The other registry was current only while its record was being delivered; afterwards the
    // fixture's registry is back.
    EXPECT_EQ(&LoggerRegistry::current(), &registry);
    {
        LoggerRegistryScope inner(other);
        EXPECT_EQ(&LoggerRegistry::current(), &other);
    }
    EXPECT_EQ(&LoggerRegistry::current(), &registry);
}

TEST(LevelTest, LevelsAreOrderedByValueAndFoundByExactName) {
    // One row per entry of LEVELS, in the same order, since the loop below uses one index for
    // both.
    const std::pair<const char*, int> expected[] = {
        {"ALL", 0},    {"FINEST", 300},  {"FINER", 400},   {"FINE", 500},   {"CONFIG", 700},
        {"INFO", 800}, {"WARNING", 900}, {"SEVERE", 1000}, {"SHOUT", 1200}, {"OFF", 2000}};
    for (std::size_t i = 0; i < Level::LEVELS.size(); ++i) {
        EXPECT_EQ(Level::LEVELS[i].name, expected[i].first);
        EXPECT_EQ(Level::LEVELS[i].value, expected[i].second);
        EXPECT_EQ(Level::byName(QLatin1StringView(expected[i].first)), Level::LEVELS[i]);
    }
    EXPECT_LT(Level::WARNING, Level::SEVERE);
    EXPECT_EQ(Level::byName(u""), std::nullopt);
    EXPECT_EQ(Level::byName(u"info"), std::nullopt);
    EXPECT_EQ(Level::byName(u" INFO"), std::nullopt);
}

}  // namespace
}  // namespace zyn
