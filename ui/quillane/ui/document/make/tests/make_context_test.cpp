// The page's AI writer: where the make button puts a prompt, one generation put in place of its
// prompt as one edit with its tasks created and Undo offered until the next edit, a stop with
// nothing written, abandonment, a second submit that ends the running one first, and a session
// that ends from inside its own writer's call outliving that call.
#include "ui/quillane/ui/document/make/make_context.h"

#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// A writer the test drives; it notes its start, its disposal and its destruction.
class DrivenWriter final : public MakeWriter {
public:
    DrivenWriter(MakeWriterDelegate& delegate, QString prompt, QStringList& log, std::shared_ptr<bool> destroyed)
        : delegate_(delegate), prompt_(std::move(prompt)), log_(log), destroyed_(std::move(destroyed)) {}
    // The flag is shared with the fixture, so a test can still read it once the writer is gone.
    ~DrivenWriter() override { *destroyed_ = true; }
    // Delivers no nodes: the session stays at its placeholder until the test calls delegate_
    // itself.
    QCoro::Task<> start() override {
        log_ << QStringLiteral("start ") + prompt_;
        co_return;
    }
    void dispose() override { log_ << QStringLiteral("dispose ") + prompt_; }

    // "done" arriving: the delegate's finish, then the writer's own state read afterwards, as a
    // socket handler does when its call returns.
    void done() {
        delegate_.finish();
        log_ << QStringLiteral("after done ") + prompt_;
    }
    MakeWriterDelegate& delegate_;

private:
    QString prompt_;
    QStringList& log_;
    std::shared_ptr<bool> destroyed_;
};

// A real editor and MakeContext with recording callbacks. The context is declared last, so it is
// built after the members its callbacks write to and destroyed before them; a writer disposed
// during teardown still finds the log.
struct ContextFixture {
    EditorFixture f;
    QStringList log;
    QStringList createdTasks;
    int undos = 0;
    // Not owned: the factory gives each writer away and keeps only the pointer. Entry i here and
    // entry i of destroyed belong to the same submit, and once that flag is true the pointer must
    // not be used.
    std::vector<DrivenWriter*> writers;
    std::vector<std::shared_ptr<bool>> destroyed;
    MakeContext context;

    explicit ContextFixture(std::vector<NodePtr> nodes, std::optional<DocumentSelection> selection)
        : f(std::move(nodes), selection), context(options()) {
        MakeContext::EditorContent content;
        content.editor = f.editor.get();
        content.requestFocus = [this] { log << QStringLiteral("focus"); };
        content.createTask = [this](TaskItemNodePtr line) { createdTasks << line->taskId() + QLatin1Char(':') + line->text().text(); };
        context.setEditorContent(content);
    }

    // Called while the context is being constructed, so the lambdas only capture the fixture here
    // and run later.
    MakeContext::Options options() {
        MakeContext::Options o;
        o.uuid = QStringLiteral("list-1");
        o.undo = [this] { ++undos; };
        o.makeWriterFactory = [this](MakeSession& session, const QString& prompt, MakeLocation location, const QString& uuid) {
            // Checked for every writer made: the location and the uuid from the options must reach
            // the factory unchanged.
            EXPECT_EQ(location, MakeLocation::list);
            EXPECT_EQ(uuid, QStringLiteral("list-1"));
            destroyed.push_back(std::make_shared<bool>(false));
            auto writer = std::make_unique<DrivenWriter>(session, prompt, log, destroyed.back());
            writers.push_back(writer.get());
            return writer;
        };
        return o;
    }

    QString document() const { return describeDocument(*f.document); }
};

// Delivers the events posted so far without entering an event loop. An ended session and its
// writer are freed at this point, not earlier.
void turnTheLoop() { QCoreApplication::sendPostedEvents(nullptr, 0); }

