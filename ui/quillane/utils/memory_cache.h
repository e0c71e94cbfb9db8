#pragma once

#include <QString>

#include <map>
#include <optional>

namespace quillane {

// An in-memory store of values by id, without expiry or size limit: what was put stays until
// the owner ends.
template <class V>
class MemoryCache {
public:
    void put(const QString& id, V value) { values_.insert_or_assign(id, std::move(value)); }
    std::optional<V> get(const QString& id) const {
        const auto found = values_.find(id);
        return found == values_.end() ? std::nullopt : std::optional<V>(found->second);
    }

private:
    std::map<QString, V> values_;
};

}  // namespace quillane
