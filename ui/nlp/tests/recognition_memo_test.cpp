#include "ui/nlp/src/core/recognition_scope.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace nlp {
namespace {

ExtractResults tagged(const QString& type) {
    ExtractResult r;
    r.type = type;
    return {r};
}

// A stored result is found again only under the same owner, text and reference: a reference
// that differs in any field the results can depend on (day, time of day, kind of
// time, offset, validity) is another entry.
TEST(RecognitionMemoTest, AnEntryIsFoundOnlyUnderItsOwnReference) {
    RecognitionMemo memo;
    const int owner = 0;
    const QDateTime local(QDate(2024, 5, 15), QTime(10, 0), Qt::LocalTime);
    memo.store(&owner, u"tomorrow"_qs, local, tagged(u"date"_qs));
    memo.store(&owner, u"tomorrow"_qs, QDateTime(), tagged(u"none"_qs));

    const auto same = memo.find(&owner, u"tomorrow"_qs, QDateTime(QDate(2024, 5, 15), QTime(10, 0), Qt::LocalTime));
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->at(0).type, u"date"_qs);
    const auto invalid = memo.find(&owner, u"tomorrow"_qs, QDateTime());
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(invalid->at(0).type, u"none"_qs);

    const int otherOwner = 0;
    const struct {
        const char* what;
        const void* owner;
        QString text;
        QDateTime reference;
    } misses[] = {
        {"another owner", &otherOwner, u"tomorrow"_qs, local},
        {"another text", &owner, u"today"_qs, local},
        {"a millisecond later", &owner, u"tomorrow"_qs, local.addMSecs(1)},
        {"the next day", &owner, u"tomorrow"_qs, QDateTime(QDate(2024, 5, 16), QTime(10, 0), Qt::LocalTime)},
        {"the same fields in UTC", &owner, u"tomorrow"_qs, QDateTime(QDate(2024, 5, 15), QTime(10, 0), Qt::UTC)},
        {"the same fields at +02:00", &owner, u"tomorrow"_qs,
         QDateTime(QDate(2024, 5, 15), QTime(10, 0), Qt::OffsetFromUTC, 7200)},
        {"a named zone", &owner, u"tomorrow"_qs,
         QDateTime(QDate(2024, 5, 15), QTime(10, 0), QTimeZone(QByteArray("Europe/Berlin")))},
    };
    for (const auto& miss : misses) {
        EXPECT_FALSE(memo.find(miss.owner, miss.text, miss.reference).has_value()) << miss.what;
    }
}

// Offsets and named zones are part of the key: two offsets, or two zones' instants, are apart.
TEST(RecognitionMemoTest, OffsetsAndZonesKeepTheirEntriesApart) {
    RecognitionMemo memo;
    const int owner = 0;
    const QDateTime plusTwo(QDate(2024, 5, 15), QTime(10, 0), Qt::OffsetFromUTC, 7200);
    const QDateTime berlin(QDate(2024, 5, 15), QTime(10, 0), QTimeZone(QByteArray("Europe/Berlin")));
    memo.store(&owner, u"at 5"_qs, plusTwo, tagged(u"offset"_qs));
    memo.store(&owner, u"at 5"_qs, berlin, tagged(u"zone"_qs));
    EXPECT_EQ(memo.find(&owner, u"at 5"_qs, QDateTime(QDate(2024, 5, 15), QTime(10, 0), Qt::OffsetFromUTC, 7200))->at(0).type,
              u"offset"_qs);
    EXPECT_FALSE(memo.find(&owner, u"at 5"_qs, QDateTime(QDate(2024, 5, 15), QTime(10, 0), Qt::OffsetFromUTC, 3600)));
    EXPECT_EQ(memo.find(&owner, u"at 5"_qs, berlin)->at(0).type, u"zone"_qs);
    EXPECT_FALSE(memo.find(&owner, u"at 5"_qs, berlin.addSecs(3600)));
    // The same instant in another zone reads other local fields ("tomorrow" may be another day).
    EXPECT_FALSE(memo.find(&owner, u"at 5"_qs, berlin.toTimeZone(QTimeZone(QByteArray("America/New_York")))));
}

}  // namespace
}  // namespace nlp
