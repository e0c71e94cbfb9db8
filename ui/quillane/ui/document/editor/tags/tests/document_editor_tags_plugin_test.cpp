/*
 * Checks how the tags plugin follows the caret, using fake delegates so that only composing,
 * cancelling and submitting are under test. Edits go through the editor as requests, and the
 * plugin's reactions update the spans and the published tag. The tests read these two results
 * separately, since a tag that is no longer published can still leave a cancelled mark in the
 * text. Expected spans are written as an id with inclusive first and last offsets.
 */
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// The flag stands in for the rule's line restriction, and the counter lets a test see that
// detaching disposed the delegate.
struct FakeDelegate final : DocumentEditorTagsPluginDelegate {
    explicit FakeDelegate(bool onlyTasks) : onlyTasks(onlyTasks) {}
    bool composesOnlyInTaskItems() const override { return onlyTasks; }
    void dispose() override { ++disposed; }
    bool onlyTasks;
    int disposed = 0;
};

NodePtr taskLine(const char* id, const char* text = "") {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("t-") + QString::fromUtf8(id);
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields, AttributedText(QString::fromUtf8(text)));
}

// The fakes for "@" and "#" are limited to task lines, the one for "/" is not. The plugin is
// declared last because it takes the fakes, and it attaches only once the fixture's editor exists.
struct TagsRig {
    explicit TagsRig(std::vector<NodePtr> nodes, DocumentSelection selection)
        : fixture(std::move(nodes), selection),
          at(std::make_shared<FakeDelegate>(true)), hash(std::make_shared<FakeDelegate>(true)), slash(std::make_shared<FakeDelegate>(false)),
          plugin({{tagRuleAt(), at}, {tagRuleHash(), hash}, {tagRuleSlash(), slash}}) {
        plugin.attach(*fixture.editor);
    }
    // Each character is its own execution, so the reactions see every intermediate state of a tag.
    void type(const QString& text) {
        for (const QChar ch : text) run(std::make_shared<InsertPlainTextAtCaretRequest>(QString(ch)));
    }
    void run(EditRequestPtr request) { fixture.editor->execute(EditRequests{std::move(request)}); }
    void moveCaret(const char* id, int offset) {
        // Reported as a user's caret placement, so leaving a tag looks like a click elsewhere.
        run(std::make_shared<ChangeSelectionRequest>(caret(id, offset), SelectionChangeType::placeCaret, SelectionReason::userInteraction));
    }
    QString spans(const char* id) const {
        return spansOf(std::dynamic_pointer_cast<const TextNode>(fixture.document->nodeById(QString::fromUtf8(id)))->text());
    }
    QString text(const char* id) const {
        return std::dynamic_pointer_cast<const TextNode>(fixture.document->nodeById(QString::fromUtf8(id)))->text().text();
    }
    // Writes the published tag as its raw text, "@" and the start offset. That separator is not a
    // trigger: "/h2@6" is the tag "/h2" starting at 6.
    QString composing() const {
        const auto& tag = plugin.composingTag();
        return tag ? tag->tag.tag.raw() + QStringLiteral("@") + QString::number(tag->tag.startOffset) : QStringLiteral("none");
    }

    EditorFixture fixture;
    std::shared_ptr<FakeDelegate> at, hash, slash;
    DocumentEditorTagsPlugin plugin;
};

TEST(DocumentEditorTagsPluginTest, TypingATriggerInATaskLineComposesATag) {
    TagsRig rig({taskLine("t")}, caret("t", 0));
    rig.type("call @jo");
    // "call " fills offsets 0 to 4, so the trigger is at 5 and the token's last character at 7.
    EXPECT_EQ(rig.composing(), QStringLiteral("@jo@5"));
    EXPECT_EQ(rig.spans("t"), QStringLiteral("tag-composing-@[5,7]"));
    // "#" ends the "@" tag (it is excluded there) and starts its own.
    rig.type(" #");
    EXPECT_EQ(rig.composing(), QStringLiteral("#@9"));
    EXPECT_EQ(rig.spans("t"), QStringLiteral("tag-cancelled[5,5] tag-composing-#[9,9]"));
}

// In a paragraph "@a" and "#b" leave no mark at all, not even a cancelled one, because they never
// began to compose. The text "@a #b " is six characters long, which puts the slash at 6.
TEST(DocumentEditorTagsPluginTest, AssignAndLabelTagsComposeOnlyInTaskLinesTheSlashAnywhere) {
    TagsRig rig({paragraph("p", "")}, caret("p", 0));
    rig.type("@a #b");
    EXPECT_EQ(rig.composing(), QStringLiteral("none"));
    EXPECT_EQ(rig.spans("p"), QString());
    rig.type(" /h2");
    EXPECT_EQ(rig.composing(), QStringLiteral("/h2@6"));
    // A trigger after a letter starts nothing.
    TagsRig mail({taskLine("t")}, caret("t", 0));
    mail.type("me@example");
    EXPECT_EQ(mail.composing(), QStringLiteral("none"));
}

