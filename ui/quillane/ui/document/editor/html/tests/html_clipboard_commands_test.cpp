// The editor's clipboard commands: where pasted nodes go (empty paragraph, merge and split,
// after or before a block, a vanished target), the tasks and uploads a paste starts, the copy of
// a selection across nodes with its attachments, cut and paste over a selection with the
// page's confirmation, and a URL pasted over a word.
#include "ui/quillane/ui/document/editor/html/html_clipboard_commands.h"

#include "kit/async/exception.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;
namespace et = kit::editor::testing;  // the copy tests of this executable have a paragraph() of their own

// The one id serves as both the node's id and its task's id.
NodePtr taskLine(const char* id, const char* text) {
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), TaskItemFields{.taskId = QString::fromUtf8(id)}, AttributedText(QString::fromUtf8(text)));
}

// An editor with the paste handler installed, whose hooks write to `started` instead of creating
// tasks or uploading. The hooks capture `this`, so a fixture must stay where it was built for as
// long as its editor may run them.
struct PasteFixture {
    EditorFixture f;
    QStringList started;
    PasteFixture(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection) : f(std::move(nodes), selection) {
        PasteNodesHooks hooks;
        hooks.createTask = [this](TaskItemNodePtr line) { started << QStringLiteral("task ") + line->id(); };
        hooks.handOverAttachment = [this](std::shared_ptr<const AttachmentNode> node, QPointer<Editor>) { started << QStringLiteral("upload ") + node->id(); };
        f.editor->prependRequestHandlers({pasteNodesRequestHandler(hooks)});
    }
    void paste(std::vector<NodePtr> nodes, DocumentPosition at) {
        f.editor->execute(EditRequests{std::make_shared<PasteNodesRequest>(std::move(nodes), std::move(at))});
    }
    // The document with the ids a split made shown as "NEW".
    QString document(const QStringList& known) const {
        QStringList parts;
        // Ids made during a split differ from run to run, so an id outside `known` is replaced in
        // the description. A test must list every id it set itself, or that node shows up as NEW
        // too.
        for (const auto& node : f.document->nodes()) {
            QString shown = describeNode(*node);
            if (!known.contains(node->id())) shown.replace(node->id(), QStringLiteral("NEW"));
            parts << shown;
        }
        return parts.join(QStringLiteral(" | "));
    }
};

