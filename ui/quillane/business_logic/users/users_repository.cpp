#include "ui/quillane/business_logic/users/users_repository.h"

#include "kit/sql/sql_database.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

namespace quillane {

QCoro::Task<> ZynUsersRepository::upsert(User user) {
    database_.insertRow(queries::upsertUser, user.toColumns());
    co_return;
}

QCoro::Task<> ZynUsersRepository::upsertMultiple(std::vector<User> users) {
    database_.sql().transaction([&] {
        for (const User& user : users) database_.insertRow(queries::upsertUser, user.toColumns());
    });
    co_return;
}

QCoro::Task<> ZynUsersRepository::update(QString id, UserUpdate changes) {
    Companion row = Companion::of(QStringLiteral("users"));
    if (changes.firstName) row.set(QStringLiteral("first_name"), *changes.firstName);
    if (changes.lastName) row.set(QStringLiteral("last_name"), *changes.lastName);
    if (changes.photoUrl) row.set(QStringLiteral("photo_url"), *changes.photoUrl);
    if (row.columnValues().empty()) co_return;
    database_.update(row, {{QStringLiteral("id"), id}});
}

QCoro::Task<std::optional<User>> ZynUsersRepository::getUserById(QString id) {
    const auto row = database_.selectOneOrNone(queries::userById, {id});
    co_return row ? std::optional<User>(User::fromRow(*row)) : std::nullopt;
}

namespace {

std::vector<User> usersOf(const std::vector<kit::SqlRow>& rows) {
    std::vector<User> users;
    users.reserve(rows.size());
    for (const auto& row : rows) users.push_back(User::fromRow(row));
    return users;
}

}  // namespace

QCoro::Task<std::vector<User>> ZynUsersRepository::getAllUsers() { co_return usersOf(database_.select(queries::allUsers)); }

kit::Stream<std::vector<User>> ZynUsersRepository::watchAllUsers(bool includeServiceAccounts) {
    const auto& query = includeServiceAccounts ? queries::allUsersIncludingServiceAccounts : queries::allUsers;
    return database_.watch<std::vector<User>>(query, {}, {}, usersOf).stream();
}

QCoro::Task<std::vector<User>> ZynUsersRepository::getUsersByIds(QStringList ids) {
    kit::SqlParams list;
    for (const auto& id : ids) list.emplace_back(id);
    co_return usersOf(database_.select(queries::usersByIds, {}, list));
}

QCoro::Task<std::optional<DateTime>> ZynUsersRepository::getLastUpdatedAt() {
    const auto latest = database_.selectOne(queries::lastUpdatedAt).textOrNull(QStringLiteral("_c0"));
    co_return latest ? std::optional<DateTime>(converters::dateTimeFromSql(*latest)) : std::nullopt;
}

}  // namespace quillane
