/*
 * Checks the helpers that link text, read its styles and place the toolbar, along with the opacity
 * attribution. The tests that change links build a paragraph with styled spans, run a helper on
 * the editor, then compare the spans written out as text and count the recorded transactions. A
 * selection's later offset is exclusive while a span's end is inclusive, so selecting 1 to 4
 * covers [1,3]. Placement needs no document: it is worked out from rectangles alone.
 */
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/ui/document/editor/formatting/format_options.h"
#include "ui/quillane/ui/document/editor/formatting/opacity_attribution.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// The id must name a text node of the fixture's document, because the result of the cast is
// dereferenced at once.
QString spansOfNode(const EditorFixture& f, const char* id) {
    return spansOf(std::dynamic_pointer_cast<const TextNode>(f.document->nodeById(QString::fromUtf8(id)))->text());
}

// Each row gets its own fixture, so the spans and transactions of one row cannot reach the next.
TEST(FormatOptionsTest, ApplyingAUrlLinksTheSelectionWithoutItsEdgeSpaces) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<AttributionSpan> spans;
        DocumentSelection selection;
        const char* url;
        ApplyUrlResult result;
        const char* expectedSpans;
    };
    // In the first row the selection covers characters 0 to 9; dropping the spaces at 0 and 9
    // leaves [1,8]. In the second it covers three spaces and trimming stops at the last one, 3. In
    // the fifth the new link takes [0,2], and the old link also leaves 3 to 5, which were not
    // selected.
    const Case cases[] = {
        {"spaces at both ends", " see docs  ", {}, selection("p", 0, "p", 10), "https://example.org", ApplyUrlResult::applied,
         "link(https://example.org)[1,8]"},
        {"spaces only keep the last", "a    b", {}, selection("p", 1, "p", 4), "https://x.org", ApplyUrlResult::applied,
         "link(https://x.org)[3,3]"},
        {"caret in a link, same url", "go here", {{link("https://a.org"), 3, 6}}, caret("p", 4), "https://a.org",
         ApplyUrlResult::unchanged, "link(https://a.org)[3,6]"},
        {"caret in a link, other url: the whole link", "go here", {{link("https://a.org"), 3, 6}}, caret("p", 4),
         "https://b.org", ApplyUrlResult::applied, "link(https://b.org)[3,6]"},
        {"half of a link selected: the old link goes", "one two", {{link("https://a.org"), 2, 5}}, selection("p", 0, "p", 3),
         "https://b.org", ApplyUrlResult::applied, "link(https://b.org)[0,2]"},
        {"backwards selection", "abcdef", {}, selection("p", 4, "p", 1), "https://c.org", ApplyUrlResult::applied,
         "link(https://c.org)[1,3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f({paragraph("p", c.text, c.spans)}, c.selection);
        EXPECT_EQ(applyUrl(*f.editor, QUrl(QString::fromUtf8(c.url))), c.result);
        EXPECT_EQ(spansOfNode(f, "p"), QString::fromUtf8(c.expectedSpans));
        // Replacing an old link and adding the new one must still be a single transaction, and an
        // unchanged link must record none.
        EXPECT_EQ(f.transactions.size(), c.result == ApplyUrlResult::applied ? 1u : 0u);
    }
}

TEST(FormatOptionsTest, NoTextSelectionDoesNothing) {
    EditorFixture none({paragraph("p", "text")});
    EXPECT_EQ(applyUrl(*none.editor, QUrl("https://a.org")), ApplyUrlResult::nothingSelected);
    EXPECT_FALSE(removeUrl(*none.editor));
    // An image can hold the caret but has no text to link, so it gives the same answer as having
    // no selection.
    EditorFixture onImage({image("i"), paragraph("p", "text")}, DocumentSelection::collapsed(downstreamPosition("i")));
    EXPECT_EQ(applyUrl(*onImage.editor, QUrl("https://a.org")), ApplyUrlResult::nothingSelected);
    EXPECT_TRUE(onImage.transactions.empty());
}

// The selection covers characters 2 to 4: the last one of the first link and the first one of the
// second. That touch is enough to unlink both whole, while the link at 8 stays.
TEST(FormatOptionsTest, RemovingUnlinksEveryTouchedLinkWhole) {
    EditorFixture f({paragraph("p", "one two three", {{link("https://a.org"), 0, 2}, {link("https://b.org"), 4, 6},
                                                       {link("https://c.org"), 8, 12}})},
                    selection("p", 2, "p", 5));
    // With two different addresses in the selection there is a link, but no single address to
    // report.
    EXPECT_EQ(selectedLinks(*f.document, f.composer->selection()), (SelectedLinks{true, std::nullopt}));
    EXPECT_TRUE(removeUrl(*f.editor));
    EXPECT_EQ(spansOfNode(f, "p"), QStringLiteral("link(https://c.org)[8,12]"));
    EXPECT_EQ(f.transactions.size(), 2u);
}

TEST(FormatOptionsTest, SelectedLinksReadTheOneLinkOfTheSelection) {
    EditorFixture f({paragraph("p", "a link here", {{link("https://a.org"), 2, 5}}), paragraph("q", "plain")}, caret("p", 3));
    EXPECT_EQ(selectedLinks(*f.document, f.composer->selection()), (SelectedLinks{true, QUrl("https://a.org")}));
    // Plain text and a missing selection both give the default value, so a caller need not tell
    // them apart.
    EXPECT_EQ(selectedLinks(*f.document, caret("q", 2)), SelectedLinks{});
    // The extent's node decides, whatever the base's node.
    EXPECT_EQ(selectedLinks(*f.document, selection("q", 0, "p", 4)).selectionHasLink, true);
    EXPECT_EQ(selectedLinks(*f.document, std::nullopt), SelectedLinks{});
}