// Runs each case in its own editor and compares the resulting document, the caret and the number
// of transactions.
TEST(HtmlClipboardCommandsTest, PastedNodesGoWhereTheCaretStands) {
    const QStringList ids{"t", "a", "b", "d", "x", "i"};
    struct Case {
        const char* name;
        std::vector<NodePtr> document;
        DocumentPosition at;
        std::vector<NodePtr> pasted;
        const char* result;
        DocumentPosition caret;
    };
    // Marks the block type explicitly as paragraph. The first case uses it for an empty target,
    // which the pasted nodes replace: "t" is gone from the expected result.
    const NodeMetadata plain{{kBlockTypeKey, named(AttributionIds::paragraph)}};
    // In the middle case, offset 5 cuts "hello world" into "hello" and " world". The first pasted
    // paragraph joins "t" as 'helloA', 'B' stays its own node and ' world' moves to a new one. At
    // the end of the text nothing is left to move, so no NEW node appears. The empty heading keeps
    // its id and header1 type and takes just the task's text, leaving the caret at 3, after "Buy".
    const std::vector<Case> cases{
        {"empty plain paragraph", {et::paragraph("t", "", {}, plain)}, textPosition("t", 0), {et::paragraph("a", "A"), et::paragraph("b", "B")},
         "P a 'A' | P b 'B'", textPosition("b", 1)},
        {"middle of text", {et::paragraph("t", "hello world")}, textPosition("t", 5), {et::paragraph("a", "A"), et::paragraph("b", "B")},
         "P t 'helloA' | P b 'B' | P NEW ' world'", textPosition("b", 1)},
        {"one before the end", {et::paragraph("t", "hello")}, textPosition("t", 4), {et::paragraph("a", "A"), et::paragraph("b", "B")},
         "P t 'hellA' | P b 'B' | P NEW 'o'", textPosition("b", 1)},
        {"at the end", {et::paragraph("t", "hello")}, textPosition("t", 5), {et::paragraph("a", "A"), et::paragraph("b", "B")},
         "P t 'helloA' | P b 'B'", textPosition("b", 1)},
        {"a task into an empty heading", {et::header("t", "")}, textPosition("t", 0), {taskLine("x", "Buy")}, "P t(header1) 'Buy'",
         textPosition("t", 3)},
        {"before a divider", {std::make_shared<DividerNode>("d", 0, 0)}, upstreamPosition("d"), {et::paragraph("a", "A"), et::paragraph("b", "B")},
         "P a 'A' | P b 'B' | ? d(divider)", textPosition("b", 1)},
        {"after a divider", {std::make_shared<DividerNode>("d", 0, 0)}, downstreamPosition("d"), {et::paragraph("a", "A")}, "? d(divider) | P a 'A'",
         textPosition("a", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteFixture x(c.document, DocumentSelection::collapsed(c.at));
        x.paste(c.pasted, c.at);
        EXPECT_EQ(x.document(ids), QString::fromUtf8(c.result));
        EXPECT_EQ(*x.f.composer->selection(), DocumentSelection::collapsed(c.caret));
        // However many nodes are inserted, split or replaced, the paste must count as one
        // transaction.
        EXPECT_EQ(x.f.transactions.size(), 1u);
    }
}

TEST(HtmlClipboardCommandsTest, APasteCreatesItsTasksAndStartsItsUploadsOnceAndFailsOnAVanishedTarget) {
    PasteFixture x({et::paragraph("t", "line")}, caret("t", 4));
    // Three kinds of node in one paste: the paragraph melts into "t", so its id "a" disappears,
    // while the task line and the attachment stay nodes under their own ids.
    x.paste({et::paragraph("a", "A"), taskLine("x", "Call"), std::make_shared<AttachmentNode>("i", "att-1")}, textPosition("t", 4));
    EXPECT_EQ(x.document({"t", "x", "i"}), "P t 'lineA' | X x 'Call' | ? i(attachment)");
    // Comparing the whole list checks the order and also catches a hook that ran twice.
    EXPECT_EQ(x.started, (QStringList{"task x", "upload i"}));

    // The caret is valid but the paste names a node the document does not have, as when the target
    // was deleted in the meantime.
    PasteFixture gone({et::paragraph("t", "line")}, caret("t", 4));
    try {
        gone.paste({et::paragraph("a", "A")}, textPosition("missing", 0));
        // Reached only when the paste did not throw, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), kPasteTargetVanishedMessage);
    }
    // The failed paste must leave no partial change behind.
    EXPECT_EQ(gone.document({"t"}), "P t 'line'");
}

TEST(HtmlClipboardCommandsTest, CopiesTheSelectedPartsWithImageAttachmentsAsPictures) {
    // The selection runs backwards, from "b" 3 to "a" 6, yet the copy is expected in document
    // order: "line" is "first line" from 6 on and "sec" is "second" up to 3.
    EditorFixture f({et::paragraph("a", "first line"), std::make_shared<AttachmentNode>("img", "att-img"),
                     std::make_shared<AttachmentNode>("pdf", "att-pdf"), et::paragraph("b", "second")},
                    selection("b", 3, "a", 6));
    // Both attachments are found and have a URL; they differ in MIME type alone, so that is what
    // decides that the PDF is missing from the HTML below.
    const AttachmentLookup lookup = [](const QString& id) -> std::optional<ZynAttachment> {
        ZynAttachment attachment;
        attachment.id = id;
        attachment.url = QStringLiteral("https://files.test/") + id;
        attachment.mimeType = id == QLatin1String("att-img") ? QStringLiteral("image/png") : QStringLiteral("application/pdf");
        return attachment;
    };
    const auto copied = copyDocumentSelection(*f.editor, lookup);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->html, QStringLiteral("<p data-quillane-whitespace=\"preserve\">line</p><p><img src=\"https://files.test/att-img\" alt=\"\"></p>"
                                           "<p data-quillane-whitespace=\"preserve\">sec</p>"));
    // Neither attachment adds a line to the plain text, not even an empty one.
    EXPECT_EQ(copied->plainText, QStringLiteral("line\nsec"));

    // A caret selects nothing, so there is no copy at all, rather than an empty one.
    EditorFixture collapsed({et::paragraph("a", "x")}, caret("a", 1));
    EXPECT_FALSE(copyDocumentSelection(*collapsed.editor, lookup));
}

// Stands in for the page's confirmation: notes the ids it was asked about and gives a fixed
// answer. `asked` is held by reference and must outlive the returned function. The coroutine never
// awaits, so its task is finished when the call returns.
ConfirmDeleteNodes answering(bool answer, QStringList& asked) {
    return [answer, &asked](std::vector<NodePtr> nodes) -> QCoro::Task<bool> {
        for (const auto& node : nodes) asked << node->id();
        co_return answer;
    };
}

TEST(HtmlClipboardCommandsTest, CutAndPasteOverASelectionWaitForTheConfirmation) {
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed" : "refused");
        // Selects "two" in the first paragraph and "th" in the second. An agreed cut joins what
        // remains, "one " and "ree", into one paragraph under id "a".
        EditorFixture f({et::paragraph("a", "one two"), et::paragraph("b", "three")}, selection("a", 4, "b", 2));
        std::vector<zyn::CopiedData> written;
        EditorClipboard clipboard{[&](zyn::CopiedData data) { written.push_back(std::move(data)); }, {}};
        QStringList asked;
        // True even when the deletion is refused: the result does not tell whether the text was
        // removed.
        EXPECT_TRUE(htmlCut(*f.editor, answering(agreed, asked), {}, clipboard));
        ASSERT_EQ(written.size(), 1u);  // copied whatever the answer
        EXPECT_EQ(written[0].plainText, QStringLiteral("two\nth"));
        EXPECT_EQ(asked, (QStringList{"a", "b"}));
        EXPECT_EQ(describeDocument(*f.document), agreed ? "P a 'one ree'" : "P a 'one two' | P b 'three'");
    }
    // The same question for a paste: offsets 4 to 7 cover "two", which "2" replaces if agreed. A
    // refusal must also stop the insertion, not just the deletion.
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "paste agreed" : "paste refused");
        EditorFixture f({et::paragraph("a", "one two three")}, selection("a", 4, "a", 7));
        f.editor->prependRequestHandlers({pasteNodesRequestHandler({})});
        QStringList asked;
        ClipboardOffer offer;
        offer.content.plainText = QStringLiteral("2");
        auto pasting = htmlPaste(f.editor.get(), offer, answering(agreed, asked), {}, {});
        // Nothing in this path really waits, so the document can be inspected at once without an
        // event loop.
        EXPECT_TRUE(pasting.isReady());
        EXPECT_EQ(describeDocument(*f.document), agreed ? "P a 'one 2 three'" : "P a 'one two three'");
    }
}

