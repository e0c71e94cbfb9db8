/*
 * Drives an editor with reactions attached and checks what they add after a request has run: the
 * typing style kept in the composer, links on web addresses and dashes made from hyphens. A test
 * builds a fixture from nodes, a selection and a list of reactions, executes requests on it and
 * then reads the document, the composer or the logged transactions. The reactions' work is done by
 * the time execute returns, so results are compared straight after it. The last test chains the
 * same steps on one fixture, where each step relies on the text and caret left by the one before.
 */
#include "kit/editor/model/standard_reactions.h"

#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/newline_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"

#include <gtest/gtest.h>

using namespace kit::editor;
using namespace kit::editor::testing;

namespace {

// The request names no position: the text goes in at the composer's caret, so a test has to put
// the caret in place first.
EditRequestPtr typeText(const QString& text) { return std::make_shared<InsertPlainTextAtCaretRequest>(text); }

TEST(TextStylesReaction, TheCaretTakesTheExtendableStylesOfTheCharacterBefore) {
    const auto size = std::make_shared<FontSizeAttribution>(18);
    const auto color = std::make_shared<ColorAttribution>(0xffff0000u);
    struct Case {
        const char* name;
        std::vector<AttributionSpan> spans;
        DocumentSelection moveTo;
        AttributionSet expected;
    };
    // Span ends are inclusive and a caret at n looks at character n - 1. In the size and colour
    // row the caret at 3 looks at character 2, which lies in both [0,3] and [2,3], so both are
    // taken over.
    const std::vector<Case> cases = {
        {"after bold", {{bold(), 0, 1}}, caret("p1", 2), {bold()}},
        {"at the start nothing", {{bold(), 0, 1}}, caret("p1", 0), {}},
        {"after a link and a tag mark: neither extends", {{link("u"), 0, 1}, {named("spelling-error"), 0, 1}}, caret("p1", 1), {}},
        {"size and colour extend", {{size, 0, 3}, {color, 2, 3}}, caret("p1", 3), {size, color}},
        {"an expanded selection has no typing style", {{bold(), 0, 3}}, selection("p1", 1, "p1", 3), {}},
    };
    for (const auto& c : cases) {
        // The caret starts at 4, a place that no row moves to, so each request is a real selection
        // change.
        EditorFixture f({paragraph("p1", "abcd", c.spans)}, caret("p1", 4), defaultEditorReactions());
        // Italics is set beforehand and appears in no expected set. A row that expects nothing
        // therefore shows that the old style was replaced, not merely that none was added.
        f.composer->setCurrentAttributions({italics()});
        f.editor->execute(std::make_shared<ChangeSelectionRequest>(c.moveTo, SelectionChangeType::placeCaret,
                                                                   SelectionReason::userInteraction));
        EXPECT_EQ(f.composer->currentAttributions(), c.expected) << c.name;
    }

    // Excluded attributions never become typing style.
    auto reaction = std::make_shared<UpdateComposerTextStylesReaction>(QSet<QString>{QStringLiteral("bold"), QStringLiteral("italics")},
                                                                      std::vector<std::type_index>{}, AttributionSet{italics()});
    // Italics is in the first set and on the character before caret 2, yet naming it in the third
    // argument keeps it out, which leaves only bold.
    EditorFixture f({paragraph("p1", "ab", {{bold(), 0, 1}, {italics(), 0, 1}})}, caret("p1", 0), {reaction});
    f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition(QStringLiteral("p1"), 2)));
    EXPECT_EQ(f.composer->currentAttributions(), AttributionSet{bold()});
}

TEST(TextStylesReaction, TypingAfterBoldStaysBoldAndTurningItOffTypesPlain) {
    EditorFixture f({paragraph("p1", "ab", {{bold(), 0, 1}})}, caret("p1", 0), defaultEditorReactions());
    // Moving the caret from 0 to 2 loads bold from character 1 into the typing style, so the c
    // that follows widens the span from [0,1] to [0,2].
    f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition(QStringLiteral("p1"), 2)));
    f.editor->execute(typeText(QStringLiteral("c")));
    // Two separate letters follow. Typing d moves the caret and so gives the reaction a chance to
    // run again; e shows that bold has not come back.
    f.composer->removeStyle(*bold());
    f.editor->execute(typeText(QStringLiteral("d")));
    f.editor->execute(typeText(QStringLiteral("e")));
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'abcde' bold[0,2]"));
}

