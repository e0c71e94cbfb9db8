/*
 * Implements equality, hashing and text forms for the two kinds of search result, and builds a
 * person's result from a database row. Each kind first compares or hashes the shared fields
 * through its base and then adds its own, so equal results also hash equally.
 */
#include "ui/quillane/ui/common/search/search_items.h"

#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/database/row_fields.h"

#include <QHash>

namespace quillane {
namespace {

QString orNull(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

}  // namespace

std::size_t SearchItem::hash() const {
    std::size_t seed = qHash(id);
    // has_value() goes in separately, so a missing picture and an empty address, which compare
    // unequal, also feed different input to the hash.
    seed = qHashMulti(seed, name, avatarUrl.has_value(), avatarUrl.value_or(QString()));
    return seed;
}

SearchUser SearchUser::fromUser(const User& user) {
    std::optional<QString> avatar;
    if (!user.photoUrl.isEmpty()) avatar = user.photoUrl;
    return SearchUser(user.id, displayName(user), avatar, user.email, user.status);
}

bool SearchUser::equals(const SearchItem& other) const {
    // The cast yields null for another kind of result, so a team never equals a person with the
    // same shared fields.
    const auto* user = dynamic_cast<const SearchUser*>(&other);
    return user && baseEquals(other) && email == user->email && status == user->status;
}

std::size_t SearchUser::hash() const { return qHashMulti(SearchItem::hash(), email, static_cast<int>(status)); }

QString SearchUser::toString() const {
    return QStringLiteral("SearchUser{id: %1, name: %2, avatarUrl: %3, email: %4, status: %5}")
        .arg(id, name, orNull(avatarUrl), email, rowvalue::text(status));
}

bool SearchTeam::equals(const SearchItem& other) const {
    const auto* team = dynamic_cast<const SearchTeam*>(&other);
    return team && baseEquals(other) && memberCount == team->memberCount;
}

std::size_t SearchTeam::hash() const { return qHashMulti(SearchItem::hash(), memberCount); }

QString SearchTeam::toString() const {
    return QStringLiteral("SearchTeam{id: %1, name: %2, avatarUrl: %3, memberCount: %4}")
        .arg(id, name, orNull(avatarUrl))
        .arg(memberCount);
}

}  // namespace quillane
