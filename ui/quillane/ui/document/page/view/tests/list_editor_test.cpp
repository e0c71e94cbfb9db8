#include "ui/quillane/ui/document/page/view/list_editor.h"

#include "kit/async/fake_clock.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace quillane {
namespace {

class ListEditorTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override {
        window.resize(600, 400);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        window.show();
    }
    ListEditor* make(std::optional<QString> taskId) {
        ListEditor::Services s;
        s.listId = "list";
        s.taskId = std::move(taskId);
        auto* editor = new ListEditor(std::move(s), false, &window);
        editor->setGeometry(window.rect());
        QApplication::processEvents();
        return editor;
    }
    static bool sublistOffered(const ListEditor& editor) {
        for (const BlockTypeSelectionMenuItem& item : editor.editorView()->props().blockTypeMenuItemsBuilder(std::nullopt))
            if (item.type == BlockType::sublist) return item.enabled;
        return false;
    }
};

// A task's notes refuse sublists: every call about one fails with the same error, creating one
// does nothing, none may be added or converted to, and the "/" menu shows the entry disabled.
TEST_F(ListEditorTest, ATasksNotesRefuseSublistsAndAListsBodyDoesNot) {
    ListEditor* notes = make(QStringLiteral("t1"));
    EXPECT_EQ(notes->documentId(), DocumentIdentifier::task("t1"));
    const ZynDocumentEditorIntegrations& page = notes->integrations();
    const struct {
        const char* name;
        std::function<void()> call;
    } refused[] = {
        {"convert a task", [&] { page.convertTaskToSublist("o", "s", "t"); }},
        {"convert a sublist", [&] { page.convertSublistToTask("o", "s", "t"); }},
        {"delete", [&] { page.deleteSublist("s", "o"); }},
        {"restore", [&] { page.undeleteSublist("s"); }},
        {"live sublist", [&] { page.sublistHolder("s"); }},
        {"disconnect", [&] { page.disconnectSublist("n", "s"); }},
        {"move", [&] { page.moveSublistToOtherDocument("s", "other", 0); }},
        {"link", [&] { page.generateSublistLink("s"); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "not refused";
        } catch (const kit::UnsupportedError& error) {
            EXPECT_EQ(error.message(), "Sublists are not supported in task details.");
        }
    }
    EXPECT_NO_THROW(page.createSublist("s", QStringLiteral("Trip")));
    EXPECT_FALSE(page.mayAddSublist(std::nullopt));
    ASSERT_NE(notes->editorView(), nullptr);
    EXPECT_FALSE(sublistOffered(*notes));

    ListEditor* body = make(std::nullopt);
    EXPECT_EQ(body->documentId(), DocumentIdentifier::document("list"));
    const auto& mayAdd = body->integrations().mayAddSublist;
    EXPECT_TRUE(!mayAdd || mayAdd(std::nullopt)) << "a list's body is not refused sublists";
    ASSERT_NE(body->editorView(), nullptr);
    EXPECT_TRUE(sublistOffered(*body));
    delete notes;
    delete body;
}

}  // namespace
}  // namespace quillane
