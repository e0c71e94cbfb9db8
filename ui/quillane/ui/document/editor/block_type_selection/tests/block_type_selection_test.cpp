/*
 * Checks how block types are labelled, drawn, read from nodes, offered in the menu and placed on
 * the screen. The table tests put the row's name into SCOPED_TRACE, so a failure tells which row
 * broke. Expected labels are English, so these tests need the English message catalogue to be
 * current. The menu catalogue keeps the labels of its first use in the process, so a language
 * change between tests would also break the label comparison.
 */
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/document_node.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_menu_position_delegate.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_items.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace kit::editor;

// Metadata with just a block type, stored under the key that blockType() reads, so that a plain
// ParagraphNode can pose as a heading or a quote.
NodeMetadata withBlockType(const QString& id) { return NodeMetadata{{kBlockTypeKey, named(id)}}; }

TEST(BlockTypeDisplayTest, LabelsAndIconsFollowTheTable) {
    // Holds the icons by address; the check below compares the icons themselves, so an equal copy
    // would pass too.
    const std::tuple<BlockType, const char*, const zyn::QuillaneIconData*> rows[] = {
        {BlockType::task, "Task", &zyn::QuillaneIcons::check},
        {BlockType::paragraph, "Paragraph", &zyn::QuillaneIcons::paragraph},
        {BlockType::talk, "Talk", &zyn::QuillaneIcons::talk},
        {BlockType::make, "Make with AI", &zyn::QuillaneIcons::make},
        {BlockType::heading1, "Heading 1", &zyn::QuillaneIcons::h1},
        {BlockType::heading2, "Heading 2", &zyn::QuillaneIcons::h2},
        {BlockType::heading3, "Heading 3", &zyn::QuillaneIcons::h3},
        {BlockType::attachment, "Attachment", &zyn::QuillaneIcons::attachment},
        {BlockType::image, "Image", &zyn::QuillaneIcons::image},
        {BlockType::divider, "Divider", &zyn::QuillaneIcons::divider},
        {BlockType::orderedListItem, "Numbered list", &zyn::QuillaneIcons::numbered},
        {BlockType::unorderedListItem, "Bullet list", &zyn::QuillaneIcons::bullet},
        {BlockType::blockquote, "Blockquote", &zyn::QuillaneIcons::quote},
        {BlockType::sublist, "Sublist", &zyn::QuillaneIcons::list},
    };
    for (const auto& [type, label, icon] : rows) {
        SCOPED_TRACE(toString(type).toStdString());
        EXPECT_EQ(blockTypeLabel(type), QString::fromUtf8(label));
        EXPECT_EQ(blockTypeIcon(type), *icon);
    }
    // Shows how a name and a size become an asset path: check at 24 gives check_24.svg.
    EXPECT_EQ(zyn::QuillaneIcons::check.fileFor(24), QStringLiteral("assets/icons/check_24.svg"));
}

TEST(BlockTypeDisplayTest, MenuIconsOfTalkAndMakeFollowTheThemesBrightness) {
    // Size and theme both reach the file name: dark and 20 give make_dark_20, light and 16 give
    // make_light_16.
    const auto makeDark = blockTypeMenuIconProps(BlockType::make, true, 20);
    EXPECT_EQ(makeDark.icon.fileFor(20), QStringLiteral("assets/icons/make_dark_20.svg"));
    EXPECT_TRUE(makeDark.keepOriginalColors);
    EXPECT_EQ(blockTypeMenuIconProps(BlockType::make, false, 16).icon.fileFor(16), QStringLiteral("assets/icons/make_light_16.svg"));
    EXPECT_EQ(blockTypeMenuIconProps(BlockType::talk, false, 16).icon.fileFor(16), QStringLiteral("assets/icons/talk_light_16.svg"));
    // Asks for the dark theme on purpose: a type other than talk and make ignores the flag, keeps
    // its plain icon and does not claim its own colours.
    const auto heading = blockTypeMenuIconProps(BlockType::heading1, true, 16);
    EXPECT_EQ(heading.icon, zyn::QuillaneIcons::h1);
    EXPECT_FALSE(heading.keepOriginalColors);
}

