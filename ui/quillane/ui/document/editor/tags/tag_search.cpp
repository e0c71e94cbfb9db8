/*
 * Turns the text typed after a trigger into candidates, and a submitted value back into the user
 * or block type it names. The lists are built afresh from the collections passed in, ordered first
 * and filtered afterwards, so a query narrows a list without reordering it. Values travel as
 * strings, and the lookups must use the same keys that the candidates were given.
 */
#include "ui/quillane/ui/document/editor/tags/tag_search.h"

#include "ui/quillane/utils/fuzzy_value.h"

#include <algorithm>

namespace quillane {

// Trimming drops the joining space when either name is empty, so "Ann" without a last name stays
// "Ann".
QString tagUserDisplayName(const User& user) { return (user.firstName + QLatin1Char(' ') + user.lastName).trimmed(); }

std::vector<User> searchTagUsers(const QHash<QString, User>& users, const QString& accountId, const QString& query) {
    std::vector<User> others;
    for (auto it = users.begin(); it != users.end(); ++it)
        if (it.key() != accountId) others.push_back(it.value());
    // A QHash has no dependable iteration order, so users with the same display name are ordered
    // by id to keep the list the same between calls.
    std::stable_sort(others.begin(), others.end(), [](const User& a, const User& b) {
        const QString an = tagUserDisplayName(a), bn = tagUserDisplayName(b);
        return an != bn ? an < bn : a.id < b.id;
    });
    std::vector<User> ordered;
    if (const auto me = users.constFind(accountId); me != users.constEnd()) ordered.push_back(*me);
    ordered.insert(ordered.end(), others.begin(), others.end());
    if (query.isEmpty()) return ordered;
    std::vector<User> matching;
    for (const auto& user : ordered)
        if (FuzzyValue(tagUserDisplayName(user)).matchesStart(query)) matching.push_back(user);
    return matching;
}

QStringList searchTagLabels(const QSet<QString>& labels, const QString& query) {
    QStringList sorted(labels.begin(), labels.end());
    std::sort(sorted.begin(), sorted.end());
    if (query.isEmpty()) return sorted;
    QStringList matching;
    for (const auto& label : sorted)
        if (FuzzyValue(label).matchesStart(query)) matching << label;
    return matching;
}

QList<zyn::PopoverItemValue> blockTypeTagItems(const BlockTypeSelectionMenuItemsBuilder& itemsBuilder, BlockType nodeType,
                                                const QString& token) {
    // Lets the token "h2" keep the heading2 item whatever its label says; the comparison is exact,
    // so "H2" does not count here.
    const auto headingShortcut = [&](BlockType type) {
        return (token == QLatin1String("h1") && type == BlockType::heading1) ||
               (token == QLatin1String("h2") && type == BlockType::heading2) ||
               (token == QLatin1String("h3") && type == BlockType::heading3);
    };
    QList<zyn::PopoverItemValue> values;
    for (const auto& item : itemsBuilder(nodeType)) {
        if (!FuzzyValue(item.label).matchesStart(token) && !headingShortcut(item.type)) continue;
        zyn::PopoverItemValue value;
        value.id = blockTypeName(item.type);
        value.title = item.label;
        value.isSelected = item.type == nodeType;
        value.enabled = item.enabled;
        values.append(value);
    }
    return values;
}

std::optional<BlockType> blockTypeForTagValue(const BlockTypeSelectionMenuItemsBuilder& itemsBuilder, const QString& value) {
    // No node type is passed, as only the submitted name matters; it is compared with the same
    // blockTypeName that blockTypeTagItems stores as the id.
    for (const auto& item : itemsBuilder(std::nullopt))
        if (blockTypeName(item.type) == value) return item.type;
    return std::nullopt;
}

std::optional<User> userForTagValue(const QHash<QString, User>& users, const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    const auto it = users.constFind(*value);
    if (it == users.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace quillane
