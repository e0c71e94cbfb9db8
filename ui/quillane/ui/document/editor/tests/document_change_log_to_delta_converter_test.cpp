/*
 * Runs edits through a real editor and checks what the converter makes of each change log: a
 * delta, nothing, or a request for the whole document. The fixture keeps the body from before the
 * edit, so a test can compose the delta onto it and compare the result with the edited document.
 * Small cases pin the exact JSON, and a seeded random run checks that the body stays equal over
 * many edits. Offsets count UTF-16 units across the whole body, with one for each line's newline
 * and one for a divider.
 */
#include "ui/quillane/ui/document/editor/collaboration/document_change_log_to_delta_converter.h"

#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/serialization/editor_document_to_delta_converter.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/async/random.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/newline_requests.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_requests.h"
#include "kit/json/json.h"

#include <gtest/gtest.h>

namespace quillane {
namespace document_change_log_to_delta_converter_test {

using Converter = EditorDocumentToDeltaConverter;
using Kind = ChangeLogConversion::Kind;
using kit::Delta;
using kit::editor::AttributedText;
using kit::editor::NodePtr;
namespace AttributionIds = kit::editor::AttributionIds;

// The block type is always written into the metadata, so a plain paragraph states its type just as
// a header does.
NodePtr loggedParagraph(const QString& id, const QString& text, const QString& type = QStringLiteral("paragraph")) {
    return std::make_shared<kit::editor::ParagraphNode>(
        id, AttributedText(text), kit::editor::NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(type)}});
}

kit::editor::AttributionSet bold() { return kit::editor::AttributionSet{kit::editor::named(AttributionIds::bold)}; }

// A real editor over a document, recording what each transaction converts to.
struct EditorFixture {
    // `content` is encoded before any edit, and the listener is added in the body, when the
    // converter and `last` that it uses already exist.
    explicit EditorFixture(std::vector<NodePtr> nodes)
        : document(std::make_shared<kit::editor::MutableDocument>(std::move(nodes))),
          composer(std::make_shared<kit::editor::DocumentComposer>()),
          editor(kit::editor::EditContext(document, composer), kit::editor::defaultRequestHandlers()),
          converter([this]() -> const kit::editor::Document& { return *document; }),
          content(Converter::editorDocumentToDelta(*document)) {
        listening = document->addListener([this](const kit::editor::DocumentChangeLog& log) { last = converter.convert(log); });
    }

    // Clearing `last` first keeps a transaction that logs nothing from returning the conversion of
    // the one before.
    ChangeLogConversion run(kit::editor::EditRequestPtr request) {
        last = {};
        editor.execute(std::move(request));
        return last;
    }

    std::shared_ptr<kit::editor::MutableDocument> document;
    std::shared_ptr<kit::editor::DocumentComposer> composer;
    kit::editor::Editor editor;
    DocumentChangeLogToDeltaConverter converter;
    // The body before the edits. `run` does not advance it, so a test that makes several edits has
    // to compose each delta itself.
    Delta content;
    ChangeLogConversion last;
    // Declared last and so destroyed first, while the converter and `last` that the listener
    // refers to are still there.
    kit::Subscription listening;
};

QString json(const Delta& delta) { return kit::dumpJsonText(delta.toJson()); }

// p1 "abc", divider d, p2 "de": 4 + 1 + 3 characters.
std::vector<NodePtr> threeLines() {
    // In the body p1 starts at 0, the divider at 4 and p2 at 5, and the end is at 8; the retains
    // expected below are counted from these.
    return {loggedParagraph("p1", "abc"), std::make_shared<DividerNode>("d", 1, 2), loggedParagraph("p2", "de")};
}

