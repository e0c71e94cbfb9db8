/*
 * Implements the set as a vector searched linearly through Attribution::equals, which keeps
 * insertion order and needs no hashing. insert is the gate that refuses nulls and duplicates, and
 * the other methods rely on both: they dereference members unchecked and stop at the first match.
 */
#include "kit/editor/model/attribution_set.h"

#include <QStringList>

#include <algorithm>

namespace kit::editor {

AttributionSet::AttributionSet(std::initializer_list<AttributionPtr> items) {
    // Going through insert drops nulls and repeats from the list; the first of two equal items
    // stays.
    for (const auto& a : items) insert(a);
}

bool AttributionSet::contains(const Attribution& attribution) const {
    return std::any_of(items_.begin(), items_.end(), [&](const AttributionPtr& a) { return a->equals(attribution); });
}

bool AttributionSet::insert(AttributionPtr attribution) {
    if (!attribution || contains(*attribution)) return false;
    items_.push_back(std::move(attribution));
    return true;
}

void AttributionSet::insertAll(const AttributionSet& other) {
    for (const auto& a : other.items_) insert(a);
}

bool AttributionSet::remove(const Attribution& attribution) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const AttributionPtr& a) { return a->equals(attribution); });
    if (it == items_.end()) return false;
    // One erase is enough, since no equal member can remain.
    items_.erase(it);
    return true;
}

void AttributionSet::removeAll(const AttributionSet& other) {
    for (const auto& a : other.items_) remove(*a);
}

bool AttributionSet::containsAll(const AttributionSet& other) const {
    return std::all_of(other.items_.begin(), other.items_.end(), [&](const AttributionPtr& a) { return contains(*a); });
}

QString AttributionSet::describe() const {
    QStringList parts;
    for (const auto& a : items_) parts << a->describe();
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

bool operator==(const AttributionSet& a, const AttributionSet& b) {
    // With no duplicates on either side, equal sizes make containment in one direction sufficient.
    return a.size() == b.size() && a.containsAll(b);
}

}  // namespace kit::editor
