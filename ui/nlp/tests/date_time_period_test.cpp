#include "ui/nlp/date_time_recognizer.h"
#include "ui/nlp/tests/qstring_printer.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

// Wednesday 2024-05-01 10:00.
const QDateTime kReference = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);

// "text@start timex start end mod" of the first result's first resolution value.
std::string describe(const DateTimeRecognizer& recognizer, const QString& input) {
    const auto results = recognizer.recognizeDateTime(input, kReference);
    if (results.size() != 1 || !results[0].resolution || results[0].resolution->values.empty()) {
        return "results: " + std::to_string(results.size());
    }
    const ModelResult& r = results[0];
    const StringMap& v = r.resolution->values.front();
    return (r.text + u'@' + QString::number(r.start) + u' ' + r.typeName + u' ' + v.get(u"timex"_qs).value_or(QString()) +
            u' ' + v.get(u"start"_qs).value_or(QString()) + u" - "_qs + v.get(u"end"_qs).value_or(QString()) + u' ' +
            v.get(u"Mod"_qs).value_or(QString()))
        .toStdString();
}

TEST(DateTimePeriodTest, PeriodsOnADay) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"tomorrow 5-6pm",
         "tomorrow 5-6pm@0 datetimeV2.datetimerange (2024-05-02T17,2024-05-02T18,PT1H) 2024-05-02 17:00:00 - 2024-05-02 "
         "18:00:00 "},
        {u"saturday at 5-6pm",
         "saturday at 5-6pm@0 datetimeV2.datetimerange (XXXX-WXX-6T17,XXXX-WXX-6T18,PT1H) 2024-04-27 17:00:00 - "
         "2024-04-27 18:00:00 "},
        {u"from 3 to 5 tomorrow",
         "from 3 to 5 tomorrow@0 datetimeV2.datetimerange (2024-05-02T03,2024-05-02T05,PT2.0H) 2024-05-02 03:00:00 - "
         "2024-05-02 05:00:00 "},
        {u"tonight 8 to 10",
         "tonight 8 to 10@0 datetimeV2.datetimerange (2024-05-01T20,2024-05-01T22,PT2.0H) 2024-05-01 20:00:00 - "
         "2024-05-01 22:00:00 "},
        {u"call mom tonight",
         "tonight@9 datetimeV2.datetimerange 2024-05-01TNI 2024-05-01 20:00:00 - 2024-05-01 23:59:59 "},
        {u"Tomorrow Morning",
         "tomorrow morning@0 datetimeV2.datetimerange 2024-05-02TMO 2024-05-02 08:00:00 - 2024-05-02 12:00:00 "},
        {u"next evening",
         "next evening@0 datetimeV2.datetimerange 2024-05-02TEV 2024-05-02 16:00:00 - 2024-05-02 20:00:00 "},
        {u"morning on tuesday",
         "morning on tuesday@0 datetimeV2.datetimerange XXXX-WXX-2TMO 2024-04-30 08:00:00 - 2024-04-30 12:00:00 "},
        {u"early tomorrow",
         "early tomorrow@0 datetimeV2.datetimerange 2024-05-02 2024-05-02 00:00:00 - 2024-05-02 12:00:00 start"},
        {u"late tomorrow",
         "late tomorrow@0 datetimeV2.datetimerange 2024-05-02 2024-05-02 12:00:00 - 2024-05-03 00:00:00 end"},
    };
    const DateTimeRecognizer recognizer;
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(describe(recognizer, QString::fromUtf16(input)), expected) << QString::fromUtf16(input).toStdString();
    }
}

TEST(DateTimePeriodTest, SpansAroundNowAndDatesBeforeOrAfterATime) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"next 3 hours",
         "next 3 hours@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T13:00:00,PT3H) 2024-05-01 10:00:00 - "
         "2024-05-01 13:00:00 "},
        {u"last 3 hours",
         "last 3 hours@0 datetimeV2.datetimerange (2024-05-01T07:00:00,2024-05-01T10:00:00,PT3H) 2024-05-01 07:00:00 - "
         "2024-05-01 10:00:00 "},
        {u"within the next 3 hours",
         "within the next 3 hours@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T13:00:00,PT3H) 2024-05-01 "
         "10:00:00 - 2024-05-01 13:00:00 "},
        {u"rest of the day",
         "rest of the day@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T23:59:59,PT50399.0S) 2024-05-01 "
         "10:00:00 - 2024-05-01 23:59:59 "},
        {u"next hour",
         "next hour@0 datetimeV2.datetimerange (2024-05-01T10:00:00,2024-05-01T11:00:00,PT1H) 2024-05-01 10:00:00 - "
         "2024-05-01 11:00:00 "},
        {u"tomorrow before 5pm", "tomorrow before 5pm@0 datetimeV2.datetimerange 2024-05-02T17  - 2024-05-02 17:00:00 before"},
        {u"3 hours", "3 hours@0 datetimeV2.duration PT3H  -  "},
        {u"5pm today to 9am tomorrow",
         "5pm today to 9am tomorrow@0 datetimeV2.datetimerange (2024-05-01T17,2024-05-02T09,PT16H) 2024-05-01 17:00:00 - "
         "2024-05-02 09:00:00 "},
        {u"from 3pm to tomorrow 5pm",
         "from 3pm to tomorrow 5pm@0 datetimeV2.datetimerange (2024-05-02T15,2024-05-02T17,PT2H) 2024-05-02 15:00:00 - "
         "2024-05-02 17:00:00 "},
    };
    const DateTimeRecognizer recognizer;
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(describe(recognizer, QString::fromUtf16(input)), expected) << QString::fromUtf16(input).toStdString();
    }
}

TEST(DateTimePeriodTest, HyphenDatesAreNotHourRanges) {
    const DateTimeRecognizer recognizer;
    const auto results = recognizer.recognizeDateTime(u"10-12-2020"_qs, kReference);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].typeName, u"datetimeV2.date"_qs);
}

}  // namespace
}  // namespace nlp
