/*
 * Checks which kind of line an add-item request yields for given neighbours, and what happens with
 * no neighbour or an unknown one. Each rig builds an editor over four lines and puts the add-item
 * handler in front, with a factory whose command only logs the requested id. A task outcome
 * therefore shows up in that log, while a paragraph outcome shows up in the document itself.
 */
#include "kit/async/exception.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "ui/quillane/ui/document/editor/conversion/add_new_item_command.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

NodePtr taskLineNode(const char* id) {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-") + QString::fromUtf8(id);
    return std::make_shared<TaskItemNode>(QString::fromUtf8(id), fields);
}

// Records the task lines asked for instead of adding them.
class RecordTaskCommand final : public EditCommand {
public:
    RecordTaskCommand(QStringList* log, QString id) : log_(log), id_(std::move(id)) {}
    void execute(EditContext&, CommandExecutor&) const override { *log_ << id_; }

private:
    QStringList* log_;
    QString id_;
};

// The lines stand in the order heading h at 0, paragraph p at 1, tasks t at 2 and u at 3. The
// factory captures this rig to reach its log, so a rig must stay where it was built.
struct AddRig {
    AddRig() : fixture({header("h", "Plan"), paragraph("p", "plain", {}, {{kBlockTypeKey, named("paragraph")}}), taskLineNode("t"), taskLineNode("u")}) {
        fixture.editor->prependRequestHandlers({addNewItemRequestHandler(
            [this](const QString& id, const auto&, const auto&) { return std::make_shared<RecordTaskCommand>(&tasks, id); })});
    }
    void add(std::optional<QString> after, std::optional<QString> before) {
        EditRequestPtr request = std::make_shared<AddNewItemRequest>("new", std::move(after), std::move(before));
        fixture.editor->execute(EditRequests{request});
    }
    EditorFixture fixture;
    QStringList tasks;
};

TEST(AddNewItemCommandTest, ChoosesATaskLineBesideTasksElseAParagraph) {
    struct Case {
        const char* name;
        std::optional<QString> after, before;
        bool task;
        // Task rows expect -1, because the recording command inserts nothing and the document then
        // has no node "new". Adding after p, at 1, expects 2.
        int index;  // of the new paragraph
    };
    const Case cases[] = {
        {"after a heading, before a task", "h", "t", true, -1},
        {"after a plain paragraph, before a task", "p", "t", false, 2},
        {"between two tasks", "t", "u", true, -1},
        {"before the first line, a heading", std::nullopt, "h", false, 0},
        {"after the last task", "u", std::nullopt, true, -1},
        {"between heading and paragraph", "h", "p", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddRig rig;
        rig.add(c.after, c.before);
        EXPECT_EQ(rig.tasks, c.task ? QStringList{"new"} : QStringList{});
        EXPECT_EQ(rig.fixture.document->indexOfNode("new"), c.index);
        if (!c.task) {
            EXPECT_EQ(rig.fixture.allEvents(), (QStringList{QStringLiteral("NI new@%1").arg(c.index)}));
        }
    }
}

// With neither neighbour given, no transaction is recorded. An anchor that names no line throws
// out of execute, and the count of 4 shows that no line was left behind.
TEST(AddNewItemCommandTest, NoNeighboursDoNothingAndAMissingAnchorFails) {
    AddRig rig;
    rig.add(std::nullopt, std::nullopt);
    EXPECT_TRUE(rig.fixture.transactions.empty());
    EXPECT_THROW(rig.add(QString("gone"), std::nullopt), kit::StateError);
    EXPECT_EQ(rig.fixture.document->nodeCount(), 4);
}

}  // namespace
}  // namespace quillane