TEST(DocumentChangeLogToDeltaConverterTest, SettledSingleChanges) {
    using kit::editor::textPosition;
    struct Case {
        const char* name;
        std::function<kit::editor::EditRequestPtr(EditorFixture&)> request;
        const char* delta;
    };
    // An offset in a line is added to the line's start: offset 1 in p2 is 5 + 1, hence retain 6.
    // Removing p2 deletes 3, its two letters and the newline, and the header change likewise
    // formats all 3. A change at offset 0 of p1 has no leading retain.
    const Case cases[] = {
        {"typing in p2", [](EditorFixture&) { return std::make_shared<kit::editor::InsertTextRequest>(textPosition("p2", 1), "x"); },
         R"([{"retain":6},{"insert":"x","attributes":{"node_id":"p2"}}])"},
        {"typing bold takes the node's formatting",
         [](EditorFixture&) { return std::make_shared<kit::editor::InsertTextRequest>(textPosition("p2", 1), "x", bold()); },
         R"([{"retain":6},{"insert":"x","attributes":{"node_id":"p2","bold":true}}])"},
        {"deleting in p1",
         [](EditorFixture&) {
             return std::make_shared<kit::editor::DeleteContentRequest>(kit::editor::DocumentRange{textPosition("p1", 1), textPosition("p1", 2)});
         },
         R"([{"retain":1},{"delete":1}])"},
        {"bold over p1's first two characters",
         [](EditorFixture&) {
             return std::make_shared<kit::editor::AddTextAttributionsRequest>(
                 kit::editor::DocumentRange{textPosition("p1", 0), textPosition("p1", 2)}, bold());
         },
         R"([{"retain":2,"attributes":{"bold":true}}])"},
        {"p2 becomes a header 2",
         [](EditorFixture&) { return std::make_shared<kit::editor::ReplaceNodeRequest>("p2", loggedParagraph("p2", "de", AttributionIds::header2)); },
         R"([{"retain":5},{"retain":3,"attributes":{"heading":2}}])"},
        {"removing the divider", [](EditorFixture&) { return std::make_shared<kit::editor::DeleteNodeRequest>("d"); },
         R"([{"retain":4},{"delete":1}])"},
        {"removing p2", [](EditorFixture&) { return std::make_shared<kit::editor::DeleteNodeRequest>("p2"); },
         R"([{"retain":5},{"delete":3}])"},
        {"appending p3", [](EditorFixture&) { return std::make_shared<kit::editor::InsertNodeAtIndexRequest>(3, loggedParagraph("p3", "")); },
         R"([{"retain":8},{"insert":"\n","attributes":{"node_id":"p3"}}])"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh document, so the offsets do not depend on the cases before it.
        EditorFixture fixture(threeLines());
        const auto result = fixture.run(c.request(fixture));
        ASSERT_EQ(result.kind, Kind::delta) << c.name;
        EXPECT_EQ(json(result.delta), QString::fromUtf8(c.delta)) << c.name;
        // The composed body is decoded and encoded again before the comparison, so only the
        // content has to match and not the way the operations are cut up.
        EXPECT_EQ(Converter::nodesToDelta(Converter::deltaToNodes(fixture.content.compose(result.delta))),
                  Converter::editorDocumentToDelta(*fixture.document))
            << c.name;
    }
}

// Bold gives a formatting delta, but underline has no form in the deltas: the edit yields nothing
// to send and does not fall back to the whole document.
TEST(DocumentChangeLogToDeltaConverterTest, UnsupportedAttributionsMakeNoOperation) {
    EditorFixture fixture(threeLines());
    const auto result = fixture.run(std::make_shared<kit::editor::AddTextAttributionsRequest>(
        kit::editor::DocumentRange{kit::editor::textPosition("p1", 0), kit::editor::textPosition("p1", 1)},
        kit::editor::AttributionSet{kit::editor::named(AttributionIds::underline)}));
    EXPECT_EQ(result.kind, Kind::none);
}

TEST(DocumentChangeLogToDeltaConverterTest, NewLinesCarryTheirFormattingAndFollowEachOther) {
    AttributedText emojiBold(QStringLiteral("\U0001F600ab"));
    // The emoji takes two UTF-16 units, so "a" is at offset 2. Both ends of the attribution are
    // inclusive, and 2 to 2 covers that one letter.
    emojiBold.addAttribution(kit::editor::named(AttributionIds::bold), 2, 2);
    const NodePtr header = std::make_shared<kit::editor::ParagraphNode>(
        "h", emojiBold, kit::editor::NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(AttributionIds::header1)}});
    EditorFixture fixture(threeLines());
    const auto result = fixture.run(std::make_shared<kit::editor::InsertNodeAtIndexRequest>(3, header));
    ASSERT_EQ(result.kind, Kind::delta);
    // The line is cut where its formatting changes: the emoji, the bold "a", then "b" with the
    // newline. Each piece carries the heading, but only the one with the newline carries the node
    // id.
    EXPECT_EQ(json(result.delta),
              QString::fromUtf8(R"([{"retain":8},{"insert":"😀","attributes":{"heading":1}},{"insert":"a","attributes":{"heading":1,"bold":true}},)"
                                R"({"insert":"b\n","attributes":{"node_id":"h","heading":1}}])"));
    const auto decoded = Converter::deltaToNodes(fixture.content.compose(result.delta));
    // The header went in behind the last line, so it is the last node decoded.
    EXPECT_EQ(decoded.back()->blockType()->id(), AttributionIds::header1);

    // Two lines in one transaction: the second right after the first.
    EditorFixture two(threeLines());
    // `run` takes a single request, so a transaction of two is executed directly and `last` is
    // cleared by hand.
    two.last = {};
    // The second index already counts the first new line: x goes to 1 and y to 2, which moves the
    // divider to 3. In the old body both belong at 4, so one retain serves the two inserts.
    two.editor.execute({std::make_shared<kit::editor::InsertNodeAtIndexRequest>(1, loggedParagraph("x", "1")),
                        std::make_shared<kit::editor::InsertNodeAtIndexRequest>(2, loggedParagraph("y", "2"))});
    ASSERT_EQ(two.last.kind, Kind::delta);
    EXPECT_EQ(json(two.last.delta), QString::fromUtf8(R"([{"retain":4},{"insert":"1\n","attributes":{"node_id":"x"}},)"
                                                      R"({"insert":"2\n","attributes":{"node_id":"y"}}])"));
}

