/*
 * Pins the JSON that DocumentSerializer writes for editor nodes and how it reads that JSON back.
 * The first test compares the written text character by character, key order included, then reads
 * the same JSON again, so it also fixes which values do not survive the trip. The other two mark
 * the border between input that is loose but accepted and input that makes the whole read throw.
 */
#include "ui/quillane/ui/document/editor/serialization/document_serializer.h"

#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace document_serializer_test {

using kit::Json;
using kit::editor::AttributedText;
using kit::editor::NodePtr;
namespace AttributionIds = kit::editor::AttributionIds;

Json parse(const char* text) { return kit::parseJson(std::string_view(text)); }
QString dump(const Json& json) { return kit::dumpJsonText(json); }

TEST(DocumentSerializerTest, WritesEachKindInItsForm) {
    // The escape takes exactly four hex digits, so the d after it is a letter of its own: a is 0,
    // b is 1, the placeholder character is 2 and d is 3. Span ends are inclusive, so 0 to 1 covers
    // "ab" and 3 to 3 covers just the d.
    AttributedText formatted(QStringLiteral("ab\uFFFCd"));
    formatted.addAttribution(kit::editor::named(AttributionIds::bold), 0, 1);
    formatted.addAttribution(std::make_shared<kit::editor::LinkAttribution>(QStringLiteral("https://a.example")), 3, 3);
    const NodePtr header = std::make_shared<kit::editor::ParagraphNode>(
        "h", formatted, kit::editor::NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(AttributionIds::header2)}});
    const NodePtr paragraph = std::make_shared<kit::editor::ParagraphNode>("p", formatted);
    // This task has no updatedAt, and its written form leaves the title out although the node
    // holds one. The stamped task below has the time, and gets both title and updated_at.
    const NodePtr bare = std::make_shared<TaskItemNode>("t", TaskItemFields{.taskId = "task-1", .assigneeId = QStringLiteral("u")}, AttributedText(QStringLiteral("Title")));
    const NodePtr stamped = std::make_shared<TaskItemNode>("s", TaskItemFields{.taskId = "task-2", .updatedAt = zyn::UtcDateTime(2024, 3, 5, 14, 7, 9)}, AttributedText(QStringLiteral("Title")));
    const NodePtr image = std::make_shared<kit::editor::ImageNode>("i", "https://a.example/x.png");
    const Json written = DocumentSerializer::serialize({header, paragraph, bare, stamped, image, std::make_shared<DividerNode>("d", 3, 7)});
    // Six nodes go in. The list form skips the image without an error, which puts the divider at
    // index 4, while serializeNode throws for the same image.
    ASSERT_EQ(written.size(), 5u) << "the image has no form";
    // The header was built from the same formatted text as the paragraph, but its form carries no
    // spans, so reading it back gives plain text.
    EXPECT_EQ(dump(written[0]), QStringLiteral(R"({"uuid":"h","type":"header2","data":{"text":"ab￼d"}})"));
    EXPECT_EQ(dump(written[1]), QStringLiteral(R"({"uuid":"p","type":"paragraph","data":{"text":"ab￼d","spans":[{"type":"bold","start":0,"end":1},{"type":"link","start":3,"end":3,"url":"https://a.example"}]}})"));
    EXPECT_EQ(dump(written[2]), QStringLiteral(R"({"uuid":"t","type":"task","data":{"task_uuid":"task-1","assignee_id":"u"}})"));
    EXPECT_EQ(dump(written[3]), QStringLiteral(R"({"uuid":"s","type":"task","data":{"task_uuid":"task-2","title":"Title","updated_at":"2024-03-05T14:07:09.000Z"}})"));
    EXPECT_EQ(dump(written[4]), QStringLiteral(R"({"uuid":"d","type":"divider","color_index":3,"variant_index":7})"));
    EXPECT_THROW(DocumentSerializer::serializeNode(image), kit::ArgumentError);

    const auto read = DocumentSerializer::deserialize(written);
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0]->blockType()->id(), AttributionIds::header2);
    EXPECT_TRUE(static_cast<const kit::editor::TextNode&>(*read[0]).text().spans().empty());
    EXPECT_TRUE(read[1]->hasEquivalentContent(*paragraph));
    const auto& task = dynamic_cast<const TaskItemNode&>(*read[2]);
    EXPECT_EQ(task.taskId(), QStringLiteral("task-1"));
    EXPECT_TRUE(task.text().isEmpty());
    // The assignee was written above as "u", yet the read node has none: that key goes out and is
    // not taken back in.
    EXPECT_FALSE(task.assigneeId().has_value());
    EXPECT_FALSE(task.draft());
    const auto& divider = dynamic_cast<const DividerNode&>(*read[4]);
    EXPECT_EQ(divider.colorIndex(), 3);
    EXPECT_EQ(divider.variantIndex(), 7);
}

TEST(DocumentSerializerTest, ReadsLeniently) {
    // The span offsets are text here and still read as the numbers 2 and 5. Text that is no number
    // fails, as the last body of the next test shows.
    const auto span = DocumentSerializer::deserializeNode(parse(R"({"uuid":"p","type":"paragraph","data":{"text":"abcdefg","spans":[{"type":"italics","start":"2","end":"5"}]}})"));
    const auto& text = static_cast<const kit::editor::TextNode&>(*span).text();
    ASSERT_EQ(text.spans().size(), 1u);
    EXPECT_EQ(text.spans()[0].start, 2);
    EXPECT_EQ(text.spans()[0].end, 5);
    const auto other = DocumentSerializer::deserializeNode(parse(R"({"uuid":"x","type":"something-new","data":{"text":"hi"}})"));
    // typeid asks for exactly ParagraphNode, where a cast would also let a subclass pass. The
    // unknown type name is not kept: the block type becomes "paragraph".
    EXPECT_EQ(typeid(*other), typeid(kit::editor::ParagraphNode));
    EXPECT_EQ(other->blockType()->id(), QStringLiteral("paragraph"));
    const auto sublist = DocumentSerializer::deserializeNode(parse(R"({"uuid":"s","type":"sublist","data":{"sublist_id":"l"}})"));
    EXPECT_EQ(static_cast<const SublistNode&>(*sublist).sublistId(), QStringLiteral("l"));
}

TEST(DocumentSerializerTest, BadObjectsFailWhole) {
    // The first body nests the divider indexes under data, while the written form has them beside
    // type. The second puts a good paragraph ahead of the task without an id, so the throw shows
    // that no partial list comes back.
    const char* bad[] = {
        R"([{"uuid":"d","type":"divider","data":{"color_index":3,"variant_index":7}}])",
        R"([{"uuid":"p","type":"paragraph","data":{"text":"a"}},{"uuid":"t","type":"task","data":{}}])",
        R"([{"uuid":"l","type":"list_item","data":{"text":"a","indent":"1","list_item_type":"ordered"}}])",
        R"([{"type":"paragraph","data":{"text":"a"}}])",
        R"([{"uuid":"p","type":"paragraph","data":{"text":"a","spans":[{"type":"bold","start":"x","end":0}]}}])",
    };
    for (const char* body : bad) EXPECT_THROW(DocumentSerializer::deserialize(parse(body)), kit::ArgumentError) << body;
}

}  // namespace document_serializer_test
}  // namespace quillane
