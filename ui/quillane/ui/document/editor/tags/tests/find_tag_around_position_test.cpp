/*
 * Pins down how a tag is found by going back from a caret to its trigger character, and how the
 * mark of a tag still being typed compares and merges. The local find() fixes the node id and the
 * cancelled-tag test, so most cases vary just text, caret and rule. A table covers plain text;
 * later tests add marks, since a composing mark can widen a tag past the caret and a cancelled
 * mark can suppress it. Offsets count UTF-16 units, and the end of a marked span is inclusive.
 */
#include "kit/editor/model/attributed_text.h"
#include "ui/quillane/ui/document/editor/tags/find_tag_around_position.h"
#include "ui/quillane/ui/document/editor/tags/tag_composing_attribution.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillane {
namespace {

using namespace kit::editor;

// The excluded characters keep a token from running across a line break or another trigger:
// "@ann#" with the caret at 5 gives no tag.
const TagRule atRule{QStringLiteral("@"), {QChar('\n'), QChar('/'), QChar('#')}};
const TagRule hashRule{QStringLiteral("#"), {QChar('\n'), QChar('/'), QChar('@')}};

std::optional<DocumentTagAroundPosition> find(const AttributedText& text, int caret, const TagRule& rule = atRule) {
    return findTagAroundPosition(caret, isUncancelledTagToken, QStringLiteral("n1"), rule, text);
}

TEST(FindTagAroundPositionTest, TypedTagsReachBackToTheirTrigger) {
    struct Case {
        const char* name;
        QString text;
        int caret;
        // An empty string is not the same as none: "@" with the caret at 1 is a tag whose token is
        // still empty.
        std::optional<QString> token;  // none: no tag
        int start = 0;
    };
    const Case cases[] = {
        {"trigger alone", "@", 1, QString(), 0},
        {"two letters", "@jo", 3, QStringLiteral("jo"), 0},
        {"after a space", "call @ann", 9, QStringLiteral("ann"), 5},
        {"after a no-break space", QStringLiteral("call\u00A0@ann"), 9, QStringLiteral("ann"), 5},
        {"caret inside the token", "@anna", 3, QStringLiteral("an"), 0},
        {"inside a word (an e-mail address)", "me@example", 10, std::nullopt},
        {"excluded before the caret", "@ann#", 5, std::nullopt},
        {"excluded between trigger and caret", "@a/b", 4, std::nullopt},
        {"no trigger", "hello", 5, std::nullopt},
        {"empty text", "", 0, std::nullopt},
        {"caret at the start", "@x", 0, QString(), 0},
        {"surrogate pair in the token", QStringLiteral("@a\U0001F600"), 4, QStringLiteral("a\U0001F600"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = find(AttributedText(c.text), c.caret);
        ASSERT_EQ(found.has_value(), c.token.has_value());
        if (!found) continue;
        EXPECT_EQ(found->indexedTag.tag.trigger, QStringLiteral("@"));
        EXPECT_EQ(found->indexedTag.tag.token, *c.token);
        EXPECT_EQ(found->indexedTag.startOffset, c.start);
        EXPECT_EQ(found->indexedTag.nodeId, QStringLiteral("n1"));
        // The end is exclusive and counts the trigger as one: "call @ann" gives 5 + 1 + 3 = 9. The
        // token with the surrogate pair is three units long, so 0 + 1 + 3 = 4.
        EXPECT_EQ(found->indexedTag.endOffset(), c.start + 1 + c.token->size());
        EXPECT_EQ(found->searchOffset, c.caret);
    }
}

TEST(FindTagAroundPositionTest, AComposingTagExtendsPastTheCaretOnlyOverItsOwnMark) {
    AttributedText text(QStringLiteral("@anna rest"));
    // The mark covers offsets 0 to 4, the whole of "@anna", so the token runs on past the caret
    // after "@a" and stops before " rest".
    text.addAttribution(std::make_shared<TagComposingAttribution>(atRule), 0, 4);
    const auto found = find(text, 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->indexedTag.tag.token, QStringLiteral("anna"));

    // Another rule's mark does not extend this rule's tag.
    AttributedText other(QStringLiteral("@anna"));
    other.addAttribution(std::make_shared<TagComposingAttribution>(hashRule), 0, 4);
    EXPECT_EQ(find(other, 2)->indexedTag.tag.token, QStringLiteral("a"));
}

TEST(FindTagAroundPositionTest, ACancelledTriggerStartsNoTag) {
    AttributedText text(QStringLiteral("#home"));
    // A mark on the trigger character alone is enough to turn the tag down.
    text.addAttribution(named(kTagCancelledAttributionId), 0, 0);
    EXPECT_FALSE(find(text, 5, hashRule));
    EXPECT_TRUE(find(AttributedText(QStringLiteral("#home")), 5, hashRule));
    // Without a candidate test every token is accepted.
    EXPECT_TRUE(findTagAroundPosition(5, {}, QStringLiteral("n"), hashRule, text));
}

TEST(TagComposingAttributionTest, EqualExactlyForTheSameRule) {
    const TagComposingAttribution at(atRule);
    EXPECT_EQ(at.id(), QStringLiteral("tag-composing-@"));
    EXPECT_TRUE(at.equals(TagComposingAttribution(atRule)));
    EXPECT_FALSE(at.equals(TagComposingAttribution(hashRule)));
    // The same id on another attribution type does not count as equal.
    EXPECT_FALSE(at.equals(*named(QStringLiteral("tag-composing-@"))));
    EXPECT_EQ(at.hash(), TagComposingAttribution(atRule).hash());
    // Touching spans of one rule become one span.
    AttributedText text(QStringLiteral("@ab"));
    text.addAttribution(std::make_shared<TagComposingAttribution>(atRule), 0, 1);
    text.addAttribution(std::make_shared<TagComposingAttribution>(atRule), 2, 2);
    ASSERT_EQ(text.spans().size(), 1u);
    EXPECT_EQ(text.spans()[0].end, 2);
}

}  // namespace
}  // namespace quillane
