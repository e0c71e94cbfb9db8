#pragma once

// The results a people-and-teams search popover offers: a person or a team, with value equality
// and the text forms the logs show.

#include "ui/quillane/database/user.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

// What every result has: the account's or team's id, the name shown and an optional picture.
struct SearchItem {
    QString id;
    QString name;
    std::optional<QString> avatarUrl;

    virtual ~SearchItem() = default;
    virtual bool equals(const SearchItem& other) const = 0;
    virtual std::size_t hash() const;
    virtual QString toString() const = 0;

protected:
    SearchItem(QString id, QString name, std::optional<QString> avatarUrl)
        : id(std::move(id)), name(std::move(name)), avatarUrl(std::move(avatarUrl)) {}
    SearchItem(const SearchItem&) = default;
    SearchItem& operator=(const SearchItem&) = default;
    bool baseEquals(const SearchItem& other) const {
        return id == other.id && name == other.name && avatarUrl == other.avatarUrl;
    }
};

inline bool operator==(const SearchItem& a, const SearchItem& b) { return a.equals(b); }

struct SearchUser final : SearchItem {
    QString email;
    UserStatus status = UserStatus::active;

    SearchUser(QString id, QString name, std::optional<QString> avatarUrl, QString email, UserStatus status)
        : SearchItem(std::move(id), std::move(name), std::move(avatarUrl)), email(std::move(email)), status(status) {}
    // A person as the search offers them: the display name of the row, its photo, e-mail and status.
    static SearchUser fromUser(const User& user);

    bool equals(const SearchItem& other) const override;
    std::size_t hash() const override;
    // "SearchUser{id: <id>, name: <name>, avatarUrl: <avatarUrl>, email: <email>, status: <status>}"
    QString toString() const override;
};

struct SearchTeam final : SearchItem {
    int memberCount = 0;

    SearchTeam(QString id, QString name, std::optional<QString> avatarUrl, int memberCount)
        : SearchItem(std::move(id), std::move(name), std::move(avatarUrl)), memberCount(memberCount) {}

    bool equals(const SearchItem& other) const override;
    std::size_t hash() const override;
    // "SearchTeam{id: <id>, name: <name>, avatarUrl: <avatarUrl>, memberCount: <memberCount>}"
    QString toString() const override;
};

}  // namespace quillane