TEST(HtmlClipboardCommandsTest, AUrlPastedOverAWordLinksItAndNothingElseIsPasted) {
    // The selection ends at 12, exclusive, while the link expected below is [8,11], because
    // attribution ends are inclusive.
    EditorFixture f({et::paragraph("a", "see the docs now")}, selection("a", 8, "a", 12));
    f.editor->prependRequestHandlers({pasteNodesRequestHandler({})});
    ClipboardOffer offer;
    // The same URL is offered as ordinary text, so a paste that went on after linking would show
    // up as changed text.
    offer.content.plainText = QStringLiteral("https://docs.test/");
    // With no URI value, the link has to come from the plain text.
    offer.link = {true, std::nullopt, QStringLiteral("https://docs.test/")};
    QStringList asked;
    auto pasting = htmlPaste(f.editor.get(), offer, answering(true, asked), {}, {});
    EXPECT_EQ(describeDocument(*f.document), "P a 'see the docs now' link(https://docs.test/)[8,11]");
    // The confirmation would have agreed, so an empty list proves it was never asked: linking
    // deletes nothing.
    EXPECT_TRUE(asked.isEmpty());

    // Without a selection there is no place to paste, and the same offer must leave the document
    // alone.
    EditorFixture none({et::paragraph("a", "x")});
    auto nothing = htmlPaste(none.editor.get(), offer, answering(true, asked), {}, {});
    EXPECT_EQ(describeDocument(*none.document), "P a 'x'");
}