TEST(LinkifyReaction, ASpaceOrNewlineAfterAWebAddressLinksIt) {
    struct Case {
        const char* name;
        const char* before;
        const char* typed;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"https", "see https://x.org/a", " ", "P p1 'see https://x.org/a ' link(https://x.org/a)[4,18]"},
        {"http before a newline", "http://a.b", "\n", "P p1 'http://a.b\n' link(http://a.b)[0,9]"},
        {"www gets https", "www.a.com", " ", "P p1 'www.a.com ' link(https://www.a.com)[0,8]"},
        {"trailing punctuation stays out", "(www.a.com).", " ", "P p1 '(www.a.com). '"},
        {"after a full stop", "go www.a.com.", " ", "P p1 'go www.a.com. ' link(https://www.a.com)[3,11]"},
        {"a bare prefix is no address", "https://", " ", "P p1 'https:// '"},
        {"other words are left", "hello", " ", "P p1 'hello '"},
        {"a letter does not link", "www.a.com", "x", "P p1 'www.a.comx'"},
    };
    for (const auto& c : cases) {
        // The caret offset counts UTF-16 units of the converted string, not bytes of the literal,
        // and puts the caret at the end of the text.
        const int length = int(QString::fromUtf8(c.before).size());
        EditorFixture f({paragraph("p1", c.before)}, caret("p1", length), defaultEditorReactions());
        f.editor->execute(typeText(QString::fromUtf8(c.typed)));
        EXPECT_EQ(describeDocument(*f.document), QString::fromUtf8(c.expected)) << c.name;
    }

    // Preserve: typing inside an existing link keeps its URL.
    EditorFixture f({paragraph("p1", "www.a.com", {{link("https://www.a.com"), 0, 8}})}, caret("p1", 5), defaultEditorReactions());
    f.editor->execute(typeText(QStringLiteral("b")));
    EXPECT_EQ(describeDocument(*f.document), QStringLiteral("P p1 'www.ab.com' link(https://www.a.com)[0,9]"));
}

TEST(DashConversionReaction, TwoHyphensBecomeAnEmDash) {
    struct Case {
        const char* name;
        const char* before;
        // Offsets count UTF-16 units: the dash is three bytes in the literal but one unit in the
        // text, so the caret after "a" and a dash is at 2.
        int caretAt;
        const char* expected;
        const char* caretAfter;
    };
    // The literal in the second row is cut before the b because a hex escape takes in as many hex
    // digits as follow, and b is one. When a conversion happens, the typed hyphen first brings the
    // caret to 3 and the replacement of two units by one brings it back to 2.
    const std::vector<Case> cases = {
        {"after a hyphen", "a-", 2, "P p1 'a\xE2\x80\x94'", "caret(p1:2)"},
        {"in the middle", "a-b", 2, "P p1 'a\xE2\x80\x94" "b'", "caret(p1:2)"},
        {"one hyphen stays", "a", 1, "P p1 'a-'", "caret(p1:2)"},
        {"after a dash nothing more", "a\xE2\x80\x94", 2, "P p1 'a\xE2\x80\x94-'", "caret(p1:3)"},
    };
    for (const auto& c : cases) {
        EditorFixture f({paragraph("p1", c.before)}, caret("p1", c.caretAt), defaultEditorReactions());
        f.editor->execute(typeText(QStringLiteral("-")));
        EXPECT_EQ(describeDocument(*f.document), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(describeSelection(f.composer->selection()), QString::fromUtf8(c.caretAfter)) << c.name;
    }

    // The dash keeps the style of the hyphens, and the follow-up's events are their own.
    EditorFixture f({paragraph("p1", "a-", {{bold(), 0, 1}})}, caret("p1", 2), defaultEditorReactions());
    f.editor->execute(typeText(QStringLiteral("-")));
    EXPECT_EQ(describeDocument(*f.document), QString::fromUtf8("P p1 'a\xE2\x80\x94' bold[0,1]"));
    // The typed hyphen is the first transaction and the conversion the second. ASSERT ends the
    // test on another count, since the next check reads index 1.
    ASSERT_EQ(f.transactions.size(), 2u);
    EXPECT_EQ(describeEvents(f.transactions[1]),
              (QStringList{"TD p1@1 '--'", QString::fromUtf8("TI p1@1 '\xE2\x80\x94' bold[0,0]"), "SC alteredContent caret(p1:2)"}));
}

}  // namespace

