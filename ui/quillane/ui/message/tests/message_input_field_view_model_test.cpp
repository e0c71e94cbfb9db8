#include "ui/quillane/ui/message/message_input_field_view_model.h"

#include "kit/async/exception.h"
#include "kit/async/wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace quillane {
namespace {

User person(const char* id, const char* first, const char* last) {
    User user;
    user.id = id;
    user.firstName = first;
    user.lastName = last;
    return user;
}

const User alice = person("a-1", "Alice", "Smith");
const User bob = person("b-2", "Bob", "Lee");
const User zoe = person("z-3", "Zoë", "Brontë");

std::shared_ptr<MessageInputFieldViewModel> loaded(std::vector<User> users) {
    MessageInputFieldViewModel::Services services;
    services.availableUsers = [users]() -> QCoro::Task<std::vector<User>> { co_return users; };
    auto vm = std::make_shared<MessageInputFieldViewModel>(std::move(services));
    int told = 0;
    vm->addListener([&told] { ++told; });
    vm->initialize();
    for (int round = 0; round < 10 && !told; ++round) QCoreApplication::processEvents();
    EXPECT_EQ(told, 1);
    return vm;
}

// The mention markup: only the last occurrence of each chosen name, and only right after an "@".
TEST(MessageInputFieldViewModelTest, EachChosenNameAfterItsAtBecomesItsMarkup) {
    struct Case {
        const char* what;
        std::vector<User> chosen;
        QString text;
        QString sent;
    } cases[] = {
        {"a token and a word", {bob}, "@Bob Lee see this", "@[user:b-2] see this"},
        {"the name twice, first without @", {bob}, "Bob Lee wrote to @Bob Lee", "Bob Lee wrote to @[user:b-2]"},
        {"typed again after the token", {bob}, "@Bob Lee and Bob Lee", "@Bob Lee and Bob Lee"},
        {"the token deleted", {bob}, "see this", "see this"},
        {"two people in the order chosen", {alice, bob}, "@Alice Smith, @Bob Lee: ship?", "@[user:a-1], @[user:b-2]: ship?"},
        {"a name at the very start", {bob}, "Bob Lee", "Bob Lee"},
        {"accents as typed", {zoe}, "hi @Zoë Brontë", "hi @[user:z-3]"},
    };
    for (const Case& c : cases) {
        MessageInputFieldViewModel vm({});
        for (const User& user : c.chosen) vm.addSelectedUser(user);
        EXPECT_EQ(vm.generateMessageToSend(c.text), c.sent) << c.what;
    }
}

// The ids sent: everybody chosen since the last send, in the order chosen, once each, even when
// the name was deleted again; after clearing (a send) nobody.
TEST(MessageInputFieldViewModelTest, TheMentionedIdsAreEverybodyChosenUntilCleared) {
    MessageInputFieldViewModel vm({});
    vm.addSelectedUser(bob);
    vm.addSelectedUser(alice);
    vm.addSelectedUser(bob);
    EXPECT_EQ(vm.mentionedUuids(), (QStringList{"b-2", "a-1"}));
    EXPECT_EQ(vm.generateMessageToSend("nothing named"), "nothing named");
    vm.clearSelectedUsers();
    EXPECT_TRUE(vm.mentionedUuids().isEmpty());
    EXPECT_EQ(vm.generateMessageToSend("@Bob Lee"), "@Bob Lee");
}

// The search: in the available order (the signed-in person first), names holding the term with
// case and accents folded; nobody before the people arrive or when they cannot be read.
TEST(MessageInputFieldViewModelTest, TheSearchFindsNamesHoldingTheTermInTheAvailableOrder) {
    auto vm = loaded({alice, bob, zoe});
    const auto ids = [](const std::vector<User>& users) {
        QStringList list;
        for (const User& u : users) list << u.id;
        return list;
    };
    EXPECT_EQ(ids(vm->searchUsers("")), (QStringList{"a-1", "b-2", "z-3"}));
    EXPECT_EQ(ids(vm->searchUsers("l")), (QStringList{"a-1", "b-2"}));
    EXPECT_EQ(ids(vm->searchUsers("ZOE BRON")), (QStringList{"z-3"}));
    EXPECT_EQ(ids(vm->searchUsers("lee")), (QStringList{"b-2"}));
    EXPECT_TRUE(vm->searchUsers("x").empty());

    MessageInputFieldViewModel::Services failing;
    failing.availableUsers = []() -> QCoro::Task<std::vector<User>> {
        throw kit::StateError("signed-in user unknown");
        co_return {};
    };
    auto none = std::make_shared<MessageInputFieldViewModel>(std::move(failing));
    none->initialize();
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    EXPECT_TRUE(none->searchUsers("").empty());
}

}  // namespace
}  // namespace quillane