TEST(HtmlClipboardCommandsTest, APastedAttachmentIsFetchedOnlyFromWebAndDataAddressesAndUploadedWithinTheLimit) {
    // Each case gives a node's metadata and the size the download will report, then states what
    // should be fetched and whether an upload follows.
    struct Case {
        const char* name;
        NodeMetadata metadata;
        qint64 size;
        const char* fetched;  // "" when nothing was fetched
        bool uploaded;
    };
    // An empty `fetched` means the download was never called, so the file and ftp addresses must
    // be turned down beforehand. The case over the limit is fetched but not uploaded: there the
    // size is known from the download's result.
    const std::vector<Case> cases{
        {"https picture", {{QStringLiteral("url"), QStringLiteral("https://img.test/a.png")}}, 10, "uri https://img.test/a.png", true},
        {"data picture", {{QStringLiteral("url"), QStringLiteral("data:image/png;base64,iVBO")}}, 10, "uri data:image/png;base64,iVBO", true},
        {"a private file named by pasted HTML", {{QStringLiteral("url"), QStringLiteral("file:///etc/passwd")}}, 10, "", false},
        {"another scheme", {{QStringLiteral("url"), QStringLiteral("ftp://files.test/a.png")}}, 10, "", false},
        {"clipboard file", {{QStringLiteral("fileName"), QStringLiteral("shot.png")}, {QStringLiteral("bytes"), QByteArray("PNG")}}, 3,
         "bytes shot.png 3", true},
        {"over the upload limit", {{QStringLiteral("url"), QStringLiteral("https://img.test/big.png")}}, kMaxUploadBytes + 1,
         "uri https://img.test/big.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString fetched;
        QStringList uploads;
        PastedAttachmentHandOver handOver;
        const qint64 size = c.size;
        // Reports the size the case asks for but always hands back the same three bytes, so
        // exceeding the limit needs no huge buffer. The name is fixed as well, which is why
        // "shot.png" is later uploaded as "a.png".
        handOver.download = [&fetched, size](AttachmentType type) -> QCoro::Task<std::optional<AttachmentFileInfo>> {
            // The variant holds one alternative at a time, so at most one of these two checks
            // writes to `fetched`.
            if (const auto* uri = std::get_if<AttachmentUri>(&type)) fetched = QStringLiteral("uri ") + uri->url.toString();
            if (const auto* bytes = std::get_if<AttachmentBytes>(&type))
                fetched = QStringLiteral("bytes %1 %2").arg(bytes->fileName.value_or(QString())).arg(bytes->bytes->size());
            AttachmentFileInfo file;
            file.fileName = QStringLiteral("a.png");
            file.size = size;
            file.bytes = std::make_shared<const QByteArray>(QByteArray("PNG"));
            co_return file;
        };
        handOver.upload = [&uploads](std::shared_ptr<AttachmentSource> source, QString attachmentId, std::function<void()>) -> QCoro::Task<> {
            uploads << attachmentId + QLatin1Char(' ') + source->fileName().value_or(QString());
            co_return;
        };
        auto node = std::make_shared<AttachmentNode>(QStringLiteral("n"), QStringLiteral("att"), c.metadata);
        auto running = handOverPastedAttachment(node, handOver, {});
        // Both stubs finish without waiting, so the hand-over must be complete here, before
        // `fetched` and `uploads` are compared.
        EXPECT_TRUE(running.isReady());
        EXPECT_EQ(fetched, QString::fromUtf8(c.fetched));
        EXPECT_EQ(uploads, c.uploaded ? QStringList{"att a.png"} : QStringList{});
    }
}

}  // namespace
}  // namespace quillane
