#pragma once

#include "kit/editor/model/attribution.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace kit::editor {

// A set of attributions by value equality, iterated in the order they were first added.
// Equality of two sets ignores that order.
class AttributionSet {
public:
    AttributionSet() = default;
    AttributionSet(std::initializer_list<AttributionPtr> items);

    bool contains(const Attribution& attribution) const;
    bool contains(const AttributionPtr& attribution) const { return attribution && contains(*attribution); }
    // Adds when no equal attribution is present; returns whether it was added.
    bool insert(AttributionPtr attribution);
    void insertAll(const AttributionSet& other);
    bool remove(const Attribution& attribution);
    void removeAll(const AttributionSet& other);
    // Every member for which `test` is true, in order.
    template <class F>
    AttributionSet filtered(F test) const {
        AttributionSet out;
        for (const auto& a : items_)
            if (test(*a)) out.items_.push_back(a);
        return out;
    }
    bool containsAll(const AttributionSet& other) const;
    bool isEmpty() const { return items_.empty(); }
    qsizetype size() const { return static_cast<qsizetype>(items_.size()); }
    void clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<AttributionPtr>& items() const { return items_; }

    QString describe() const;

    friend bool operator==(const AttributionSet& a, const AttributionSet& b);

private:
    std::vector<AttributionPtr> items_;
};

}  // namespace kit::editor
