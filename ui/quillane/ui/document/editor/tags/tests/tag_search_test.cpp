/*
 * Covers the searches behind the tag menus: which users, labels and block types a typed token
 * brings up, in what order, and how a chosen value is turned back into a user or block type. The
 * functions get their data as arguments, so the tests build small sets in place and compare ids or
 * titles. The order has to come from the search itself, because QHash and QSet keep none.
 */
#include "ui/quillane/ui/document/editor/tags/tag_search.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

User user(const char* id, const char* first, const char* last) {
    User u;
    u.id = QString::fromUtf8(id);
    u.firstName = QString::fromUtf8(first);
    u.lastName = QString::fromUtf8(last);
    return u;
}

QStringList ids(const std::vector<User>& users) {
    QStringList out;
    for (const auto& u : users) out << u.id;
    return out;
}

TEST(TagSearchTest, UsersListTheSignedInUserFirstThenByName) {
    QHash<QString, User> users;
    // " Carl" has a leading space and no last name; it still sorts between Bea and Élodie, so the
    // space does not count for the order.
    for (const auto& u : {user("me", "Zoe", "Zed"), user("b", "Bea", "Berg"), user("a", "Ann", "Ames"),
                          user("e", "\xC3\x89lodie", "Roux"), user("c", " Carl", "")})
        users.insert(u.id, u);
    struct Case {
        const char* query;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {"me", "a", "b", "c", "e"}},
        {"b", {"b"}},
        {"e", {"e"}},          // accents folded
        {"ANN a", {"a"}},      // caseless, over first and last name
        {"zo", {"me"}},
        {"berg", {}},          // names match at their start only
    };
    for (const auto& c : cases) EXPECT_EQ(ids(searchTagUsers(users, "me", QString::fromUtf8(c.query))), c.expected) << c.query;
    // A signed-in user outside the list is not invented.
    EXPECT_EQ(ids(searchTagUsers(users, "nobody", "")), (QStringList{"a", "b", "c", "me", "e"}));  // plain order: "Z" before "É"
}

TEST(TagSearchTest, LabelsInPlainOrderMatchingAtTheStart) {
    const QSet<QString> labels{"work", "home", "Home office", "caf\xC3\xA9"};
    // Order goes by code unit: "H" (0x48) comes before "c" (0x63) and "h" (0x68), so the capital
    // leads.
    EXPECT_EQ(searchTagLabels(labels, ""), (QStringList{"Home office", "caf\xC3\xA9", "home", "work"}));
    EXPECT_EQ(searchTagLabels(labels, "ho"), (QStringList{"Home office", "home"}));
    // Folding serves the match alone; the label comes back with its accent.
    EXPECT_EQ(searchTagLabels(labels, "cafe"), (QStringList{"caf\xC3\xA9"}));
    EXPECT_EQ(searchTagLabels(labels, "office"), QStringList{});
}

TEST(TagSearchTest, BlockTypeItemsFilterByLabelAndHeadingShortcuts) {
    const BlockTypeSelectionMenuItemsBuilder list;
    const BlockTypeSelectionMenuItemsBuilder notes{{BlockType::sublist}};
    // Packs an item's state into its title: "*" marks the selected one and "!" a disabled one, so
    // "Task!" is listed but disabled.
    const auto titles = [](const QList<zyn::PopoverItemValue>& items) {
        QStringList out;
        for (const auto& i : items) out << i.title + (i.isSelected ? "*" : "") + (i.enabled ? "" : "!");
        return out;
    };
    struct Case {
        const BlockTypeSelectionMenuItemsBuilder* builder;
        BlockType node;
        const char* token;
        QStringList expected;
    };
    // "h2" is no prefix of "Heading 2" and matches as a shortcut, whereas "head" matches by label.
    // The star follows the line's own type.
    const Case cases[] = {
        {&list, BlockType::paragraph, "h2", {"Heading 2"}},
        {&list, BlockType::paragraph, "head", {"Heading 1", "Heading 2", "Heading 3"}},
        {&list, BlockType::heading1, "h", {"Heading 1*", "Heading 2", "Heading 3"}},
        {&list, BlockType::paragraph, "b", {"Bullet list", "Blockquote"}},
        {&list, BlockType::sublist, "t", {"Task!", "Talk"}},
        {&notes, BlockType::paragraph, "su", {"Sublist!"}},
        {&list, BlockType::paragraph, "zz", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(titles(blockTypeTagItems(*c.builder, c.node, QString::fromUtf8(c.token))), c.expected) << c.token;
    EXPECT_EQ(blockTypeTagItems(list, BlockType::paragraph, "h2").front().id, QStringLiteral("heading2"));
    // The lookup goes by item id, not by the title shown, so "Heading 2" finds nothing.
    EXPECT_EQ(blockTypeForTagValue(list, "heading2"), BlockType::heading2);
    EXPECT_EQ(blockTypeForTagValue(notes, "sublist"), BlockType::sublist);
    EXPECT_EQ(blockTypeForTagValue(list, "Heading 2"), std::nullopt);
}

TEST(TagSearchTest, AUserGoneBeforeEnterAssignsNobody) {
    QHash<QString, User> users{{"a", user("a", "Ann", "Ames")}};
    EXPECT_EQ(userForTagValue(users, QString("a"))->id, QStringLiteral("a"));
    users.remove("a");  // a users emission between the choice and Enter
    // A user who is gone and no choice at all give the same empty result, so the caller has one
    // case to handle.
    EXPECT_EQ(userForTagValue(users, QString("a")), std::nullopt);
    EXPECT_EQ(userForTagValue(users, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quillane
