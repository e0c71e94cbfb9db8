/*
 * Runs the three tag delegates against a real editor with the plugin attached. Each test types a
 * tag character by character, submits it through submitComposingTag, and then checks both the
 * callback's record and the remaining line. Work that may finish later, such as a block type
 * change, is given a turn of the event loop before it is checked.
 */
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tag_delegates.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

User makeUser(const char* id, const char* first) {
    User u;
    u.id = QString::fromUtf8(id);
    u.firstName = QString::fromUtf8(first);
    return u;
}

// Declaration order matters: the fixture and the recording lists exist before the delegates whose
// callbacks write to them, and the plugin comes last because it is built from those delegates. The
// callbacks capture this, so the rig must stay where it was constructed.
struct DelegateRig {
    explicit DelegateRig(NodePtr line)
        : fixture({std::move(line)}, caret("n", 0)),
          users(std::make_shared<DocumentEditorUserTagsDelegate>("me", [this](const QString& task, const User& u) { assigned << task + "=" + u.id; })),
          labels(std::make_shared<DocumentEditorLabelTagsDelegate>([this](const QString& task, const QString& l) { labelled << task + "+" + l; })),
          blocks(std::make_shared<DocumentEditorBlockTypeTagsDelegate>(
              BlockTypeSelectionMenuItemsBuilder{}, [this](NodePtr) -> QCoro::Task<std::optional<bool>> { return answer(confirmation); })),
          plugin({{tagRuleAt(), users}, {tagRuleHash(), labels}, {tagRuleSlash(), blocks}}) {
        // The conversion handler is registered before the plugin attaches, so the plugin's own
        // handlers end up in front of it.
        fixture.editor->prependRequestHandlers({convertNodeRequestHandler({})});
        plugin.attach(*fixture.editor);
    }
    // Takes the answer by value, so the coroutine holds its own copy; later changes to
    // confirmation do not reach a task already created.
    static QCoro::Task<std::optional<bool>> answer(std::optional<bool> value) { co_return value; }
    // Executes one request per character so that the plugin's reactions run after each one, as
    // they do for real typing. Inserting the whole string at once would not exercise the growing
    // tag.
    void type(const QString& text) {
        for (const QChar ch : text) {
            EditRequestPtr request = std::make_shared<InsertPlainTextAtCaretRequest>(QString(ch));
            fixture.editor->execute(EditRequests{request});
        }
    }
    QString line() const { return describeNode(*fixture.document->nodeById("n")); }

    EditorFixture fixture;
    QStringList assigned, labelled;
    std::optional<bool> confirmation = true;
    std::shared_ptr<DocumentEditorUserTagsDelegate> users;
    std::shared_ptr<DocumentEditorLabelTagsDelegate> labels;
    std::shared_ptr<DocumentEditorBlockTypeTagsDelegate> blocks;
    DocumentEditorTagsPlugin plugin;
};

// The task id is what the callbacks report, which is why "task-1" appears in the expected records.
NodePtr taskLineWithTask() {
    TaskItemFields fields;
    fields.taskId = QStringLiteral("task-1");
    return std::make_shared<TaskItemNode>("n", fields);
}

// Tries the three possible confirmations: yes, no answer, and no. Only an explicit no keeps the
// paragraph's type, and the tag's text is gone in all three cases.
TEST(DocumentEditorTagDelegatesTest, SlashAndAHeadingConvertsTheLineAfterTheTagIsGone) {
    for (const std::optional<bool> answer : {std::optional<bool>(true), std::optional<bool>(), std::optional<bool>(false)}) {
        DelegateRig rig(paragraph("n", ""));
        rig.confirmation = answer;
        rig.type("/h2");
        submitComposingTag(*rig.fixture.editor, rig.plugin, QStringLiteral("heading2"));
        QCoreApplication::processEvents();
        // An empty optional does not compare equal to false, so the missing answer expects the
        // converted line, just like true.
        EXPECT_EQ(rig.line(), answer == false ? QStringLiteral("P n ''") : QStringLiteral("P n(header2) ''"));
    }
}

TEST(DocumentEditorTagDelegatesTest, AssignAndLabelTheTaskLine) {
    DelegateRig rig(taskLineWithTask());
    rig.users->setUsers({makeUser("a", "Ann"), makeUser("me", "Me")});
    rig.type("@an");
    // "Me" does not start with "an", so Ann comes first although the list also holds the user with
    // the id "me".
    EXPECT_EQ(rig.users->search("an").front().id, QStringLiteral("a"));
    submitComposingTag(*rig.fixture.editor, rig.plugin, QStringLiteral("a"));
    EXPECT_EQ(rig.assigned, QStringList{"task-1=a"});
    EXPECT_EQ(rig.line(), QStringLiteral("X n ''"));

    // The typed "home" is deliberately not among the known labels, so the recorded label can only
    // come from the token.
    rig.labels->setLabels({"work"});
    rig.type("#home");
    submitComposingTag(*rig.fixture.editor, rig.plugin, std::nullopt);  // the token is the new label
    EXPECT_EQ(rig.labelled, QStringList{"task-1+home"});
    EXPECT_EQ(rig.line(), QStringLiteral("X n ''"));
}

// The tag is composed while Ann is still listed, then her id disappears before it is submitted.
// The submitted value "a" must be looked up in the new, empty list, leaving no assignment but
// still an empty line.
TEST(DocumentEditorTagDelegatesTest, AUserRemovedBeforeEnterIsNotAssignedAndTheTagStillGoes) {
    DelegateRig rig(taskLineWithTask());
    rig.users->setUsers({makeUser("a", "Ann")});
    rig.type("@a");
    rig.users->setUsers({});  // the users' list changed before Enter
    submitComposingTag(*rig.fixture.editor, rig.plugin, QStringLiteral("a"));
    EXPECT_TRUE(rig.assigned.isEmpty());
    EXPECT_EQ(rig.line(), QStringLiteral("X n ''"));
}

// Submits "talk" twice on one rig, first without a callback and then with one. The first attempt
// must report its error through the hook and not to the caller.
TEST(DocumentEditorTagDelegatesTest, TalkNeedsItsCallback) {
    DelegateRig rig(paragraph("n", ""));
    QStringList errors;
    // The hook has to be in place before the submission, as the error arrives there while events
    // are processed.
    kit::ErrorHookScope hook([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const kit::Exception& e) {
            errors << e.message();
        }
    });
    rig.type("/ta");
    submitComposingTag(*rig.fixture.editor, rig.plugin, QStringLiteral("talk"));
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList{"'onTalkSelected' should not be null, please call registerOnTalkSelectedCallback()"});
    QStringList talked;
    rig.blocks->registerOnTalkSelectedCallback([&](const QString& id) { talked << id; });
    rig.type("/ta");
    submitComposingTag(*rig.fixture.editor, rig.plugin, QStringLiteral("talk"));
    QCoreApplication::processEvents();
    EXPECT_EQ(talked, QStringList{"n"});
    // An empty line at the end shows that both "/ta" texts were removed, including the one whose
    // submission failed.
    EXPECT_EQ(rig.line(), QStringLiteral("P n ''"));
}

}  // namespace
}  // namespace quillane
