#include "ui/quillane/ipc/shared_text_lists.h"

#include <QHash>

#include <cstddef>
#include <iterator>
#include <mutex>
#include <unordered_map>

namespace quillane {

namespace {

// Shorter lists (a task's subtasks, a few ids) are not worth a look-up.
constexpr qsizetype kSharedFromTexts = 1000;

struct TextListTable {
    std::mutex mutex;
    // By a hash of the texts.
    std::unordered_multimap<std::size_t, QStringList> lists;
};

TextListTable& textListTable() {
    static TextListTable* instance = new TextListTable;  // Outlives the streams ended at exit.
    return *instance;
}

std::size_t hashOfTexts(const QStringList& texts) { return qHashRange(texts.begin(), texts.end()); }

// Whether someone besides the table holds the list or its texts. The holders keep the strings
// (as query parameters, in sets) more often than the list itself, so the strings are asked too:
// its first and last. A list whose first or last text only the table holds is let go, at worst
// before its last holder, which only loses the sharing.
bool heldElsewhere(const QStringList& texts) {
    return !texts.isDetached() || (!texts.front().isDetached() && !texts.back().isDetached());
}

int releaseLocked(TextListTable& t) {
    std::erase_if(t.lists, [](const auto& entry) { return !heldElsewhere(entry.second); });
    return static_cast<int>(t.lists.size());
}

}  // namespace

QStringList sharedTextList(QStringList texts) {
    if (texts.size() < kSharedFromTexts) return texts;
    const std::size_t hash = hashOfTexts(texts);
    TextListTable& t = textListTable();
    const std::lock_guard lock(t.mutex);
    releaseLocked(t);
    auto [first, last] = t.lists.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (it->second == texts) return it->second;
    }
    t.lists.emplace(hash, texts);
    return texts;
}

int releaseUnheldTextLists() {
    TextListTable& t = textListTable();
    const std::lock_guard lock(t.mutex);
    return releaseLocked(t);
}

int keptTextLists() {
    TextListTable& t = textListTable();
    const std::lock_guard lock(t.mutex);
    return static_cast<int>(t.lists.size());
}

}  // namespace quillane