namespace {

// A short session as a user types it, through the standard handlers and reactions.
TEST(EditorSession, TypingLinksDashesSplitsAndJoins) {
    EditorFixture f({paragraph("p1", "")}, caret("p1", 0), defaultEditorReactions());
    const auto type = [&](const QString& text) {
        // Each character is a request of its own, so the reactions see the text between
        // keystrokes, as when the second hyphen arrives after the first.
        for (const QChar ch : text) f.editor->execute(typeText(QString(ch)));
    };
    // The space after "app" makes the link: the address starts at 4 and has 13 characters, hence
    // [4,16]. The second hyphen then turns the pair into one dash at 18.
    type(QStringLiteral("See www.quill.app --"));
    type(QStringLiteral(" now"));
    EXPECT_EQ(describeDocument(*f.document),
              QString::fromUtf8("P p1 'See www.quill.app \u2014 now' link(https://www.quill.app)[4,16]"));

    // Offset 19 is just behind the dash, so the split leaves the link whole in p1 and moves " now"
    // to p2.
    f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition(QStringLiteral("p1"), 19)));
    f.editor->execute(std::make_shared<InsertNewlineAtCaretRequest>(QStringLiteral("p2")));
    EXPECT_EQ(describeDocument(*f.document),
              QString::fromUtf8("P p1 'See www.quill.app \u2014' link(https://www.quill.app)[4,16] | P p2 ' now'"));
    EXPECT_EQ(f.composer->selection(), caret("p2", 0));

    // The node is fetched from the document because p2 was created by the split and the test holds
    // no pointer to it. Joining puts the caret at 19 again, where p1 ended.
    f.editor->execute(std::make_shared<DeleteUpstreamAtBeginningOfNodeRequest>(f.document->nodeById(QStringLiteral("p2"))));
    EXPECT_EQ(describeDocument(*f.document),
              QString::fromUtf8("P p1 'See www.quill.app \u2014 now' link(https://www.quill.app)[4,16]"));
    EXPECT_EQ(f.composer->selection(), caret("p1", 19));

    // Select "See " and make it bold, then type over the selection: the typing style follows.
    f.editor->execute(std::make_shared<ExpandSelectionRequest>(selection("p1", 0, "p1", 4)));
    // The range end is exclusive: 0 to 4 makes characters 0 to 3 bold, the word and its space.
    f.editor->execute(std::make_shared<ToggleTextAttributionsRequest>(
        DocumentRange{textPosition(QStringLiteral("p1"), 0), textPosition(QStringLiteral("p1"), 4)}, AttributionSet{bold()}));
    // This collapses the selection, so the next character is inserted and nothing is replaced.
    // Caret 3 looks at the bold character 2; the "!" then goes in at 3, which widens bold from
    // [0,3] to [0,4] and shifts the link from [4,16] to [5,17].
    f.editor->execute(std::make_shared<PlaceCaretRequest>(textPosition(QStringLiteral("p1"), 3)));
    EXPECT_EQ(f.composer->currentAttributions(), AttributionSet{bold()});
    type(QStringLiteral("!"));
    EXPECT_EQ(describeDocument(*f.document),
              QString::fromUtf8("P p1 'See! www.quill.app \u2014 now' bold[0,4] link(https://www.quill.app)[5,17]"));
}

}  // namespace
