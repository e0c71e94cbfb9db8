/*
 * Pins down how the task, sublist, attachment and divider nodes behave as document values: what
 * they hold after construction, what a copy keeps, when two of them are equal, and what they print
 * or put on the clipboard. The nodes are built directly, without an editor or a document. Time and
 * randomness are read from the surrounding context, so the tests that depend on them install a
 * fake clock or a seeded source for as long as a scope object lives. The block type is checked
 * again after copies, because new metadata must not change what kind of block a node is.
 */
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/random.h"
#include "kit/editor/model/attribution.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quillane {
namespace editor_nodes_test {

using kit::editor::AttributedText;
using kit::editor::NodeMetadata;
using kit::editor::UpstreamDownstreamNodePosition;
using kit::editor::UpstreamDownstreamNodeSelection;

// Microseconds since the epoch, the unit that fromMicrosecondsSinceEpoch takes below.
constexpr std::int64_t kStart = 1'700'000'000'000'000;

// An empty taskId is replaced by t1, so a test names one only when it matters. The node id is n1
// in each node made here, so a test about differing node ids has to call the constructor itself.
TaskItemNode task(QString title = {}, TaskItemFields fields = {}) {
    if (fields.taskId.isEmpty()) fields.taskId = QStringLiteral("t1");
    return TaskItemNode(QStringLiteral("n1"), std::move(fields), AttributedText(std::move(title)));
}

// A node without a block type yields a null string, so a comparison with an expected name fails in
// the ordinary way instead of dereferencing null.
QString blockTypeOf(const kit::editor::DocumentNode& node) { return node.blockType() ? node.blockType()->id() : QString(); }

UpstreamDownstreamNodeSelection wholeBlock() {
    return {UpstreamDownstreamNodePosition::upstream(), UpstreamDownstreamNodePosition::downstream()};
}

TEST(TaskItemNodeTest, NewLineIsEmptySeenAndTypedAsTaskWhateverMetadataSays) {
    // The metadata claims header1 on purpose: the constructor has to overrule it, or a task line
    // would pass for a heading.
    TaskItemNode node(QStringLiteral("n1"), TaskItemFields{.taskId = QStringLiteral("t1")}, {},
                      NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(QStringLiteral("header1"))}});
    EXPECT_TRUE(node.isEmpty());
    EXPECT_TRUE(node.seen());
    EXPECT_FALSE(node.draft());
    EXPECT_EQ(node.subtasksCount(), 0);
    EXPECT_EQ(node.completedSubtasksCount(), 0);
    EXPECT_EQ(blockTypeOf(node), QStringLiteral("task"));
}

