/*
 * Runs the recognizer under a logger registry of the test's own and examines the records it
 * writes: their level, logger and message. Two rules are guarded: the user's words stay below
 * INFO, and work needed only for a FINE line, such as reading the clock, is not done at higher
 * levels. A LogCapture has to exist before the recognizer runs, because it installs the registry
 * and collects records through a callback; the tests search the collected list afterwards.
 */
#include "ui/nlp/date_time_recognizer.h"
#include "ui/nlp/src/duration/duration_extractor.h"
#include "kit/testing/qstring_printer.h"
#include "ui/nlp/tests/reference_times.h"
#include "ui/zyn_logger/logger_registry.h"
#include "kit/async/clock.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

using tests::kReference;

struct Captured {
    std::vector<zyn::LogRecord> records;
};

// The recognizer's log records at a root level, in a registry of their own.
class LogCapture {
public:
    explicit LogCapture(zyn::Level level) : scope_(registry_), captured_(std::make_shared<Captured>()) {
        registry_.root().setLevel(level);
        // The callback holds its own share of the record list and not a pointer to this object, so
        // the list lives as long as the registry can still call it.
        registry_.root().onRecord([captured = captured_](const zyn::LogRecord& r) { captured->records.push_back(r); });
    }
    const std::vector<zyn::LogRecord>& records() const { return captured_->records; }

private:
    // Order matters: the registry is built before the scope that refers to it and destroyed after
    // it.
    zyn::LoggerRegistry registry_;
    zyn::LoggerRegistryScope scope_;
    std::shared_ptr<Captured> captured_;
};

// A clock that counts how often it is read.
class CountingClock final : public kit::Clock {
public:
    std::int64_t nowMicros() const override {
        ++reads;
        return 1'700'000'000'000'000;  // 2023-11-14T22:13:20Z, 23:13:20 in Berlin
    }
    // Mutable because nowMicros is const. It is a plain int, so the clock should be read from one
    // thread only.
    mutable int reads = 0;
};

// The duration extractor's clock reading only names the call in its FINE line: below FINE it
// reads no clock (each reading converts to local time), at FINE the line names the clock's time.
TEST(RecognizerLoggingTest, TheDurationExtractorReadsTheClockOnlyForItsFineLine) {
    struct Case {
        zyn::Level level;
        bool readsClock;
    };
    for (const Case& c : {Case{zyn::Level::INFO, false}, Case{zyn::Level::FINE, true}}) {
        // The clock and timers are declared before the scope that installs them, so they outlive
        // it.
        CountingClock clock;
        kit::QtTimerFactory timers;
        const kit::ClockScope clockScope(clock, timers);
        const LogCapture captured(c.level);
        // This call passes no reference time, so the extractor has to take the current time from
        // the clock if it wants to name one.
        const ExtractResults found = DurationExtractor().extract(u"in 3 days"_qs);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, u"3 days"_qs);
        // Asks whether the clock was read at all, not how often, so a further reading at FINE does
        // not break the test.
        EXPECT_EQ(clock.reads > 0, c.readsClock) << c.level.value;
        // The message shows the clock's instant in local time: 22:13:20Z appears as 23:13:20. The
        // test therefore needs a local zone one hour ahead of UTC in November.
        const bool logged = std::any_of(captured.records().begin(), captured.records().end(), [](const zyn::LogRecord& r) {
            return r.message == u"Extracting date time from \"in 3 days\", reference: 2023-11-14T23:13:20"_qs;
        });
        EXPECT_EQ(logged, c.readsClock) << c.level.value;
    }
}

TEST(RecognizerLoggingTest, TheUsersTextIsNeverLoggedAtInfo) {
    const LogCapture captured(zyn::Level::INFO);
    DateTimeRecognizer().recognizeDateTime(u"buy milk tomorrow at 5pm"_qs, kReference);
    // Adds time periods, whose code does write at INFO, as the last test shows with a similar
    // phrase.
    DateTimeRecognizer().recognizeDateTime(u"buy milk tomorrow 5-6pm, this evening from 7 to 9"_qs, kReference);
    for (const auto& r : captured.records()) {
        // "milk" plays no part in a date or time, so a message can contain it only by quoting the
        // user's text.
        EXPECT_FALSE(r.message.contains(u"milk")) << r.loggerName.toStdString() << ": " << r.message.toStdString();
    }
}

TEST(RecognizerLoggingTest, FineShowsTheModelAndPatternTrace) {
    const LogCapture captured(zyn::Level::FINE);
    DateTimeRecognizer().recognizeDateTime(u"buy milk tomorrow"_qs, kReference);
    // Compares logger name and message in full, but ignores the order of the records.
    auto has = [&](const QString& logger, const QString& message) {
        return std::any_of(captured.records().begin(), captured.records().end(), [&](const zyn::LogRecord& r) {
            return r.loggerName == logger && r.message == message;
        });
    };
    EXPECT_TRUE(has(u"DateTimeModel"_qs,
                    u"Parsing date time from \"buy milk tomorrow\" with reference time 2024-05-15T10:00:00"_qs));
    EXPECT_TRUE(has(u"DateTimeModel"_qs, u"Extracted 1 extractions from the query."_qs));
    EXPECT_TRUE(has(u"BaseMergedDateTimeExtractor"_qs, u"dateExtractor extracted 1 results"_qs));
    // Levels grow with severity, so a smaller value means a less severe record. This phrase must
    // produce nothing at INFO or above.
    for (const auto& r : captured.records()) {
        EXPECT_LT(r.level.value, zyn::Level::INFO.value);
    }
}

TEST(RecognizerLoggingTest, PeriodsOnADayTellWhichCaseResolvedThem) {
    const LogCapture captured(zyn::Level::FINE);
    DateTimeRecognizer().recognizeDateTime(u"buy milk tomorrow 5-6pm"_qs, kReference);
    // Returns the first record whose message begins with the given text, or null, hence the
    // assertions before each use. The pointer leads into the captured list, and a new record could
    // move its elements, so no recognition may run while it is in use.
    auto find = [&](const QString& logger, const QString& start) -> const zyn::LogRecord* {
        for (const auto& r : captured.records()) {
            if (r.loggerName == logger && r.message.startsWith(start)) {
                return &r;
            }
        }
        return nullptr;
    };
    // The first line reports at INFO which case resolved the period; the two looked up after it
    // quote the phrase and must stay below.
    const auto* resolved = find(u"BaseDateTimePeriodParser"_qs, u"Successful result from MergeDateWithSingleTimePeriod"_qs);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->level.value, zyn::Level::INFO.value);  // names the case only
    // Lines with the user's text stay below INFO.
    const auto* dates = find(u"BaseDateTimePeriodExtractor"_qs, u"SingleDateExtractor extracted ["_qs);
    ASSERT_TRUE(dates);
    EXPECT_TRUE(dates->message.contains(u"tomorrow"));
    EXPECT_LT(dates->level.value, zyn::Level::INFO.value);
    const auto* inner = find(u"BaseDateTimePeriodParser"_qs, u"Processing inner result: "_qs);
    ASSERT_TRUE(inner);
    EXPECT_LT(inner->level.value, zyn::Level::INFO.value);
}

}  // namespace
}  // namespace nlp