TEST(DocumentChangeLogToDeltaConverterTest, TextInsertionComesBeforeANewLineWhateverTheLogOrder) {
    EditorFixture fixture(threeLines());
    fixture.last = {};
    // The line is logged before the text. The retain of 7 is p2's start 5 plus offset 2, counted
    // in the old body, so the newline inserted at the front does not raise it to 8.
    fixture.editor.execute({std::make_shared<kit::editor::InsertNodeAtIndexRequest>(0, loggedParagraph("x", "")),
                            std::make_shared<kit::editor::InsertTextRequest>(kit::editor::textPosition("p2", 2), "!")});
    ASSERT_EQ(fixture.last.kind, Kind::delta);
    EXPECT_EQ(json(fixture.last.delta),
              QString::fromUtf8(R"([{"insert":"\n","attributes":{"node_id":"x"}},{"retain":7},{"insert":"!","attributes":{"node_id":"p2"}}])"));
}

// The toolkit logs a split as the first line's tail deleted and a new line inserted, and a merge
// as text inserted and a line removed: both are written as deltas.
TEST(DocumentChangeLogToDeltaConverterTest, SplitsAndMergesComposeToTheEditorsDocument) {
    // Offset 1 splits "abc" into "a" and "bc"; offset 2 is the end of "de", so the new line there
    // is empty.
    const std::pair<const char*, kit::editor::EditRequestPtr> cases[] = {
        {"split", std::make_shared<kit::editor::SplitParagraphRequest>("p1", 1, "n")},
        {"split at the end", std::make_shared<kit::editor::SplitParagraphRequest>("p2", 2, "n")},
        {"merge", std::make_shared<kit::editor::CombineParagraphsRequest>("p1", "p2")},
    };
    for (const auto& [name, request] : cases) {
        EditorFixture fixture(threeLines());
        const auto result = fixture.run(request);
        ASSERT_EQ(result.kind, Kind::delta) << name;
        // The exact operations are left open here; what counts is that composing them gives the
        // editor's document. The delta is printed only on failure.
        EXPECT_EQ(Converter::nodesToDelta(Converter::deltaToNodes(fixture.content.compose(result.delta))),
                  Converter::editorDocumentToDelta(*fixture.document))
            << name << ": " << json(result.delta).toStdString();
    }
}

