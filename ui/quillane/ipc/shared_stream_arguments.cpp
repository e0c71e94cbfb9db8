#include "ui/quillane/ipc/shared_stream_arguments.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace quillane {

namespace {

// Smaller arguments (an id, a date) are not worth a look-up.
constexpr std::size_t kSharedFromBytes = 4096;

struct Table {
    std::mutex mutex;
    // By a hash of the bytes; the streams own the copies.
    std::unordered_multimap<std::size_t, std::weak_ptr<const panecraft::Bytes>> copies;
    // The table is swept of copies no stream holds any more when it has doubled since the last sweep.
    std::size_t sweepAt = 16;
};

Table& table() {
    static Table* instance = new Table;  // Outlives every stream, those ended at exit included.
    return *instance;
}

std::size_t hashOf(const panecraft::Bytes& bytes) {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::shared_ptr<const panecraft::Bytes> sharedStreamArguments(panecraft::Bytes encoded) {
    if (encoded.size() < kSharedFromBytes) return std::make_shared<const panecraft::Bytes>(std::move(encoded));
    const std::size_t hash = hashOf(encoded);
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    auto [first, last] = t.copies.equal_range(hash);
    for (auto it = first; it != last;) {
        if (auto held = it->second.lock()) {
            if (*held == encoded) return held;
            ++it;
        } else {
            it = t.copies.erase(it);
        }
    }
    if (t.copies.size() >= t.sweepAt) {
        std::erase_if(t.copies, [](const auto& entry) { return entry.second.expired(); });
        t.sweepAt = std::max<std::size_t>(16, 2 * t.copies.size());
    }
    auto copy = std::make_shared<const panecraft::Bytes>(std::move(encoded));
    t.copies.emplace(hash, copy);
    return copy;
}

}  // namespace quillane
