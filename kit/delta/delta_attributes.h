#pragma once

#include "kit/json/json.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace kit {

// The attribute map of a delta operation: text keys in the order they were first set, values of
// any JSON kind. A null value appears only in changes, where it removes the attribute. Two maps
// are equal when they hold the same keys with equal values, whatever their order. Copies share
// the entries until one of them changes, so that passing operations around costs no allocation.
class DeltaAttributes {
public:
    using Entry = std::pair<QString, Json>;

    DeltaAttributes() = default;
    DeltaAttributes(std::initializer_list<Entry> entries);

    bool empty() const { return !entries_ || entries_->empty(); }
    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    const std::vector<Entry>& entries() const;
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The value of the key, or nullptr when the key is absent (a present null is a null Json).
    const Json* find(const QString& key) const;
    // Sets the value in place when the key is present, else appends it.
    void set(const QString& key, Json value);
    bool remove(const QString& key);

    bool operator==(const DeltaAttributes& other) const { return entries_ == other.entries_ || equalEntries(other); }
    // Agrees with ==: independent of the key order.
    std::size_t hash() const;
    Json toJson() const;
    static DeltaAttributes fromJson(const Json& object);

    // b applied over a; nulls are kept only when keepNull (a change composed onto a change).
    static DeltaAttributes compose(const DeltaAttributes& a, const DeltaAttributes& b, bool keepNull);
    // What turns a into b: b's differing values, and null for a's keys that b lacks.
    static DeltaAttributes diff(const DeltaAttributes& a, const DeltaAttributes& b);
    // What undoes the change `attributes` made to `base`.
    static DeltaAttributes invert(const DeltaAttributes& attributes, const DeltaAttributes& base);
    // b rebased after a; with priority a's values win, so b keeps only the keys a does not set.
    static DeltaAttributes transform(const DeltaAttributes& a, const DeltaAttributes& b, bool priority);

private:
    // The entries, owned by this map alone, for a change.
    std::vector<Entry>& own();
    bool equalEntries(const DeltaAttributes& other) const;

    std::shared_ptr<std::vector<Entry>> entries_;  // null when there are none
};

}  // namespace kit
