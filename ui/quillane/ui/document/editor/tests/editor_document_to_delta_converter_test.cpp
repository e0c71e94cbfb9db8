/*
 * Checks the conversion between editor nodes and a delta body, where a line ends at an insert
 * whose newline carries the node_id of its node. The converter tests pin the encoded JSON, the
 * decoding of handwritten bodies, the error types and a random trip in both directions. The
 * EditorDocumentLines tests edit a document step by step and compare the delta kept up to date by
 * that object with a full conversion, which serves as the reference. They also compare pointers,
 * because reuse of unchanged lines does not show in the values.
 */
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"

#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_conversion_errors.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/random.h"
#include "kit/editor/model/attribution.h"
#include "kit/json/json.h"

#include <QUuid>

#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

namespace quillane {
namespace editor_document_to_delta_converter_test {

using Converter = EditorDocumentToDeltaConverter;
using kit::Delta;
using kit::editor::AttributedText;
namespace AttributionIds = kit::editor::AttributionIds;
using kit::editor::NodeMetadata;
using kit::editor::NodePtr;

Delta delta(const char* json) { return Delta::fromJson(kit::parseJson(std::string_view(json))); }

NodeMetadata blockType(const QString& type) { return {{kit::editor::kBlockTypeKey, kit::editor::named(type)}}; }

// Both ends are inclusive: withBold("abc", 1, 1) makes just the b bold, and 0 to 3 on "Boldplain"
// covers "Bold".
AttributedText withBold(const QString& text, int start, int end) {
    AttributedText result(text);
    result.addAttribution(kit::editor::named(AttributionIds::bold), start, end);
    return result;
}

NodePtr deltaParagraph(const QString& id, AttributedText text, const QString& type = QStringLiteral("paragraph")) {
    return std::make_shared<kit::editor::ParagraphNode>(id, std::move(text), blockType(type));
}

TEST(EditorDocumentToDeltaConverterTest, EncodesEachNodeKindAsItsLine) {
    // Italics cover 0 to 1, the link 1 to 2 and the spelling mark 3, so the text is cut wherever
    // the set of attributes changes: a is italic, b is italic and linked, c is linked. The d comes
    // out bare because the spelling mark is not encoded.
    AttributedText mixed(QStringLiteral("abcd"));
    mixed.addAttribution(kit::editor::named(AttributionIds::italics), 0, 1);
    mixed.addAttribution(std::make_shared<kit::editor::LinkAttribution>(QStringLiteral("https://a.example")), 1, 2);
    mixed.addAttribution(kit::editor::named(AttributionIds::spellingError), 3, 3);
    struct Case {
        const char* name;
        NodePtr node;
        const char* line;
    };
    // The node_id stands on the operation that ends the line and on no other. A heading is
    // repeated on each run of its line, while list_item and indent appear just at the end. The
    // bold of a task title is dropped, which leaves one operation.
    const Case cases[] = {
        {"plain paragraph", deltaParagraph("p", AttributedText(QStringLiteral("Hi"))), R"([{"insert":"Hi\n","attributes":{"node_id":"p"}}])"},
        {"header 2", deltaParagraph("p", AttributedText(QStringLiteral("Hi")), AttributionIds::header2),
         R"([{"insert":"Hi\n","attributes":{"node_id":"p","heading":2}}])"},
        {"quote", deltaParagraph("p", AttributedText(QStringLiteral("Hi")), AttributionIds::blockquote),
         R"([{"insert":"Hi\n","attributes":{"node_id":"p","blockquote":true}}])"},
        {"header 1 with a bold middle", deltaParagraph("p", withBold(QStringLiteral("abc"), 1, 1), AttributionIds::header1),
         R"([{"insert":"a","attributes":{"heading":1}},{"insert":"b","attributes":{"heading":1,"bold":true}},)"
         R"({"insert":"c\n","attributes":{"node_id":"p","heading":1}}])"},
        {"ordered list item", std::make_shared<kit::editor::ListItemNode>("l", kit::editor::ListItemType::ordered, withBold(QStringLiteral("abc"), 1, 1), 2),
         R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"c\n","attributes":{"node_id":"l","list_item":"ordered","indent":2}}])"},
        {"italic, link and an attribution that does not travel", deltaParagraph("p", mixed),
         R"([{"insert":"a","attributes":{"italic":true}},{"insert":"b","attributes":{"italic":true,"link":"https://a.example"}},)"
         R"({"insert":"c","attributes":{"link":"https://a.example"}},{"insert":"d\n","attributes":{"node_id":"p"}}])"},
        {"task with a bold title", std::make_shared<TaskItemNode>("t", TaskItemFields{.taskId = "task-1"}, withBold(QStringLiteral("Buy"), 0, 1)),
         R"([{"insert":"Buy\n","attributes":{"node_id":"t","task_id":"task-1"}}])"},
        {"sublist", std::make_shared<SublistNode>("s", "list-1"), R"([{"insert":"\n","attributes":{"node_id":"s","sublist_id":"list-1"}}])"},
        {"attachment", std::make_shared<AttachmentNode>("a", "att-1"), R"([{"insert":"\n","attributes":{"node_id":"a","attachment_id":"att-1"}}])"},
        {"divider", std::make_shared<DividerNode>("d", 3, 6),
         R"([{"insert":"\n","attributes":{"node_id":"d","horizontal_rule":true,"divider_color_index":3,"divider_variant_index":6}}])"},
    };
    for (const auto& c : cases) {
        // Comparing the dumped text makes the order of the attribute keys part of what is checked,
        // with node_id first on the closing operation.
        EXPECT_EQ(kit::dumpJsonText(Converter::nodeToDelta(c.node).toJson()), QString::fromUtf8(c.line)) << c.name;
    }
}

TEST(EditorDocumentToDeltaConverterTest, RefusesNodesTheBodyCannotHold) {
    const kit::editor::MutableDocument empty;
    EXPECT_TRUE(Converter::editorDocumentToDelta(empty).isEmpty());
    const NodePtr image = std::make_shared<kit::editor::ImageNode>("i", "https://a.example/x.png");
    try {
        // The paragraph ahead of the image could be encoded by itself, but one node without a form
        // fails the whole list. The error hands back the very node that was refused, compared by
        // pointer.
        Converter::nodesToDelta({deltaParagraph("p", AttributedText()), image});
        // FAIL records the failure and returns from the test. It does not throw here, so the catch
        // below cannot swallow it.
        FAIL() << "an image was encoded";
    } catch (const UnsupportedDocumentNodeTypeError& error) {
        EXPECT_EQ(error.node(), image);
        EXPECT_EQ(error.typeName(), QStringLiteral("UnsupportedDocumentNodeTypeError"));
    }
}

TEST(EditorDocumentToDeltaConverterTest, DecodesLinesWhateverTheirOperations) {
    // Eight operations make six nodes, because a line may span several operations and ends at its
    // newline. The first line is "Bold" plus "plain\n", which joins to "Boldplain" with bold on 0
    // to 3.
    const auto nodes = Converter::deltaToNodes(delta(
        R"([{"insert":"Bold","attributes":{"bold":true}},{"insert":"plain\n","attributes":{"node_id":"p"}},)"
        R"({"insert":"x\n","attributes":{"node_id":"l","list_item":"bullet","indent":1,"task_id":"t"}},)"
        R"({"insert":"Title\n","attributes":{"node_id":"t","task_id":"task-9","bold":true}},)"
        R"({"insert":"Quote\n","attributes":{"node_id":"q","heading":2,"blockquote":true}},)"
        R"({"insert":"A","attributes":{"link":"  https://a.example  "}},{"insert":"\n","attributes":{"node_id":"k","heading":1}},)"
        R"({"insert":"\n","attributes":{"node_id":"d","horizontal_rule":true}}])"));
    ASSERT_EQ(nodes.size(), 6u);

    const auto& p = dynamic_cast<const kit::editor::ParagraphNode&>(*nodes[0]);
    EXPECT_EQ(p.id(), QStringLiteral("p"));
    EXPECT_EQ(p.text(), withBold(QStringLiteral("Boldplain"), 0, 3));
    EXPECT_EQ(p.blockType()->id(), QStringLiteral("paragraph"));

    // This line has both list_item and task_id, and list_item decides the kind. The cast to a
    // reference throws when the node is of another type, so it is a check as well.
    const auto& l = dynamic_cast<const kit::editor::ListItemNode&>(*nodes[1]);
    EXPECT_EQ(l.itemType(), kit::editor::ListItemType::unordered);
    EXPECT_EQ(l.indent(), 1);

    const auto& t = dynamic_cast<const TaskItemNode&>(*nodes[2]);
    EXPECT_EQ(t.taskId(), QStringLiteral("task-9"));
    // The bold on the title's operation is dropped, since a task line decodes to plain text. That
    // matches the encoder, which does not write it either.
    EXPECT_EQ(t.text(), AttributedText(QStringLiteral("Title")));
    // A task line in the body holds no more than its id and title, and the node decoded from it is
    // marked as a draft. The random documents below are built with the same mark.
    EXPECT_TRUE(t.draft());

    // The line has both heading 2 and blockquote, and blockquote wins.
    EXPECT_EQ(nodes[3]->blockType()->id(), QStringLiteral("blockquote"));

    // The block type comes from the line's first operation, which has no heading.
    const auto& k = dynamic_cast<const kit::editor::ParagraphNode&>(*nodes[4]);
    EXPECT_EQ(k.blockType()->id(), QStringLiteral("paragraph"));
    const auto links = k.text().spans();
    ASSERT_EQ(links.size(), 1u);
    // The address had two spaces on either side in the body, and the decoder trims them.
    EXPECT_EQ(dynamic_cast<const kit::editor::LinkAttribution&>(*links[0].attribution).url(), QStringLiteral("https://a.example"));

    const auto& d = dynamic_cast<const DividerNode&>(*nodes[5]);
    // The body gives neither a colour nor a variant index, so the decoder has to fill in a style
    // that DividerNode knows.
    EXPECT_TRUE(d.hasKnownStyle());
}

TEST(EditorDocumentToDeltaConverterTest, DecodingFailsWholeOnBadBodies) {
    struct Case {
        const char* name;
        const char* body;
        QString errorType;
    };
    // An attribute that is present with a null value is a type error and does not count as absent,
    // and 1.0 is refused for indent although it is a whole number. In the first case a complete
    // line stands ahead of the loose operations, and still nothing is returned.
    const Case cases[] = {
        {"line without end", R"([{"insert":"a\n","attributes":{"node_id":"p"}},{"insert":"b","attributes":{"bold":true}},{"insert":"c"}])",
         QStringLiteral("OrphanedOperationsError")},
        {"newline without node id", R"([{"insert":"a\n"}])", QStringLiteral("OrphanedOperationsError")},
        {"indent text", R"([{"insert":"a\n","attributes":{"node_id":"l","list_item":"ordered","indent":"x"}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"indent float", R"([{"insert":"a\n","attributes":{"node_id":"l","list_item":"ordered","indent":1.0}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"indent missing", R"([{"insert":"a\n","attributes":{"node_id":"l","list_item":"ordered"}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"indent null", R"([{"insert":"a\n","attributes":{"node_id":"l","list_item":"ordered","indent":null}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"task id number", R"([{"insert":"a\n","attributes":{"node_id":"t","task_id":4}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"attachment id null", R"([{"insert":"\n","attributes":{"node_id":"a","attachment_id":null}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"sublist id flag", R"([{"insert":"\n","attributes":{"node_id":"s","sublist_id":true}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"link number", R"([{"insert":"a","attributes":{"link":3}},{"insert":"\n","attributes":{"node_id":"p"}}])", QStringLiteral("DeltaAttributeTypeError")},
        {"divider index text", R"([{"insert":"\n","attributes":{"node_id":"d","horizontal_rule":true,"divider_color_index":"1","divider_variant_index":1}}])",
         QStringLiteral("DeltaAttributeTypeError")},
        {"duplicate node ids", R"([{"insert":"a\n","attributes":{"node_id":"p"}},{"insert":"b\n","attributes":{"node_id":"p"}}])",
         QStringLiteral("InvalidDeltaDocumentError")},
        {"retain", R"([{"retain":1}])", QStringLiteral("InvalidDeltaDocumentError")},
    };
    for (const auto& c : cases) {
        try {
            Converter::deltaToNodes(delta(c.body));
            // ADD_FAILURE lets the loop go on, so one body that decodes by mistake does not hide
            // the results of the cases after it.
            ADD_FAILURE() << c.name << " decoded";
        } catch (const kit::Exception& error) {
            EXPECT_EQ(error.typeName(), c.errorType) << c.name << ": " << error.message().toStdString();
        }
    }
    try {
        Converter::deltaToNodes(delta(R"([{"insert":"b","attributes":{"bold":true}},{"insert":"c"}])"));
        FAIL();
    } catch (const OrphanedOperationsError& error) {
        // Both operations are reported, the bold "b" and the plain "c", because neither of them
        // was closed by a newline.
        EXPECT_EQ(error.operations().size(), 2u);
        // Just the start of the message is compared. It ends with the orphaned operations as JSON,
        // and the check stops inside the first of them.
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("Expected a newline and a node_id attribute, but document ended before a newline and a node_id attribute "
                           "were found. Orphaned operations: [{\"insert\":\"b\"")))
            << error.message().toStdString();
    }
    try {
        Converter::deltaToNodes(delta(R"([{"insert":"a\n","attributes":{"node_id":"l","list_item":"ordered","indent":"x"}}])"));
        FAIL();
    } catch (const DeltaAttributeTypeError& error) {
        EXPECT_EQ(error.key(), QStringLiteral("indent"));
        // The offending value is quoted in its JSON form, so the text x appears with its quotation
        // marks.
        EXPECT_EQ(error.message(), QStringLiteral("Expected the attribute \"indent\" to be an integer, but it is \"x\""));
    }
}

// Lines whose newline carries no node id are read as lines of their own with fresh ids; a body
// that has its ids reads as deltaToNodes reads it, and every other fault still fails.
TEST(EditorDocumentToDeltaConverterTest, LinesWithoutNodeIdsAreReadAsLinesWithFreshIds) {
    struct Case {
        const char* name;
        const char* body;
        // One entry for each line expected, in order. keptIds runs parallel to it and must have
        // the same length, since both are read with the same index.
        std::vector<QString> texts;
        std::vector<QString> keptIds;  // "" where the line gets a fresh id
        // Whether the reader is expected to report that text stood after the last newline and had
        // to be closed as a line. For "a\nb" that is true, for "a\n" false.
        bool addedLineEnd;
    };
    const Case cases[] = {
        {"one bare line", R"([{"insert":"a\n"}])", {"a"}, {""}, false},
        {"bare lines between lines with ids",
         R"([{"insert":"a\n","attributes":{"node_id":"p"}},{"insert":"b\nc\n"},{"insert":"T\n","attributes":{"node_id":"t","task_id":"x"}}])",
         {"a", "b", "c", "T"}, {"p", "", "", "t"}, false},
        {"a formatted run before a bare line end", R"([{"insert":"x","attributes":{"bold":true}},{"insert":"y\n"}])", {"xy"}, {""}, false},
        {"text after the last line end", R"([{"insert":"a\nb"}])", {"a", "b"}, {"", ""}, true},
        {"text after a line with an id", R"([{"insert":"a\n","attributes":{"node_id":"p"}},{"insert":"tail"}])", {"a", "tail"}, {"p", ""}, true},
        {"a body with its ids", R"([{"insert":"a\n","attributes":{"node_id":"p"}},{"insert":"b\n","attributes":{"node_id":"q"}}])",
         {"a", "b"}, {"p", "q"}, false},
        {"empty", R"([])", {}, {}, false},
    };
    // A fixed seed in force until the test ends, so ids drawn from this generator are the same on
    // each run.
    kit::SeededRandom random(11);
    kit::RandomScope scope(random);
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a reader that leaves the flag alone
        // fails in both directions. It has to write false as well as true.
        bool added = !c.addedLineEnd;
        const auto nodes = Converter::deltaToNodesReadingBareLines(delta(c.body), &added);
        // Has to stop the test on a mismatch, because the loop below uses the node index to read
        // texts and keptIds.
        ASSERT_EQ(nodes.size(), c.texts.size()) << c.name;
        EXPECT_EQ(added, c.addedLineEnd) << c.name;
        // Collects kept and fresh ids together. The set drops duplicates, so equal sizes at the
        // end mean that no fresh id repeats another id of the same body.
        std::set<QString> ids;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto* line = dynamic_cast<const kit::editor::TextNode*>(nodes[i].get());
            ASSERT_TRUE(line) << c.name << " line " << i;
            EXPECT_EQ(line->text().text(), c.texts[i]) << c.name << " line " << i;
            // The else below pairs with this if, although there are no braces: the gtest macros
            // are built to stand as a single statement here. A fresh id must parse as a random
            // UUID.
            if (!c.keptIds[i].isEmpty()) EXPECT_EQ(nodes[i]->id(), c.keptIds[i]) << c.name << " line " << i;
            else EXPECT_EQ(QUuid::fromString(nodes[i]->id()).version(), QUuid::Random) << c.name << " line " << i << ": " << nodes[i]->id().toStdString();
            ids.insert(nodes[i]->id());
        }
        EXPECT_EQ(ids.size(), nodes.size()) << c.name;
    }
    // The run keeps its bold, the task line stays a task line, a heading stays a heading.
    const auto formatted = Converter::deltaToNodesReadingBareLines(delta(R"([{"insert":"x","attributes":{"bold":true}},{"insert":"y\n"}])"));
    const auto& run = dynamic_cast<const kit::editor::ParagraphNode&>(*formatted.at(0));
    EXPECT_TRUE(run.text().hasAttributionAt(0, kit::editor::NamedAttribution(kit::editor::AttributionIds::bold)));
    EXPECT_FALSE(run.text().hasAttributionAt(1, kit::editor::NamedAttribution(kit::editor::AttributionIds::bold)));
    // Neither operation of the heading line has a node_id, and both carry the heading. The block
    // type is taken from the first operation of a line, so the one on the H is what counts.
    const auto mixed = Converter::deltaToNodesReadingBareLines(
        delta(R"([{"insert":"H","attributes":{"heading":1}},{"insert":"\n","attributes":{"heading":1}},{"insert":"T\n","attributes":{"node_id":"t","task_id":"x"}}])"));
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0]->blockType()->id(), kit::editor::AttributionIds::header1);
    EXPECT_EQ(typeid(*mixed[1]), typeid(TaskItemNode));
    // What is wrong beyond a missing id still fails.
    EXPECT_THROW(Converter::deltaToNodesReadingBareLines(delta(R"([{"retain":1}])")), InvalidDeltaDocumentError);
    // This line lacks a node_id and also has a bad indent. The missing id is tolerated, so the
    // error that comes out is the one about the attribute.
    EXPECT_THROW(Converter::deltaToNodesReadingBareLines(delta(R"([{"insert":"a\n","attributes":{"list_item":"ordered","indent":"x"}}])")),
                 DeltaAttributeTypeError);
}

// Only the colour is given, so the style is incomplete. Fifty decodes are made because a single
// random draw could be a known style by luck.
TEST(EditorDocumentToDeltaConverterTest, DividerWithoutStyleGetsARandomOne) {
    kit::SeededRandom random(3);
    kit::RandomScope scope(random);
    for (int i = 0; i < 50; ++i) {
        const auto nodes = Converter::deltaToNodes(delta(R"([{"insert":"\n","attributes":{"node_id":"d","horizontal_rule":true,"divider_color_index":2}}])"));
        const auto& d = dynamic_cast<const DividerNode&>(*nodes.at(0));
        EXPECT_TRUE(d.hasKnownStyle());
    }
    EXPECT_TRUE(Converter::deltaToNodes(Delta()).empty());
}

// Random documents: decoding what was encoded gives the same lines, and encoding that again
// gives the same body.
TEST(EditorDocumentToDeltaConverterTest, RandomDocumentsRoundTrip) {
    kit::SeededRandom random(11);
    // The size counts UTF-16 units, and the emoji takes two, so there are eight to pick from. A
    // pick may be either half of the pair alone, and the round trip has to keep that unchanged.
    const QString alphabet = QStringLiteral("ab c\u00e9\U0001F600\uFFFC");
    // Results are used directly as indexes, as in types[pick(5)], so the code relies on values
    // from 0 up to but not including bound.
    auto pick = [&random](int bound) { return int(random.nextInt(bound)); };
    auto randomText = [&](bool formatted) {
        QString text;
        const int length = pick(8);
        for (int i = 0; i < length; ++i) text += alphabet.mid(pick(int(alphabet.size())), 1);
        AttributedText result(text);
        // An empty text has no index for a span to start at, so it must return before text.size()
        // is used as a bound below. Task titles ask for no formatting because the body would not
        // keep it.
        if (!formatted || text.isEmpty()) return result;
        const QString ids[] = {AttributionIds::bold, AttributionIds::italics, AttributionIds::strikethrough};
        for (int k = pick(4); k > 0; --k) {
            const int a = pick(int(text.size())), b = pick(int(text.size()));
            // The two picks come in any order, so they are sorted to keep start at or before end.
            // Equal picks give a span of one unit, as ends are inclusive.
            const int start = std::min(a, b), end = std::max(a, b);
            // About one span in four is a link. There are two addresses, so links with the same or
            // with different targets can meet in one text.
            if (pick(4) == 0) {
                result.addAttribution(std::make_shared<kit::editor::LinkAttribution>(QStringLiteral("https://x.example/%1").arg(pick(2))), start, end);
            } else {
                result.addAttribution(kit::editor::named(ids[pick(3)]), start, end);
            }
        }
        return result;
    };
    const QString types[] = {QStringLiteral("paragraph"), AttributionIds::header1, AttributionIds::header2, AttributionIds::header3,
                             AttributionIds::blockquote};
    for (int round = 0; round < 200; ++round) {
        std::vector<NodePtr> nodes;
        // The count is drawn once, in the loop's initialiser, and ranges from 0 to 7, so empty
        // documents are covered too.
        for (int i = 0, count = pick(8); i < count; ++i) {
            // Numbered by position to keep the ids unique within a document, because decoding
            // refuses a body with the same node_id twice.
            const QString id = QStringLiteral("n%1").arg(i);
            switch (pick(6)) {
            case 0: nodes.push_back(deltaParagraph(id, randomText(true), types[pick(5)])); break;
            case 1:
                // The order in which these arguments are evaluated is unspecified, so the same
                // seed may build other documents on another platform. The checks below hold for
                // any document and do not depend on it.
                nodes.push_back(std::make_shared<kit::editor::ListItemNode>(
                    id, pick(2) ? kit::editor::ListItemType::ordered : kit::editor::ListItemType::unordered, randomText(true), pick(4)));
                break;
            case 2:
                // Marked as a draft because decoding gives task lines that mark, so both nodes
                // hold the same state when compared.
                nodes.push_back(std::make_shared<TaskItemNode>(id, TaskItemFields{.taskId = id + "-task", .draft = true}, randomText(false)));
                break;
            case 3: nodes.push_back(std::make_shared<SublistNode>(id, id + "-list")); break;
            case 4: nodes.push_back(std::make_shared<AttachmentNode>(id, id + "-att")); break;
            default: nodes.push_back(std::make_shared<DividerNode>(id, pick(5), pick(8))); break;
            }
        }
        const Delta body = Converter::nodesToDelta(nodes);
        const auto decoded = Converter::deltaToNodes(body);
        ASSERT_EQ(decoded.size(), nodes.size()) << body.toString().toStdString();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(decoded[i]->id(), nodes[i]->id());
            EXPECT_TRUE(decoded[i]->hasEquivalentContent(*nodes[i]))
                << nodes[i]->describe().toStdString() << " in " << body.toString().toStdString();
        }
        // Comparing nodes alone could miss a body that decodes alike but is cut into other
        // operations. Encoding the decoded nodes must give an equal delta.
        EXPECT_EQ(Converter::nodesToDelta(decoded), body);
    }
}

// A document read one node at a time through its calls, as an application's own storage would
// be: it does not hand out its nodes in order.
class NodesByCall final : public kit::editor::Document {
public:
    // Keeps a reference and no copy, so edits to the document show through at once, and the
    // document must outlive this object.
    explicit NodesByCall(const kit::editor::MutableDocument& document) : document_(document) {}
    int nodeCount() const override { return document_.nodeCount(); }
    NodePtr nodeAt(int index) const override { return document_.nodeAt(index); }
    NodePtr nodeById(const QString& id) const override { return document_.nodeById(id); }
    int indexOfNode(const QString& id) const override { return document_.indexOfNode(id); }
    // Drops the listener and returns an empty subscription, so a reader of this document is told
    // of no edits and has to find them by reading the nodes.
    kit::Subscription addListener(kit::editor::DocumentListener) override { return {}; }

private:
    const kit::editor::MutableDocument& document_;
};

TEST(EditorDocumentLinesTest, EachEditGivesTheWholeConversionsDeltaAndKeepsTheUnchangedLinesShared) {
    for (const bool inOrder : {true, false}) {
        SCOPED_TRACE(inOrder ? "the nodes read in order" : "the nodes read by their calls");
        std::vector<NodePtr> start;
        // The kind follows from i % 5, and the steps below rely on it: n11 and n21 are tasks, n0,
        // n5 and n30 paragraphs, n7 and n22 list items, n39 a divider. Each paragraph makes two
        // operations, bold "line" and then the number with the newline, so an operation's index is
        // not its node's index.
        for (int i = 0; i < 40; ++i) {
            const QString id = QStringLiteral("n%1").arg(i);
            switch (i % 5) {
            case 0: start.push_back(deltaParagraph(id, withBold(QStringLiteral("line %1").arg(i), 0, 3))); break;
            case 1: start.push_back(std::make_shared<TaskItemNode>(id, TaskItemFields{.taskId = id + "-task"}, AttributedText(QStringLiteral("task %1").arg(i)))); break;
            case 2: start.push_back(std::make_shared<kit::editor::ListItemNode>(id, kit::editor::ListItemType::ordered, AttributedText("item"), i % 3)); break;
            case 3: start.push_back(std::make_shared<SublistNode>(id, id + "-list")); break;
            default: start.push_back(std::make_shared<DividerNode>(id, 1, 2)); break;
            }
        }
        kit::editor::MutableDocument document(start);
        const NodesByCall byCall(document);
        // The cast gives both branches the common base type. MutableDocument and NodesByCall are
        // not related to each other, so the conditional would not compile without it.
        const kit::editor::Document& read = inOrder ? static_cast<const kit::editor::Document&>(document) : byCall;
        // Makes sure that the two passes really differ: the wrapper does not override
        // nodesInOrder, which then gives null, while the MutableDocument gives its nodes.
        ASSERT_EQ(read.nodesInOrder() != nullptr, inOrder);
        // Held so that the undo step can put back this same node object and not just an equal one.
        const NodePtr title21 = document.nodeAt(21);
        const auto task = [](const QString& id, const QString& title) {
            return std::make_shared<TaskItemNode>(id, TaskItemFields{.taskId = id + "-task"}, AttributedText(title));
        };
        struct Step {
            const char* name;
            std::function<void()> edit;
        };
        // The steps build on each other and must run in this order: n-new is inserted by one and
        // deleted by the next, for example. Their lambdas capture by reference, so document, start
        // and title21 have to live as long as the list.
        const std::vector<Step> steps = {
            {"nothing changed yet", [] {}},
            {"a letter typed into a task line", [&] { document.replaceNode("n21", task("n21", "task 21x")); }},
            {"the letter undone: the node from before is back", [&] { document.replaceNode("n21", title21); }},
            {"Enter makes a line", [&] { document.insertNodeAfter("n21", task("n-new", "")); }},
            {"a delete across lines", [&] {
                 document.deleteNode("n-new");
                 document.deleteNode("n22");
                 document.replaceNode("n21", task("n21", "task 21 and more"));
             }},
            {"a paste of lines", [&] {
                 // Each paragraph goes directly after n5 and pushes the earlier ones down, so the
                 // order afterwards is n5, p2, p1, p0.
                 for (int k = 0; k < 3; ++k) document.insertNodeAfter("n5", deltaParagraph(QStringLiteral("p%1").arg(k), AttributedText("pasted")));
             }},
            {"a task line turned into a sublist", [&] { document.replaceNode("n11", std::make_shared<SublistNode>("n11", "list-from-task")); }},
            {"the first and the last line edited", [&] {
                 document.replaceNode("n0", deltaParagraph("n0", AttributedText("first")));
                 document.replaceNode("n39", std::make_shared<DividerNode>("n39", 4, 7));
             }},
            {"a line moved", [&] { document.moveNode("n30", 2); }},
            {"every line replaced", [&] { document.replaceAll(start); }},
            {"all lines deleted but one", [&] { document.replaceAll({start[7]}); }},
        };
        // One object lives through all the steps, so each conversion starts from the lines that
        // the step before it left behind.
        EditorDocumentLines lines;
        Delta previous;
        std::vector<std::pair<Delta, std::vector<kit::DeltaOperation>>> kept;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.edit();
            const Delta delta = lines.toDelta(read);
            EXPECT_EQ(delta.operations(), Converter::editorDocumentToDelta(document).operations());
            // The first line that is the same as the last time shares its text with the last delta.
            if (std::string(step.name) == "a letter typed into a task line") {
                // Operations are compared by index, which works in this step because the edit
                // changes a title and neither adds nor removes an operation.
                const auto& ops = delta.operations();
                const auto& before = previous.operations();
                ASSERT_EQ(ops.size(), before.size());
                for (std::size_t i = 0; i < ops.size(); ++i) {
                    const bool changed = ops[i].text.startsWith("task 21");
                    // Equal constData pointers mean that both strings share one buffer. The check
                    // goes both ways: the line of n21 must have new text, and all the others must
                    // still use the buffer from the delta before.
                    EXPECT_EQ(ops[i].text.constData() == before[i].text.constData(), !changed) << i;
                }
            }
            previous = delta;
            // The second member is a separate vector of the operations as they are now, so a later
            // edit that reached into the delta's storage would show as a difference between the
            // two.
            kept.emplace_back(delta, delta.operations());
        }
        // Each delta handed out still holds what it held: the later edits changed only the lines'
        // own body, which took a copy while another held it.
        for (const auto& [delta, operations] : kept) EXPECT_EQ(delta.operations(), operations);
        // Once no one else holds it, the body is changed where it stands.
        kept.clear();
        // The last delta is still held here after kept is cleared. Without this release the edit
        // below would work on a copy, and the storage pointer would change.
        previous = Delta();
        // The temporary delta is gone at the end of this statement, which leaves the lines as the
        // only holder. The pointer stays usable because they keep the body alive.
        const kit::DeltaOperation* storage = lines.toDelta(read).operations().data();
        document.replaceNode("n7", task("n7", "changed in place"));
        const Delta inPlace = lines.toDelta(read);
        // The list item and the task that replaces it each make one operation, so the vector keeps
        // its size and can stay at the same address.
        EXPECT_EQ(inPlace.operations().data(), storage);
        EXPECT_EQ(inPlace.operations(), Converter::editorDocumentToDelta(document).operations());
        // A node the body cannot hold fails as the whole conversion does, and leaves the lines to
        // convert the next document right.
        document.replaceNode("n7", std::make_shared<kit::editor::ImageNode>("n7", "https://a.example/x.png"));
        EXPECT_THROW(lines.toDelta(read), UnsupportedDocumentNodeTypeError);
        document.replaceNode("n7", deltaParagraph("n7", AttributedText("back")));
        // The failed call must not leave half-updated lines behind, so the same object is used
        // again and compared with a full conversion.
        EXPECT_EQ(lines.toDelta(read).operations(), Converter::editorDocumentToDelta(document).operations());
    }
}

TEST(EditorDocumentLinesTest, NodesTakenFromTheirBodyKeepItsTaskLinesAndConvertOnlyWhatChanges) {
    // A body as stored: task lines in the form the nodes convert to (one with its keys in the
    // other order), a task line whose title has a bold run (decoded to a plain title, so its
    // line converts to another form), a paragraph and a sublist.
    Delta body;
    body.insert("First\n", {{"node_id", "a"}, {"task_id", "task-a"}});
    body.insert("Second\n", {{"task_id", "task-b"}, {"node_id", "b"}});
    body.insert("Bo", {{"bold", true}});
    // Node c is stored as "Bo" and "ld\n", but converts to the single operation "Bold\n". Its
    // stored operations therefore cannot be taken over as they are.
    body.insert("ld\n", {{"node_id", "c"}, {"task_id", "task-c"}});
    body.insert("Plain\n", {{"node_id", "p"}});
    body.insert("\n", {{"node_id", "s"}, {"sublist_id", "list-1"}});
    body.insert("Last\n", {{"node_id", "d"}, {"task_id", "task-d"}});
    const std::vector<NodePtr> nodes = Converter::deltaToNodes(body);
    kit::editor::MutableDocument document(nodes);
    EditorDocumentLines lines;
    // Comes before the first toDelta, so that there are lines to reuse from the start. The nodes
    // are the ones decoded from this body, in its order, and the document was built from the same
    // pointers.
    lines.adopt(nodes, body);
    const Delta first = lines.toDelta(document);
    EXPECT_EQ(first.operations(), Converter::editorDocumentToDelta(document).operations());
    // The task lines in the converted form are the body's own operations.
    const auto sharesWithBody = [&](const QString& text) {
        for (const auto& mine : first.operations()) {
            if (mine.text != text) continue;
            for (const auto& stored : body.operations()) {
                if (stored.text == text) return mine.text.constData() == stored.text.constData();
            }
        }
        return false;
    };
    EXPECT_TRUE(sharesWithBody("First\n"));
    EXPECT_TRUE(sharesWithBody("Second\n"));
    EXPECT_TRUE(sharesWithBody("Last\n"));
    EXPECT_FALSE(sharesWithBody("Bold\n"));
    // An edit after it converts the edited line and keeps the others.
    document.replaceNode("d", std::make_shared<TaskItemNode>("d", TaskItemFields{.taskId = "task-d"}, AttributedText("Last!")));
    EXPECT_EQ(lines.toDelta(document).operations(), Converter::editorDocumentToDelta(document).operations());
    // Nodes that do not line up with the body (one left out) still convert right.
    std::vector<NodePtr> fewer(nodes.begin() + 1, nodes.end());
    kit::editor::MutableDocument shorter(fewer);
    // Called on an object that already holds lines from the earlier document, so nothing from that
    // document may show up in the result below.
    lines.adopt(fewer, body);
    EXPECT_EQ(lines.toDelta(shorter).operations(), Converter::editorDocumentToDelta(shorter).operations());
}

}  // namespace editor_document_to_delta_converter_test
}  // namespace quillane
