#include "kit/delta/list_diff.h"

#include "kit/delta/myers.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

namespace kit {
namespace {

std::vector<QString> items(const char* letters) {
    std::vector<QString> out;
    for (const char* c = letters; *c; ++c) out.push_back(QString(QChar(*c)));
    return out;
}

QString updates(const std::vector<ListUpdate>& list) {
    QStringList out;
    for (const auto& u : list) out << u.toString();
    return out.join(' ');
}

// Replays the updates on the old items (an insertion as an empty slot) and checks that every
// kept or moved item lands where the new list has it and that the empty slots are the new items
// that were not in the old list.
void expectReplaysTo(const std::vector<QString>& before, const std::vector<QString>& after, const std::vector<ListUpdate>& list) {
    std::vector<std::optional<QString>> work(before.begin(), before.end());
    for (const auto& u : list) {
        const auto at = [&](qsizetype i) { return work.begin() + i; };
        switch (u.kind) {
        case ListUpdate::Kind::Insert:
            ASSERT_LE(u.position, static_cast<qsizetype>(work.size())) << updates(list).toStdString();
            work.insert(at(u.position), static_cast<std::size_t>(u.count), std::nullopt);
            break;
        case ListUpdate::Kind::Remove:
            ASSERT_LE(u.position + u.count, static_cast<qsizetype>(work.size())) << updates(list).toStdString();
            work.erase(at(u.position), at(u.position + u.count));
            break;
        case ListUpdate::Kind::Move: {
            ASSERT_LT(u.position, static_cast<qsizetype>(work.size())) << updates(list).toStdString();
            const auto moved = work[static_cast<std::size_t>(u.position)];
            ASSERT_TRUE(moved.has_value()) << "a move of an inserted slot: " << updates(list).toStdString();
            work.erase(at(u.position));
            ASSERT_LE(u.to, static_cast<qsizetype>(work.size())) << updates(list).toStdString();
            work.insert(at(u.to), moved);
            break;
        }
        }
    }
    ASSERT_EQ(work.size(), after.size()) << updates(list).toStdString();
    // An item is inserted anew only when the new list holds more of it than the old one.
    std::map<QString, long> fresh;
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (work[k]) {
            EXPECT_EQ(*work[k], after[k]) << "at " << k << ": " << updates(list).toStdString();
        } else {
            ++fresh[after[k]];
        }
    }
    for (const auto& [item, count] : fresh) {
        const long more = std::count(after.begin(), after.end(), item) - std::count(before.begin(), before.end(), item);
        EXPECT_EQ(count, std::max(0L, more)) << item.toStdString() << ": " << updates(list).toStdString();
    }
}

struct Case {
    const char* before;
    const char* after;
    const char* expected;
};

TEST(ListDiffTest, UpdatesFromTheEndTowardsTheStart) {
    const Case cases[] = {
        {"abc", "abc", ""},
        {"abc", "ac", "remove(1, 1)"},
        {"ac", "abc", "insert(1, 1)"},
        {"a", "b", "insert(1, 1) remove(0, 1)"},
        {"", "ab", "insert(0, 2)"},
        {"abcd", "", "remove(0, 4)"},
        {"abcdef", "abef", "remove(2, 2)"},
        // Batches at two places, the later first, so the earlier position still holds.
        {"abcdefgh", "aXbcfgYh", "insert(7, 1) remove(3, 2) insert(1, 1)"},
        {"ab", "ba", "move(0, 1)"},
        {"abcd", "dabc", "move(3, 0)"},
        {"abcd", "bcda", "move(0, 3)"},
    };
    for (const auto& c : cases) {
        const auto before = items(c.before), after = items(c.after);
        const auto list = diffLists(before, after);
        EXPECT_EQ(updates(list), QString::fromUtf8(c.expected)) << c.before << " -> " << c.after;
        expectReplaysTo(before, after, list);
    }
}

TEST(ListDiffTest, FindsMovesWithoutHashesToo) {
    const auto before = items("abcdefg"), after = items("gbXdefa");
    const auto withHashes = diffLists(before, after);
    const auto withoutHashes = diffLists(static_cast<qsizetype>(before.size()), static_cast<qsizetype>(after.size()),
                                         [&](qsizetype i, qsizetype j) { return before[i] == after[j]; });
    EXPECT_EQ(updates(withHashes), updates(withoutHashes));
    expectReplaysTo(before, after, withoutHashes);
    EXPECT_TRUE(std::any_of(withHashes.begin(), withHashes.end(), [](const ListUpdate& u) { return u.kind == ListUpdate::Kind::Move; }));
}

// Random edits of lists with repeated items: every script replays to the new list.
TEST(ListDiffTest, RandomEditsReplay) {
    std::mt19937 random(59);
    for (int round = 0; round < 400; ++round) {
        std::vector<QString> before;
        const int n = static_cast<int>(random() % 14);
        for (int i = 0; i < n; ++i) before.push_back(QString(QChar('a' + static_cast<int>(random() % 8))));
        std::vector<QString> after = before;
        const int edits = static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            const int op = static_cast<int>(random() % 3);
            if (op == 0 || after.empty()) {
                after.insert(after.begin() + static_cast<long>(random() % (after.size() + 1)), QString(QChar('a' + static_cast<int>(random() % 10))));
            } else if (op == 1) {
                after.erase(after.begin() + static_cast<long>(random() % after.size()));
            } else {
                const auto from = random() % after.size();
                const QString moved = after[from];
                after.erase(after.begin() + static_cast<long>(from));
                after.insert(after.begin() + static_cast<long>(random() % (after.size() + 1)), moved);
            }
        }
        SCOPED_TRACE(QStringList(QStringList(before.begin(), before.end()).join("") + " -> " + QStringList(after.begin(), after.end()).join("")).join("").toStdString());
        expectReplaysTo(before, after, diffLists(before, after));
    }
}