TEST(DocumentChangeLogToDeltaConverterTest, OpenCasesAskForTheWholeDocument) {
    struct Case {
        const char* name;
        kit::editor::EditRequests requests;
    };
    // In the case of two edits of one line, "x" goes in at offset 1 and "y" then at 0, giving
    // "yaxbc": "x" now stands at 2, so the logged offsets no longer refer to one and the same
    // text.
    const Case cases[] = {
        {"soft newline", {std::make_shared<kit::editor::InsertTextRequest>(kit::editor::textPosition("p1", 1), "\n")}},
        {"move", {std::make_shared<kit::editor::MoveNodeRequest>("p2", 0)}},
        {"two edits of one line",
         {std::make_shared<kit::editor::InsertTextRequest>(kit::editor::textPosition("p1", 1), "x"),
          std::make_shared<kit::editor::InsertTextRequest>(kit::editor::textPosition("p1", 0), "y")}},
        {"removal and insertion", {std::make_shared<kit::editor::DeleteNodeRequest>("d"), std::make_shared<kit::editor::InsertNodeAtIndexRequest>(0, loggedParagraph("x", ""))}},
    };
    for (const auto& c : cases) {
        EditorFixture fixture(threeLines());
        fixture.last = {};
        fixture.editor.execute(c.requests);
        // Only the kind is checked, since the caller is expected to send the document itself and
        // not a delta.
        EXPECT_EQ(fixture.last.kind, Kind::wholeDocument) << c.name;
    }
}

