/*
 * Pins how a UserStub is made from a database user, how it picks a first name, and which fields
 * count for equality, hashing and its text form. The helper builds one user row whose names vary
 * from test to test while the other fields stay fixed.
 */
#include "ui/quillane/database/user.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quillane {
namespace {

// The names are read as UTF-8, and an empty string gives an empty name, not an absent one.
User user(const char* first, const char* last) {
    User row;
    row.id = "u1";
    row.email = "ada@example.com";
    row.firstName = QString::fromUtf8(first);
    row.lastName = QString::fromUtf8(last);
    row.photoUrl = "https://img/ada.png";
    row.serviceAccount = false;
    return row;
}

TEST(UserStubTest, FromUser) {
    // A null user gives the default stub, whose first name is absent rather than empty.
    EXPECT_EQ(UserStub::fromUser(nullptr), UserStub{});
    EXPECT_FALSE(UserStub::fromUser(nullptr).firstName());

    const UserStub ada = UserStub::fromUser(user("Ada", "Lovelace"));
    EXPECT_EQ(ada, (UserStub{.userId = "u1", .storedFirstName = "Ada", .displayName = "Ada Lovelace", .email = "ada@example.com",
                             .photoUrl = "https://img/ada.png", .serviceAccount = false}));
    // An empty last name leaves the first name alone (the joining blank is trimmed away).
    EXPECT_EQ(UserStub::fromUser(user("Ada", "")).displayName, QString("Ada"));
    // Only the outer blanks go: " Ada " and " King " join with a blank to " Ada   King ", and
    // trimming leaves three blanks inside, one from each name and the joining one.
    EXPECT_EQ(UserStub::fromUser(user(" Ada ", " King ")).displayName, QString("Ada   King"));
}

// A stored first name wins; otherwise it is the display name up to its first blank, so " Ada"
// gives an empty name, and with neither there is none.
TEST(UserStubTest, FirstNameFromTheStoredOneOrTheDisplayName) {
    struct Case {
        std::optional<QString> stored, display, expected;
    } cases[] = {
        {std::nullopt, QString("Ada King Lovelace"), QString("Ada")},
        {std::nullopt, QString(" Ada"), QString("")},  // nothing trimmed first
        {std::nullopt, QString("Ada"), QString("Ada")},
        {QString("Augusta"), QString("Ada Lovelace"), QString("Augusta")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        UserStub stub;
        stub.storedFirstName = c.stored;
        stub.displayName = c.display;
        EXPECT_EQ(stub.firstName(), c.expected) << stub.toString().toStdString();
    }
}

TEST(UserStubTest, EqualityHashAndText) {
    const UserStub a{.userId = "1", .displayName = "Ada Lovelace"};
    const UserStub stored{.userId = "1", .storedFirstName = "Ada", .displayName = "Ada Lovelace"};
    // The stored first name counts, not the derived one.
    EXPECT_EQ(a.firstName(), stored.firstName());
    EXPECT_NE(a, stored);
    // serviceAccount absent and false differ.
    const UserStub service{.userId = "1", .displayName = "Ada Lovelace", .serviceAccount = false};
    EXPECT_NE(a, service);
    EXPECT_NE(qHash(a), qHash(service));
    EXPECT_EQ(qHash(a), qHash(UserStub{.userId = "1", .displayName = "Ada Lovelace"}));
    // A value moved between two fields is another stub with another hash.
    EXPECT_NE(qHash(UserStub{.userId = "x"}), qHash(UserStub{.email = "x"}));
    // Four stubs go in, but a is there twice, so three remain.
    const std::unordered_set<UserStub> set{a, stored, service, a};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(stored.toString(), QStringLiteral("UserStub(userId: 1, email: null, displayName: Ada Lovelace, _firstName: Ada, photoUrl: null, "
                                                "serviceAccount: null)"));
    // The expected ending, "serviceAccount: false)", is exactly 22 characters long.
    EXPECT_EQ(service.toString().right(22), QStringLiteral("serviceAccount: false)"));
}

}  // namespace
}  // namespace quillane
