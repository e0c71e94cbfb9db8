/*
 * Builds context menus through zynMenuProvider and compares their entries as lines of text,
 * without putting any menu on screen. A Rig supplies the caller's providers and an editor context
 * whose callbacks write to one call log; its open() asks the finished provider for a menu, and
 * shown() turns the answer into strings. The tests then compare those strings and the log. Two
 * further tests cover the lookup of the editor's context through parent widgets and the system
 * image names.
 */
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace quillane {
namespace {

// "title" for an action (with its shortcut), "---" for a separator.
QStringList shown(const std::shared_ptr<const zyn::Menu>& menu) {
    QStringList out;
    // A null menu gets a line of its own, so it can't pass for a menu with no entries, which gives
    // an empty list.
    if (!menu) return {"no menu"};
    for (const auto& element : menu->children()) {
        if (element->kind() == zyn::MenuElement::Kind::separator) {
            out << "---";
            continue;
        }
        QString line = element->title().value_or("?");
        if (element->kind() == zyn::MenuElement::Kind::action) {
            const auto& activator = static_cast<const zyn::MenuAction&>(*element).activator();
            // Reads the control flag alone: trigger "X" with control set turns "Cut" into "Cut
            // Ctrl+X", while other modifiers leave no trace in the text.
            if (activator) line += QStringLiteral(" %1%2").arg(activator->control ? "Ctrl+" : "", activator->trigger);
        }
        out << line;
    }
    return out;
}

// The callbacks and twoItems() capture the Rig's address, so it must stay in place and outlive
// each context, provider and menu made from it.
struct Rig {
    zyn::MenuIds ids;
    QStringList calls;
    std::shared_ptr<EditorMenuContext> editor() {
        auto context = std::make_shared<EditorMenuContext>();
        context->cut = [this] { calls << "cut"; };
        context->copy = [this] { calls << "copy"; };
        context->paste = [this] { calls << "paste"; };
        context->onContextMenu = [this](QPointF at) { calls << QStringLiteral("menu at %1,%2").arg(at.x()).arg(at.y()); };
        return context;
    }
    zyn::ContextMenuWidget::MenuProvider twoItems() {
        return [this](std::shared_ptr<zyn::MenuRequest>) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> {
            std::vector<zyn::MenuElementPtr> items = {
                std::make_shared<zyn::MenuAction>(ids, [] {}, QStringLiteral("Rename"), ZynNativeIcons::pencil()),
                std::make_shared<zyn::MenuAction>(ids, [] {}, QStringLiteral("Delete"), ZynNativeIcons::trash()),
            };
            co_return std::make_shared<zyn::Menu>(ids, std::move(items), QStringLiteral("List"));
        };
    }
    zyn::ContextMenuWidget::MenuProvider none() {
        // Answers with a null menu, which differs from an empty provider: this one can be called.
        return [](std::shared_ptr<zyn::MenuRequest>) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> { co_return std::shared_ptr<const zyn::Menu>(); };
    }
    std::shared_ptr<const zyn::Menu> open(const zyn::ContextMenuWidget::MenuProvider& provider, QPointF at) {
        auto request = std::make_shared<zyn::MenuRequest>();
        request->location = at;
        auto asking = provider(request);
        // The providers here never suspend, so the task must be finished on return, with no event
        // loop running. EXPECT is used because ASSERT can't return from a non-void function.
        EXPECT_TRUE(asking.isReady());
        return QCoro::waitFor(std::move(asking));
    }
};

TEST(ZynContextMenuTest, InsideTheEditorCutCopyAndPasteFollowTheCallersItems) {
    struct Case {
        const char* what;
        bool withProvider, twoItems;
        QStringList expected;
    } cases[] = {
        {"no provider", false, false, {"Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V"}},
        {"a provider without a menu", true, false, {"Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V"}},
        {"two items", true, true, {"Rename", "Delete", "---", "Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V"}},
    };
    for (const auto& c : cases) {
        // A new Rig for each case starts the log empty, so the exact comparison below also proves
        // that the editor was told just once.
        Rig rig;
        zyn::ContextMenuWidget::MenuProvider callers;
        // Without a provider, `callers` stays an empty std::function.
        if (c.withProvider) callers = c.twoItems ? rig.twoItems() : rig.none();
        const auto provider = zynMenuProvider(rig.ids, callers, rig.editor());
        const auto menu = rig.open(provider, {12, 34});
        EXPECT_EQ(shown(menu), c.expected) << c.what;
        EXPECT_EQ(rig.calls, QStringList({"menu at 12,34"})) << c.what;
        if (c.twoItems) {
            EXPECT_EQ(menu->title(), QString("List")) << "the caller's title stays";
        }
        // The items act on the editor.
        for (const auto& element : menu->children()) {
            if (element->kind() == zyn::MenuElement::Kind::action && element->title() == QString("Paste"))
                static_cast<const zyn::MenuAction&>(*element).run();
        }
        // Before the item ran, the last entry was "menu at 12,34"; "paste" there shows that the
        // item reached the editor's callback.
        EXPECT_EQ(rig.calls.last(), "paste") << c.what;
    }
}

TEST(ZynContextMenuTest, OutsideTheEditorTheCallersMenuStandsAsItIs) {
    Rig rig;
    EXPECT_EQ(shown(rig.open(zynMenuProvider(rig.ids, rig.twoItems(), nullptr), {1, 2})), QStringList({"Rename", "Delete"}));
    EXPECT_EQ(shown(rig.open(zynMenuProvider(rig.ids, rig.none(), nullptr), {1, 2})), QStringList({"no menu"}));
    EXPECT_EQ(shown(rig.open(zynMenuProvider(rig.ids, {}, nullptr), {1, 2})), QStringList({"no menu"}));
    EXPECT_TRUE(rig.calls.isEmpty()) << "the editor hears nothing outside it";
}

TEST(ZynContextMenuTest, TheEditorsContextIsFoundAboveAView) {
    QWidget editor;
    // Two levels below `editor`, so the lookup has to climb past a parent that has no context.
    auto* inner = new QWidget(new QWidget(&editor));
    QWidget outside;
    EXPECT_EQ(EditorMenuContextProvider::maybeOf(inner), nullptr);
    Rig rig;
    const auto context = rig.editor();
    EditorMenuContextProvider::provide(&editor, context);
    EXPECT_EQ(EditorMenuContextProvider::maybeOf(inner), context);
    EXPECT_EQ(EditorMenuContextProvider::maybeOf(&outside), nullptr);
}

// Method and image names don't always match: minus() gives "remove", while remove() gives
// "star.slash". appIconForSystemImage takes these names, so a changed name can lose its icon.
TEST(ZynNativeIconsTest, SystemImageNames) {
    struct Case {
        const zyn::MenuImage& image;
        const char* name;
    } cases[] = {
        {ZynNativeIcons::trash(), "trash"},          {ZynNativeIcons::link(), "link"},
        {ZynNativeIcons::arrowRight(), "arrow.right"}, {ZynNativeIcons::minus(), "remove"},
        {ZynNativeIcons::pencil(), "square.and.pencil"}, {ZynNativeIcons::edit(), "square.and.pencil"},
        {ZynNativeIcons::plus(), "plus"},            {ZynNativeIcons::label(), "tag"},
        {ZynNativeIcons::calendar(), "calendar"},    {ZynNativeIcons::user(), "person"},
        {ZynNativeIcons::leave(), "arrow.turn.up.left"}, {ZynNativeIcons::remove(), "star.slash"},
        {ZynNativeIcons::replace(), "arrow.counterclockwise"}, {ZynNativeIcons::download(), "arrow.down.to.line"},
        {ZynNativeIcons::visibilityOff(), "eye.slash"}, {ZynNativeIcons::notifications(), "bell"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.image.kind, zyn::MenuImage::Kind::system);
        EXPECT_EQ(c.image.name, QString::fromLatin1(c.name));
    }
}

}  // namespace
}  // namespace quillane