// Each case sets just the fields it is about and leaves the others at their defaults, so a wrong
// answer points at one field. The second case groups several that must not count even together.
// Having subtasks makes a line non-empty, while a completed count alone does not.
TEST(TaskItemNodeTest, EmptinessIgnoresCompletionRemindersCountsOfMessagesAndFlags) {
    struct Case {
        const char* name;
        TaskItemFields fields;
        QString title;
        bool empty;
    };
    const zyn::UtcDateTime when(2024, 3, 5);
    const Case cases[] = {
        {"completed only", {.completedAt = when}, {}, true},
        {"reminder, messages, not seen, draft",
         {.reminderOffset = ReminderOffset{}, .newMessagesCount = 3, .completedSubtasksCount = 1, .seen = false, .draft = true},
         {},
         true},
        {"title", {}, QStringLiteral("x"), false},
        {"content", {.hasContent = true}, {}, false},
        {"assignee", {.assigneeId = QStringLiteral("u")}, {}, false},
        {"subtasks", {.subtasksCount = 1}, {}, false},
        {"labels", {.labels = {QStringLiteral("l")}}, {}, false},
        {"source url", {.externalSourceUrl = QStringLiteral("https://a.example")}, {}, false},
        {"source icon", {.externalSourceIconUrl = QStringLiteral("https://a.example/i.png")}, {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(task(c.title, c.fields).isEmpty(), c.empty) << c.name;
}

TEST(TaskItemNodeTest, CopyStampsUpdatedAtOnlyWhenAVisibleFieldChanges) {
    kit::FakeClock clock(kStart);
    // Copies read the time from the context, so the scope has to outlive each copy made below. It
    // is declared after the clock and is therefore destroyed before it.
    kit::ClockScope scope(clock, clock);
    // This stamp is later than kStart, so a stamped copy moves back in time: the clock's reading
    // is taken as it is, not the later of the two.
    const zyn::UtcDateTime before(2024, 1, 1);
    const TaskItemNode original = task(QStringLiteral("Title"), TaskItemFields{.assigneeId = QStringLiteral("u1"), .updatedAt = before});
    const auto now = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kStart);

    struct Case {
        const char* name;
        TaskItemNodeChanges changes;
        // An empty value here is a real expectation, namely that the copy has no stamp at all.
        std::optional<zyn::UtcDateTime> updatedAt;
    };
    // A field left out of the changes is kept, set() gives it a value and setNone() clears it.
    // Setting the value a field already has is no change: assignee u1 set to u1 keeps the old
    // stamp, while clearing it stamps the copy. An explicit updatedAt beats the clock, even when
    // it clears the stamp of a copy whose title changed.
    const Case cases[] = {
        {"same title", {.text = AttributedText(QStringLiteral("Title"))}, before},
        {"new title", {.text = AttributedText(QStringLiteral("Other"))}, now},
        {"subtasks count", {.subtasksCount = 4}, before},
        {"metadata, popover, source", {.externalSourceUrl = FieldChange<QString>::set(QStringLiteral("https://x.example")), .isPopoverOpen = true, .metadata = NodeMetadata{}}, before},
        {"assignee cleared", {.assigneeId = FieldChange<QString>::setNone()}, now},
        {"same assignee", {.assigneeId = FieldChange<QString>::set(QStringLiteral("u1"))}, before},
        {"seen", {.seen = false}, now},
        {"labels", {.labels = QStringList{QStringLiteral("a")}}, now},
        {"given stamp wins", {.text = AttributedText(QStringLiteral("Other")), .updatedAt = FieldChange<zyn::UtcDateTime>::setNone()}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto copy = original.copyTaskItemNodeWith(c.changes);
        EXPECT_EQ(copy->updatedAt(), c.updatedAt) << c.name;
        EXPECT_EQ(copy->taskId(), QStringLiteral("t1")) << c.name;
        EXPECT_EQ(copy->id(), QStringLiteral("n1")) << c.name;
    }
    // The stamp alone would not show that the fields were handled rightly: cleared must lose the
    // assignee, while kept, whose changes do not mention it, must still have u1.
    const auto cleared = original.copyTaskItemNodeWith({.assigneeId = FieldChange<QString>::setNone()});
    EXPECT_FALSE(cleared->assigneeId().has_value());
    const auto kept = original.copyTaskItemNodeWith({.subtasksCount = 4});
    EXPECT_EQ(kept->assigneeId(), QStringLiteral("u1"));
    EXPECT_EQ(kept->subtasksCount(), 4);
    // Replacing the metadata with an empty set must not strip the block type.
    EXPECT_EQ(blockTypeOf(*original.copyTaskItemNodeWith({.metadata = NodeMetadata{}})), QStringLiteral("task"));
}

TEST(TaskItemNodeTest, ToolkitCopiesKeepTheTaskFields) {
    const TaskItemNode original = task(QStringLiteral("Title"), TaskItemFields{.labels = {QStringLiteral("l")}, .seen = false});
    // This copy comes back through the toolkit's general interface. Were the task node not to
    // build its own type here, the result would be a plain text node without labels or seen state,
    // which the cast below would show as null.
    const auto copy = original.copyTextNodeWith(std::nullopt, AttributedText(QStringLiteral("New")));
    const auto* asTask = dynamic_cast<const TaskItemNode*>(copy.get());
    ASSERT_NE(asTask, nullptr);
    EXPECT_EQ(asTask->text().text(), QStringLiteral("New"));
    EXPECT_EQ(asTask->labels(), QStringList{QStringLiteral("l")});
    EXPECT_FALSE(asTask->seen());
    EXPECT_EQ(asTask->id(), QStringLiteral("n1"));

    const auto added = original.copyWithAddedMetadata(NodeMetadata{{QStringLiteral("k"), qint64(1)}});
    EXPECT_TRUE(added->metadata().contains(QStringLiteral("k")));
    EXPECT_EQ(blockTypeOf(*added), QStringLiteral("task"));
}

// Equal nodes must also hash alike, or hashed containers would treat them as different. The second
// node differs in both ignored properties at once, its id and its open popover.
TEST(TaskItemNodeTest, EqualityIgnoresNodeIdAndPopoverButNotSeen) {
    const TaskItemNode a = task(QStringLiteral("x"));
    const TaskItemNode otherId(QStringLiteral("n2"), TaskItemFields{.taskId = QStringLiteral("t1"), .isPopoverOpen = true},
                               AttributedText(QStringLiteral("x")));
    EXPECT_EQ(a, otherId);
    EXPECT_EQ(a.hash(), otherId.hash());
    EXPECT_FALSE(a == task(QStringLiteral("x"), TaskItemFields{.seen = false}));
    EXPECT_FALSE(a == task(QStringLiteral("x"), TaskItemFields{.taskId = QStringLiteral("t2")}));
    AttributedText bold(QStringLiteral("x"));
    // The range from 0 to 0 includes its end and so covers the single letter. The characters stay
    // the same and only the styling differs, which is enough to make the content not equivalent.
    bold.addAttribution(kit::editor::named(kit::editor::AttributionIds::bold), 0, 0);
    EXPECT_FALSE(a.hasEquivalentContent(TaskItemNode(QStringLiteral("n1"), TaskItemFields{.taskId = QStringLiteral("t1")}, bold)));
    // Same id and same text, but another node type: the type is part of the comparison.
    EXPECT_FALSE(a.hasEquivalentContent(kit::editor::ParagraphNode(QStringLiteral("n1"), AttributedText(QStringLiteral("x")))));
}

// The start, a middle part and the end are matched separately, so the form in which the text is
// summarised stays free as long as the title's words do not appear. An absent assignee prints as
// null.
TEST(TaskItemNodeTest, PrintedFormNamesTheFieldsButNotTheTitle) {
    const QString printed = task(QStringLiteral("Secret plan"), TaskItemFields{.labels = {QStringLiteral("a"), QStringLiteral("b")}}).describe();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("TaskItemNode{nodeId: n1, taskId: t1, _text: "))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral(", labels: [a, b], assigneeId: null,"))) << printed.toStdString();
    EXPECT_TRUE(printed.endsWith(QStringLiteral(", hasContent: false, draft: false}"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Secret")));
}

TEST(BlockNodesTest, SublistIsNeverDeletableAndComparesMetadata) {
    const SublistNode sublist(QStringLiteral("s"), QStringLiteral("list-1"));
    EXPECT_FALSE(sublist.isDeletable());
    EXPECT_EQ(blockTypeOf(sublist), QStringLiteral("sublist"));
    // The new metadata asks for a deletable node, and the copy has to refuse that and restore its
    // block type as well. The extra key k then makes it unequal to the original, although both
    // hold list-1.
    const auto copy = sublist.copyAndReplaceMetadata(NodeMetadata{{kit::editor::kIsDeletableKey, true}, {QStringLiteral("k"), qint64(1)}});
    EXPECT_FALSE(copy->isDeletable());
    EXPECT_EQ(blockTypeOf(*copy), QStringLiteral("sublist"));
    EXPECT_FALSE(sublist == static_cast<const SublistNode&>(*copy));
    EXPECT_EQ(sublist.describe(), QStringLiteral("SublistNode{id: s, sublistId: list-1}"));
}

// Unlike a sublist, an attachment with an extra metadata key still equals one without it, and the
// hash has to leave the metadata out too.
TEST(BlockNodesTest, AttachmentEqualityIgnoresMetadata) {
    const AttachmentNode a(QStringLiteral("a"), QStringLiteral("att-1"));
    const AttachmentNode b(QStringLiteral("a"), QStringLiteral("att-1"), NodeMetadata{{QStringLiteral("k"), QStringLiteral("v")}});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == AttachmentNode(QStringLiteral("a"), QStringLiteral("att-2")));
    EXPECT_EQ(a.describe(), QStringLiteral("AttachmentNode{id: a, attachmentId: att-1}"));
}

// A collapsed selection has nothing to copy and gives no value, whereas a selection of the wrong
// kind is a caller's error and throws. FAIL() is reached only if that call returns normally.
TEST(BlockNodesTest, ClipboardContentNeedsANonCollapsedBlockSelection) {
    const DividerNode divider(QStringLiteral("d"), 1, 2);
    const SublistNode sublist(QStringLiteral("s"), QStringLiteral("list-1"));
    const AttachmentNode attachment(QStringLiteral("a"), QStringLiteral("att-1"));
    EXPECT_EQ(divider.copyContent(wholeBlock()), QStringLiteral("---"));
    EXPECT_EQ(sublist.copyContent(wholeBlock()), QStringLiteral("list-1"));
    EXPECT_EQ(attachment.copyContent(wholeBlock()), QStringLiteral("att-1"));
    const UpstreamDownstreamNodeSelection collapsed{UpstreamDownstreamNodePosition::upstream(), UpstreamDownstreamNodePosition::upstream()};
    EXPECT_EQ(divider.copyContent(collapsed), std::nullopt);
    try {
        divider.copyContent(kit::editor::TextNodeSelection{});
        FAIL() << "a text selection was accepted";
    } catch (const kit::StateError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("DividerNode can only copy content from"))) << error.message().toStdString();
    }
}

