#pragma once

// The difference between two lists as the updates that turn the first into the second: Myers'
// shortest edit script (`myers.h`), an item removed in one place and inserted equal in another
// as a move, consecutive positions batched, dispatched from the end of the list towards its start.
// Each update's positions refer to the list as the updates before it left it.

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <vector>

namespace kit {

struct ListUpdate {
    enum class Kind { Insert, Remove, Move };
    Kind kind;
    qsizetype position;  // Move: from
    qsizetype count = 1;  // Insert and Remove
    qsizetype to = -1;  // Move: the item's place once moved
    friend bool operator==(const ListUpdate&, const ListUpdate&) = default;
    // "insert(3, 2)", "remove(0, 1)", "move(4, 1)"
    QString toString() const;
};

// `equal(i, j)`: old item i equals new item j. With `oldHash` and `newHash` (equal items hash
// alike) moves are found through buckets; without them each removed item is compared with each
// inserted one.
std::vector<ListUpdate> diffLists(qsizetype oldCount, qsizetype newCount, const std::function<bool(qsizetype, qsizetype)>& equal,
                                  const std::function<std::size_t(qsizetype)>& oldHash = {},
                                  const std::function<std::size_t(qsizetype)>& newHash = {});

// Keys, the common case: compared inline (texts that share their data are equal at once).
std::vector<ListUpdate> diffLists(const std::vector<QString>& before, const std::vector<QString>& after);

template <class T>
std::vector<ListUpdate> diffLists(const std::vector<T>& before, const std::vector<T>& after) {
    return diffLists(
        static_cast<qsizetype>(before.size()), static_cast<qsizetype>(after.size()),
        [&](qsizetype i, qsizetype j) { return before[static_cast<std::size_t>(i)] == after[static_cast<std::size_t>(j)]; },
        [&](qsizetype i) { return static_cast<std::size_t>(qHash(before[static_cast<std::size_t>(i)])); },
        [&](qsizetype j) { return static_cast<std::size_t>(qHash(after[static_cast<std::size_t>(j)])); });
}

}  // namespace kit