// A style counts as active when a part of the selection has it; the selected text need not have it
// throughout.
TEST(FormatOptionsTest, ActiveStylesAcrossTheSelectedNodes) {
    EditorFixture f({paragraph("a", "plain start", {}), paragraph("b", "bold end", {{bold(), 0, 3}}),
                     paragraph("c", "strike", {{named("strikethrough"), 0, 5}})});
    EXPECT_EQ(activeTextEditingAttributions(*f.document, selection("a", 6, "b", 2)), QStringList{"bold"});
    // Bold ends at 3 and the selection starts at 5 in that node, so only the style of the next
    // node is reported.
    EXPECT_EQ(activeTextEditingAttributions(*f.document, selection("b", 5, "c", 3)), QStringList{"strikethrough"});
    EXPECT_EQ(activeTextEditingAttributions(*f.document, selection("a", 0, "a", 5)), QStringList{});
    EXPECT_EQ(activeTextEditingAttributions(*f.document, std::nullopt), QStringList{});
    // The base names a node that does not exist; the answer is false even though the extent lies
    // in bold text.
    EXPECT_FALSE(hasAttributionInSelection(*f.document, "bold", selection("gone", 0, "b", 2)));
}

TEST(FormatOptionsTest, TrimsOnlySpaces) {
    struct Case {
        const char* text;
        SpanRange range;
        SpanRange expected;
    };
    // Tabs and line breaks stay. A range of spaces only shrinks to its last character, {3, 3}, and
    // never becomes empty.
    const Case cases[] = {
        {"  ab  ", {0, 5}, {2, 3}}, {"\tab\n", {0, 3}, {0, 3}}, {"    ", {0, 3}, {3, 3}}, {"a", {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(trimSpanRangeWhitespace(QString::fromUtf8(c.text), c.range), c.expected) << c.text;
}

TEST(EditorToolbarPlacementTest, QuarterOfTheSelectionPicksTheSide) {
    const QRectF bounds(0, 0, 800, 600);
    const QSizeF toolbar(160, 36);
    struct Case {
        const char* name;
        QRectF selection;
        EditorToolbarPosition position;
        QPointF placed;
    };
    // The toolbar is 160 by 36 and keeps a gap of 4. Below a selection ending at 120 it starts at
    // 124; above one starting at 400 it starts at 400 - 36 - 4 = 360. Right-aligned to 600 it
    // starts at 440. In the last row x is held to 800 - 160 - 8 = 632, while y, 910 + 4, is not
    // held inside the bounds.
    const Case cases[] = {
        {"top left: below, left-aligned", QRectF(100, 100, 50, 20), EditorToolbarPosition::topLeft, QPointF(100, 124)},
        {"top right: below, right-aligned", QRectF(500, 100, 100, 20), EditorToolbarPosition::topRight, QPointF(440, 124)},
        {"bottom left: above", QRectF(100, 400, 50, 20), EditorToolbarPosition::bottomLeft, QPointF(100, 360)},
        {"bottom right: above, right-aligned", QRectF(600, 400, 100, 20), EditorToolbarPosition::bottomRight, QPointF(540, 360)},
        {"kept 8 inside the left edge", QRectF(420, 400, 20, 20), EditorToolbarPosition::bottomRight, QPointF(280, 360)},
        {"centre outside: top left", QRectF(900, 900, 10, 10), EditorToolbarPosition::topLeft, QPointF(632, 914)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveToolbarPosition(c.selection, bounds), c.position);
        EXPECT_EQ(editorToolbarPlacement(toolbar, c.selection, bounds), c.placed);
    }
    // Left alignment would give x = 2, which is moved to the margin of 8.
    EXPECT_EQ(editorToolbarPlacement(toolbar, QRectF(2, 10, 10, 10), bounds).x(), 8);
    // A wide toolbar that would cross the right edge keeps 8 inside it.
    EXPECT_EQ(editorToolbarPlacement(QSizeF(500, 36), QRectF(300, 100, 10, 20), bounds), QPointF(292, 124));
}

TEST(OpacityAttributionTest, EqualAndMergingForEqualOpacities) {
    const OpacityAttribution half(0.5);
    EXPECT_EQ(half.id(), QStringLiteral("[OpacityAttribution]: 0.5"));
    // A whole number prints without a decimal point, so id() has to add the ".0".
    EXPECT_EQ(OpacityAttribution(0).id(), QStringLiteral("[OpacityAttribution]: 0.0"));
    EXPECT_TRUE(half.equals(OpacityAttribution(0.5)));
    EXPECT_FALSE(half.equals(OpacityAttribution(0.25)));
    // The two attributions are separate objects on neighbouring ranges. They merge into one span
    // ending at 3 because they compare by value, not by pointer.
    AttributedText text(QStringLiteral("fade"));
    text.addAttribution(std::make_shared<OpacityAttribution>(0.5), 0, 1);
    text.addAttribution(std::make_shared<OpacityAttribution>(0.5), 2, 3);
    ASSERT_EQ(text.spans().size(), 1u);
    EXPECT_EQ(text.spans()[0].end, 3);
}

}  // namespace
}  // namespace quillane
