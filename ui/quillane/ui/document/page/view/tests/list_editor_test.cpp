#include "ui/quillane/ui/document/page/view/list_editor.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"
#include "kit/async/operation_errors.h"
#include "kit/delta/delta.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/json/json.h"
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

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

// Notes turned to the other brightness where they stand: a new view in the dark look over the same
// document shows their lines at once (notes made again waited a few frames for their body, and the
// task's page showed none meanwhile), with the selection and the keyboard kept and the page told
// the new view.
TEST_F(ListEditorTest, TurnedDarkTheNotesShowTheirLinesAtOnceInANewViewWithTheKeyboardKept) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::vector<QPointer<ZynDocumentEditor>> shown;
    ListEditor::Services s;
    s.listId = "list";
    s.taskId = QStringLiteral("t1");
    s.onEditorShown = [&shown](ZynDocumentEditor* editor) { shown.emplace_back(editor); };
    auto* notes = new ListEditor(std::move(s), false, &window);
    notes->setGeometry(window.rect());
    notes->show();
    QApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    notes->realtime().replaceContents(kit::Delta::fromJson(kit::parseJson(std::string_view(
        R"([{"insert":"Pack the tent\n","attributes":{"node_id":"n1"}},{"insert":"Buy gas\n","attributes":{"node_id":"n2"}}])"))));
    QApplication::processEvents();
    ASSERT_NE(shown[0]->view()->widgetForNode("n2"), nullptr);
    ASSERT_TRUE(notes->focusEnd());
    const std::optional<kit::editor::DocumentSelection> selection = notes->editor()->composer().selection();
    ASSERT_TRUE(selection.has_value());

    notes->setDark(true);
    EXPECT_TRUE(shown[0].isNull()) << "the light view is gone";
    ASSERT_EQ(shown.size(), 2u);
    ZynDocumentEditor* dark = notes->editorView();
    EXPECT_EQ(shown[1].data(), dark);
    EXPECT_TRUE(dark->props().dark);
    EXPECT_EQ(notes->document().nodeCount(), 2);
    EXPECT_TRUE(notes->realtime().acceptsEdits()) << "the body is not waited for again";
    EXPECT_TRUE(dark->view()->hasFocus());
    EXPECT_EQ(notes->editor()->composer().selection(), selection);
    QApplication::processEvents();  // no body answers: what shows is what the notes held
    EXPECT_NE(dark->view()->widgetForNode("n1"), nullptr);
    EXPECT_NE(dark->view()->widgetForNode("n2"), nullptr);
    // The same brightness again changes nothing.
    notes->setDark(true);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(notes->editorView(), dark);
    delete notes;
}

// A task line built before the page knows the users shows its assignee's initials as soon as the
// users arrive, with no edit or scroll in between: the line then looks as a line built with the
// users already known.
TEST_F(ListEditorTest, ATaskLineBuiltBeforeTheUsersAreKnownShowsItsAssigneesInitialsOnceTheyArrive) {
    const User ada{.id = QStringLiteral("u1"), .email = QStringLiteral("ada@example.com"), .firstName = QStringLiteral("Ada"),
                   .lastName = QStringLiteral("Lovelace")};
    const auto open = [this](kit::BehaviorSubject<std::vector<User>> users, QPoint at) {
        ListEditor::Services s;
        s.listId = "list";
        s.watchUsers = [users] { return users.stream(); };
        // The line's task, assigned to Ada, as the page's task watch tells it.
        s.watchTasksByIds = [](QStringList) {
            return kit::Stream<std::vector<TaskItemModel>>::value(
                {TaskItemModel{.id = QStringLiteral("t1"), .title = QStringLiteral("Pack the tent"), .assigneeId = QStringLiteral("u1")}});
        };
        auto* body = new ListEditor(std::move(s), false, &window);
        body->setGeometry(QRect(at, QSize(600, 200)));
        body->show();
        QApplication::processEvents();
        body->realtime().replaceContents(kit::Delta::fromJson(kit::parseJson(std::string_view(
            R"([{"insert":"Pack the tent\n","attributes":{"node_id":"n1","task_id":"t1"}},{"insert":"Buy gas\n","attributes":{"node_id":"n2"}}])"))));
        QApplication::processEvents();
        return body;
    };
    const auto lineOf = [](ListEditor* body) -> QImage {
        QWidget* line = body->editorView() && body->editorView()->view() ? body->editorView()->view()->widgetForNode("n1") : nullptr;
        return line ? line->grab().toImage() : QImage();
    };

    kit::BehaviorSubject<std::vector<User>> later;
    ListEditor* waiting = open(later, QPoint(0, 0));
    const QImage unknown = lineOf(waiting);
    ASSERT_FALSE(unknown.isNull());

    kit::BehaviorSubject<std::vector<User>> known(std::vector<User>{ada});
    ListEditor* knowing = open(known, QPoint(0, 200));
    const QImage withInitials = lineOf(knowing);
    ASSERT_FALSE(withInitials.isNull());
    ASSERT_NE(unknown, withInitials) << "the initials are drawn on the line";

    later.add({ada});
    QApplication::processEvents();
    EXPECT_EQ(lineOf(waiting), withInitials);
    delete waiting;
    delete knowing;
}

}  // namespace
}  // namespace quillane
