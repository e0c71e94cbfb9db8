// The users table through a window's proxy: the reads, writes and watches over the IPC against
// the server engine's repository on a real database file, and what the channel refuses.
#include "ui/quillane/business_logic/users/users_repository.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// The id also gives the e-mail address and the photo URL, so users with different ids differ there
// too; without updatedAt the user has no time.
User user(const char* id, const char* first, const char* last, UserStatus status = UserStatus::active, bool service = false,
          std::optional<const char*> updatedAt = std::nullopt) {
    User u;
    u.id = QString::fromLatin1(id);
    u.email = u.id + QStringLiteral("@example.com");
    u.firstName = QString::fromLatin1(first);
    u.lastName = QString::fromLatin1(last);
    u.photoUrl = QStringLiteral("https://p.test/") + u.id;
    u.status = status;
    u.serviceAccount = service;
    if (updatedAt) u.updatedAt = converters::dateTimeFromSql(QString::fromLatin1(*updatedAt));
    return u;
}

std::vector<QString> idsOf(const std::vector<User>& users) {
    std::vector<QString> ids;
    for (const auto& u : users) ids.push_back(u.id);
    return ids;
}

// Serves one ZynUsersRepository on server_ and gives the test a window's IpcUsersRepository
// connected to it. repository_ is built from database_ and so is declared after it.
class UsersRepositoryIpcTest : public testing::IpcFixture {
protected:
    UsersRepositoryIpcTest() {
        // The handler is kept for the life of the fixture and set up before the client starts, so
        // the window finds the channel served.
        handler_ = serveUsersRepository(*server_, repository_);
        window_ = std::make_shared<IpcUsersRepository>(startClient());
    }

    QTemporaryDir dir_;
    ZynDatabase database_{dir_.filePath(QStringLiteral("db.sqlite"))};
    std::shared_ptr<ZynUsersRepository> repository_ = std::make_shared<ZynUsersRepository>(database_);
    std::shared_ptr<void> handler_;
    std::shared_ptr<IpcUsersRepository> window_;
};

// Runs the window's watches and reads against writes from both sides: the first writes go through
// the window, the later updates straight to the repository.
TEST_F(UsersRepositoryIpcTest, AWindowReadsWritesAndFollowsTheUsersAsTheServerStoresThem) {
    std::vector<std::vector<User>> everyone;
    std::vector<std::vector<User>> people;
    std::vector<std::optional<User>> ofBea;
    // The watches start on an empty table, and their handles stay in scope to the end so that the
    // later writes still reach them.
    auto all = window_->watchAllUsers(true).listen([&](const std::vector<User>& u) { everyone.push_back(u); });
    auto some = window_->watchAllUsers(false).listen([&](const std::vector<User>& u) { people.push_back(u); });
    auto one = window_->watchUserById(QStringLiteral("b")).listen([&](const std::optional<User>& u) { ofBea.push_back(u); });
    pump();
    EXPECT_EQ(await(window_->getLastUpdatedAt()), std::nullopt);

    // Bea's time is earlier than that of the deleted user, so the latest time below shows that
    // deleted rows count as well.
    const auto bea = user("b", "Bea", "Zed", UserStatus::active, false, "2024-03-01T10:00:00.000Z");
    await(window_->upsertMultiple({user("c", "Cal", "Ames"), bea, user("bot", "Bot", "", UserStatus::active, true),
                                   user("gone", "Ada", "Old", UserStatus::deleted, false, "2024-05-01T08:30:00.000Z")}));
    await(window_->upsert(user("a", "Bea", "Adams", UserStatus::pending)));
    pump();
    // By first, then last name; without service accounts and deleted users unless asked.
    EXPECT_EQ(idsOf(await(window_->getAllUsers())), (std::vector<QString>{"a", "b", "c"}));
    ASSERT_FALSE(people.empty());
    EXPECT_EQ(idsOf(people.back()), (std::vector<QString>{"a", "b", "c"}));
    ASSERT_FALSE(everyone.empty());
    // The flag adds the service account, but the deleted user stays out here too.
    EXPECT_EQ(idsOf(everyone.back()), (std::vector<QString>{"a", "b", "bot", "c"}));
    EXPECT_EQ(await(window_->getUserById(QStringLiteral("b"))), bea);
    EXPECT_EQ(await(window_->getUserById(QStringLiteral("none"))), std::nullopt);
    // The answer comes in name order, Bea before Cal, not in the order asked for, and the unknown
    // id is left out.
    EXPECT_EQ(idsOf(await(window_->getUsersByIds({QStringLiteral("c"), QStringLiteral("none"), QStringLiteral("b")}))),
              (std::vector<QString>{"b", "c"}));
    const auto latest = await(window_->getLastUpdatedAt());
    ASSERT_TRUE(latest);
    EXPECT_EQ(converters::dateTimeToSql(*latest), QStringLiteral("2024-05-01T08:30:00.000Z"));
    ASSERT_FALSE(ofBea.empty());
    EXPECT_EQ(ofBea.back(), bea);

    // A change of another row does not repeat Bea's value; a change of hers arrives.
    const auto watched = ofBea.size();
    await(repository_->update(QStringLiteral("c"), UserUpdate{QStringLiteral("Cid"), std::nullopt, std::nullopt}));
    pump();
    EXPECT_EQ(ofBea.size(), watched);
    // The absent fields of the update leave their columns alone, so the first name is still Bea.
    await(repository_->update(QStringLiteral("b"), UserUpdate{std::nullopt, QStringLiteral("Young"), std::nullopt}));
    pump();
    EXPECT_EQ(ofBea.back()->lastName, QStringLiteral("Young"));
    EXPECT_EQ(ofBea.back()->firstName, QStringLiteral("Bea"));

    // The rename that works on the server's repository is not offered here; through the window
    // even an empty update throws.
    EXPECT_THROW(await(window_->update(QStringLiteral("b"), UserUpdate{})), kit::UnsupportedError);
}

TEST_F(UsersRepositoryIpcTest, RefusesWhatItDoesNotServe) {
    // The bare channel can send arguments that the typed methods of IpcUsersRepository would not
    // let through.
    ClientMethodChannel raw(startClient(), kUsersRepositoryChannel);
    struct Refusal {
        const char* method;
        IpcValue argument;
        const char* says;
    };
    const Refusal refusals[] = {
        {"update", IpcValue(std::string("b")), "Cannot handle method call!"},
        {"getUserById", IpcValue(std::int64_t{7}), "Expected a text"},
        {"upsert", IpcValue(std::string("b")), "Expected a user"},
    };
    for (const Refusal& r : refusals) {
        const QString refusal = refusalOf(raw, r.method, r.argument);
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(r.says))) << r.method << ": " << refusal.toStdString();
    }
    // An unknown stream is refused with a text of its own, unlike an unknown method.
    const QString streamRefusal = streamRefusalOf(raw, "watchUsers");
    EXPECT_TRUE(streamRefusal.contains(QStringLiteral("Cannot register event sink handler!"))) << streamRefusal.toStdString();
}

}  // namespace
}  // namespace quillane