// Random edits through the real editor: each transaction's delta composed onto the body before
// it gives the editor's document; the rest go as whole documents.
TEST(DocumentChangeLogToDeltaConverterTest, RandomEditsKeepTheBodyEqualToTheEditor) {
    // The fixed seed makes the edits repeat from run to run, so a step number in a failure message
    // can be reached again.
    kit::SeededRandom random(5);
    kit::RandomScope scope(random);
    // Results must lie from 0 to bound - 1, because they are used directly as node indices and
    // text offsets.
    auto pick = [&random](int bound) { return int(random.nextInt(bound)); };
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 6; ++i) nodes.push_back(loggedParagraph(QStringLiteral("p%1").arg(i), QStringLiteral("line %1").arg(i)));
    nodes.push_back(std::make_shared<TaskItemNode>("t", TaskItemFields{.taskId = "task"}, AttributedText(QStringLiteral("todo"))));
    nodes.push_back(std::make_shared<DividerNode>("d", 0, 0));
    EditorFixture fixture(std::move(nodes));
    // `next` only grows, so an inserted line does not take the id of one deleted earlier.
    int deltas = 0, wholes = 0, next = 0;
    const QString types[] = {QStringLiteral("paragraph"), AttributionIds::header2, AttributionIds::blockquote};
    for (int step = 0; step < 2000; ++step) {
        auto& document = *fixture.document;
        // The NodePtr keeps the node alive, and with it the `text` pointer below, even if the edit
        // takes the node out of the document.
        const NodePtr node = document.nodeAt(pick(document.nodeCount()));
        const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get());
        const int length = text ? text->text().length() : 0;
        kit::editor::EditRequestPtr request;
        // A node without text can only draw cases 0 and 1. A text node draws 0 to 6, where 2 and 3
        // both insert text and 6 falls to the default.
        switch (pick(text ? 7 : 2)) {
        case 0:
            // The bound is the count plus one, so a line can also go behind the last. Two draws in
            // three make a paragraph, the third a divider.
            request = std::make_shared<kit::editor::InsertNodeAtIndexRequest>(
                pick(document.nodeCount() + 1),
                pick(3) ? loggedParagraph(QStringLiteral("n%1").arg(next++), QStringLiteral("new")) : NodePtr(std::make_shared<DividerNode>(QStringLiteral("n%1").arg(next++), 2, 3)));
            break;
        case 1:
            // Deletion needs three lines and so leaves at least two. The `continue` belongs to the
            // loop: the step is used up without an edit and counts in neither total.
            if (document.nodeCount() < 3) continue;
            request = std::make_shared<kit::editor::DeleteNodeRequest>(node->id());
            break;
        case 2:
        case 3:
            // The bound takes in the end of the text. About one insertion in four is the emoji,
            // whose two units let later random offsets fall between its halves.
            request = std::make_shared<kit::editor::InsertTextRequest>(kit::editor::textPosition(node->id(), pick(length + 1)),
                                                                       pick(4) ? QStringLiteral("k") : QStringLiteral("\U0001F600"),
                                                                       pick(3) ? kit::editor::AttributionSet{} : bold());
            break;
        case 4: {
            if (length < 1) continue;
            // `start` is at most length - 1, so the range of one unit stays within the text.
            const int start = pick(length);
            request = std::make_shared<kit::editor::DeleteContentRequest>(
                kit::editor::DocumentRange{kit::editor::textPosition(node->id(), start), kit::editor::textPosition(node->id(), start + 1)});
            break;
        }
        case 5: {
            if (length < 1) continue;
            const int start = pick(length);
            // Covers one to three units, cut off at the end of the text: with length 5 and start
            // 4, a draw of 2 would reach 7 and is held to 5.
            const auto range = kit::editor::DocumentRange{kit::editor::textPosition(node->id(), start),
                                                          kit::editor::textPosition(node->id(), std::min(length, start + 1 + pick(3)))};
            if (pick(2)) request = std::make_shared<kit::editor::AddTextAttributionsRequest>(range, bold());
            else request = std::make_shared<kit::editor::RemoveTextAttributionsRequest>(range, bold());
            break;
        }
        default:
            // The exact type is compared so that the task line, which is a text node too, is not
            // replaced by a paragraph. Only text nodes get here, so `text` is not null below.
            if (typeid(*node) != typeid(kit::editor::ParagraphNode)) continue;
            // The id and text are kept and only the block type is drawn anew; it may be the type
            // the line already has.
            request = std::make_shared<kit::editor::ReplaceNodeRequest>(
                node->id(), std::make_shared<kit::editor::ParagraphNode>(
                                node->id(), text->text(), kit::editor::NodeMetadata{{kit::editor::kBlockTypeKey, kit::editor::named(types[pick(3)])}}));
            break;
        }
        const auto result = fixture.run(request);
        const Delta expected = Converter::editorDocumentToDelta(*fixture.document);
        if (result.kind == Kind::delta) {
            ++deltas;
            // The body is carried on from delta to delta and not reset to the expected one, so
            // each later delta has to fit the body built by the earlier ones.
            fixture.content = fixture.content.compose(result.delta);
            ASSERT_EQ(Converter::nodesToDelta(Converter::deltaToNodes(fixture.content)), expected)
                << "step " << step << ": " << request->describe().toStdString() << " gave " << json(result.delta).toStdString();
        } else {
            // A whole document simply replaces the body below. If the converter answered that
            // there is nothing to send, the body must already equal the document.
            if (result.kind == Kind::wholeDocument) ++wholes;
            else ASSERT_EQ(Converter::nodesToDelta(Converter::deltaToNodes(fixture.content)), expected) << "step " << step;
            fixture.content = expected;
        }
    }
    // Most edits are single changes the converter writes itself.
    EXPECT_GT(deltas, 1000);
    // Skipped steps and those with nothing to send are in neither total, so the two need not add
    // up to 2000.
    EXPECT_LT(wholes, deltas);
}

}  // namespace document_change_log_to_delta_converter_test
}  // namespace quillane
