/*
 * Checks how the popover treats search answers that come late, out of order, or after the search
 * or the popover has ended. Typing into the controller starts a token, the popover asks the host
 * to search, and the rig parks each request in a queue until the test answers it by its query
 * text. The outcome is read from the popover's items, the submitted ids and the controller's text.
 */
#include "ui/quillane/ui/textfields/token_search_popover.h"

#include "kit/async/completer.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <deque>

namespace quillane {
namespace {

User person(const char* id, const char* first) {
    User u;
    u.id = QString::fromLatin1(id);
    u.firstName = QString::fromLatin1(first);
    return u;
}

// A popover whose user searches answer only when the test says so, in any order.
struct Rig {
    QWidget window;
    QWidget* anchor = new QWidget(&window);
    TokenizingAttributedTextEditingController controller{{"@"}};
    struct Pending {
        QString query;
        kit::Completer<std::vector<User>> answer;
    };
    std::deque<Pending> pending;
    std::vector<QString> submitted;
    // Declared last and so destroyed first, while the anchor and the controller it points to still
    // exist.
    std::unique_ptr<TokenSearchPopover> popover;

    Rig() {
        window.resize(400, 300);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        anchor->setGeometry(10, 10, 300, 30);
        window.show();
        TokenSearchPopover::Host host;
        host.anchor = anchor;
        host.controller = &controller;
        host.searchUsers = [this](QString query) -> QCoro::Task<std::vector<User>> {
            // The captured pointer is used before the first suspension and not after it. Captures
            // live in the lambda object, not in the coroutine frame, and one test destroys the
            // popover that holds the lambda while an answer is outstanding.
            pending.push_back({query, {}});
            auto answer = pending.back().answer.future();
            co_return co_await std::move(answer);
        };
        host.onUserSubmitted = [this](const User& u) { submitted.push_back(u.id); };
        popover = std::make_unique<TokenSearchPopover>(std::move(host));
        controller.setTokenListener(popover.get());
        controller.setSelection(kit::editor::TextSelection::collapsed(0));
    }
    void type(const QString& text) {
        // One insertion per character, so each makes its own query: "@b" asks for "" and then "b".
        for (QChar c : text) controller.insertAtCaret(QString(c));
    }
    void answer(const QString& query, std::vector<User> users) {
        // A query that is not pending completes nothing. The first match takes the vector, so a
        // query answered here should be pending once.
        for (auto& p : pending)
            if (p.query == query) p.answer.complete(std::move(users));
    }
};

TEST(TokenSearchPopoverTest, AnAnswerToAnOlderQueryIsDropped) {
    Rig rig;
    rig.type("@b");
    rig.type("o");
    ASSERT_EQ(rig.pending.size(), 3u);  // "", "b", "bo"
    rig.answer("bo", {person("bob", "Bob"), person("bobby", "Bobby")});
    ASSERT_EQ(rig.popover->items().size(), 2u);
    // The late answer of "b" is empty: it must not cancel the newer token.
    rig.answer("b", {});
    EXPECT_TRUE(rig.popover->isSearching());
    EXPECT_TRUE(rig.controller.activeComposingToken());
    EXPECT_EQ(rig.popover->items().size(), 2u);
    EXPECT_EQ(rig.controller.text().text(), QStringLiteral("@bo"));
}

TEST(TokenSearchPopoverTest, ALateSingleHitForAPaddedQueryDoesNotSubmit) {
    Rig rig;
    rig.type("@al ");
    rig.type("x");
    rig.answer("al x", {person("alx", "Alx"), person("alxa", "Alxa")});
    // "al " alone would have picked Al; typed on, its answer is stale.
    rig.answer("al ", {person("al", "Al")});
    EXPECT_TRUE(rig.submitted.empty());
    EXPECT_EQ(rig.controller.text().text(), QStringLiteral("@al x"));
    EXPECT_TRUE(rig.popover->isSearching());
}

TEST(TokenSearchPopoverTest, AnswersAfterTheSearchEndedChangeNothing) {
    Rig rig;
    rig.type("@zz");
    rig.popover->cancelSearch();
    EXPECT_FALSE(rig.popover->isSearching());
    // "zz" is still the newest query here, so comparing queries would not be enough: the ended
    // search itself has to make the answer void.
    rig.answer("zz", {person("zed", "Zed")});
    EXPECT_FALSE(rig.popover->isSearching());
    EXPECT_TRUE(rig.popover->items().empty());
    // A popover gone before its answer is safe.
    rig.type(" @a");
    rig.popover.reset();
    // The controller holds a plain pointer to the popover just deleted, so it is cleared before
    // the controller is used again.
    rig.controller.setTokenListener(nullptr);
    rig.answer("a", {person("ann", "Ann")});
    EXPECT_EQ(rig.controller.text().text(), QStringLiteral("@zz @a"));
}

TEST(TokenSearchPopoverTest, AnEmptyAnswerToTheLatestQueryEndsTheToken) {
    Rig rig;
    rig.type("@zz");
    rig.answer("zz", {});
    EXPECT_FALSE(rig.popover->isSearching());
    EXPECT_FALSE(rig.controller.activeComposingToken());
    EXPECT_EQ(rig.controller.text().text(), QStringLiteral("@zz"));
    // A padded query with exactly one match picks it.
    rig.type(" @ann ");
    // The trailing space is part of the query, so the answer must be addressed to "ann " and not
    // to "ann", which is pending too.
    rig.answer("ann ", {person("ann", "Ann")});
    EXPECT_EQ(rig.submitted, std::vector<QString>{"ann"});
}

}  // namespace
}  // namespace quillane
