#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/shared_text_lists.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>

#include <thread>
#include <vector>

namespace quillane {
namespace {

// `count` task ids, the last one `last` when given.
QStringList idsOf(int count, const QString& last = {}) {
    QStringList ids;
    for (int i = 0; i < count; ++i) ids.push_back(QStringLiteral("task-%1-7f3c9a2e41b8").arg(i, 6, 10, QLatin1Char('0')));
    if (!last.isEmpty() && count) ids.back() = last;
    return ids;
}

// Whether every text of `a` is the very string (the same characters in memory) of `b`'s.
bool sameStrings(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].constData() != b[i].constData()) return false;
    return true;
}

// The ids as a helper's watch keeps them: its query's parameters and a set of them.
struct Watch {
    explicit Watch(const QStringList& ids) : parameters(ids.begin(), ids.end()), set(ids.begin(), ids.end()) {}
    std::vector<QString> parameters;
    QSet<QString> set;
};

TEST(SharedTextLists, EqualLongListsReadFromArgumentsShareTheirStringsAndOthersKeepTheirOwn) {
    struct Case {
        const char* name;
        QStringList first, second;
        bool shared;
    };
    const std::vector<Case> cases = {
        {"the same 10,000 ids", idsOf(10'000), idsOf(10'000), true},
        {"the same 1,000 ids", idsOf(1000), idsOf(1000), true},
        {"the last id differs", idsOf(10'000, QStringLiteral("a")), idsOf(10'000, QStringLiteral("b")), false},
        {"one id more", idsOf(10'000), idsOf(10'001), false},
        {"the same 999 ids", idsOf(999), idsOf(999), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read as a watch's arguments arrive: each from its own encoded list.
        const Watch first(ipcTextsOf(ipcTextList(c.first)));
        const QStringList second = ipcTextsOf(ipcTextList(c.second));
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(QStringList(first.parameters.begin(), first.parameters.end()), c.first);
        EXPECT_EQ(sameStrings(QStringList(first.parameters.begin(), first.parameters.end()), second), c.shared);
    }
}

TEST(SharedTextLists, AListGoesOnceNoWatchHoldsItsTextsAndIsSharedWhileOneDoes) {
    const int before = releaseUnheldTextLists();
    const QStringList ids = idsOf(10'000);
    {
        // Four watches of one page, each reading the ids from its own arguments; the lists they
        // were read into go, the watches keep the strings.
        std::vector<Watch> watches;
        for (int i = 0; i < 4; ++i) watches.emplace_back(ipcTextsOf(ipcTextList(ids)));
        EXPECT_EQ(releaseUnheldTextLists(), before + 1);
        for (const Watch& watch : watches) {
            EXPECT_EQ(QStringList(watch.parameters.begin(), watch.parameters.end()), ids);
            EXPECT_TRUE(sameStrings(QStringList(watch.parameters.begin(), watch.parameters.end()),
                                    QStringList(watches[0].parameters.begin(), watches[0].parameters.end())));
        }
        // A watch that ended leaves the others sharing.
        watches.pop_back();
        EXPECT_EQ(releaseUnheldTextLists(), before + 1);
        const QStringList again = ipcTextsOf(ipcTextList(ids));
        EXPECT_TRUE(sameStrings(again, QStringList(watches[0].parameters.begin(), watches[0].parameters.end())));
    }
    // No watch is left: the table lets the list go, and the next read is a list of its own.
    EXPECT_EQ(releaseUnheldTextLists(), before);
    const Watch later(ipcTextsOf(ipcTextList(ids)));
    EXPECT_EQ(QStringList(later.parameters.begin(), later.parameters.end()), ids);
    EXPECT_EQ(releaseUnheldTextLists(), before + 1);
}

TEST(SharedTextLists, AListKeptWholeIsHeldAndListsReadOnManyThreadsAtOnceAreOne) {
    const int before = releaseUnheldTextLists();
    const QStringList ids = idsOf(5000);
    {
        // A holder of the list itself (its strings unshared) holds it as well.
        const QStringList kept = sharedTextList(idsOf(5000));
        EXPECT_EQ(releaseUnheldTextLists(), before + 1);
        EXPECT_TRUE(sameStrings(sharedTextList(idsOf(5000)), kept));
    }
    EXPECT_EQ(releaseUnheldTextLists(), before);

    const IpcValue encoded = ipcTextList(ids);
    std::vector<QStringList> read(8);
    std::vector<std::thread> threads;
    for (auto& list : read) threads.emplace_back([&list, &encoded] { list = ipcTextsOf(encoded); });
    for (auto& thread : threads) thread.join();
    for (const QStringList& list : read) {
        EXPECT_EQ(list, ids);
        EXPECT_TRUE(sameStrings(list, read[0]));
    }
    EXPECT_EQ(releaseUnheldTextLists(), before + 1);
    read.clear();
    EXPECT_EQ(releaseUnheldTextLists(), before);
}

}  // namespace
}  // namespace quillane
