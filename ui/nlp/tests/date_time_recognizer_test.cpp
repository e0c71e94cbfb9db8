/*
 * Pins down what DateTimeRecognizer returns for short English texts, with every recognition
 * measured against the one fixed moment kReference, so relative phrases have exact answers. Most
 * tests hold a table of inputs and expected results, build a recognizer with the options under
 * test and pass each row to check, which compares spans, type names and resolved values. The
 * others call the recognizer directly, where a result has no resolution, an expression is dropped
 * or building it must throw. The last test starts a child process, because it counts compiled
 * patterns and patterns already compiled by earlier tests would spoil the count.
 */
#include "ui/nlp/date_time_recognizer.h"
#include "kit/testing/qstring_printer.h"
#include "ui/nlp/tests/reference_times.h"

#include "ui/zyn_native_regex/native_regex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace nlp {
namespace {

// Wednesday 2024-05-15 10:00 (Europe/Berlin, pinned by the test environment).
using tests::kReference;

// One expression the recognizer should report. Offsets count UTF-16 code units in the whole input
// and both ends belong to the span: "tomorrow" in "buy milk tomorrow" runs from 9 to 16, eight
// units.
struct ExpectedResult {
    const char16_t* text;
    qsizetype start;
    qsizetype end;  // inclusive
    // Compared with the result's own typeName, which can differ from the "type" entry inside a
    // resolution value, as "around 5pm" shows in the Modifiers test.
    const char* typeName;
    // The "timex" and the main value of each resolution value, in order ("end"/"start" for
    // modifiers).
    std::vector<std::pair<const char*, const char*>> values;
};

// An input with all its expected results in the order of the recognizer's output. An empty list is
// an expectation too: nothing may be found in the text.
struct RecognitionCase {
    const char16_t* input;
    std::vector<ExpectedResult> results;
};

// Picks the one value a table row is compared with. The order of the keys decides: a plain date or
// time is found under "value", a range that has both bounds yields its "end", and "start" is
// reached only for open ranges such as "friday or later". With none of the three the string is
// empty, so a row expecting a real value fails.
std::string valueOf(const StringMap& m) {
    for (const char* key : {"value", "end", "start"}) {
        if (auto v = m.get(QString::fromLatin1(key))) {
            return v->toStdString();
        }
    }
    return {};
}

// Runs one row. The ASSERT macros leave only this function, so a failed row doesn't stop the
// caller's loop from trying the next ones. They guard what the following lines rely on: equal
// sizes before indexing, and a resolution before it is dereferenced.
void check(const DateTimeRecognizer& recognizer, const RecognitionCase& c) {
    const QString input = QString::fromUtf16(c.input);
    // Adds the input to every failure message below; without it a failure in a table would not
    // tell which row it came from.
    SCOPED_TRACE(input.toStdString());
    const auto results = recognizer.recognizeDateTime(input, kReference);
    ASSERT_EQ(results.size(), c.results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        const ModelResult& r = results[i];
        const ExpectedResult& e = c.results[i];
        EXPECT_EQ(r.text, QString::fromUtf16(e.text));
        EXPECT_EQ(r.start, e.start);
        EXPECT_EQ(r.end, e.end);
        EXPECT_EQ(r.typeName, QString::fromLatin1(e.typeName));
        ASSERT_TRUE(r.resolution);
        // Ambiguous texts carry several values, so the count matters as much as the contents: a
        // missing past or future reading fails here.
        ASSERT_EQ(r.resolution->values.size(), e.values.size());
        for (size_t v = 0; v < e.values.size(); ++v) {
            // An absent "timex" becomes an empty string and shows up as an ordinary mismatch.
            EXPECT_EQ(r.resolution->values[v].get(u"timex"_qs).value_or(QString()).toStdString(), e.values[v].first);
            EXPECT_EQ(valueOf(r.resolution->values[v]), e.values[v].second);
        }
    }
}

TEST(DateTimeRecognizerTest, Dates) {
    // A date without a year or week gives two values, the past reading first: "friday" typed on
    // Wednesday May 15 gives May 10 and May 17. A relative phrase gives one: "next friday" is May
    // 24, in the following week. "monday 20" needs a Monday that falls on a 20th, hence 2023-11-20
    // and 2024-05-20.
    const RecognitionCase cases[] = {
        {u"next friday", {{u"next friday", 0, 10, "datetimeV2.date", {{"2024-05-24", "2024-05-24"}}}}},
        {u"buy milk tomorrow", {{u"tomorrow", 9, 16, "datetimeV2.date", {{"2024-05-16", "2024-05-16"}}}}},
        {u"Buy milk Tomorrow", {{u"Tomorrow", 9, 16, "datetimeV2.date", {{"2024-05-16", "2024-05-16"}}}}},
        {u"the 20th of next month", {{u"the 20th of next month", 0, 21, "datetimeV2.date", {{"2024-06-20", "2024-06-20"}}}}},
        {u"buy the milk on the 20th of next month",
         {{u"the 20th of next month", 16, 37, "datetimeV2.date", {{"2024-06-20", "2024-06-20"}}}}},
        {u"in 3 days", {{u"in 3 days", 0, 8, "datetimeV2.date", {{"2024-05-18", "2024-05-18"}}}}},
        {u"3 days ago", {{u"3 days ago", 0, 9, "datetimeV2.date", {{"2024-05-12", "2024-05-12"}}}}},
        {u"friday", {{u"friday", 0, 5, "datetimeV2.date", {{"XXXX-WXX-5", "2024-05-10"}, {"XXXX-WXX-5", "2024-05-17"}}}}},
        {u"may 20", {{u"may 20", 0, 5, "datetimeV2.date", {{"XXXX-05-20", "2023-05-20"}, {"XXXX-05-20", "2024-05-20"}}}}},
        // Typed on May 15 after midnight: the day itself has begun, so the future reading is next year.
        {u"may 15", {{u"may 15", 0, 5, "datetimeV2.date", {{"XXXX-05-15", "2024-05-15"}, {"XXXX-05-15", "2025-05-15"}}}}},
        {u"5/12/35", {{u"5/12/35", 0, 6, "datetimeV2.date", {{"XX35-05-12", "1935-05-12"}, {"XX35-05-12", "2035-05-12"}}}}},
        {u"next may 5", {{u"next may 5", 0, 9, "datetimeV2.date", {{"XXXX-05-05", "2025-05-05"}}}}},
        {u"second sunday of may",
         {{u"second sunday of may", 0, 19, "datetimeV2.date",
           {{"XXXX-05-WXX-7-#2", "2024-05-12"}, {"XXXX-05-WXX-7-#2", "2025-05-11"}}}}},
        {u"3 days after may 20th", {{u"3 days after may 20th", 0, 20, "datetimeV2.date", {{"2024-05-23", "2024-05-23"}}}}},
        {u"the day after tomorrow", {{u"the day after tomorrow", 0, 21, "datetimeV2.date", {{"2024-05-17", "2024-05-17"}}}}},
        {u"two sundays from now", {{u"two sundays from now", 0, 19, "datetimeV2.date", {{"2024-06-02", "2024-06-02"}}}}},
        {u"monday 20",
         {{u"monday 20", 0, 8, "datetimeV2.date", {{"XXXX-WXX-1", "2023-11-20"}, {"XXXX-WXX-1", "2024-05-20"}}}}},
        {u"feb 29", {{u"feb 29", 0, 5, "datetimeV2.date", {{"XXXX-02-29", "2024-02-29"}, {"XXXX-02-29", "2028-02-29"}}}}},
        {u"buy milk", {}},
        {u"", {}},
    };
    DateTimeRecognizer recognizer;
    for (const auto& c : cases) {
        check(recognizer, c);
    }
}

TEST(DateTimeRecognizerTest, TimesDateTimesAndDurations) {
    // An hour without am or pm gives both halves of the day, so "at 5" yields 05:00 and 17:00
    // while "5pm" yields one value. Durations resolve to seconds: 2 hours and 30 minutes is 2 *
    // 3600 + 30 * 60 = 9000. The "at" before a lone time stays outside the span, but between a day
    // and a time it is part of it.
    const RecognitionCase cases[] = {
        {u"at 5pm", {{u"5pm", 3, 5, "datetimeV2.time", {{"T17", "17:00:00"}}}}},
        {u"noon", {{u"noon", 0, 3, "datetimeV2.time", {{"T12", "12:00:00"}}}}},
        {u"call mom at 5", {{u"5", 12, 12, "datetimeV2.time", {{"T05", "05:00:00"}, {"T17", "17:00:00"}}}}},
        {u"half past six", {{u"half past six", 0, 12, "datetimeV2.time", {{"T06:30", "06:30:00"}, {"T18:30", "18:30:00"}}}}},
        {u"tomorrow at 5pm",
         {{u"tomorrow at 5pm", 0, 14, "datetimeV2.datetime", {{"2024-05-16T17", "2024-05-16 17:00:00"}}}}},
        {u"remind me next Friday at noon",
         {{u"next Friday at noon", 10, 28, "datetimeV2.datetime", {{"2024-05-24T12", "2024-05-24 12:00:00"}}}}},
        {u"tonight at 8", {{u"tonight at 8", 0, 11, "datetimeV2.datetime", {{"2024-05-15T20", "2024-05-15 20:00:00"}}}}},
        {u"eod", {{u"eod", 0, 2, "datetimeV2.datetime", {{"2024-05-15T23:59:59", "2024-05-15 23:59:59"}}}}},
        {u"asap", {{u"asap", 0, 3, "datetimeV2.datetime", {{"FUTURE_REF", "2024-05-15 10:00:00"}}}}},
        {u"in 2 hours", {{u"in 2 hours", 0, 9, "datetimeV2.datetime", {{"2024-05-15T12:00:00", "2024-05-15 12:00:00"}}}}},
        {u"2 hours and 30 minutes", {{u"2 hours and 30 minutes", 0, 21, "datetimeV2.duration", {{"PT2H30M", "9000"}}}}},
        {u"more than 3 days", {{u"more than 3 days", 0, 15, "datetimeV2.duration", {{"P3D", "259200"}}}}},
        {u"meeting at 5pm meeting to 6",
         {{u"5pm", 11, 13, "datetimeV2.time", {{"T17", "17:00:00"}}},
          {u"6", 26, 26, "datetimeV2.time", {{"T06", "06:00:00"}, {"T18", "18:00:00"}}}}},
    };
    DateTimeRecognizer recognizer;
    for (const auto& c : cases) {
        check(recognizer, c);
    }
}

TEST(DateTimeRecognizerTest, Modifiers) {
    // The modifier word belongs to the span and turns a date into a daterange, while the timex
    // stays that of the bare date. With a capital, "Before monday" yields only "monday" from
    // offset 7, as a plain date.
    const RecognitionCase cases[] = {
        {u"before friday",
         {{u"before friday", 0, 12, "datetimeV2.daterange", {{"XXXX-WXX-5", "2024-05-10"}, {"XXXX-WXX-5", "2024-05-17"}}}}},
        {u"on or before friday",
         {{u"on or before friday", 0, 18, "datetimeV2.daterange",
           {{"XXXX-WXX-5", "2024-05-10"}, {"XXXX-WXX-5", "2024-05-17"}}}}},
        {u"friday or later",
         {{u"friday or later", 0, 14, "datetimeV2.daterange", {{"XXXX-WXX-5", "2024-05-10"}, {"XXXX-WXX-5", "2024-05-17"}}}}},
        {u"around 5pm", {{u"around 5pm", 0, 9, "datetimeV2.time", {{"T17", "17:00:00"}}}}},
        {u"Before monday", {{u"monday", 7, 12, "datetimeV2.date", {{"XXXX-WXX-1", "2024-05-13"}, {"XXXX-WXX-1", "2024-05-20"}}}}},
    };
    DateTimeRecognizer recognizer;
    for (const auto& c : cases) {
        check(recognizer, c);
    }
    // The table compares only the timex and the main value, so the other entries of a modified
    // value are read here directly.
    const auto before = recognizer.recognizeDateTime(u"before friday"_qs, kReference);
    // A reference into the stored results, valid only as long as the named vector above it lives.
    const StringMap& value = before.front().resolution->values.front();
    EXPECT_EQ(value.get(u"Mod"_qs), u"before"_qs);
    EXPECT_EQ(value.get(u"sourceEntity"_qs), u"datetimepoint"_qs);
    // valueOf tries "value" first, so its absence shows that the date matched in the table came
    // from a range bound.
    EXPECT_FALSE(value.contains(u"value"_qs));
    const auto around = recognizer.recognizeDateTime(u"around 5pm"_qs, kReference);
    // The result's typeName is "datetimeV2.time" in the table above, yet the value itself says
    // timerange.
    EXPECT_EQ(around.front().resolution->values.front().get(u"type"_qs), u"timerange"_qs);
    EXPECT_EQ(around.front().resolution->values.front().get(u"Mod"_qs), u"approx"_qs);
}

TEST(DateTimeRecognizerTest, FaultyInputsFailQuietly) {
    DateTimeRecognizer recognizer;
    // A weekday word the vocabulary lacks resolves to nothing instead of failing the call.
    auto typo = recognizer.recognizeDateTime(u"tueday"_qs, kReference);
    // The word still comes back as a result, only without a resolution, so users of the results
    // have to test the resolution before reading it. The size is asserted first because front() on
    // an empty vector is undefined.
    ASSERT_EQ(typo.size(), 1u);
    EXPECT_FALSE(typo.front().resolution);
    // A day the month lacks gives no date, not a minimum date or a day of another month.
    auto june31 = recognizer.recognizeDateTime(u"june 31"_qs, kReference);
    ASSERT_EQ(june31.size(), 1u);
    EXPECT_FALSE(june31.front().resolution);
}

TEST(DateTimeRecognizerTest, OddTextsKeepOffsetsInsideTheText) {
    DateTimeRecognizer recognizer;
    // The later checks pick entries by position: 0 is the emoji text and 8 to 12 are the ones
    // ending with their expression. A new text belongs at the end, or those indexes have to move
    // with it.
    const QString inputs[] = {
        u"\U0001F600 tomorrow at 5pm \u00e9t\u00e9"_qs, u"\u0130stanbul next friday"_qs, QString(2000, u'a'),
        QString(300, u'5'),   u"(?<=x) tomorrow [a-z]+ \\d"_qs, u"at at at at at 5"_qs,
        u"\tmonday\n\n at 9"_qs, u"\u00bd day"_qs,
        // Lower-casing "\u0130" gives two code units; spans of every kind keep the positions of
        // the text as given.
        u"\u0130\u0130 every tuesday"_qs, u"\u0130\u0130 tomorrow 5-6pm"_qs, u"\u0130 from monday to friday"_qs,
        u"\u0130\u0130 at 5pm"_qs, u"\u0130\u0130 tomorrow at 5pm"_qs,
    };
    for (const QString& input : inputs) {
        // Shortened because one input is 2000 characters long.
        SCOPED_TRACE(input.left(40).toStdString());
        std::vector<ModelResult> results;
        ASSERT_NO_THROW(results = recognizer.recognizeDateTime(input, kReference));
        // How many results such texts give is left open here; whatever is returned must lie inside
        // the input.
        for (const ModelResult& r : results) {
            ASSERT_GE(r.start, 0);
            ASSERT_LT(r.end, input.size());
            // The end is inclusive, hence the + 1: a one-character result has equal start and end.
            EXPECT_EQ(r.text, input.mid(r.start, r.end - r.start + 1));
        }
    }
    // Each text with "\u0130" ends with its expression.
    for (const QString& input : {inputs[8], inputs[9], inputs[10], inputs[11], inputs[12]}) {
        const auto results = recognizer.recognizeDateTime(input, kReference);
        ASSERT_EQ(results.size(), 1u) << input.toStdString();
        EXPECT_EQ(results.front().end, input.size() - 1) << input.toStdString();
    }
    // Offsets count UTF-16 code units: the emoji before "tomorrow" takes two.
    const auto emoji = recognizer.recognizeDateTime(inputs[0], kReference);
    // Only the first result's start is checked: two units for the emoji and one for the space make
    // 3.
    ASSERT_FALSE(emoji.empty());
    EXPECT_EQ(emoji.front().start, 3);
}

// A "pm" on the end can carry over to the start: "between 2 and 4pm" begins at T14. It doesn't in
// "10 to 12pm", which begins at T10 and lasts two hours.
TEST(DateTimeRecognizerTest, TimeRanges) {
    // A range's main value below is its end.
    const RecognitionCase cases[] = {
        {u"between 2 and 4pm", {{u"between 2 and 4pm", 0, 16, "datetimeV2.timerange", {{"(T14,T16,PT2H)", "16:00:00"}}}}},
        {u"call mom in the morning", {{u"in the morning", 9, 22, "datetimeV2.timerange", {{"TMO", "12:00:00"}}}}},
        {u"standup 10 to 12pm", {{u"10 to 12pm", 8, 17, "datetimeV2.timerange", {{"(T10,T12,PT2H)", "12:00:00"}}}}},
        {u"gym from 6pm to 9pm", {{u"from 6pm to 9pm", 4, 18, "datetimeV2.timerange", {{"(T18,T21,PT3H)", "21:00:00"}}}}},
    };
    const DateTimeRecognizer recognizer;
    for (const RecognitionCase& c : cases) {
        check(recognizer, c);
    }
}

// A repetition has no single date, so its value is the literal text "not resolved". The rest of
// the month counts both of its ends, 15 to 31, which makes P17D, whereas monday to friday is P4D,
// the distance from May 13 to May 17.
TEST(DateTimeRecognizerTest, TaskTitlesAsTheDueDateFieldReadsThem) {
    // Built as the due-date field builds it: whole periods end on their last day. A range's main
    // value below is its end.
    const RecognitionCase cases[] = {
        {u"call mom tomorrow at 5pm",
         {{u"tomorrow at 5pm", 9, 23, "datetimeV2.datetime", {{"2024-05-16T17", "2024-05-16 17:00:00"}}}}},
        {u"next week", {{u"next week", 0, 8, "datetimeV2.daterange", {{"2024-W21", "2024-05-26"}}}}},
        {u"from monday to friday",
         {{u"from monday to friday", 0, 20, "datetimeV2.daterange", {{"(XXXX-WXX-1,XXXX-WXX-5,P4D)", "2024-05-17"}}}}},
        {u"every tuesday", {{u"every tuesday", 0, 12, "datetimeV2.set", {{"XXXX-WXX-2", "not resolved"}}}}},
        {u"this weekend", {{u"this weekend", 0, 11, "datetimeV2.daterange", {{"2024-W20-WE", "2024-05-19"}}}}},
        {u"in the morning", {{u"in the morning", 0, 13, "datetimeV2.timerange", {{"TMO", "12:00:00"}}}}},
        {u"rest of the month",
         {{u"rest of the month", 0, 16, "datetimeV2.daterange", {{"(2024-05-15,2024-05-31,P17D)", "2024-05-31"}}}}},
        {u"between 2 and 4pm", {{u"between 2 and 4pm", 0, 16, "datetimeV2.timerange", {{"(T14,T16,PT2H)", "16:00:00"}}}}},
        {u"dentist tomorrow 5-6pm",
         {{u"tomorrow 5-6pm", 8, 21, "datetimeV2.datetimerange",
           {{"(2024-05-16T17,2024-05-16T18,PT1H)", "2024-05-16 18:00:00"}}}}},
        {u"call mom tonight",
         {{u"tonight", 9, 15, "datetimeV2.datetimerange", {{"2024-05-15TNI", "2024-05-15 23:59:59"}}}}},
    };
    const DateTimeRecognizer recognizer(DateTimeOptions{DateTimeOptions::None, true});
    for (const RecognitionCase& c : cases) {
        check(recognizer, c);
    }
}

// The same text gives T05 and T17 with default options; the flag leaves only the first.
TEST(DateTimeRecognizerTest, TwentyFourHourClockOffersNoAfternoon) {
    DateTimeRecognizer recognizer(DateTimeOptions{DateTimeOptions::TwentyFourHourClock});
    check(recognizer, {u"call mom at 5", {{u"5", 12, 12, "datetimeV2.time", {{"T05", "05:00:00"}}}}});
}

TEST(DateTimeRecognizerTest, TimeZoneModeIsRefusedWhenBuilt) {
    EXPECT_THROW(DateTimeRecognizer(DateTimeOptions{DateTimeOptions::TimeZoneMode}), std::invalid_argument);
    // The options are bits of one mask, so the refusal must also hold when another flag is set
    // beside the unsupported one.
    EXPECT_THROW(DateTimeRecognizer(DateTimeOptions{DateTimeOptions::TimeZoneMode | DateTimeOptions::TasksMode}),
                 std::invalid_argument);
    EXPECT_NO_THROW(DateTimeRecognizer(DateTimeOptions{DateTimeOptions::TasksMode}));
    // supports gives the constructor's verdict without throwing, so a caller can ask before
    // building.
    EXPECT_FALSE(DateTimeRecognizer::supports(DateTimeOptions{DateTimeOptions::TimeZoneMode}));
    EXPECT_TRUE(DateTimeRecognizer::supports(DateTimeOptions{DateTimeOptions::TasksMode | DateTimeOptions::FailFast}));
}

TEST(DateTimeRecognizerTest, UnsupportedFormsInTheTextAreLeftOut) {
    // Tasks mode does not join a holiday with a time: that expression is dropped, the call
    // returns, and the other expressions of the text resolve.
    const DateTimeRecognizer recognizer(DateTimeOptions{DateTimeOptions::TasksMode});
    std::vector<ModelResult> results;
    ASSERT_NO_THROW(results = recognizer.recognizeDateTime(u"party christmas 8pm, call mom tomorrow"_qs, kReference));
    // One result means the whole holiday expression is gone: a leftover "christmas" or "8pm" would
    // raise the count.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].text, u"tomorrow"_qs);
    EXPECT_EQ(results[0].typeName, u"datetimeV2.date"_qs);
}

TEST(DateTimeRecognizerTest, RepetitionsInTheTasksModeAreLeftOut) {
    // The tasks mode resolves no repetition: that expression is dropped and the call returns the
    // others, instead of ending on a result without values.
    const DateTimeRecognizer recognizer(DateTimeOptions{DateTimeOptions::TasksMode});
    // The repetition stands once before and once after the expression that has to survive.
    for (const QString& text : {u"every week tonight"_qs, u"tonight, daily"_qs}) {
        std::vector<ModelResult> results;
        ASSERT_NO_THROW(results = recognizer.recognizeDateTime(text, kReference)) << text.toStdString();
        ASSERT_EQ(results.size(), 1u) << text.toStdString();
        EXPECT_EQ(results[0].text, u"tonight"_qs);
        EXPECT_EQ(results[0].typeName, u"datetimeV2.datetimerange"_qs);
    }
    // Without the mode the repetition resolves.
    const auto plain = DateTimeRecognizer().recognizeDateTime(u"every week tonight"_qs, kReference);
    // Two results, the repetition first, against one for the same text in tasks mode.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].typeName, u"datetimeV2.set"_qs);
}

// "buy milk" finds nothing with default options either, so the second expectation is the
// counterpart: the early exit must not swallow a text that does hold a date.
TEST(DateTimeRecognizerTest, FailFastSkipsTextsWithoutDateWords) {
    DateTimeRecognizer recognizer(DateTimeOptions{DateTimeOptions::FailFast});
    EXPECT_TRUE(recognizer.recognizeDateTime(u"buy milk"_qs, kReference).empty());
    EXPECT_EQ(recognizer.recognizeDateTime(u"tomorrow"_qs, kReference).size(), 1u);
}

// Run in a process of its own, where no pattern is compiled yet: the patterns compiled on a worker
// while titles are recognized on this thread leave none to compile as titles are typed letter by
// letter on either clock, and the recognitions made meanwhile read as the later ones. 0 when
// they do; else what went wrong, on stderr.
int typedAfterPatternsPreparedOnAWorker() {
    DateTimeOptions twentyFourHours;
    twentyFourHours.value = DateTimeOptions::TwentyFourHourClock;
    twentyFourHours.inclusiveEndPeriod = true;
    const DateTimeRecognizer twelve;
    const DateTimeRecognizer twentyFour(twentyFourHours);
    // Read after both recognizers exist, so that patterns compiled while building them are not
    // credited to the worker.
    const quint64 built = zyn::compiledRegexCount();
    const QString titles[] = {u"Task 5000abcdefghijklmnopqrst"_qs, u"call the dentist tomorrow at 5pm"_qs, u"pay rent every month on the 1st"_qs,
                              u"review slides next friday 3-4pm"_qs, u"flight to paris on december 24th at 08:30"_qs,
                              u"water the plants in 3 days"_qs, u"plan the party this weekend"_qs};
    // Reduces results to text, span and type name, enough to compare two runs; resolved values are
    // not part of the comparison.
    const auto describe = [](const std::vector<ModelResult>& results) {
        QString out;
        for (const ModelResult& r : results) out += QStringLiteral("[%1 %2-%3 %4]").arg(r.text).arg(r.start).arg(r.end).arg(r.typeName);
        return out;
    };
    // Filled on this thread only and in the order of titles, so entry i belongs to title i in the
    // comparison below.
    std::vector<QString> meanwhile;
    std::thread worker([] { DateTimeRecognizer::preparePatterns(); });
    // Runs while the worker may still be compiling, which is the situation under test: a
    // recognition must not see a half-prepared state.
    for (const QString& title : titles) meanwhile.push_back(describe(twelve.recognizeDateTime(title, kReference)));
    // The count is final only once the worker has ended; read earlier, it would make the later
    // checks report patterns the worker was still compiling.
    worker.join();
    const quint64 prepared = zyn::compiledRegexCount();
    // Guards the test itself. If the counter stood still or the patterns had been compiled before,
    // the equality check further down would pass without proving anything.
    if (prepared - built < 200) {
        std::fprintf(stderr, "only %llu patterns were compiled\n", static_cast<unsigned long long>(prepared - built));
        return 1;
    }
    // A pattern compiled during this second pass raises the counter too, and the first check of
    // the typing loop would then report it.
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        const QString later = describe(twelve.recognizeDateTime(titles[i], kReference));
        if (later != meanwhile[i]) {
            std::fprintf(stderr, "\"%s\" read %s while the worker compiled, %s after\n", qPrintable(titles[i]), qPrintable(meanwhile[i]),
                         qPrintable(later));
            return 1;
        }
    }
    for (const QString& title : titles) {
        // Goes through every prefix, from the first letter to the full title, as a field would
        // pass them on while someone types.
        for (qsizetype typed = 1; typed <= title.size(); ++typed) {
            for (const DateTimeRecognizer* recognizer : {&twelve, &twentyFour}) {
                // The results are dropped; only the effect on the counter matters here.
                recognizer->recognizeDateTime(title.left(typed), kReference);
                if (zyn::compiledRegexCount() != prepared) {
                    std::fprintf(stderr, "\"%s\" compiled a pattern\n", qPrintable(title.left(typed)));
                    return 1;
                }
            }
        }
    }
    return 0;
}

TEST(DateTimeRecognizerTest, PatternsPreparedOnAWorkerLeaveNoneToCompileAsTitlesAreTyped) {
    // In this style the child process starts the test program afresh and runs only this test. A
    // plain fork would inherit the patterns compiled by tests that ran earlier in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The function's return value becomes the child's exit code, so 1 from any of its checks fails
    // the test.
    EXPECT_EXIT(std::exit(typedAfterPatternsPreparedOnAWorker()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace nlp
