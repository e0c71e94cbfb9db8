/*
 * Drives the tag popover with a working editor and plug-in: letters go in through edit requests,
 * keys through handleKey(), and results are read from the controller, the document and the
 * recorded callbacks. PopoverRig sets all of it up around a single line with the id "n". Typing
 * ends by processing pending events, so that work left to the event loop is done before a test
 * looks. The last test draws the three menus in both themes.
 */
#include "kit/async/clock.h"
#include "kit/editor/model/tests/editor_fixture.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/tags/document_editor_tag_delegates.h"
#include "ui/quillane/ui/document/editor/tags/view/document_editor_tags_popover.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/popovers/search/search_results_popup.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;
using namespace kit::editor::testing;

// Answers yes without suspending, so converting a line waits for nobody.
QCoro::Task<std::optional<bool>> yes(NodePtr) { co_return true; }

// Members are destroyed from the last to the first, so the popover goes before the plug-in, the
// editor and the anchor it points to, and the clock outlasts them.
struct PopoverRig {
    explicit PopoverRig(NodePtr line, bool dark = false) : fixture({std::move(line)}, caret("n", 0)) {
        window.resize(520, 420);
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                           dark ? zyn::Brightness::dark : zyn::Brightness::light));
        anchor = new QWidget(&window);
        anchor->setGeometry(40, 40, 60, 20);
        window.show();
        User ann, bo, me;
        ann.id = "a", ann.firstName = "Ann", ann.lastName = "Ames";
        bo.id = "b", bo.firstName = "Bo", bo.lastName = "Berg";
        me.id = "me", me.firstName = "Mia", me.lastName = "Moss";
        // The signed-in user is put last, so finding that user first in the menu shows that the
        // search did the ordering.
        users->setUsers({ann, bo, me});
        labels->setLabels({"home", "homework", "work"});
        fixture.editor->prependRequestHandlers({convertNodeRequestHandler({})});
        plugin.attach(*fixture.editor);
        popover = std::make_unique<DocumentEditorTagsPopover>(DocumentEditorTagsPopover::Props{fixture.editor.get(), &plugin, anchor});
    }
    // Each character is an edit of its own, so the tag and the menu pass through every stage: "/h"
    // first opens the menu on "/", then narrows it to the headings.
    void type(const QString& text) {
        for (const QChar ch : text) {
            EditRequestPtr request = std::make_shared<InsertPlainTextAtCaretRequest>(QString(ch));
            fixture.editor->execute(EditRequests{request});
        }
        QApplication::processEvents();
    }
    QStringList titles() const {
        QStringList out;
        for (const auto& item : popover->controller().items()) out << item.title;
        return out;
    }
    // The window is drawn in any case; a picture is written just when QUILLANE_GRAB_DIR is set.
    void grab(const QString& name) {
        const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!dir.isEmpty()) image.save(QDir(dir).filePath(name));
    }

    // Declared first so that the fake clock is in place before the fixture is built.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    QWidget* anchor = nullptr;
    EditorFixture fixture;
    // Callbacks are recorded as text, task id first: "task-1=b" for an assignment, "task-1+homex"
    // for a label.
    QStringList assigned, labelled;
    std::shared_ptr<DocumentEditorUserTagsDelegate> users = std::make_shared<DocumentEditorUserTagsDelegate>(
        "me", [this](const QString& t, const User& u) { assigned << t + "=" + u.id; });
    std::shared_ptr<DocumentEditorLabelTagsDelegate> labels =
        std::make_shared<DocumentEditorLabelTagsDelegate>([this](const QString& t, const QString& l) { labelled << t + "+" + l; });
    std::shared_ptr<DocumentEditorBlockTypeTagsDelegate> blocks =
        std::make_shared<DocumentEditorBlockTypeTagsDelegate>(BlockTypeSelectionMenuItemsBuilder{}, &yes);
    DocumentEditorTagsPlugin plugin{{{tagRuleAt(), users}, {tagRuleHash(), labels}, {tagRuleSlash(), blocks}}};
    std::unique_ptr<DocumentEditorTagsPopover> popover;
};

// The node id has to be "n", where the rig puts the caret.
NodePtr task() {
    TaskItemFields fields;
    fields.taskId = "task-1";
    return std::make_shared<TaskItemNode>("n", fields);
}

TEST(DocumentEditorTagsPopoverTest, SlashListsBlockTypesAndEnterConverts) {
    PopoverRig rig(paragraph("n", ""));
    rig.type("/h");
    EXPECT_TRUE(rig.popover->isShown());
    EXPECT_EQ(rig.titles(), (QStringList{"Heading 1", "Heading 2", "Heading 3"}));
    EXPECT_TRUE(rig.popover->handleKey(Qt::Key_Down));
    EXPECT_EQ(rig.popover->controller().selectedItem()->id, QStringLiteral("heading2"));
    EXPECT_TRUE(rig.popover->handleKey(Qt::Key_Return));
    QApplication::processEvents();
    // The typed "/h" is gone from the line along with the change of type.
    EXPECT_EQ(describeNode(*rig.fixture.document->nodeById("n")), QStringLiteral("P n(header2) ''"));
    EXPECT_FALSE(rig.popover->isShown());
    EXPECT_FALSE(rig.popover->handleKey(Qt::Key_A));
}

TEST(DocumentEditorTagsPopoverTest, AtListsMeFirstAndANameMatchingNobodyCancels) {
    PopoverRig rig(task());
    rig.type("@");
    EXPECT_EQ(rig.titles(), (QStringList{"Mia Moss", "Ann Ames", "Bo Berg"}));
    // The first "z" already matches nobody and cancels the tag; the second is plain text. The
    // letters stay, with the cancelled mark on the "@" alone.
    rig.type("zz");
    QApplication::processEvents();
    EXPECT_FALSE(rig.popover->isShown());
    EXPECT_EQ(rig.plugin.composingTag(), std::nullopt);
    EXPECT_EQ(describeNode(*rig.fixture.document->nodeById("n")), QStringLiteral("X n '@zz' tag-cancelled[0,0]"));
}

TEST(DocumentEditorTagsPopoverTest, HashKeepsAnUnknownTokenAndEnterAddsIt) {
    PopoverRig rig(task());
    rig.type("#hom");
    EXPECT_EQ(rig.titles(), (QStringList{"home", "homework"}));
    rig.type("ex");
    EXPECT_TRUE(rig.popover->isShown());
    EXPECT_TRUE(rig.titles().isEmpty());
    // Nothing is highlighted, so Enter passes no value and the label is taken from the typed
    // token.
    rig.popover->handleKey(Qt::Key_Return);
    EXPECT_EQ(rig.labelled, QStringList{"task-1+homex"});
}

TEST(DocumentEditorTagsPopoverTest, GrabsOfTheThreePopoversInBothThemes) {
    for (const bool dark : {false, true}) {
        const QString theme = dark ? "dark" : "light";
        {
            // Each rig has a block of its own, so its window and clock scope are gone before the
            // next is made.
            PopoverRig rig(paragraph("n", ""), dark);
            rig.type("/");
            rig.grab("tags_slash_" + theme + ".png");
        }
        {
            PopoverRig rig(task(), dark);
            rig.type("@");
            rig.grab("tags_at_" + theme + ".png");
        }
        {
            PopoverRig rig(task(), dark);
            rig.type("#ho");
            rig.grab("tags_hash_" + theme + ".png");
        }
    }
}

}  // namespace
}  // namespace quillane