// Coming back to the end of "@an" and typing on would make a valid tag again by its characters
// alone. The cancelled mark on offset 0 is what prevents it, and it must neither vanish nor spread
// over the new "n".
TEST(DocumentEditorTagsPluginTest, LeavingTheLineCancelsTheTriggerForGood) {
    TagsRig rig({taskLine("t"), paragraph("p", "x")}, caret("t", 0));
    rig.type("@an");
    rig.moveCaret("p", 1);
    EXPECT_EQ(rig.composing(), QStringLiteral("none"));
    EXPECT_EQ(rig.spans("t"), QStringLiteral("tag-cancelled[0,0]"));
    rig.moveCaret("t", 3);
    rig.type("n");
    EXPECT_EQ(rig.composing(), QStringLiteral("none"));
    EXPECT_EQ(rig.spans("t"), QStringLiteral("tag-cancelled[0,0]"));
}

TEST(DocumentEditorTagsPluginTest, SubmittingRemovesTheTagTextCancellingMarksTheTrigger) {
    TagsRig rig({paragraph("p", "")}, caret("p", 0));
    rig.type("go /h2");
    // "/h2" covers offsets 3 to 5, so its removal leaves "go " and puts the caret at 3, where the
    // trigger stood.
    rig.run(std::make_shared<SubmitComposingZynActionTagRequest>(tagRuleSlash()));
    EXPECT_EQ(rig.text("p"), QStringLiteral("go "));
    EXPECT_EQ(rig.fixture.composer->selection(), caret("p", 3));
    EXPECT_EQ(rig.composing(), QStringLiteral("none"));

    // Cancelling, unlike submitting, keeps the text and marks only the "#" at 0. A further "x"
    // would extend "#home", yet no tag may be published.
    TagsRig cancelled({taskLine("t")}, caret("t", 0));
    cancelled.type("#home");
    cancelled.run(std::make_shared<CancelComposingZynActionTagRequest>(tagRuleHash()));
    EXPECT_EQ(cancelled.composing(), QStringLiteral("none"));
    EXPECT_EQ(cancelled.spans("t"), QStringLiteral("tag-cancelled[0,0]"));
    cancelled.type("x");
    EXPECT_EQ(cancelled.composing(), QStringLiteral("none"));
}

// The inserted line is a paragraph, where "#" would not compose anyway, but its trigger is
// cancelled along with the slash.
TEST(DocumentEditorTagsPluginTest, TriggersInInsertedLinesAreCancelledAndDetachRemovesThePlugin) {
    TagsRig rig({paragraph("p", "x")}, caret("p", 1));
    rig.run(std::make_shared<InsertNodeAfterNodeRequest>("p", paragraph("q", "#a /b")));
    EXPECT_EQ(rig.spans("q"), QStringLiteral("tag-cancelled[0,0] tag-cancelled[3,3]"));
    // Counts are taken while the plugin is attached, so the differences after detaching are
    // exactly what it contributed: two handlers and three reactions. The editor's own must remain.
    const auto handlers = rig.fixture.editor->requestHandlers().size();
    const auto reactions = rig.fixture.editor->reactions().size();
    rig.plugin.detach(*rig.fixture.editor);
    EXPECT_EQ(rig.fixture.editor->requestHandlers().size(), handlers - 2);
    EXPECT_EQ(rig.fixture.editor->reactions().size(), reactions - 3);
    EXPECT_EQ(rig.at->disposed + rig.hash->disposed + rig.slash->disposed, 3);
    // The context entry must go too, or a lookup by the key would still find a detached plugin.
    EXPECT_EQ(rig.fixture.editor->context().find(DocumentEditorTagsPlugin::kContextKey), nullptr);
}

// Guards against one follow-up transaction per line or per trigger: four lines inserted in a
// single execution may add only two transactions, the insertion and one that carries all the
// marks.
TEST(DocumentEditorTagsPluginTest, TriggersOfManyInsertedLinesAreCancelledInOneTransaction) {
    TagsRig rig({paragraph("p", "x")}, caret("p", 1));
    const auto before = rig.fixture.transactions.size();
    // Each insertion names the line added just before it, so the requests depend on their order.
    // "r" has no trigger and must come through without spans, while the others hold two, two and
    // five.
    rig.fixture.editor->execute(EditRequests{std::make_shared<InsertNodeAfterNodeRequest>("p", paragraph("q", "#a #b")),
                                             std::make_shared<InsertNodeAfterNodeRequest>("q", paragraph("r", "no tag")),
                                             std::make_shared<InsertNodeAfterNodeRequest>("r", paragraph("s", "c #d #e")),
                                             std::make_shared<InsertNodeAfterNodeRequest>("s", paragraph("t", "@u /v#w @@"))});
    EXPECT_EQ(rig.spans("q"), QStringLiteral("tag-cancelled[0,0] tag-cancelled[3,3]"));
    EXPECT_EQ(rig.spans("r"), QString());
    // In "c #d #e" the triggers stand at 2 and 5. In the last line the "#" at 5 follows a letter
    // and is cancelled all the same, and the neighbouring "@" at 8 and 9 share one merged span.
    EXPECT_EQ(rig.spans("s"), QStringLiteral("tag-cancelled[2,2] tag-cancelled[5,5]"));
    // All three triggers, side by side too.
    EXPECT_EQ(rig.spans("t"), QStringLiteral("tag-cancelled[0,0] tag-cancelled[3,3] tag-cancelled[5,5] tag-cancelled[8,9]"));
    // The insert, then the marks of all the triggers, of every rule, found together.
    EXPECT_EQ(rig.fixture.transactions.size(), before + 2);
}

}  // namespace
}  // namespace quillane
