/*
 * Tests three rules for users without a database: how a name is shown, how a list is sorted with
 * the signed-in user first, and which e-mail addresses count as staff. The sorting asks an account
 * repository over in-memory preferences, so the test signs somebody in with setAccountId and sorts
 * the same list again. Expected orders are compared by id alone.
 */
#include "ui/quillane/business_logic/users/user_use_cases.h"

#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"


#include <gtest/gtest.h>

namespace quillane {
namespace {

User user(const char* id, const char* first, const char* last) {
    User u;
    u.id = QString::fromLatin1(id);
    u.firstName = QString::fromUtf8(first);
    u.lastName = QString::fromUtf8(last);
    return u;
}

QStringList ids(const std::vector<User>& users) {
    QStringList out;
    for (const auto& u : users) out << u.id;
    return out;
}

TEST(UserUseCasesTest, DisplayNamesAndTheSignedInUserFirst) {
    // Outer blanks go, and an empty last name leaves no blank behind, so " Ada " gives "Ada".
    EXPECT_EQ(displayName(user("a", " Ada ", "")), "Ada");
    EXPECT_EQ(displayName(user("a", "Ada", "Lovelace")), "Ada Lovelace");
    EXPECT_EQ(displayName(user("a", "new@example.com", "")), "new@example.com");

    auto accounts = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    SortMeFirstUseCase sort(accounts);
    // By name this gives Adam, Mia, Zoe, bob: the comparison is case-sensitive, so the lower-case
    // bob follows Zoe.
    const std::vector<User> users{user("z", "Zoe", ""), user("me", "Mia", ""), user("b", "bob", ""), user("a", "Adam", "")};
    // Nobody signed in, and then a signed-in user the table does not hold yet: by name alone.
    EXPECT_EQ(ids(sort.call(users)), (QStringList{"a", "me", "z", "b"}));
    accounts->setAccountId(QStringLiteral("someone-else"));
    EXPECT_EQ(ids(sort.call(users)), (QStringList{"a", "me", "z", "b"}));
    accounts->setAccountId(QStringLiteral("me"));
    EXPECT_EQ(ids(sort.call(users)), (QStringList{"me", "a", "z", "b"}));
    EXPECT_TRUE(sort.call({}).empty());
}

TEST(UserUseCasesTest, TheStaffCheckIsExact) {
    const QuillaneEmployeeValidator staff(QStringLiteral("quillane.example"));
    // Just the first passes: the domain has to match in case, start right after the @, and have
    // something before it. A null text and a missing address both fail.
    const std::vector<std::pair<std::optional<QString>, bool>> cases{
        {QStringLiteral("ada@quillane.example"), true},
        {QStringLiteral("ada@QUILLANE.EXAMPLE"), false},
        {QStringLiteral("ada@other.example"), false},
        {QStringLiteral("ada@notquillane.example"), false},
        {QStringLiteral("@quillane.example"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto& [email, expected] : cases) EXPECT_EQ(staff.call(email), expected) << email.value_or("none").toStdString();
}

}  // namespace
}  // namespace quillane
