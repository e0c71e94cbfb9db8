/*
 * Gives the sidebar's display values their debug text and hashes, and turns a refused sublist move
 * into a localized message. A group builds both its text and its hash from those of its items, so
 * a change to an item's fields reaches the group as well.
 */
#include "ui/quillane/ui/sidebar/sidebar_display_models.h"

#include "ui/quillane/l10n/app_localizations.h"

#include <QStringList>

#include <functional>

namespace quillane {
namespace {

// An absent value and the text "null" come out the same here, and so hash alike; operator== still
// tells them apart.
QString optionalText(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The result depends on the order of the calls, so swapping two values normally gives another
// hash.
void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace

QString SidebarItemModel::toString() const {
    // All values go into one arg call, which fills the places in a single pass: a title containing
    // "%1" is not itself replaced.
    return QStringLiteral("SidebarItemModel{identifier: %1, title: %2, currentUserIsAuthor: %3, emoji: %4, isHidden: %5, expansion: %6}")
        .arg(identifier.toString(), optionalText(title), boolText(currentUserIsAuthor), optionalText(emoji), boolText(isHidden),
             QString::fromLatin1(treeNodeExpansionName(expansion)));
}

// Covers the same fields as the defaulted operator==, so equal items hash equally. A field added
// to the struct is compared at once but must be added here by hand.
std::size_t SidebarItemModel::hash() const {
    std::size_t seed = identifier.hash();
    combine(seed, qHash(optionalText(title)));
    combine(seed, qHash(optionalText(emoji)));
    combine(seed, std::hash<bool>()(currentUserIsAuthor));
    combine(seed, std::hash<bool>()(isHidden));
    combine(seed, static_cast<std::size_t>(expansion));
    return seed;
}

QString SidebarGroupModel::toString() const {
    QStringList texts;
    for (const auto& item : items) texts << item.toString();
    return QStringLiteral("SidebarGroupModel{identifier: %1, title: %2, items: [%3], isExpanded: %4, isMutable: %5, isHidden: %6}")
        .arg(identifier.toString(), title, texts.join(QStringLiteral(", ")), boolText(isExpanded), boolText(isMutable), boolText(isHidden));
}

std::size_t SidebarGroupModel::hash() const {
    std::size_t seed = identifier.hash();
    combine(seed, qHash(title));
    // Items are mixed in one by one in display order, so reordering a group normally changes its
    // hash.
    for (const auto& item : items) combine(seed, item.hash());
    combine(seed, std::hash<bool>()(isExpanded));
    combine(seed, std::hash<bool>()(isMutable));
    combine(seed, std::hash<bool>()(isHidden));
    return seed;
}

QString ActiveSidebarGroupNotification::toString() const {
    return QStringLiteral("ActiveSidebarGroupNotification{groupIdentifier: %1}").arg(groupIdentifier.toString());
}

QString illegalSublistMoveMessage(IllegalSublistMoveReason reason) {
    const AppLocalizations& t = AppLocalizations::current();
    switch (reason) {
    case IllegalSublistMoveReason::toItself: return t.illegalSublistMoveReasonToItself();
    case IllegalSublistMoveReason::toDescendant: return t.illegalSublistMoveReasonToDescendant();
    // Leaves the switch for the nesting-limit message, which is also the answer for a value
    // outside the enum.
    case IllegalSublistMoveReason::tooDeep: break;
    }
    return t.sublistNestingLimitReachedError();
}

}  // namespace quillane
