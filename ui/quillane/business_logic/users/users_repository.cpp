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

QCoro::Task<std::vector<User>> ZynUsersRepository::getUsersByIds(QStringList ids) {
    kit::SqlParams list;
    for (const auto& id : ids) list.emplace_back(id);
    std::vector<User> users;
    for (const auto& row : database_.select(queries::usersByIds, {}, list)) users.push_back(User::fromRow(row));
    co_return users;
}

QCoro::Task<std::optional<DateTime>> ZynUsersRepository::getLastUpdatedAt() {
    const auto latest = database_.selectOne(queries::lastUpdatedAt).textOrNull(QStringLiteral("_c0"));
    co_return latest ? std::optional<DateTime>(converters::dateTimeFromSql(*latest)) : std::nullopt;
}

}  // namespace quillane