TEST(MakeContextTest, TheButtonPutsAPromptWhereTheCaretIsOrSubmitsIt) {
    struct Case {
        const char* name;
        std::vector<NodePtr> nodes;
        std::optional<DocumentSelection> selection;
        // Counts only when nothing is selected: the first row passes 0 with the caret in the
        // second node, and the prompt still goes to the second node.
        int nodeIndex;
        MakeButtonResult result;
        // "NEW" stands for the new prompt's id.
        const char* document;
    };
    // An empty or blank paragraph is replaced by the prompt, while a paragraph with text or a list
    // item keeps its place and the prompt follows it. Without a selection the prompt is inserted
    // at nodeIndex. A line that already is a prompt is submitted if it has text after the prefix
    // and left alone if it has only blanks.
    const std::vector<Case> cases{
        {"empty paragraph", {paragraph("a", "x"), paragraph("b", "")}, caret("b", 0), 0, MakeButtonResult::promptInserted,
         "P a 'x' | P NEW 'Make: '"},
        {"blank paragraph", {paragraph("b", "  ")}, caret("b", 1), 0, MakeButtonResult::promptInserted, "P NEW 'Make: '"},
        {"text", {paragraph("a", "x"), paragraph("b", "y")}, caret("a", 1), 0, MakeButtonResult::promptInserted,
         "P a 'x' | P NEW 'Make: ' | P b 'y'"},
        {"list item", {listItem("a", "x")}, caret("a", 0), 0, MakeButtonResult::promptInserted, "L0 a 'x' | P NEW 'Make: '"},
        {"no selection", {paragraph("a", "x"), paragraph("b", "y")}, std::nullopt, 1, MakeButtonResult::promptInserted,
         "P a 'x' | P NEW 'Make: ' | P b 'y'"},
        {"prompt without text", {paragraph("a", "make:  ")}, caret("a", 7), 0, MakeButtonResult::promptIgnored, "P a 'make:  '"},
        {"prompt with text", {paragraph("a", "Make: plan")}, caret("a", 3), 0, MakeButtonResult::promptSubmitted, "P a 'Make: plan'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextFixture x(c.nodes, c.selection);
        EXPECT_EQ(x.context.insertMakePromptOrSubmitMake(c.nodeIndex), c.result);
        // Focus is asked for in every case, even for an ignored press, and before a writer starts.
        EXPECT_EQ(x.log.value(0), QStringLiteral("focus"));
        QString shown = x.document();
        const auto& selection = x.f.composer->selection();
        if (c.result == MakeButtonResult::promptInserted) {
            ASSERT_TRUE(selection);
            // The new id is made at run time, so it is read from the caret and swapped for "NEW"
            // before the comparison. Offset 6 is the end of "Make: ".
            const QString id = selection->extent.nodeId;
            shown.replace(id, QStringLiteral("NEW"));
            EXPECT_EQ(*selection, DocumentSelection::collapsed(textPosition(id, 6)));
        }
        EXPECT_EQ(shown, QString::fromUtf8(c.document));
        EXPECT_EQ(x.context.currentMakeSession() != nullptr, c.result == MakeButtonResult::promptSubmitted);
    }
}

TEST(MakeContextTest, AGenerationReplacesItsPromptInOneEditCreatesItsTasksAndOffersUndo) {
    ContextFixture x({paragraph("a", "before"), paragraph("p", "Make: plan trip"), paragraph("z", "after")}, caret("p", 15));
    int sessionChanges = 0;
    const auto listening = x.context.addSessionListener([&] { ++sessionChanges; });
    x.context.submitMake(QStringLiteral("p"));
    ASSERT_NE(x.context.currentMakeSession(), nullptr);
    // The writer gets the text after the prefix, not the whole line.
    EXPECT_EQ(x.log.last(), QStringLiteral("start plan trip"));
    MakeWriterDelegate& session = x.writers.at(0)->delegate_;
    session.beginNode(MakeNodeType::paragraph, QStringLiteral("n1"));
    session.appendText(QStringLiteral("Pack "));
    session.appendText(QStringLiteral("bags"));
    session.beginNode(MakeNodeType::task, QStringLiteral("n2"));
    session.appendText(QStringLiteral("Book flights"));
    EXPECT_EQ(x.document(), "P a 'before' | P p 'Make: plan trip' | P z 'after'");  // only the preview shows them
    // Taken just before the end, so the check below counts what finishing alone adds: removing the
    // prompt and inserting both nodes must share one transaction.
    const std::size_t before = x.f.transactions.size();

    x.writers.at(0)->done();
    EXPECT_EQ(x.f.transactions.size(), before + 1);
    EXPECT_EQ(x.document(), "P a 'before' | P n1 'Pack bags' | X n2 'Book flights' | P z 'after'");
    // The caret goes to the end of the last node written: "Book flights" has 12 characters.
    EXPECT_EQ(*x.f.composer->selection(), DocumentSelection::collapsed(textPosition(QStringLiteral("n2"), 12)));
    EXPECT_EQ(x.createdTasks, QStringList{"n2:Book flights"});
    EXPECT_EQ(x.context.currentMakeSession(), nullptr);
    EXPECT_TRUE(x.context.undoArmed());
    // The placeholder and the five calls above change the node list six times; the bound leaves
    // room for further notices.
    EXPECT_GT(sessionChanges, 5);
    // The writer's call returned into a live writer; both go once the loop turns.
    EXPECT_EQ(x.log.mid(x.log.size() - 2), (QStringList{"dispose plan trip", "after done plan trip"}));
    // currentMakeSession() is already null here, yet the writer is alive: the ended session is
    // held until posted events are delivered.
    EXPECT_FALSE(*x.destroyed.at(0));
    turnTheLoop();
    EXPECT_TRUE(*x.destroyed.at(0));

    // Undo goes to the callback from the options, which only counts here, so the document keeps
    // the generated nodes.
    x.context.undo();
    EXPECT_EQ(x.undos, 1);
    // An edit in a node the generation never touched is enough to withdraw the offer.
    x.f.editor->execute(EditRequests{std::make_shared<InsertTextRequest>(textPosition(QStringLiteral("a"), 0), QStringLiteral("x"))});
    EXPECT_FALSE(x.context.undoArmed());
}

TEST(MakeContextTest, StopAbandonAndASecondSubmit) {
    {
        SCOPED_TRACE("stop while only the placeholder shows");
        ContextFixture x({paragraph("a", "x"), paragraph("p", "Make: plan")}, caret("p", 10));
        x.context.submitMake(QStringLiteral("p"));
        x.context.stopMake();
        // With only the placeholder the finished list is empty, so the prompt is removed and
        // nothing takes its place. The caret was in that paragraph, so the selection goes too.
        EXPECT_EQ(x.document(), "P a 'x'");
        EXPECT_FALSE(x.f.composer->selection());
        EXPECT_EQ(x.context.currentMakeSession(), nullptr);
    }
    {
        SCOPED_TRACE("abandoned: nothing applied");
        ContextFixture x({paragraph("p", "Make: plan")}, caret("p", 10));
        x.context.submitMake(QStringLiteral("p"));
        // Begins a node first, so that there would be something to apply if the session finished
        // instead of being dropped.
        x.writers.at(0)->delegate_.beginNode(MakeNodeType::paragraph, QStringLiteral("n1"));
        x.context.removeCurrentSession();
        EXPECT_EQ(x.document(), "P p 'Make: plan'");
        EXPECT_EQ(x.log.last(), QStringLiteral("dispose plan"));
        EXPECT_FALSE(x.context.undoArmed());
    }
    {
        SCOPED_TRACE("a second submit ends the first with what it wrote");
        ContextFixture x({paragraph("p", "Make: one"), paragraph("q", "Make: two")}, caret("q", 9));
        // The caret is in "q" while "p" is submitted: the id passed in picks the prompt, not the
        // selection.
        x.context.submitMake(QStringLiteral("p"));
        x.writers.at(0)->delegate_.beginNode(MakeNodeType::heading1, QStringLiteral("h"));
        x.writers.at(0)->delegate_.appendText(QStringLiteral("One"));
        x.context.submitMake(QStringLiteral("q"));
        EXPECT_EQ(x.document(), "P h(header1) 'One' | P q 'Make: two'");
        // Skips "start one". The first writer must be disposed before the second starts, so that
        // the two never run side by side.
        EXPECT_EQ(x.log.mid(1), (QStringList{"dispose one", "start two"}));
        ASSERT_NE(x.context.currentMakeSession(), nullptr);
        EXPECT_EQ(x.context.currentMakeSession()->promptNodeId(), QStringLiteral("q"));
    }
    {
        SCOPED_TRACE("not a prompt");
        ContextFixture x({paragraph("p", "plan")}, caret("p", 1));
        // The line lacks the "Make:" prefix, so the submit ends before the factory is asked for a
        // writer.
        x.context.submitMake(QStringLiteral("p"));
        EXPECT_EQ(x.context.currentMakeSession(), nullptr);
        EXPECT_TRUE(x.writers.empty());
    }
}

}  // namespace
}  // namespace quillane