// Distinct keys with scattered removals and insertions of new keys: the shortest script removes
// exactly the removed keys and inserts exactly the new ones. Few edits go through the greedy pass,
// many outgrow its budget and go through the linear-space split first.
TEST(ListDiffTest, ScatteredEditsOfALongListAreExactlyThoseUpdates) {
    std::mt19937 random(59);
    for (const int edits : {40, 500}) {
        std::vector<QString> before;
        for (int i = 0; i < 2000; ++i) before.push_back(QStringLiteral("k%1").arg(i));
        std::vector<QString> after = before;
        for (int e = 0; e < edits; ++e) after.erase(after.begin() + static_cast<long>(random() % after.size()));
        for (int e = 0; e < edits; ++e) after.insert(after.begin() + static_cast<long>(random() % (after.size() + 1)), QStringLiteral("n%1").arg(e));
        const auto list = diffLists(before, after);
        qsizetype removed = 0, inserted = 0, moved = 0;
        for (const auto& u : list) {
            if (u.kind == ListUpdate::Kind::Remove) removed += u.count;
            if (u.kind == ListUpdate::Kind::Insert) inserted += u.count;
            if (u.kind == ListUpdate::Kind::Move) ++moved;
        }
        EXPECT_EQ(removed, edits);
        EXPECT_EQ(inserted, edits);
        EXPECT_EQ(moved, 0);
        expectReplaysTo(before, after, list);
    }
}

// The edit scripts of the greedy pass (within its budget), of the linear-space split, and of the
// two mixed (a budget the top rounds outgrow) on random sequences with repeated items: each walks
// both sequences, its equal steps pair equal items, and all are equally short.
TEST(ListDiffTest, TheGreedyPassAndTheLinearSpaceSplitGiveScriptsOfOneLength) {
    using delta_detail::SequenceEdit;
    std::mt19937 random(130);
    for (int round = 0; round < 500; ++round) {
        std::vector<int> a(random() % 30), b(random() % 30);
        for (auto& x : a) x = static_cast<int>(random() % 4);
        for (auto& y : b) y = static_cast<int>(random() % 4);
        const auto equal = [&](qsizetype i, qsizetype j) { return a[static_cast<std::size_t>(i)] == b[static_cast<std::size_t>(j)]; };
        std::optional<qsizetype> shortest;
        for (const std::size_t budget : {std::size_t(0), std::size_t(12), std::size_t(1) << 18}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", budget " << budget);
            std::vector<SequenceEdit> edits;
            delta_detail::MyersDiff<decltype(equal)>(equal, edits, budget).run(0, static_cast<qsizetype>(a.size()), 0, static_cast<qsizetype>(b.size()));
            qsizetype x = 0, y = 0, changed = 0;
            for (const auto& edit : edits) {
                EXPECT_GT(edit.length, 0);
                for (qsizetype k = 0; k < edit.length; ++k) {
                    if (edit.kind == SequenceEdit::Kind::Equal) {
                        ASSERT_LT(x, static_cast<qsizetype>(a.size()));
                        ASSERT_LT(y, static_cast<qsizetype>(b.size()));
                        EXPECT_TRUE(equal(x, y)) << x << ", " << y;
                    }
                    if (edit.kind != SequenceEdit::Kind::Insert) ++x;
                    if (edit.kind != SequenceEdit::Kind::Delete) ++y;
                }
                if (edit.kind != SequenceEdit::Kind::Equal) changed += edit.length;
            }
            EXPECT_EQ(x, static_cast<qsizetype>(a.size()));
            EXPECT_EQ(y, static_cast<qsizetype>(b.size()));
            if (!shortest) shortest = changed;
            EXPECT_EQ(changed, *shortest);
        }
    }
}

}  // namespace
}  // namespace kit
