// One generation's nodes: the placeholder, nodes by type with the trailing colours on the one
// being written, cleaning when the next begins, the finished nodes (placeholder and trailing
// blanks dropped, no colours, no "generated"), text into a divider, and abandonment.
#include "ui/quillane/ui/document/make/make_session.h"

#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/make/tests/logging_writer.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace quillane {
namespace {

using kit::editor::NodePtr;

using FakeWriter = make_testing::LoggingWriter;

// Writes a node as kind, "*" if it has the generated key, "~" if it has spans, then its text:
// "header1*~:plan trip". A node that is not text ends without a colon.
QString describe(const NodePtr& node) {
    const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get());
    // typeid compares the exact class, where a dynamic_cast would also accept a derived one. The
    // block type below then refines only the general "p".
    QString kind = QString::fromLatin1(typeid(*node) == typeid(TaskItemNode) ? "task"
                                       : typeid(*node) == typeid(DividerNode) ? "divider"
                                       : typeid(*node) == typeid(kit::editor::ListItemNode) ? "item"
                                       : "p");
    if (const auto type = node->blockType(); type && kind == QLatin1String("p")) kind = type->id();
    // Looks for the key and not its value, so a cleaned node must have lost the key altogether.
    if (node->metadata().contains(MakeSession::kGeneratedKey)) kind += QLatin1Char('*');
    if (text && !text->text().spans().empty()) kind += QStringLiteral("~");
    return kind + (text ? QStringLiteral(":") + text->text().text() : QString());
}

QStringList describeAll(const std::vector<NodePtr>& nodes) {
    QStringList out;
    for (const auto& node : nodes) out << describe(node);
    return out;
}

// The recorders come before the session because its callbacks and its writer write to them, the
// writer even from the session's destructor. An unset finished means the callback never ran; an
// empty list means it ran with nothing to hand over.
struct MakeSessionFixture {
    QStringList log;
    int changes = 0;
    std::optional<std::vector<NodePtr>> finished;
    MakeSession session{QStringLiteral("prompt"), QStringLiteral("Making..."),
                        {[this] { ++changes; }, [this](std::vector<NodePtr> nodes) { finished = std::move(nodes); }}};
    MakeSessionFixture() { session.initialize(std::make_unique<FakeWriter>(log)); }
};

TEST(MakeSessionTest, WritesNodesAndHandsOverTheCleanedOnes) {
    MakeSessionFixture f;
    // The placeholder carries the generated mark but no colours, hence no "~".
    EXPECT_EQ(describeAll(f.session.nodes()), QStringList{"paragraph*:Making..."});
    EXPECT_EQ(f.log, QStringList{"start"});
    f.session.appendText(QStringLiteral("lost"));  // before any node: into the placeholder, dropped with it
    f.session.beginNode(MakeNodeType::heading1, QStringLiteral("a"));
    f.session.appendText(QStringLiteral("plan"));
    f.session.appendText(QStringLiteral(" trip"));
    EXPECT_EQ(describeAll(f.session.nodes()), QStringList{"header1*~:plan trip"});
    f.session.beginNode(MakeNodeType::task, QStringLiteral("b"));
    f.session.appendText(QStringLiteral("Book"));
    f.session.beginNode(MakeNodeType::divider, QStringLiteral("c"));
    // The failed append ends nothing: the divider stays last, and the next beginNode cleans it and
    // goes on.
    EXPECT_THROW(f.session.appendText(QStringLiteral("x")), kit::StateError);
    f.session.beginNode(MakeNodeType::numberedList, QStringLiteral("d"));
    f.session.appendText(QStringLiteral("one"));
    f.session.beginNode(MakeNodeType::paragraph, QStringLiteral("e"));
    f.session.appendText(QStringLiteral("  "));
    // The first four were each cleaned when the next node began. Only the last still has its mark
    // and colours, and its two blanks are coloured like any text.
    EXPECT_EQ(describeAll(f.session.nodes()),
              (QStringList{"header1:plan trip", "task:Book", "divider", "item:one", "paragraph*~:  "}));
    // A generated task uses its node id as its task id.
    EXPECT_EQ(static_cast<const TaskItemNode&>(*f.session.nodes()[1]).taskId(), QStringLiteral("b"));
    // Twelve by now: the placeholder, five nodes and six successful appends. The append that threw
    // reports nothing.
    EXPECT_GT(f.changes, 10);

    f.session.finish();
    ASSERT_TRUE(f.finished);
    EXPECT_EQ(describeAll(*f.finished), (QStringList{"header1:plan trip", "task:Book", "divider", "item:one"}));
    EXPECT_EQ(f.log, (QStringList{"start", "dispose"}));
    // Ignored after the end. The size of 5 also shows that the blank last node was trimmed from
    // the handed-over copy only.
    f.session.beginNode(MakeNodeType::paragraph, QStringLiteral("late"));
    EXPECT_EQ(f.session.nodes().size(), 5u);
}

TEST(MakeSessionTest, StopWhileWaitingHandsOverNothingAndAbandonmentAppliesNothing) {
    MakeSessionFixture stopped;
    // No node was begun, so the callback runs with an empty list, whereas dispose() below must not
    // run it at all.
    stopped.session.finish();
    ASSERT_TRUE(stopped.finished);
    EXPECT_TRUE(stopped.finished->empty());

    MakeSessionFixture abandoned;
    abandoned.session.beginNode(MakeNodeType::paragraph, QStringLiteral("a"));
    abandoned.session.dispose();
    EXPECT_FALSE(abandoned.finished);
    EXPECT_EQ(abandoned.log, (QStringList{"start", "dispose"}));
}

TEST(MakeSessionTest, ColoursOnlyTheNodeBeingWritten) {
    MakeSessionFixture f;
    f.session.beginNode(MakeNodeType::paragraph, QStringLiteral("a"));
    f.session.appendText(QStringLiteral("Hello world"));
    const auto& text = static_cast<const kit::editor::TextNode&>(*f.session.nodes().back()).text();
    // "Hello world" has offsets 0 to 10, so red lies on 9 and 10. Offset 4 is the "o" just before
    // purple, which starts at 5.
    EXPECT_TRUE(text.hasAttributionThroughout(kit::editor::ColorAttribution(0xFFF84F39), 9, 10));
    EXPECT_FALSE(text.hasAttributionAt(4, kit::editor::ColorAttribution(0xFF6B66DA)));
    f.session.beginNode(MakeNodeType::bulletList, QStringLiteral("b"));
    // The front node is "a", as the placeholder is gone; beginning "b" has stripped its colours.
    EXPECT_TRUE(static_cast<const kit::editor::TextNode&>(*f.session.nodes().front()).text().spans().empty());
}

}  // namespace
}  // namespace quillane