TEST(BlockNodesTest, DividerStyleIsStoredAsGivenAndDrawnWithinRange) {
    // Neither index is in range: colours run from 0 to 4 and variants from 0 to 7. The drawn
    // colour for 7 is 0, not the nearest valid 4, and the stored numbers stay untouched, so
    // copying or describing the node loses nothing.
    const DividerNode odd(QStringLiteral("d"), 7, -1);
    EXPECT_EQ(odd.colorIndex(), 7);
    EXPECT_EQ(odd.variantIndex(), -1);
    EXPECT_EQ(odd.drawnColorIndex(), 0);
    EXPECT_EQ(odd.drawnVariantIndex(), 0);
    EXPECT_FALSE(odd.hasKnownStyle());
    // The highest valid pair, which guards against a limit that is one too low.
    EXPECT_TRUE(DividerNode(QStringLiteral("d"), 4, 7).hasKnownStyle());
    EXPECT_EQ(odd.describe(), QStringLiteral("DividerNode{id: d, color: 7, type: -1}"));
    const auto added = odd.copyWithAddedMetadata(NodeMetadata{{QStringLiteral("k"), qint64(1)}});
    EXPECT_EQ(static_cast<const DividerNode&>(*added).colorIndex(), 7);
    EXPECT_EQ(blockTypeOf(*added), QStringLiteral("divider"));
}

TEST(BlockNodesTest, GeneratedDividersDrawBothIndicesFromTheContextsRandomSource) {
    // A fixed seed gives the same sequence on each run, so the outcome does not vary. The scope
    // must stay alive while the generator is called.
    kit::SeededRandom random(7);
    kit::RandomScope scope(random);
    QSet<int> colors, variants;
    for (int i = 0; i < 400; ++i) {
        const auto divider = DividerNodeGenerator()(QStringLiteral("d%1").arg(i));
        EXPECT_EQ(divider->id(), QStringLiteral("d%1").arg(i));
        colors.insert(divider->colorIndex());
        variants.insert(divider->variantIndex());
    }
    // Comparing whole sets checks both directions: no value is left out in 400 draws, and none
    // falls outside the range.
    EXPECT_EQ(colors, (QSet<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(variants, (QSet<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace editor_nodes_test
}  // namespace quillane
