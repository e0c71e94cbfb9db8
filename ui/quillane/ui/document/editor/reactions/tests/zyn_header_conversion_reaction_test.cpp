/*
 * Checks that typed "#" marks turn a line into a heading, and that a slow or negative answer from
 * the page leaves the document right. Rig installs the heading reaction and the conversion handler
 * in a real editor and feeds it text key by key. Its confirmation either answers at once or parks
 * a completer in `held`, which lets a test change the document while the question is still open.
 * Results are compared as describeNode() strings plus the caret.
 */
#include "kit/async/completer.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/reactions/zyn_header_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// An editor with the heading shortcut and the conversion row; the page's confirmations are
// answered at once (`answer`) or held until the test completes them (`held`).
struct Rig {
    explicit Rig(std::vector<NodePtr> nodes, DocumentSelection selection, bool hold = false)
        : fixture(std::move(nodes), selection) {
        // `hold` is a constructor parameter and is captured by value, since the callback runs long
        // after the constructor has returned.
        auto reaction = std::make_shared<ZynHeaderConversionReaction>([this, hold](NodePtr node) -> QCoro::Task<bool> {
            asked.push_back(node->id());
            if (!hold) return immediate(answer);
            held.emplace_back();
            // Growing a deque at its end does not move its elements, so completers that are
            // already waiting stay in place when another question is added.
            return held.back().future();
        });
        fixture.editor->prependReactions({reaction});
        fixture.editor->prependRequestHandlers({convertNodeRequestHandler({})});
    }
    static QCoro::Task<bool> immediate(bool value) { co_return value; }
    // The event loop runs after each key so that an answer given at once takes effect before the
    // next character.
    void type(const QString& text) {
        for (const QChar ch : text) {
            EditRequestPtr request = std::make_shared<InsertPlainTextAtCaretRequest>(QString(ch));
            fixture.editor->execute(EditRequests{request});
            QCoreApplication::processEvents();
        }
    }
    // The description begins with the node's sort and id, then the block type if shown, then the
    // text: "P p(header1) 'Plan'" for a heading, "X p '# '" for a task line.
    QString line(const char* id = "p") const { return describeNode(*fixture.document->nodeById(QString::fromUtf8(id))); }

    EditorFixture fixture;
    bool answer = true;
    QStringList asked;
    std::deque<kit::Completer<bool>> held;
};

TEST(ZynHeaderConversionReactionTest, TypedMarksAtTheStartMakeHeadings) {
    struct Case {
        const char* name;
        NodePtr node;
        int caret;
        QString typed;
        const char* expectedLine;
        int expectedCaret;
    };
    // After "## " on an empty line the three characters are gone and the caret is back at 0. With
    // four marks all five characters stay, so the caret ends at 5. In "# x" the space is typed at
    // offset 3, not right after the mark, so the line stays a paragraph although it begins with "#
    // ".
    const Case cases[] = {
        {"two marks and a space", paragraph("p", ""), 0, "## ", "P p(header2) ''", 0},
        {"one mark before text", paragraph("p", "Plan"), 0, "# ", "P p(header1) 'Plan'", 0},
        {"three marks, a no-break space", paragraph("p", ""), 0, QStringLiteral("###\u00A0"), "P p(header3) ''", 0},
        {"four marks are no shortcut", paragraph("p", ""), 0, "#### ", "P p '#### '", 5},
        {"already that heading", header("p", ""), 0, "# ", "P p(header1) '# '", 2},
        {"inside a line that starts with a mark", paragraph("p", "# x"), 3, " y", "P p '# x y'", 5},
        {"in a list item", listItem("p", ""), 0, "## ", "P p(header2) ''", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({c.node}, caret("p", c.caret));
        rig.type(c.typed);
        EXPECT_EQ(rig.line(), QString::fromUtf8(c.expectedLine));
        EXPECT_EQ(rig.fixture.composer->selection(), caret("p", c.expectedCaret));
    }
}

TEST(ZynHeaderConversionReactionTest, ATaskLineAsksFirstAndARefusalKeepsTheText) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("t1");
    for (const bool approve : {false, true}) {
        SCOPED_TRACE(approve);
        Rig rig({std::make_shared<TaskItemNode>("p", fields)}, caret("p", 0), /*hold=*/true);
        rig.type("# ");
        ASSERT_EQ(rig.asked, QStringList{"p"});
        EXPECT_EQ(rig.line(), QStringLiteral("X p '# '"));  // nothing happens while the page asks
        // Completing the answer only makes the waiting coroutine ready to go on; the conversion is
        // checked after a turn of the event loop.
        rig.held.front().complete(approve);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.line(), approve ? QStringLiteral("P p(header1) ''") : QStringLiteral("X p '# '"));
    }
}

// The question is asked about "# ", which is then deleted and replaced by "ab". The late yes must
// not convert the line or cut two characters from the new text.
TEST(ZynHeaderConversionReactionTest, AnAnswerAfterTheMarkWasEditedAwayConvertsNothing) {
    Rig rig({paragraph("p", "")}, caret("p", 0), /*hold=*/true);
    rig.type("# ");
    ASSERT_EQ(rig.held.size(), 1u);
    EditRequestPtr erase = std::make_shared<DeleteContentRequest>(DocumentRange{textPosition("p", 0), textPosition("p", 2)});
    rig.fixture.editor->execute(EditRequests{erase});
    rig.type("ab");
    rig.held.front().complete(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.line(), QStringLiteral("P p 'ab'"));
}

// The space goes into line "p" right after "##" while the caret is in "q", so the page is not even
// asked. The last two checks cover the level: 2 gives "header2", and 4 throws.
TEST(ZynHeaderConversionReactionTest, OnlyACollapsedCaretInTheTypedLineConverts) {
    Rig rig({paragraph("p", "## "), paragraph("q", "x")}, caret("p", 3));
    EditRequestPtr elsewhere = std::make_shared<InsertTextRequest>(textPosition("p", 2), QStringLiteral(" "));
    rig.fixture.composer->setSelectionWithReason(caret("q", 1), SelectionReason::userInteraction);
    rig.fixture.editor->execute(EditRequests{elsewhere});
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.line(), QStringLiteral("P p '##  '"));
    EXPECT_TRUE(rig.asked.isEmpty());
    EXPECT_THROW(ZynHeaderConversionReaction::headerAttributionId(4), kit::Exception);
    EXPECT_EQ(ZynHeaderConversionReaction::headerAttributionId(2), QStringLiteral("header2"));
}

}  // namespace
}  // namespace quillane
