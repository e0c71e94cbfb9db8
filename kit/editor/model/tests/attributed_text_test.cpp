/*
 * Checks how attributed text keeps its spans and placeholders right while it is edited, and how
 * characters and attributions are told apart. Most tests build a text, apply one operation and
 * compare the spans as a string such as "bold[0,2]", where both ends are inclusive, while ranges
 * given to remove or copy text have an exclusive end. Adding or removing an attribution changes
 * the text in place, but inserting, removing a region and copying return a new one. The grapheme
 * tests compare local boundary searches with Qt's search over the whole text.
 */
#include "kit/editor/model/attributed_text.h"

#include "kit/async/exception.h"
#include "kit/editor/model/tests/editor_test_support.h"
#include "kit/editor/model/tag_rule.h"
#include "kit/editor/model/text_boundaries.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace kit::editor;
using namespace kit::editor::testing;

namespace {

// One span to add; end is the last character covered, so {0, 2} covers three characters.
struct Add {
    AttributionPtr attribution;
    int start;
    int end;
};

// Adds are applied in the order listed, which matters when a later link takes over part of an
// earlier one.
struct SpanCase {
    const char* name;
    std::vector<Add> adds;
    const char* expected;
};

TEST(AttributedText, AddingSpansMergesReplacesAndKeepsApart) {
    const std::vector<SpanCase> cases = {
        {"touching equal spans merge", {{bold(), 0, 2}, {bold(), 3, 5}}, "bold[0,5]"},
        {"overlapping equal spans merge", {{bold(), 0, 3}, {bold(), 2, 6}}, "bold[0,6]"},
        {"a gap keeps them apart", {{bold(), 0, 1}, {bold(), 3, 4}}, "bold[0,1] bold[3,4]"},
        {"filling the gap joins three", {{bold(), 0, 1}, {bold(), 5, 6}, {bold(), 2, 4}}, "bold[0,6]"},
        {"different ids overlap freely", {{bold(), 0, 4}, {italics(), 2, 6}}, "bold[0,4] italics[2,6]"},
        {"equal links merge", {{link("a"), 0, 2}, {link("a"), 3, 4}}, "link(a)[0,4]"},
        {"touching different links stay two", {{link("a"), 0, 2}, {link("b"), 3, 4}}, "link(a)[0,2] link(b)[3,4]"},
        {"a link over a link replaces it there", {{link("a"), 0, 6}, {link("b"), 2, 3}},
         "link(a)[0,1] link(a)[4,6] link(b)[2,3]"},
        {"a link covering another replaces it whole", {{link("a"), 2, 3}, {link("b"), 0, 6}}, "link(b)[0,6]"},
    };
    for (const auto& c : cases) {
        AttributedText text(QStringLiteral("abcdefgh"));
        for (const auto& add : c.adds) text.addAttribution(add.attribution, add.start, add.end);
        EXPECT_EQ(spansOf(text), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(AttributedText, RemovingSplitsAndShrinks) {
    AttributedText text(QStringLiteral("abcdefgh"));
    text.addAttribution(bold(), 0, 7);
    // Taking 3 and 4 out of the middle of 0..7 leaves two spans, 0..2 and 5..7.
    text.removeAttribution(*bold(), 3, 4);
    EXPECT_EQ(spansOf(text), QStringLiteral("bold[0,2] bold[5,7]"));
    text.removeAttribution(*bold(), 0, 0);
    EXPECT_EQ(spansOf(text), QStringLiteral("bold[1,2] bold[5,7]"));
    // Removing an attribution that the range doesn't have leaves the other spans alone and isn't
    // an error.
    text.removeAttribution(*italics(), 0, 7);
    EXPECT_EQ(spansOf(text), QStringLiteral("bold[1,2] bold[5,7]"));
    // The last character is 7, so an inclusive end of 8 lies outside the text and throws.
    EXPECT_THROW(text.addAttribution(bold(), 6, 8), kit::ArgumentError);
}

// The offset is where the new characters go, counted before the insertion.
struct InsertCase {
    const char* name;
    int offset;
    const char* expected;
};

// A span grows only when the insertion point has a covered character on both sides. With bold on
// 1..3, offsets 2 and 3 qualify and the end moves from 3 to 5; offset 1 pushes the whole span to
// 3..5, and offset 4 leaves it as it was.
TEST(AttributedText, InsertionWidensOnlyStrictlyInsideOrAtTheEnd) {
    // bold over "bcd" (1..3) of "abcdef"; two characters inserted.
    const std::vector<InsertCase> cases = {
        {"before the span shifts it", 0, "bold[3,5]"},
        {"at the span's start shifts it", 1, "bold[3,5]"},
        {"inside widens", 2, "bold[1,5]"},
        {"before its last character widens", 3, "bold[1,5]"},
        {"right after its last character does not", 4, "bold[1,3]"},
        {"after it changes nothing", 6, "bold[1,3]"},
    };
    for (const auto& c : cases) {
        AttributedText text(QStringLiteral("abcdef"));
        text.addAttribution(bold(), 1, 3);
        const auto out = text.insertString(c.offset, QStringLiteral("XY"));
        EXPECT_EQ(out.text().size(), 8) << c.name;
        EXPECT_EQ(spansOf(out), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(AttributedText, InsertedTextTakesAppliedAttributionsAndMergesWithNeighbours) {
    AttributedText text(QStringLiteral("abc"));
    text.addAttribution(bold(), 0, 2);
    // The new character gets bold on 3..3, which touches 0..2, so one span results. The source
    // text is left unchanged, which is why the next insertion starts from "abc" again.
    const auto out = text.insertString(3, QStringLiteral("d"), {bold()});
    EXPECT_EQ(spansOf(out), QStringLiteral("bold[0,3]"));
    const auto other = text.insertString(3, QStringLiteral("d"), {italics()});
    EXPECT_EQ(spansOf(other), QStringLiteral("bold[0,2] italics[3,3]"));
}

TEST(AttributedText, RemovingARegionShrinksDropsAndRejoinsSpans) {
    AttributedText text(QStringLiteral("abcdefgh"));
    text.addAttribution(bold(), 0, 1);
    text.addAttribution(bold(), 4, 5);
    text.addAttribution(italics(), 2, 3);
    // Characters 2 and 3 go. Italics covered just those and disappears, while the second bold span
    // moves from 4..5 to 2..3, touches 0..1 and joins it.
    const auto out = text.removeRegion(2, 4);
    EXPECT_EQ(out.text(), QStringLiteral("abefgh"));
    EXPECT_EQ(spansOf(out), QStringLiteral("bold[0,3]"));
    // Cutting "bcde" trims both bold spans to one character, 0..0 and 5..5; the second moves to
    // 1..1 and the two join.
    const auto partial = text.removeRegion(1, 5);
    EXPECT_EQ(spansOf(partial), QStringLiteral("bold[0,1]"));
}

TEST(AttributedText, CopiesAndInsertsKeepSpansAndPlaceholders) {
    // A minimal placeholder compared by name. The cast in equals gives null for another
    // placeholder type, which then counts as different.
    struct Image : InlinePlaceholder {
        explicit Image(QString n) : name(std::move(n)) {}
        QString name;
        bool equals(const InlinePlaceholder& o) const override {
            auto p = dynamic_cast<const Image*>(&o);
            return p && p->name == name;
        }
        QString describe() const override { return name; }
    };
    AttributedText text(QStringLiteral("hello"));
    text.addAttribution(bold(), 1, 3);
    // A placeholder takes one character, U+FFFC, and moves spans as typed text does: offset 2 is
    // inside bold, so 1..3 becomes 1..4.
    text = text.insertPlaceholder(2, std::make_shared<Image>(QStringLiteral("cat")));
    EXPECT_EQ(text.text(), QStringLiteral("he\uFFFCllo"));
    EXPECT_EQ(spansOf(text), QStringLiteral("bold[1,4]"));
    ASSERT_TRUE(text.placeholderAt(2));

    // The copy covers characters 2 to 4. Bold is clipped to that range and both it and the
    // placeholder are counted from the copy's start, so 2..4 becomes 0..2 and the placeholder
    // moves from 2 to 0.
    const auto part = text.copyText(2, 5);
    EXPECT_EQ(part.text(), QStringLiteral("\uFFFCll"));
    EXPECT_EQ(spansOf(part), QStringLiteral("bold[0,2]"));
    EXPECT_TRUE(part.placeholderAt(0));

    // Inserting the copy shifts what it carries by the insertion offset: bold goes from 0..2 to
    // 1..3, the placeholder from 0 to 1.
    const auto joined = AttributedText(QStringLiteral("ab")).insert(1, part);
    EXPECT_EQ(joined.text(), QStringLiteral("a\uFFFCllb"));
    EXPECT_TRUE(joined.placeholderAt(1));
    EXPECT_EQ(spansOf(joined), QStringLiteral("bold[1,3]"));

    // A bare U+FFFC is ordinary text: no placeholder, and a placeholder must sit on one.
    const auto bare = AttributedText(QStringLiteral("a\uFFFC"));
    EXPECT_FALSE(bare.placeholderAt(1));
    // The characters are the same on both sides; the object behind the second one alone makes the
    // texts differ.
    EXPECT_NE(bare, AttributedText(QStringLiteral("a")).insertPlaceholder(1, std::make_shared<Image>(QStringLiteral("x"))));
    EXPECT_THROW(AttributedText(QStringLiteral("ab"), {}, {{0, std::make_shared<Image>(QStringLiteral("x"))}}),
                 kit::ArgumentError);
    // Removing the placeholder character removes its object.
    EXPECT_TRUE(text.removeRegion(2, 3).placeholders().isEmpty());
}

TEST(AttributedText, RunsCoverTheTextWithConstantSets) {
    AttributedText text(QStringLiteral("abcdefg"));
    text.addAttribution(bold(), 1, 4);
    text.addAttribution(italics(), 3, 5);
    const auto runs = text.runs();
    // A new run starts wherever a span starts or has just ended: bold on 1..4 and italics on 3..5
    // cut the seven characters before 1, 3, 5 and 6. Both run ends are inclusive, and stretches
    // without attributions are runs too.
    const std::vector<std::pair<int, int>> ranges = {{0, 0}, {1, 2}, {3, 4}, {5, 5}, {6, 6}};
    // The loop below indexes both lists by the same number, so a size mismatch must stop the test
    // here.
    ASSERT_EQ(runs.size(), ranges.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].start, ranges[i].first) << i;
        EXPECT_EQ(runs[i].end, ranges[i].second) << i;
    }
    EXPECT_TRUE(runs[0].attributions.isEmpty());
    EXPECT_EQ(runs[2].attributions, (AttributionSet{italics(), bold()}));
    EXPECT_EQ(runs[3].attributions, (AttributionSet{italics()}));
    // An empty text gives no runs at all, not one empty run.
    EXPECT_TRUE(AttributedText().runs().empty());

    // Whole spans, not clipped parts.
    const auto overlapping = text.spansOverlapping(4, 4);
    ASSERT_EQ(overlapping.size(), 2u);
    EXPECT_EQ(overlapping[0].start, 1);
    EXPECT_EQ(overlapping[0].end, 4);
}

TEST(AttributedText, EqualityIgnoresSpanOrderButNotSpans) {
    AttributedText a(QStringLiteral("abc"));
    a.addAttribution(bold(), 0, 1);
    a.addAttribution(italics(), 1, 2);
    AttributedText b(QStringLiteral("abc"));
    b.addAttribution(italics(), 1, 2);
    // Bold is added in two touching pieces that join into 0..1, so the history of a text doesn't
    // matter to equality, only the spans it ends with.
    b.addAttribution(bold(), 0, 0);
    b.addAttribution(bold(), 1, 1);
    EXPECT_EQ(a, b);
    b.addAttribution(link("x"), 0, 0);
    EXPECT_NE(a, b);
}

TEST(TextBoundaries, GraphemesKeepSurrogatesAndCombiningMarksWhole) {
    struct Case {
        const char* name;
        QString text;
        int offset;
        int next;
        int previous;
    };
    const QString emoji = QString::fromUtf8("a\U0001F600b");          // a, surrogate pair, b
    const QString combining = QString::fromUtf8("e\u0301x");          // e + combining acute, x
    // Two surrogate pairs with a joiner between them make five units, so the character ends at 5,
    // "!" follows and the text ends at 6.
    const QString family = QString::fromUtf8("\U0001F469\u200D\U0001F467!");  // ZWJ sequence
    // At the end of the text the next boundary is the end itself: 6 stays 6.
    const std::vector<Case> cases = {
        {"before a surrogate pair", emoji, 1, 3, 0},
        {"after a surrogate pair", emoji, 3, 4, 1},
        {"a letter with its mark", combining, 0, 2, 0},
        {"after the mark", combining, 2, 3, 0},
        {"an emoji sequence", family, 0, 5, 0},
        {"at the end", family, 6, 6, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nextGraphemeBoundary(c.text, c.offset), c.next) << c.name;
        EXPECT_EQ(previousGraphemeBoundary(c.text, c.offset), c.previous) << c.name;
    }
    EXPECT_EQ(wordAt(QStringLiteral("foo bar"), 5), (TextRange{4, 7}));
    // Offset 3 is the space between the words, and the word that ends there is chosen rather than
    // the space.
    EXPECT_EQ(wordAt(QStringLiteral("foo bar"), 3), (TextRange{0, 3}));
}

// Boundaries read from the stretch around an offset are those of the whole text, in texts that
// mix what joins across characters (marks, joiners, flags, Hangul, CR LF) with plain letters;
// and in a long paragraph of ordinary text the stretch stays short wherever the offset is.
TEST(TextBoundaries, GraphemesNearAnOffsetBreakAsTheWholeTextDoes) {
    // Each text holds something that a search starting too close to the offset would get wrong.
    // Flags are the clearest case: regional indicators pair up from the left, so where a break
    // falls depends on how many come before.
    const QStringList texts = {
        QString::fromUtf8("plain words and more plain words, caf\u00E9 na\u00EFve"),
        QString::fromUtf8("a \U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE b"),  // flags: pairs of regional indicators
        QString::fromUtf8("ab\u00A9\u200D\U0001F600 \U0001F469\u200D\U0001F467 x"),    // joiner sequences
        QString::fromUtf8("e\u0301\u0302x \u1100\u1161\u11A8 \uAC00\u11A8 line\r\nnext\rend"),
        QString::fromUtf8("\u0915\u094D\u0937 \u0E01\u0E33 \u0600\u0661 soft\u00ADhyphen \u6F22\u5B57\u304B\u3099"),
        QString(300, QChar(0x0301)) + QStringLiteral("abc"),  // marks beyond the reach
    };
    for (const QString& text : texts) {
        // The reference sees the whole text, so its answers don't depend on how much context was
        // read.
        QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text);
        // The loop takes in offsets inside a character as well, such as the middle of a surrogate
        // pair, and both ends of the text.
        for (int offset = 0; offset <= text.size(); ++offset) {
            whole.setPosition(offset);
            // At the end Qt's finder has no next boundary and reports -1, whereas the function
            // under test returns the text's size; the start is handled likewise below.
            const qsizetype next = offset >= text.size() ? text.size() : whole.toNextBoundary();
            // The search above moved the finder, so it has to be put back before searching the
            // other way.
            whole.setPosition(offset);
            const qsizetype previous = offset == 0 ? 0 : whole.toPreviousBoundary();
            EXPECT_EQ(nextGraphemeBoundary(text, offset), next) << text.toStdString() << " @" << offset;
            EXPECT_EQ(previousGraphemeBoundary(text, offset), previous) << text.toStdString() << " @" << offset;
        }
    }
    QString paragraph;
    while (paragraph.size() < 100000) paragraph += QStringLiteral("call the plumber about the kitchen sink, ");
    // Near the start, in the middle and near the end, so a stretch that grew with the distance to
    // either end would show up.
    for (const int offset : {1, 50000, int(paragraph.size()) - 1})
        for (const bool forward : {false, true}) {
            // The stretch must contain the offset and stay within four units, which keeps the cost
            // of a caret step independent of the paragraph's length.
            const TextRange context = graphemeContext(paragraph, offset, forward);
            EXPECT_LE(context.length(), 4) << offset;
            EXPECT_LE(context.start, offset);
            EXPECT_GE(context.end, offset);
        }
}

TEST(Attributions, EqualityHashAndMerging) {
    // The pointers are dereferenced so that values are compared; two separately made bold
    // attributions must be equal and hash alike.
    EXPECT_EQ(*bold(), *named(QStringLiteral("bold")));
    EXPECT_EQ(bold()->hash(), named(QStringLiteral("bold"))->hash());
    EXPECT_NE(*bold(), *italics());
    EXPECT_NE(*link("a"), *link("b"));
    EXPECT_FALSE(link("a")->canMergeWith(*link("b")));
    EXPECT_EQ(ColorAttribution(0xff0000ffu), ColorAttribution(0xff0000ffu));
    // The number is the same, but text colour and background colour are different kinds and must
    // not be equal.
    EXPECT_NE(ColorAttribution(1), BackgroundColorAttribution(1));
    EXPECT_EQ(FontSizeAttribution(12).id(), QStringLiteral("fontSize"));
    EXPECT_TRUE(LinkAttribution(QStringLiteral("https://x.org/a")).parsedUrl().has_value());
    // A space in the host makes the URL unreadable, and an empty one counts as no URL; both give
    // no value instead of throwing.
    EXPECT_FALSE(LinkAttribution(QStringLiteral("http://exa mple.com")).parsedUrl().has_value());
    EXPECT_FALSE(LinkAttribution(QString()).parsedUrl().has_value());

    EXPECT_EQ(*named(AttributionIds::spellingError), NamedAttribution(QStringLiteral("spelling-error")));
    const TagRule at{QStringLiteral("@"), {QLatin1Char('\n'), QLatin1Char('/'), QLatin1Char('#')}};
    // The same excluded characters listed in another order. Equal rules must also hash equally, or
    // a lookup in a hash keyed by rule would miss.
    const TagRule same{QStringLiteral("@"), {QLatin1Char('#'), QLatin1Char('/'), QLatin1Char('\n')}};
    EXPECT_EQ(at, same);
    EXPECT_EQ(qHash(at), qHash(same));
    EXPECT_NE(at, (TagRule{QStringLiteral("#"), at.excluded}));

    // Sets keep first-added order and compare as sets.
    AttributionSet set{bold(), italics(), named(QStringLiteral("bold"))};
    // The second bold is a separate object with an equal value, so it is dropped and two entries
    // remain.
    ASSERT_EQ(set.size(), 2);
    EXPECT_EQ(set.items()[0]->id(), QStringLiteral("bold"));
    EXPECT_EQ(set, (AttributionSet{italics(), bold()}));
}

}  // namespace
