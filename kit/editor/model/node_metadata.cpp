/*
 * Keeps metadata as a vector of key and value pairs searched from the front. set() is the one
 * place that adds an entry, and it looks for the key first, so keys stay unique; the constructor,
 * merging and comparison build on that.
 */
#include "kit/editor/model/node_metadata.h"

#include <algorithm>

namespace kit::editor {

// Values of different kinds are unequal, so the integer 1 differs from the number 1.0.
// Attributions go through sameAttribution because the variant's own comparison would compare the
// pointers.
bool metadataValuesEqual(const MetadataValue& a, const MetadataValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<AttributionPtr>(&a)) return sameAttribution(*x, std::get<AttributionPtr>(b));
    return a == b;
}

// A key given twice keeps its first position and its last value.
NodeMetadata::NodeMetadata(std::initializer_list<std::pair<QString, MetadataValue>> entries) {
    for (const auto& [key, value] : entries) set(key, value);
}

bool NodeMetadata::contains(const QString& key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
}

std::optional<MetadataValue> NodeMetadata::value(const QString& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return e.second;
    return std::nullopt;
}

// Null stands both for a missing key and for a value of another kind.
AttributionPtr NodeMetadata::attribution(const QString& key) const {
    for (const auto& e : entries_)
        if (e.first == key)
            if (const auto* a = std::get_if<AttributionPtr>(&e.second)) return *a;
    return nullptr;
}

void NodeMetadata::set(const QString& key, MetadataValue value) {
    for (auto& e : entries_)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(key, std::move(value));
}

void NodeMetadata::remove(const QString& key) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == key; });
}

NodeMetadata NodeMetadata::mergedWith(const NodeMetadata& other) const {
    NodeMetadata out = *this;
    for (const auto& [key, value] : other.entries_) out.set(key, value);
    return out;
}

// Order does not count. Equal sizes and unique keys make it enough to look up the entries of one
// side in the other.
bool operator==(const NodeMetadata& a, const NodeMetadata& b) {
    if (a.entries_.size() != b.entries_.size()) return false;
    for (const auto& [key, value] : a.entries_) {
        const auto other = b.value(key);
        if (!other || !metadataValuesEqual(value, *other)) return false;
    }
    return true;
}

}  // namespace kit::editor
