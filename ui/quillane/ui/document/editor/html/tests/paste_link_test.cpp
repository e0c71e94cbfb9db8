// A URL pasted over a selected word links it: which clipboard offers give a URL, which
// selections take it, and the link's range without the spaces at the selection's ends.
#include "ui/quillane/ui/document/editor/html/paste_link.h"

#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// The first field of an offer says whether it held a URI as well as text. When it is false the
// answer is no URL, even if the text is a perfectly good link.
TEST(PasteLinkTest, ReadsAUrlOnlyFromAnOfferOfUriAndText) {
    const AutoStyleTextPatterns patterns;
    struct Case {
        const char* name;
        ClipboardLinkOffer offer;
        std::optional<QUrl> url;
    };
    // A URI value wins over the text next to it. Without one the text is read as a link, and
    // "c.test/z", which has no scheme, becomes an https address.
    const std::vector<Case> cases{
        {"uri value", {true, QUrl("https://a.test/x"), QStringLiteral("ignored")}, QUrl("https://a.test/x")},
        {"link text", {true, std::nullopt, QStringLiteral("https://b.test/y")}, QUrl("https://b.test/y")},
        {"link text without scheme", {true, std::nullopt, QStringLiteral("c.test/z")}, QUrl("https://c.test/z")},
        {"plain words", {true, std::nullopt, QStringLiteral("not a link")}, std::nullopt},
        {"text alone", {false, std::nullopt, QStringLiteral("https://b.test/y")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(urlFromClipboardOffer(c.offer, patterns), c.url);
    }
}

TEST(PasteLinkTest, LinksTheSelectedWordInParagraphsAndListItemsOnly) {
    const AutoStyleTextPatterns patterns;
    const ClipboardLinkOffer offer{true, std::nullopt, QStringLiteral("https://x.test/")};
    struct Case {
        const char* name;
        DocumentSelection selection;
        bool applied;
        const char* spans;
    };
    // A selection's end is exclusive and a span's inclusive, so 4 to 8 over "word" gives [4,7].
    // Selecting 3 to 9 takes in the space on each side, and both are trimmed off. A caret or a
    // selection over two nodes is refused.
    const std::vector<Case> cases{
        {"a word", selection("p", 4, "p", 8), true, "link(https://x.test/)[4,7]"},
        {"spaces around", selection("p", 3, "p", 9), true, "link(https://x.test/)[4,7]"},
        {"backwards", selection("p", 8, "p", 4), true, "link(https://x.test/)[4,7]"},
        {"a caret", caret("p", 4), false, ""},
        {"across nodes", selection("p", 4, "q", 1), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qualified: the copy tests of this executable have a paragraph() of their own.
        EditorFixture f({kit::editor::testing::paragraph("p", "the word here"), kit::editor::testing::paragraph("q", "next")}, c.selection);
        EXPECT_EQ(pasteLinkOverSelection(*f.editor, offer, patterns), c.applied);
        // A refused paste must leave no transaction behind, not even an empty one, since the
        // caller still has to do the normal paste.
        EXPECT_EQ(f.transactions.size(), c.applied ? 1u : 0u);
        EXPECT_EQ(spansOf(std::dynamic_pointer_cast<const TextNode>(f.document->nodeById(QStringLiteral("p")))->text()),
                  QString::fromUtf8(c.spans));
        // The URL becomes a link on the words and is never typed into the text, so the paragraph
        // reads the same in all cases.
        EXPECT_EQ(std::dynamic_pointer_cast<const TextNode>(f.document->nodeById(QStringLiteral("p")))->text().text(),
                  QStringLiteral("the word here"));
    }
    // A task line pastes normally.
    auto task = std::make_shared<TaskItemNode>(QStringLiteral("t"), TaskItemFields{.taskId = QStringLiteral("t")},
                                               AttributedText(QStringLiteral("task word")));
    // Positions 5 to 9 are exactly "word", a selection that a paragraph would accept, so the
    // refusal comes from the kind of node.
    EditorFixture onTask({task}, selection("t", 5, "t", 9));
    EXPECT_FALSE(pasteLinkOverSelection(*onTask.editor, offer, patterns));
}

}  // namespace
}  // namespace quillane