TEST(BlockTypeDisplayTest, NodesReadAsTheirBlockType) {
    struct Case {
        const char* name;
        NodePtr node;
        BlockType expected;
    };
    // Several rows set two rules against each other. "Make: x" under header2 must stay a heading,
    // and the same text in a list item or a task item must not turn it into a prompt. The
    // lower-case "make: a list" shows that the prompt is recognised without its capital.
    const Case cases[] = {
        {"plain paragraph", std::make_shared<ParagraphNode>("p", AttributedText("text")), BlockType::paragraph},
        {"make prompt", std::make_shared<ParagraphNode>("p", AttributedText("make: a list")), BlockType::make},
        {"heading over a prompt", std::make_shared<ParagraphNode>("p", AttributedText("Make: x"), withBlockType("header2")),
         BlockType::heading2},
        {"heading 1", std::make_shared<ParagraphNode>("p", AttributedText("x"), withBlockType("header1")), BlockType::heading1},
        {"heading 3", std::make_shared<ParagraphNode>("p", AttributedText("x"), withBlockType("header3")), BlockType::heading3},
        {"quote", std::make_shared<ParagraphNode>("p", AttributedText("x"), withBlockType("blockquote")), BlockType::blockquote},
        {"ordered", std::make_shared<ListItemNode>("l", ListItemType::ordered, AttributedText("x")), BlockType::orderedListItem},
        {"unordered", std::make_shared<ListItemNode>("l", ListItemType::unordered, AttributedText("Make: x")),
         BlockType::unorderedListItem},
        {"task line", std::make_shared<TaskNode>("t", AttributedText("buy milk")), BlockType::task},
        {"task item", std::make_shared<TaskItemNode>("t", TaskItemFields{.taskId = "task-1"}, AttributedText("Make: x")),
         BlockType::task},
        {"sublist", std::make_shared<SublistNode>("s", "list-1"), BlockType::sublist},
        {"attachment", std::make_shared<AttachmentNode>("a", "att-1"), BlockType::attachment},
        {"divider", std::make_shared<DividerNode>("d", 1, 2), BlockType::divider},
        {"other block", std::make_shared<ImageNode>("i", "https://example.org/a.png"), BlockType::paragraph},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes the node as its base class, so the answer has to come from the runtime class, as
        // it does for nodes taken from a document.
        EXPECT_EQ(blockTypeFromDocumentNode(*c.node), c.expected);
    }
}

TEST(BlockTypeSelectionMenuItemsTest, CatalogueKeepsTheMenuOrderAndDividers) {
    const auto& items = blockTypeSelectionMenuCatalogue();
    // Written out again instead of being read from the catalogue, so that moving an entry there
    // fails here until both lists agree.
    const BlockType order[] = {BlockType::task,      BlockType::sublist,  BlockType::paragraph, BlockType::talk,
                               BlockType::make,      BlockType::heading1, BlockType::heading2,  BlockType::heading3,
                               BlockType::divider,   BlockType::unorderedListItem, BlockType::orderedListItem,
                               BlockType::blockquote, BlockType::image,   BlockType::attachment};
    // An ASSERT, not an EXPECT: the loop below indexes up to 13 and would run past the end of a
    // shorter list.
    ASSERT_EQ(items.size(), 14);
    QList<BlockType> withDivider;
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(items[i].type, order[i]);
        EXPECT_TRUE(items[i].enabled);
        // Compares a label stored when the catalogue was built with one read now; they agree only
        // while the language stays the same.
        EXPECT_EQ(items[i].label, blockTypeLabel(order[i]));
        if (items[i].dividerBelow) withDivider.append(items[i].type);
    }
    // Comparing the whole list catches an extra divider as well as a missing one; they belong
    // after indexes 2, 4, 7 and 11. The outer parentheses keep the preprocessor from splitting the
    // braced list at its commas.
    EXPECT_EQ(withDivider, (QList<BlockType>{BlockType::paragraph, BlockType::make, BlockType::heading3, BlockType::blockquote}));
    EXPECT_EQ(items[0].toString(),
              QStringLiteral("BlockTypeSelectionMenuItem{type: BlockType.task, iconBuilder: Closure: (BlockType, bool, double) => "
                             "QuillaneIcon, label: Task, enabled: true, dividerBelow: false}"));
}

// Collects the types of the switched-off entries in menu order, so an expected list with more than
// one type has to follow that order.
QList<BlockType> unavailable(const QList<BlockTypeSelectionMenuItem>& items) {
    QList<BlockType> types;
    for (const auto& item : items)
        if (!item.enabled) types.append(item.type);
    return types;
}

