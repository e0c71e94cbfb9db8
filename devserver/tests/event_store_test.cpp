// The stand-in's reads of stored events: many resources at once, in slices, beside each resource
// read alone.
#include "devserver/domain.h"
#include "devserver/event_store.h"
#include "devserver/store_schema.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devserver {
namespace {

struct Row {
    QString resource;
    qint64 sequenceId;
    std::string payload;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const std::vector<StoredEvent>& events) {
    std::vector<Row> rows;
    for (const auto& e : events) rows.push_back({e.resource, e.sequenceId, e.payload});
    return rows;
}

// Resources with ids that JSON must escape or that are not ASCII, sequence ids beyond what a
// double holds exactly, and more resources than one slice of the read takes, asked for in an
// order that is not the store's.
TEST(EventStoreTest, ManyResourcesReadAtOnceAnswerAsEachReadAloneInTheOrderAskedFor) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto db = openStore(folder.filePath(QStringLiteral("store.sqlite")));
    EventStore store(*db);
    const Domain& tasks = *domainByKind(QStringLiteral("tasks"));
    const std::vector<QString> odd{QStringLiteral("quote\"d"), QStringLiteral("back\\slash"), QStringLiteral("t\u00e4sk \u4efb\u52a1"),
                                   QStringLiteral("line\nbreak\ttab"), QStringLiteral("emoji \U0001F600"), QStringLiteral("[\"x\",1]"),
                                   QStringLiteral("")};
    std::vector<QString> keys = odd;
    for (int i = 0; i < 1'300; ++i) keys.push_back(QStringLiteral("task-%1").arg(i, 5, 10, QLatin1Char('0')));
    constexpr std::int64_t kBeyondDouble = std::int64_t(1) << 53;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const int count = int(k % 4);
        for (int s = 1; s <= count; ++s) {
            const std::int64_t sequenceId = k % 7 == 0 ? kBeyondDouble + s : s;
            db->execute(QStringLiteral("INSERT INTO events(domain, resource, sequence_id, processed_at, actor, payload) "
                                       "VALUES ('tasks', ?1, ?2, '2027-01-02T00:00:00Z', 'user', ?3)"),
                        {keys[k], sequenceId, QStringLiteral("{\"n\":\"%1/%2\"}").arg(k).arg(s)});
        }
    }
    // Asked for from the end backwards, some after their first event (and beyond a double's
    // precision, after the first of those), some from the start.
    std::vector<std::pair<QString, std::optional<qint64>>> wanted;
    for (std::size_t k = keys.size(); k-- > 0;) {
        std::optional<qint64> after;
        if (k % 3 == 1) after = k % 7 == 0 ? kBeyondDouble + 1 : 1;
        else if (k % 3 == 2) after = 0;
        wanted.emplace_back(keys[k], after);
    }
    std::vector<Row> expected;
    for (const auto& [key, after] : wanted) {
        const auto alone = rowsOf(store.eventsAfter(tasks, key, after));
        expected.insert(expected.end(), alone.begin(), alone.end());
    }
    ASSERT_GT(expected.size(), 1'000u);
    std::vector<Row> atOnce;
    store.forEachEventAfter(tasks, wanted, [&](StoredEvent&& e) {
        atOnce.push_back({e.resource, e.sequenceId, e.payload});
        return true;
    });
    EXPECT_EQ(atOnce, expected);
    // The odd ids are found: each has the events it was given after what was asked.
    for (std::size_t k = 0; k < odd.size(); ++k) {
        const auto count = std::count_if(atOnce.begin(), atOnce.end(), [&](const Row& r) { return r.resource == odd[k]; });
        const int stored = int(k % 4);
        const int skipped = k % 3 == 1 && stored > 0 ? 1 : 0;
        EXPECT_EQ(count, stored - skipped) << odd[k].toStdString();
    }
}

}  // namespace
}  // namespace devserver