TEST(BlockTypeSelectionMenuItemsTest, BuildersMarkWhatANodeMayNotBecome) {
    const BlockTypeSelectionMenuItemsBuilder listEditor;
    // Stands for a task's notes, where sublists are disabled; the default builder above disables
    // nothing.
    const BlockTypeSelectionMenuItemsBuilder taskNotes{{BlockType::sublist}};
    struct Case {
        const char* name;
        const BlockTypeSelectionMenuItemsBuilder* builder;
        std::optional<BlockType> selected;
        QList<BlockType> unavailable;
    };
    // The last row joins both rules: sublist is disabled for notes but stays available because it
    // is the selected type, while task goes off because a sublist is selected. With nothing
    // selected, only the disabled types count.
    const Case cases[] = {
        {"list, nothing selected", &listEditor, std::nullopt, {}},
        {"list, paragraph", &listEditor, BlockType::paragraph, {}},
        {"list, sublist", &listEditor, BlockType::sublist, {BlockType::task}},
        {"notes, paragraph", &taskNotes, BlockType::paragraph, {BlockType::sublist}},
        {"notes, nothing selected", &taskNotes, std::nullopt, {BlockType::sublist}},
        {"notes, sublist itself", &taskNotes, BlockType::sublist, {BlockType::task}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = (*c.builder)(c.selected);
        // Entries that cannot be chosen are marked, not dropped, so the count is 14 in each row.
        EXPECT_EQ(items.size(), 14);
        EXPECT_EQ(unavailable(items), c.unavailable);
    }
}

TEST(BlockTypeSelectionMenuControllerTest, ShowAndHideNotifyAndKeepTheSelectedType) {
    BlockTypeSelectionMenuController controller;
    int notices = 0;
    // The counter runs through the whole test: 2 after the first show and hide, 3 after the second
    // show.
    auto subscription = controller.addListener([&] { ++notices; });
    // Qt does not allow a QWidget without a QApplication, so the test program has to create one
    // before this point.
    QWidget anchor;
    controller.showMenu(BlockType::heading2, &anchor);
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(controller.anchorKey(), &anchor);
    EXPECT_EQ(controller.selectedType(), BlockType::heading2);
    controller.hideMenu();
    EXPECT_FALSE(controller.isVisible());
    // Hiding drops the anchor but not the selected type, which the next check still finds.
    EXPECT_EQ(controller.anchorKey(), nullptr);
    EXPECT_EQ(controller.selectedType(), BlockType::heading2);
    EXPECT_EQ(notices, 2);

    // A null anchor is accepted and the menu still counts as shown, which adds the third notice.
    controller.showMenu(BlockType::sublist, nullptr);
    // Entry 0 is the task, switched off because a sublist is now selected; this shows that items()
    // follows the latest showMenu.
    EXPECT_FALSE(controller.items()[0].enabled);
    controller.dispose();
    EXPECT_TRUE(controller.isDisposed());
    controller.showMenu(BlockType::task, nullptr);
    // Still 3: dispose sends no notice of its own, and the show after it is ignored.
    EXPECT_EQ(notices, 3);
    // Cancelling after dispose has to be harmless, since the listener list has already been
    // cleared.
    subscription.cancel();
}

TEST(BlockTypeMenuPositionTest, PlacesTheMenuBesideTheAnchorInsideTheScreen) {
    const QRectF screen(0, 0, 800, 600);
    // The menu wants its left edge 148 before the anchor's left edge and its top 100, half its
    // height, above the anchor's top.
    const QSizeF menu(148, 200);
    struct Case {
        const char* name;
        QRectF anchor;
        QPointF expected;
    };
    // Row by row: 400 - 148 = 252 and 300 - 100 = 200 fit as they are. 100 - 148 = -48 is under
    // the margin of 8, so x becomes the anchor's right edge, 120. 60 - 100 = -40 is raised to 48.
    // 550 - 100 = 450 would end at 650, past 592, so y becomes 600 - 200 - 8 = 392.
    const Case cases[] = {
        {"left of the anchor, centred on its top", QRectF(400, 300, 20, 20), QPointF(252, 200)},
        {"no room on the left: to the right", QRectF(100, 300, 20, 20), QPointF(120, 200)},
        {"near the top: at 48", QRectF(400, 60, 20, 20), QPointF(252, 48)},
        {"near the bottom: 8 above it", QRectF(400, 550, 20, 20), QPointF(252, 392)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blockTypeMenuPosition(menu, c.anchor, screen), c.expected);
    }
    // Offset screens keep the absolute top limit of 48 and their own right margin.
    EXPECT_EQ(blockTypeMenuPosition(menu, QRectF(1000, 130, 20, 20), QRectF(900, 100, 100, 600)), QPointF(1020, 48));
    // Here x starts at 1100 - 148 = 952 and would end at 1100, past the limit of 992, so it is
    // pulled back to 1000 - 148 - 8 = 844; y stays at 300 - 100 = 200.
    EXPECT_EQ(blockTypeMenuPosition(menu, QRectF(1100, 300, 20, 20), QRectF(800, 0, 200, 600)), QPointF(844, 200));
}

}  // namespace
}  // namespace quillane
