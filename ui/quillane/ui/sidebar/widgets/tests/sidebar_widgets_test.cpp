// The sidebar's column offscreen, over the view model on the real sidebar store.
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"
#include "ui/zyn_native_extensions/desktop_menu.h"
#include "kit/widgets/sliver/widget/sliver_view.h"

#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "ui/zyn_image_cache/tests/image_cache_fixture.h"

#include <QLayout>

#include "kit/async/fake_clock.h"
#include "kit/engine/engine_instance.h"
#include "kit/json/json.h"
#include "kit/router/router.h"
#include "kit/widgets/touch_drag.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/common/context_menu/app_menu.h"
#include "ui/quillane/ui/ownership/widgets/select_document_owner_popover.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover.h"
#include "ui/quillane/ui/sidebar/sidebar_menu/sidebar_menu_popover_view_model.h"
#include "ui/quillane/ui/sidebar/testing/sidebar_fixture.h"
#include "ui/quillane/ui/sidebar/widgets/editable_label.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_item_tile.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/avatar/orbiting_avatars.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_focus_fence.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quillane::testing {
namespace {

struct SidebarWidgetsTest : ::testing::Test, SidebarFixture {
    kit::router::Router router{routesBuilder({})};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SidebarPageContainer* container = nullptr;

    // The page's props for the next show().
    SidebarPage::Props pageProps;

    SidebarPageContainer& show(int height = 700) {
        if (!model) start();
        container = new SidebarPageContainer(model, {&router, nullptr, nullptr}, pageProps, window.get());
        container->setGeometry(0, 0, 260, height);
        window->resize(260, height);
        window->show();
        drain();
        return *container;
    }
    // `count` standalone favourites "L<first>", "L<first + 1>", ... below Inbox, fed to the model;
    // the paths and rows, for changes to come.
    struct Lists {
        std::vector<QStringList> paths;
        std::vector<Document> documents;
    };
    Lists standaloneLists(int count, int first = 0) {
        SidebarGroups groups{{Id::topItems(), {page(SidebarPageType::inbox)}}};
        Lists lists;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("L%1").arg(first + i);
            groups.push_back({Id::standaloneList(), {doc(id)}});
            lists.paths.push_back({id});
            lists.documents.push_back(row(id, id));
        }
        setGroups(groups);
        feed(chains(lists.paths), lists.documents);
        return lists;
    }
    SidebarItemTile* tile(const QString& name) const {
        for (auto* t : container->page()->tiles())
            if (t->objectName() == name) return t;
        return nullptr;
    }
    QStringList tileNames() const {
        QStringList names;
        for (auto* t : container->page()->tiles()) names << t->objectName();
        return names;
    }
};

TEST_F(SidebarWidgetsTest, PagesOpenTheirRoutesAndUpdatesShowsADotWhileUnread) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox), page(SidebarPageType::today), page(SidebarPageType::allTasks), page(SidebarPageType::updates)}}});
    show();
    EXPECT_EQ(tileNames(), (QStringList{"sidebarPage:inbox", "sidebarPage:today", "sidebarPage:allTasks", "sidebarPage:updates"}));
    EXPECT_FALSE(tile("sidebarPage:updates")->trailingDot());
    unread.add(true);
    drain();
    EXPECT_TRUE(tile("sidebarPage:updates")->trailingDot());
    tile("sidebarPage:today")->open();
    drain();
    EXPECT_EQ(router.location().path, QString("/today"));
    EXPECT_TRUE(tile("sidebarPage:today")->isSelected());
    EXPECT_FALSE(tile("sidebarPage:inbox")->isSelected());
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

TEST_F(SidebarWidgetsTest, AListOpenedFromRecentIsSelectedThereOnlyAndElsewhereOutsideRecent) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::lastViewed(), {doc("A")}}, {Id::custom("s1"), {doc("A")}, true, QString("Work")}});
    feed(chains({{"A"}}), {row("A", "Alpha")});
    show();
    model->setLastViewedIsExpanded(true);
    drain();
    router.push("/lists/A");
    drain();
    ASSERT_TRUE(tile("sidebarItem:A-0"));
    EXPECT_TRUE(tile("sidebarItem:A-0")->isSelected()) << "the section's row";
    auto recentRow = [&] {
        for (auto* t : container->page()->tiles())
            if (t->objectName() == "sidebarItem:A") return t;
        return static_cast<SidebarItemTile*>(nullptr);
    };
    ASSERT_TRUE(recentRow());
    EXPECT_FALSE(recentRow()->isSelected());
    recentRow()->open();
    drain();
    EXPECT_TRUE(recentRow()->isSelected());
    EXPECT_FALSE(tile("sidebarItem:A-0")->isSelected());
    EXPECT_EQ(container->configuration().activeGroupIdentifier, Id::lastViewed()) << "the row told the container its group";
}

// While a list opened from Recent is shown, Recent keeps the rows it showed; once that ends it
// shows the lists in their new order.
TEST_F(SidebarWidgetsTest, RecentDoesNotReorderUnderAListOpenedFromIt) {
    start();
    const auto withRecent = [&](std::vector<SidebarItem> recent) {
        setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::lastViewed(), std::move(recent)}});
    };
    withRecent({doc("A"), doc("B")});
    feed(chains({{"A"}, {"B"}, {"C"}}), {row("A", "A"), row("B", "B"), row("C", "C")});
    show();
    model->setLastViewedIsExpanded(true);
    drain();
    const auto recentRows = [&] {
        QStringList names;
        for (auto* t : container->page()->tiles())
            if (t->group() == Id::lastViewed()) names << *t->item().identifier.documentId();
        return names;
    };
    ASSERT_EQ(recentRows(), (QStringList{"A", "B"}));
    for (auto* t : container->page()->tiles())
        if (t->group() == Id::lastViewed() && t->item().identifier == doc("B")) t->open();
    drain();
    ASSERT_EQ(model->userOpenedRecentListId(), QString("B"));
    withRecent({doc("C"), doc("A"), doc("B")});
    drain();
    EXPECT_EQ(recentRows(), (QStringList{"A", "B"})) << "held while B, opened from Recent, is shown";
    model->setUserOpenedRecentListId(std::nullopt);
    drain();
    EXPECT_EQ(recentRows(), (QStringList{"C", "A", "B"}));
}

TEST_F(SidebarWidgetsTest, ChevronShowsOnHoverAndMenusFollowLevelAndAuthor) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::standaloneList(), {doc("P")}}, {Id::standaloneList(), {doc("S")}}});
    Document shared = row("S", "Shared");
    shared.authorId = "someone-else";
    feed(chains({{"P", "P1"}, {"S"}}), {row("P", "Parent"), row("P1", "Child"), shared});
    show();
    SidebarItemTile* parent = tile("sidebarItem:P-0");
    ASSERT_TRUE(parent);
    ASSERT_TRUE(parent->chevron());
    EXPECT_FALSE(parent->chevron()->isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(parent->tile(), &enter);
    EXPECT_TRUE(parent->chevron()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(parent->tile(), &leave);
    EXPECT_FALSE(parent->chevron()->isVisible());
    EXPECT_FALSE(tile("sidebarItem:S-0")->chevron()) << "no sublists, no chevron";

    const std::pair<const char*, QStringList> menus[] = {
        {"sidebarItem:P-0", {"Rename list", "Remove from favorites", "Delete list"}},
        {"sidebarItem:P1-1", {"Rename list", "Delete list"}},
        {"sidebarItem:S-0", {"Rename list", "Remove from favorites", "Leave shared list"}},
        {"sidebarPage:inbox", {}},
    };
    for (const auto& [name, entries] : menus) {
        ASSERT_TRUE(tile(name)) << name;
        EXPECT_EQ(tile(name)->contextMenuEntries(), entries) << name;
    }

    // The chevron collapses the list through the store: its sublist row goes.
    QTest::mouseClick(parent->chevron(), Qt::LeftButton);
    drain();
    EXPECT_FALSE(tile("sidebarItem:P1-1"));
    EXPECT_EQ(tile("sidebarItem:P-0")->item().expansion, TreeNodeExpansion::collapsed);

    tile("sidebarItem:S-0")->triggerContextMenuEntry("Remove from favorites");
    drain();
    EXPECT_FALSE(tile("sidebarItem:S-0")) << "unstarred: the standalone list is gone";
}

// A chain of ten lists, the deepest the app lets one make, as favourites and in a section: each
// row stands right of its parent, and each title keeps room for a readable start of its words
// inside the 260-wide column.
TEST_F(SidebarWidgetsTest, EveryLevelOfAChainOfTenListsKeepsItsTitleReadableInTheColumn) {
    start();
    QStringList favourites, inSection;
    std::vector<Document> documents;
    for (int i = 0; i < 10; ++i) {
        favourites << QStringLiteral("F%1").arg(i);
        inSection << QStringLiteral("S%1").arg(i);
        documents.push_back(row(favourites.back(), QStringLiteral("Groceries for the week %1").arg(i)));
        documents.push_back(row(inSection.back(), QStringLiteral("Quarterly planning notes %1").arg(i)));
    }
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}},
               {Id::standaloneList(), {doc("F0")}},
               {Id::custom("s1"), {doc("S0")}, true, QString("Work")}});
    feed(chains({favourites, inSection}), documents);
    show(1400);
    for (const QStringList& chain : {favourites, inSection}) {
        int parentLeft = -1;
        for (int level = 0; level < 10; ++level) {
            const QString name = QStringLiteral("sidebarItem:%1-%2").arg(chain[level]).arg(level);
            SidebarItemTile* row = tile(name);
            ASSERT_TRUE(row) << name.toStdString() << " in " << tileNames().join(' ').toStdString();
            EditableLabel* title = row->titleLabel();
            ASSERT_TRUE(title);
            const QRect box(title->mapTo(container, QPoint(0, 0)), title->size());
            EXPECT_GT(box.left(), parentLeft) << name.toStdString() << ": stands right of its parent";
            EXPECT_GE(box.width(), 64) << name.toStdString();
            EXPECT_LE(box.right(), 260 - 16) << name.toStdString();
            // Its words are painted, cut short with an ellipsis.
            const QImage painted = title->grab().toImage();
            int inked = 0;
            for (int x = 0; x < painted.width(); ++x)
                for (int y = 0; y < painted.height(); ++y)
                    if (qAlpha(painted.pixel(x, y)) > 0 && qGray(painted.pixel(x, y)) < 160) {
                        inked = std::max(inked, x);
                        break;
                    }
            EXPECT_GE(inked, box.width() - 16) << name.toStdString();
            parentLeft = box.left();
        }
    }
}

TEST_F(SidebarWidgetsTest, RenamingCommitsOnceOnEnterOrAnOutsidePressAndNeverOnFocusLoss) {
    std::vector<QString> titles;
    collaborators.updateDocumentTitle = [&titles](QString, QString title) -> QCoro::Task<> {
        titles.push_back(title);
        co_return;
    };
    start();
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("A")}}});
    feed(chains({{"A"}}), {row("A", "Alpha")});
    show();
    auto rename = [&](const QString& text) {
        SidebarItemTile* row = tile("sidebarItem:A-0");
        row->triggerContextMenuEntry("Rename list");
        EditableLabel* label = row->titleLabel();
        EXPECT_TRUE(label->isEditing());
        EXPECT_EQ(label->lineEdit()->selectedText(), label->text()) << "the whole title is selected";
        label->lineEdit()->setText(text);
        return label;
    };
    EditableLabel* label = rename("Groceries");
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(label->lineEdit(), &out);
    emit label->lineEdit()->editingFinished();
    EXPECT_TRUE(label->isEditing()) << "a focus loss neither commits nor ends the edit";
    EXPECT_TRUE(titles.empty());
    QTest::keyClick(label->lineEdit(), Qt::Key_Return);
    QTest::keyClick(label->lineEdit(), Qt::Key_Return);
    drain();
    EXPECT_EQ(titles, std::vector<QString>{"Groceries"}) << "committed once";

    label = rename("Market");
    QTest::mousePress(container->page(), Qt::LeftButton, {}, QPoint(5, 650));
    drain();
    EXPECT_EQ(titles.back(), QString("Market")) << "a press outside commits";
    EXPECT_EQ(titles.size(), 2u);

    label = rename("");
    QTest::keyClick(label->lineEdit(), Qt::Key_Enter);
    drain();
    EXPECT_EQ(titles.back(), QString()) << "an empty title is sent as it is";

    label = rename("Discarded");
    rows.add({row("A", "Renamed elsewhere")});  // another device renames it meanwhile
    drain();
    EXPECT_EQ(tile("sidebarItem:A-0")->titleLabel(), label) << "the row being edited is not built again";
    QTest::keyClick(label->lineEdit(), Qt::Key_Escape);
    drain();
    EXPECT_EQ(titles.size(), 3u) << "Escape commits nothing";
    EXPECT_EQ(tile("sidebarItem:A-0")->titleLabel()->text(), QString("Renamed elsewhere")) << "the held-back change shows once the edit ends";
}

// A section made while the column is scrolled down comes into view with its title in editing.
TEST_F(SidebarWidgetsTest, ANewSectionComesIntoView) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    start();
    standaloneLists(40);
    SidebarPage* page = show(400).page();
    page->jumpTo(800);
    page->handleCreateSidebarGroupOption();
    drain();
    for (int i = 0; i < 30; ++i) {
        clock.advance(std::chrono::milliseconds(16));
        drain();
    }
    const QString id = *page->editingGroupId();
    auto* section = page->findChild<QWidget*>("sidebarSection:" + id);
    ASSERT_TRUE(section);
    const QRect shown(section->mapTo(page->scrollView(), QPoint()), section->size());
    EXPECT_TRUE(page->scrollView()->rect().contains(shown)) << shown.y() << " at offset " << page->scrollOffset();
    window.reset();
    container = nullptr;
}

TEST_F(SidebarWidgetsTest, ANewSectionStandsFirstInEditingAndEscapeRemovesIt) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::custom("old"), {}, true, QString("Old")}});
    show();
    container->page()->handleCreateSidebarGroupOption();
    drain();
    const QString id = *container->page()->editingGroupId();
    ASSERT_EQ(model->customSidebarGroups().front().id, id);
    auto* section = container->page()->findChild<QWidget*>("sidebarSection:" + id);
    ASSERT_TRUE(section);
    QLineEdit* field = nullptr;
    for (auto* edit : section->findChildren<QLineEdit*>())
        if (edit->isVisible()) field = edit;
    ASSERT_TRUE(field) << "the new section's title is in editing";
    QTest::keyClick(field, Qt::Key_Escape);
    drain();
    EXPECT_FALSE(SidebarGroupsExtension::customGroupIndex(stored(), id)) << "Escape removed the new section";
    EXPECT_FALSE(container->page()->editingGroupId());

    container->page()->handleCreateSidebarGroupOption();
    drain();
    const QString second = *container->page()->editingGroupId();
    section = container->page()->findChild<QWidget*>("sidebarSection:" + second);
    for (auto* edit : section->findChildren<QLineEdit*>())
        if (edit->isVisible()) field = edit;
    field->setText("Work");
    QTest::keyClick(field, Qt::Key_Return);
    drain();
    EXPECT_EQ(model->groupForIdentifier(Id::custom(second))->title, QString("Work"));
}

// A long column builds the rows of the groups that have come into view only, each group as
// tall as its rows stand once built; lists of a switched-off space stand nowhere.
TEST_F(SidebarWidgetsTest, ALongColumnBuildsTheGroupsAsTheyShowAtTheHeightTheirRowsTake) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    start();
    SidebarGroups groups{{Id::topItems(), {page(SidebarPageType::inbox)}}};
    std::vector<QStringList> paths;
    std::vector<Document> documents;
    for (int s = 0; s < 30; ++s) {
        SidebarGroup section{Id::custom(QStringLiteral("s%1").arg(s)), {}, true, QStringLiteral("Section %1").arg(s)};
        for (int i = 0; i < 5; ++i) {
            const QString id = QStringLiteral("L%1-%2").arg(s).arg(i);
            section.items.push_back(doc(id));
            paths.push_back({id, id + "-sub"});
            documents.push_back(row(id, id, i == 4 ? OwnerType::team : OwnerType::account, i == 4 ? "T" : "me"));
            documents.push_back(row(id + "-sub", id + " sub", i == 4 ? OwnerType::team : OwnerType::account, i == 4 ? "T" : "me"));
        }
        groups.push_back(section);
    }
    setGroups(groups);
    feed(chains(paths), documents);
    SidebarPage* page = show(600).page();
    const int built = page->builtGroups();
    EXPECT_GE(built, 1);
    EXPECT_LE(built, 3) << "a section of five lists with their sublists is 352 px high";
    EXPECT_EQ(page->tiles().size(), 1 + built * 10);
    // Built rows stand where the plan put them: each row's rows fill it exactly.
    for (QWidget* row : page->scrollView()->findChildren<QWidget*>()) {
        if (!row->objectName().startsWith("sidebarSectionRow:") || row->layout() == nullptr) continue;
        QWidget* rows = row->layout()->itemAt(0)->widget();
        EXPECT_EQ(rows->sizeHint().height(), row->height()) << row->objectName().toStdString();
    }
    page->jumpTo(5000);
    drain();
    EXPECT_GT(page->builtGroups(), built) << "scrolling down built the sections that came into view";
    EXPECT_LT(page->builtGroups(), 30);

    // Team T switched off: its lists fade and collapse out of every section over 300 ms, then go.
    page->jumpTo(0);
    spaces.add({"T"});
    drain();
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(std::chrono::milliseconds(16));
            drain();
        }
    };
    ASSERT_TRUE(tile("sidebarItem:L0-4-0"));
    frames(9);
    ASSERT_TRUE(tile("sidebarItem:L0-4-0"));
    const double half = tile("sidebarItem:L0-4-0")->shownFraction();
    EXPECT_GT(half, 0.1) << "under way";
    EXPECT_LT(half, 0.9);
    EXPECT_EQ(tile("sidebarItem:L0-4-0")->height(), int(std::lround(32 * half)));
    frames(20);
    QStringList shown;
    for (auto* t : page->tiles()) shown << t->objectName();
    EXPECT_TRUE(shown.contains("sidebarItem:L0-0-0"));
    EXPECT_FALSE(shown.contains("sidebarItem:L0-4-0")) << shown.join(", ").toStdString();
    EXPECT_FALSE(shown.contains("sidebarItem:L0-4-sub-1"));
    // Switched on again: they grow back in.
    spaces.add({});
    drain();
    ASSERT_TRUE(tile("sidebarItem:L0-4-0"));
    EXPECT_LT(tile("sidebarItem:L0-4-0")->height(), 32);
    frames(30);
    EXPECT_EQ(tile("sidebarItem:L0-4-0")->height(), 32);
    EXPECT_EQ(tile("sidebarItem:L0-4-0")->shownFraction(), 1.0);
    window.reset();
    container = nullptr;
}

// The open list's row in the active group scrolls into view, once, over the window's frames; in
// another group, or once shown, the column stays where the user left it.
TEST_F(SidebarWidgetsTest, TheActiveGroupsSelectedRowScrollsIntoViewOnce) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    start();
    auto [paths, documents] = standaloneLists(40, 10);  // one length: a row is selected by the route's prefix
    SidebarPage* page = show(400).page();
    const auto frames = [&] {
        for (int i = 0; i < 30; ++i) {
            clock.advance(std::chrono::milliseconds(16));
            drain();
        }
    };
    router.push(QStringLiteral("/lists/L45"));
    drain();
    frames();
    EXPECT_EQ(page->scrollOffset(), 0) << "no active group yet: the column stays";
    container->onActiveSidebarGroupNotification(ActiveSidebarGroupNotification{Id::standaloneList()});
    drain();
    frames();
    SidebarItemTile* shown = tile("sidebarItem:L45-0");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isSelected());
    const QRect inView(shown->mapTo(page->scrollView(), QPoint()), shown->size());
    EXPECT_GT(page->scrollOffset(), 0);
    EXPECT_TRUE(page->scrollView()->rect().contains(inView)) << inView.y();
    // Scrolled back by hand: a rebuild with the same row selected leaves the column there.
    page->jumpTo(0);
    documents[0].title = QStringLiteral("Renamed");
    documents.push_back(row("L50", "L50"));
    paths.push_back({"L50"});
    feed(chains(paths), documents);
    drain();
    frames();
    EXPECT_EQ(page->scrollOffset(), 0);
    // The column's animations run on this test's clock: the window goes first.
    window.reset();
    container = nullptr;
}

// A list to point out reaches the rows on the container's next build only, which takes it from
// the service: its rows show highlighted (not in Recent) and the column goes to its top.
TEST_F(SidebarWidgetsTest, AListToPointOutIsHighlightedOnceAndTheColumnGoesToTheTop) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    start();
    standaloneLists(40, 10);
    SidebarItemHighlightService highlight;
    container = new SidebarPageContainer(model, {&router, nullptr, &highlight}, {}, window.get());
    container->setGeometry(0, 0, 260, 400);
    window->resize(260, 400);
    window->show();
    drain();
    SidebarPage* page = container->page();
    page->jumpTo(600);
    highlight.updateHighlightedItemId("L12");
    drain();
    EXPECT_FALSE(tile("sidebarItem:L12-0") && tile("sidebarItem:L12-0")->isHighlighted()) << "not before the container builds again";
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(container, &enter);  // the pointer comes over the sidebar
    drain();
    EXPECT_FALSE(highlight.highlightedItemId()) << "taken from the service";
    // Easing out: about half-way through the 300 ms, two thirds of the way are behind (an
    // ease-in-out would stand about half-way).
    for (int i = 0; i < 9; ++i) {
        clock.advance(std::chrono::milliseconds(16));
        drain();
    }
    EXPECT_GT(page->scrollOffset(), 0);
    EXPECT_LT(page->scrollOffset(), 260);
    for (int i = 0; i < 21; ++i) {
        clock.advance(std::chrono::milliseconds(16));
        drain();
    }
    EXPECT_EQ(page->scrollOffset(), 0);
    ASSERT_TRUE(tile("sidebarItem:L12-0"));
    EXPECT_TRUE(tile("sidebarItem:L12-0")->isHighlighted());
    EXPECT_FALSE(tile("sidebarItem:L13-0")->isHighlighted());
    window.reset();
    container = nullptr;
}

TEST_F(SidebarWidgetsTest, DividersShowWhereThereIsMoreToScrollAndFloatingKeepsThePage) {
    start();
    auto [paths, documents] = standaloneLists(40);
    SidebarPage* page = show(400).page();
    ASSERT_GT(page->maxScrollOffset(), 0);
    EXPECT_FALSE(page->showTopDivider());
    EXPECT_TRUE(page->showBottomDivider());
    page->jumpTo(page->maxScrollOffset());
    EXPECT_TRUE(page->showTopDivider());
    EXPECT_FALSE(page->showBottomDivider());
    // The scroll indicator shows while the pointer is over the sidebar, at the column's end now.
    QEvent away(QEvent::Leave);
    QCoreApplication::sendEvent(container, &away);
    EXPECT_TRUE(page->scrollThumb().isEmpty());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(container, &enter);
    ASSERT_FALSE(page->scrollThumb().isEmpty());
    EXPECT_NEAR(page->scrollThumb().bottom(), page->scrollView()->height() - 2, 1);
    page->jumpTo(0);
    EXPECT_NEAR(page->scrollThumb().top(), 2, 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(container, &leave);
    EXPECT_TRUE(page->scrollThumb().isEmpty());
    page->jumpTo(120);

    repository->setVisible(false);  // auto-hide on: the sidebar floats
    drain();
    EXPECT_TRUE(model->autoHideSidebarEnabled());
    EXPECT_EQ(container->page(), page) << "the page survives the switch";
    EXPECT_EQ(page->scrollOffset(), 120) << "and keeps its scroll offset";
    // A change of the lists builds the column again at the same offset.
    documents[0].title = QStringLiteral("First");
    documents.push_back(row("L40", "L40"));
    paths.push_back({"L40"});
    feed(chains(paths), documents);
    drain();
    EXPECT_EQ(page->scrollOffset(), 120) << "a rebuild keeps the offset too";
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

TEST(SidebarRowDropZone, FourPixelsAtEachEdgeReorder) {
    const std::pair<double, SidebarRowDropZone> table[] = {
        {0, SidebarRowDropZone::top},      {4, SidebarRowDropZone::top},      {4.5, SidebarRowDropZone::middle},
        {16, SidebarRowDropZone::middle},  {27.5, SidebarRowDropZone::middle}, {28, SidebarRowDropZone::bottom},
        {32, SidebarRowDropZone::bottom},
    };
    for (const auto& [y, zone] : table) EXPECT_EQ(sidebarRowDropZone(y, 32), zone) << y;
}

TEST_F(SidebarWidgetsTest, AListDroppedOnARowsMiddleBecomesItsSublistAndNearItsEdgeReorders) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::standaloneList(), {doc("A")}}, {Id::standaloneList(), {doc("B")}},
               {Id::lastViewed(), {doc("A")}}});
    feed(chains({{"A"}, {"B"}}), {row("A", "A"), row("B", "B")});
    show();
    SidebarItemTile* a = tile("sidebarItem:A-0");
    SidebarItemTile* b = tile("sidebarItem:B-0");
    ASSERT_TRUE(a && b);
    const LocalDragData dragged = b->dragData();
    EXPECT_EQ(dragged, LocalDragData::document(DocumentLocation::sidebarGroup(Id::standaloneList()), "B"));
    EXPECT_FALSE(b->canDrop(dragged, SidebarRowDropZone::middle)) << "not onto its own row";
    EXPECT_FALSE(tile("sidebarPage:inbox")->canDrop(dragged, SidebarRowDropZone::middle)) << "a list only onto a list";

    a->drop(dragged, SidebarRowDropZone::middle);
    drain();
    ASSERT_EQ(sublistMoves.size(), 1u);
    EXPECT_EQ(sublistMoves[0], (SublistCall{"B", QString("A"), std::nullopt}));
    EXPECT_EQ(unstarred.back(), (std::pair<QString, std::optional<Id>>{"B", Id::standaloneList()})) << "its standalone group goes";

    a = tile("sidebarItem:A-0");  // the rows were built again after the change
    ASSERT_TRUE(a);
    a->drop(dragged, SidebarRowDropZone::bottom);
    drain();
    ASSERT_EQ(moves.size(), 1u) << "near the edge the row reorders";
    EXPECT_EQ(moves[0].afterItem, doc("A"));

    const auto task = LocalDragData::task(TaskLocation::document({"A"}), "t1");
    EXPECT_TRUE(tile("sidebarPage:inbox")->canDrop(task, SidebarRowDropZone::middle));
    for (auto* t : container->page()->tiles()) {
        if (t->objectName() == "sidebarItem:A") {
            EXPECT_FALSE(t->canDrop(dragged, SidebarRowDropZone::bottom)) << "nothing lands among Recent's rows";
        }
    }
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// A drop at a row's top edge lands after what stands above the row in its own region, however
// the widgets were made: the section's first row lands first in it, a sublist after its parent,
// a standalone list after the group before it.
TEST_F(SidebarWidgetsTest, ADropAtARowsTopEdgeLandsAfterWhatStandsAboveItInItsRegion) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox), page(SidebarPageType::today)}},
               {Id::custom("s1"), {doc("A"), doc("B")}, true, QString("Work")},
               {Id::standaloneList(), {doc("C")}},
               {Id::standaloneList(), {doc("D")}},
               {Id::standaloneList(), {doc("X")}}});
    feed(chains({{"A", "A1"}, {"B"}, {"C"}, {"D"}, {"X"}}),
         {row("A", "A"), row("A1", "A1"), row("B", "B"), row("C", "C"), row("D", "D"), row("X", "X")});
    show();
    const auto dragged = LocalDragData::document(DocumentLocation::sidebarGroup(Id::standaloneList()), "X");
    const auto x = doc("X");
    struct Case {
        QString row;
        std::optional<MoveCall> move;
        std::optional<SublistCall> sublist;
    };
    const Case table[] = {
        {"sidebarItem:A-0", MoveCall{x, Id::custom("s1"), Id::standaloneList(), std::nullopt, std::nullopt}, std::nullopt},
        {"sidebarItem:A1-1", std::nullopt, SublistCall{"X", QString("A"), AddSublistAnchor::aboveSublist("A1")}},
        {"sidebarItem:B-0", std::nullopt, SublistCall{"X", QString("A"), AddSublistAnchor::belowSublist("A1")}},
        {"sidebarItem:C-0", MoveCall{x, std::nullopt, Id::standaloneList(), std::nullopt, QString("s1")}, std::nullopt},
        {"sidebarItem:D-0", MoveCall{x, std::nullopt, Id::standaloneList(), doc("C"), QString("C")}, std::nullopt},
    };
    for (const auto& c : table) {
        moves.clear();
        sublistMoves.clear();
        SidebarItemTile* target = tile(c.row);
        ASSERT_TRUE(target) << c.row.toStdString();
        ASSERT_TRUE(target->canDrop(dragged, SidebarRowDropZone::top)) << c.row.toStdString();
        target->drop(dragged, SidebarRowDropZone::top);
        drain();
        if (c.move) {
            ASSERT_EQ(moves.size(), 1u) << c.row.toStdString();
            EXPECT_EQ(moves[0], *c.move) << c.row.toStdString();
        } else {
            EXPECT_TRUE(moves.empty()) << c.row.toStdString();
        }
        if (c.sublist) {
            ASSERT_EQ(sublistMoves.size(), 1u) << c.row.toStdString();
            EXPECT_EQ(sublistMoves[0], *c.sublist) << c.row.toStdString();
        } else {
            EXPECT_TRUE(sublistMoves.empty()) << c.row.toStdString();
        }
    }

    // The fixed pages take no list, and reorder among themselves.
    SidebarItemTile* inbox = tile("sidebarPage:inbox");
    EXPECT_FALSE(inbox->canDrop(dragged, SidebarRowDropZone::top));
    EXPECT_FALSE(tile("sidebarPage:today")->canDrop(dragged, SidebarRowDropZone::bottom));
    const auto today = LocalDragData::page(SidebarPageType::today, Id::topItems());
    EXPECT_FALSE(inbox->canDrop(today, SidebarRowDropZone::middle)) << "a page is never dropped onto a page";
    EXPECT_FALSE(tile("sidebarItem:A-0")->canDrop(today, SidebarRowDropZone::top)) << "nor into a section";
    inbox->drop(today, SidebarRowDropZone::top);
    drain();
    EXPECT_EQ(stored()[0].items, (std::vector<SidebarItem>{page(SidebarPageType::today), page(SidebarPageType::inbox)}));
    tile("sidebarPage:today")->drop(LocalDragData::page(SidebarPageType::today, Id::topItems()), SidebarRowDropZone::bottom);
    drain();
    EXPECT_EQ(stored()[0].items, (std::vector<SidebarItem>{page(SidebarPageType::today), page(SidebarPageType::inbox)})) << "after itself: no change";
    tile("sidebarPage:inbox")->drop(today, SidebarRowDropZone::bottom);
    drain();
    EXPECT_EQ(stored()[0].items, (std::vector<SidebarItem>{page(SidebarPageType::inbox), page(SidebarPageType::today)}));
}

// A list row's title shares its edit request: a row going away (its members first, its child
// widgets after) leaves the title a live notifier to let go of.
TEST(EditableLabelLifetime, TheEditRequestLivesAsLongAsTheLastOfItsHolders) {
    auto request = std::make_shared<SimpleNotifier>();
    const std::weak_ptr<SimpleNotifier> weak = request;
    EditableLabel::Props props;
    props.text = "Alpha";
    props.editRequest = request;
    auto label = std::make_unique<EditableLabel>(std::move(props));
    request.reset();  // the owner goes first
    ASSERT_FALSE(weak.expired());
    weak.lock()->notify();
    EXPECT_TRUE(label->isEditing());
    label.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(SidebarWidgetsTest, ARowGoesAwayWhileItsTitleIsBeingEdited) {
    start();
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("A")}}});
    feed(chains({{"A"}}), {row("A", "Alpha")});
    show();
    SidebarItemTile* a = tile("sidebarItem:A-0");
    a->triggerContextMenuEntry("Rename list");
    QPointer<EditableLabel> label = a->titleLabel();
    ASSERT_TRUE(label && label->isEditing());
    setGroups({{Id::topItems(), {}}});  // unstarred on another device
    drain();
    EXPECT_EQ(tile("sidebarItem:A-0"), a) << "held back while its title is edited";
    QTest::keyClick(label->lineEdit(), Qt::Key_Escape);
    drain();
    EXPECT_FALSE(label) << "the row and its title went once the edit ended";
    EXPECT_FALSE(tile("sidebarItem:A-0"));
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// The spaces menu builds its rows again as the teams and spaces arrive after it opened; Escape
// still closes it.
// The bottom bar's spaces menu in a window, over subjects for the teams, the switched-off spaces
// and the teams' avatar addresses.
struct SidebarSpacesMenu : ::testing::Test {
    kit::PublishSubject<std::vector<TeamModel>> teams;
    kit::PublishSubject<QSet<QString>> spaces;
    kit::PublishSubject<QString> avatar;
    QWidget window;
    zyn::PopoverButton* button = nullptr;

    void SetUp() override {
        window.resize(400, 600);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        auto* content = new QWidget(&window);
        content->setGeometry(0, 0, 400, 600);
        zyn::PopoverFocusBlocker(content);
        auto makeViewModel = [this] {
            SidebarMenuPopoverViewModel::Collaborators c;
            c.getAccountEmail = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
            c.isEmployee = [](const QString&) { return false; };
            c.watchTeamsForCurrentUser = [this] { return teams.stream(); };
            c.watchDisabledSpaces = [this] { return spaces.stream(); };
            c.setDisabledSpaces = [](QStringList) -> QCoro::Task<> { co_return; };
            c.watchTeamAvatarUrl = [this](QString) { return avatar.stream(); };
            return std::make_shared<SidebarMenuPopoverViewModel>(std::move(c));
        };
        QWidget* bar = makeSidebarBottomBar(makeViewModel, {}, content);
        bar->setGeometry(0, 540, 260, 56);
        window.show();
        QApplication::setActiveWindow(&window);
        button = bar->findChild<zyn::PopoverButton*>("com.quillane.toolbar.settings_page_button");
        ASSERT_TRUE(button);
        QTest::mouseClick(button->control(), Qt::LeftButton);
        drain();
        ASSERT_TRUE(button->isOpen());
    }
};

TEST_F(SidebarSpacesMenu, EscapeClosesTheMenuAfterItsRowsWereBuiltAgain) {
    teams.add({team("T")});
    spaces.add({});
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the old rows go, as the event loop would do
    auto* menu = window.findChild<QWidget*>("sidebarMenuPopover");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->findChild<QWidget*>("spaceToggle:T")) << "the rows were built again with the team";
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    drain();
    EXPECT_FALSE(button->isOpen());
}

// A team's row shows the group icon until the team's avatar address arrives, then the avatar
// with that photo.
TEST_F(SidebarSpacesMenu, ATeamRowShowsTheGroupIconUntilItsAvatarArrives) {
    teams.add({team("T")});
    spaces.add({});
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto leading = [&]() -> QWidget* {
        auto* menu = window.findChild<QWidget*>("sidebarMenuPopover");
        return menu ? menu->findChild<QWidget*>("sidebarMenuTeamLeading") : nullptr;
    };
    ASSERT_TRUE(leading());
    EXPECT_FALSE(leading()->findChild<UserAvatar*>()) << "no address yet: the group icon";
    EXPECT_EQ(leading()->size(), QSize(16, 16));
    avatar.add(QStringLiteral("https://example.invalid/t.png"));
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(leading());
    auto* shown = leading()->findChild<UserAvatar*>();
    ASSERT_TRUE(shown) << "the address arrived: the avatar";
    EXPECT_EQ(shown->props().user.photoUrl, QStringLiteral("https://example.invalid/t.png"));
    EXPECT_EQ(shown->content(), UserAvatar::Content::photo);
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// "New list" creates at once when the owner follows from the spaces; with the personal space
// off and two teams on it asks, and creates nothing until a team is picked.
TEST_F(SidebarWidgetsTest, NewListAsksForTheTeamOnlyWhenItCannotBeTold) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}});
    teams.add({team("A"), team("B")});
    spaces.add({});
    show();
    auto* button = container->findChild<QWidget*>("sidebarNewListButton");
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    drain();
    ASSERT_EQ(created.size(), 1u) << "the personal space is on: no question";
    EXPECT_EQ(created[0], DocumentOwner::effective(Owner{"me", OwnerType::account}));
    EXPECT_EQ(router.location().path, QString("/lists/new-list"));

    spaces.add({"personal_space"});
    drain();
    button = container->findChild<QWidget*>("sidebarNewListButton");
    QTest::mouseClick(button, Qt::LeftButton);
    drain();
    auto* popover = dynamic_cast<SelectDocumentOwnerPopover*>(window->findChild<QWidget*>("selectDocumentOwnerPopover"));
    ASSERT_TRUE(popover);
    EXPECT_EQ(created.size(), 1u) << "nothing is created while the team is asked for";
    ASSERT_EQ(popover->rows().size(), 2u);
    EXPECT_EQ(popover->rows()[1]->props().title, QString("Team B"));
    EXPECT_EQ(dynamic_cast<QLabel*>(popover->findChild<QWidget*>("selectDocumentOwnerFooter"))->text(), QString("+1 spaces hidden"));
    // The pointer leaves the sidebar for the popover: the header's buttons stay while it is open.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(container, &leave);
    EXPECT_TRUE(container->findChild<QWidget*>("sidebarListsHeaderControls")->isVisible());
    QTest::keyClick(popover, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    drain();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1], DocumentOwner::effective(Owner{"B", OwnerType::team}));
    EXPECT_EQ(kit::WindowContext::of(window.get()).overlay().routeCount(), 0) << "the popover closed";
    QCoreApplication::sendEvent(container, &leave);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(container->findChild<QWidget*>("sidebarListsHeaderControls")->isVisible()) << "closed, they follow the pointer again";
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// A drag over a row shows the insertion line at the edge it stands near, the drop highlight in
// the middle. Rows changed elsewhere meanwhile are built only once it leaves: a row built again
// under the pointer would lose the drop.
TEST_F(SidebarWidgetsTest, ADragOverARowShowsWhereItLandsAndHoldsTheRowsUntilItLeaves) {
    start();
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("A")}}, {Id::standaloneList(), {doc("B")}}});
    feed(chains({{"A"}, {"B"}}), {row("A", "Alpha"), row("B", "Beta")});
    show();
    SidebarItemTile* a = tile("sidebarItem:A-0");
    ASSERT_TRUE(a);
    QMimeData mime;
    mime.setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(tile("sidebarItem:B-0")->dragData().toJson())));
    QDragEnterEvent enter(QPoint(100, 16), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(a, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Near an edge the insertion line shows there; in the middle the drop highlight instead.
    const std::pair<int, std::optional<SidebarRowDropZone>> moves[] = {
        {2, SidebarRowDropZone::top}, {16, std::nullopt}, {30, SidebarRowDropZone::bottom}};
    for (const auto& [y, edge] : moves) {
        QDragMoveEvent move(QPoint(100, y), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a, &move);
        EXPECT_EQ(a->insertionEdge(), edge) << y;
        EXPECT_EQ(a->isDropTarget(), !edge) << y;
    }
    rows.add({row("A", "Renamed elsewhere"), row("B", "Beta")});
    drain();
    EXPECT_EQ(tile("sidebarItem:A-0"), a) << "held while the drag is over it";
    EXPECT_TRUE(container->page()->holdsRows());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(a, &leave);
    EXPECT_FALSE(a->insertionEdge());
    EXPECT_FALSE(a->isDropTarget());
    drain();
    EXPECT_FALSE(container->page()->holdsRows());
    ASSERT_TRUE(tile("sidebarItem:A-0"));
    EXPECT_EQ(tile("sidebarItem:A-0")->item().title, QString("Renamed elsewhere")) << "built once the drag left";
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// A drag the row takes, held over it for a second, opens a collapsed list's sublists, or else
// opens the row's page; a collapsed section's header opens the section after 500 ms, and a
// list dropped on it moves into the section.
TEST_F(SidebarWidgetsTest, DragsHeldOverARowOrACollapsedSectionOpenThemAfterTheirDelays) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}},
               {Id::custom("s"), {doc("C")}, false, QStringLiteral("Closed")},
               {Id::standaloneList(), {doc("P")}},
               {Id::standaloneList(), {doc("Q")}}});
    feed(chains({{"P", "P1"}, {"Q"}, {"C"}}), {row("P", "Parent"), row("P1", "Child"), row("Q", "Q"), row("C", "C")});
    model->setItemCollapsed(true, doc("P"));
    drain();
    show();
    const auto expansionOfP = [&] { return model->itemForStandaloneList("P")->expansion; };
    ASSERT_EQ(expansionOfP(), TreeNodeExpansion::collapsed);
    const auto mimeOf = [](const LocalDragData& data) {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(data.toJson())));
        return mime;
    };
    const auto holdOver = [&](QWidget* target, const QMimeData& mime, std::chrono::milliseconds held) {
        QDragEnterEvent enter(QPoint(100, 16), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(QPoint(100, 16), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        clock.advance(held);
        drain();
        return enter.isAccepted();
    };
    const auto leave = [&](QWidget* target) {
        QDragLeaveEvent left;
        QCoreApplication::sendEvent(target, &left);
        drain();
    };

    // A list over the collapsed parent's middle.
    const auto list = mimeOf(LocalDragData::document(DocumentLocation::sidebarGroup(Id::standaloneList()), "Q"));
    SidebarItemTile* parent = tile("sidebarItem:P-0");
    ASSERT_TRUE(parent);
    EXPECT_TRUE(holdOver(parent, *list, std::chrono::milliseconds(990)));
    EXPECT_EQ(expansionOfP(), TreeNodeExpansion::collapsed) << "not yet";
    clock.advance(std::chrono::milliseconds(20));
    drain();
    EXPECT_EQ(expansionOfP(), TreeNodeExpansion::expanded) << "held for a second";
    leave(parent);

    // A task held over Inbox opens it.
    const auto task = mimeOf(LocalDragData::task(TaskLocation::document("C"), "t1"));
    SidebarItemTile* inbox = tile("sidebarPage:inbox");
    ASSERT_TRUE(inbox);
    holdOver(inbox, *task, std::chrono::milliseconds(1010));
    EXPECT_EQ(router.location().path, QStringLiteral("/inbox"));
    leave(inbox);

    // The collapsed section's header: 500 ms, then the section opens.
    const auto header = [&]() -> QWidget* {
        auto* row = container->page()->scrollView()->findChild<QWidget*>("sidebarSectionRow:s");
        return row ? row->findChild<QWidget*>("sidebarSectionHeader") : nullptr;
    };
    ASSERT_TRUE(header());
    EXPECT_TRUE(holdOver(header(), *list, std::chrono::milliseconds(490)));
    EXPECT_FALSE(model->groupForIdentifier(Id::custom("s"))->isExpanded) << "not yet";
    clock.advance(std::chrono::milliseconds(20));
    drain();
    EXPECT_TRUE(model->groupForIdentifier(Id::custom("s"))->isExpanded);
    {
        QDragEnterEvent enter(QPoint(100, 16), Qt::MoveAction, list.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header(), &enter);
        EXPECT_FALSE(enter.isAccepted()) << "built again expanded: the section's rows take the lists";
    }

    // Closed again, a list dropped on the header moves into the section, with no place given.
    kit::startDetached(model->setGroupIsExpanded(Id::custom("s"), false));
    drain();
    ASSERT_TRUE(header());
    moves.clear();
    QDragEnterEvent enter(QPoint(100, 16), Qt::MoveAction, list.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header(), &enter);
    QDropEvent drop(QPointF(100, 16), Qt::MoveAction, list.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header(), &drop);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].item, doc("Q"));
    EXPECT_EQ(moves[0].toGroup, Id::custom("s"));
    EXPECT_EQ(moves[0].fromGroup, Id::standaloneList());
    EXPECT_FALSE(moves[0].afterItem);
}

// A section dragged by its header lands before the group whose header or first row's top half
// it is dropped on, after the group otherwise; never onto itself.
TEST_F(SidebarWidgetsTest, ASectionDraggedOntoAGroupLandsBeforeOrAfterIt) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}},
               {Id::custom("a"), {doc("A1")}, true, QStringLiteral("A")},
               {Id::custom("b"), {doc("B1")}, true, QStringLiteral("B")},
               {Id::standaloneList(), {doc("X")}}});
    feed(chains({{"A1"}, {"B1"}, {"X"}}), {row("A1", "A1"), row("B1", "B1"), row("X", "X")});
    show();
    const auto order = [&] {
        QStringList ids;
        for (const auto& record : model->customSidebarGroups()) ids << record.id;
        return ids;
    };
    ASSERT_EQ(order(), (QStringList{"a", "b", "X"}));
    const auto headerOf = [&](const QString& id) -> QWidget* {
        auto* row = container->page()->scrollView()->findChild<QWidget*>("sidebarSectionRow:" + id);
        return row ? row->findChild<QWidget*>("sidebarSectionHeader") : nullptr;
    };
    const auto dropSection = [&](const QString& id, QWidget* target, int y) {
        QMimeData mime;
        mime.setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(LocalDragData::sidebarGroup(id).toJson())));
        QDragEnterEvent enter(QPoint(100, y), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(QPoint(100, y), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        const bool accepted = move.isAccepted();
        QDropEvent drop(QPointF(100, y), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        if (accepted) QCoreApplication::sendEvent(target, &drop);
        else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(target, &leave);
        }
        drain();
        return accepted;
    };
    // B onto A's header, top half: before A, first of all.
    EXPECT_TRUE(dropSection("b", headerOf("a"), 4));
    EXPECT_EQ(order(), (QStringList{"b", "a", "X"}));
    // B onto the standalone X's row, bottom half: after X.
    EXPECT_TRUE(dropSection("b", tile("sidebarItem:X-0"), 28));
    EXPECT_EQ(order(), (QStringList{"a", "X", "b"}));
    // A onto a row inside B: after B.
    EXPECT_TRUE(dropSection("a", tile("sidebarItem:B1-0"), 8));
    EXPECT_EQ(order(), (QStringList{"X", "b", "a"}));
    // A onto X's row, top half: before X.
    EXPECT_TRUE(dropSection("a", tile("sidebarItem:X-0"), 4));
    EXPECT_EQ(order(), (QStringList{"a", "X", "b"}));
    // Onto itself, or among the fixed pages: refused.
    EXPECT_FALSE(dropSection("a", headerOf("a"), 28));
    EXPECT_FALSE(dropSection("a", tile("sidebarItem:A1-0"), 28));
    EXPECT_FALSE(dropSection("a", tile("sidebarPage:inbox"), 28));
    EXPECT_EQ(order(), (QStringList{"a", "X", "b"}));
}

// A row's menu holds the rows while it is open: a change from elsewhere meanwhile builds them
// only after it, and the entry picked acts on the row it was opened from.
// A finger held on a section's header opens the section's menu as a touch menu beside the lifted
// header (the press is no tap on the header, which stays open); its "Remove section" removes it.
TEST_F(SidebarWidgetsTest, AFingerHeldOnASectionsHeaderOpensTheSectionsMenuAsATouchMenu) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::EngineInstance engine;
    pageProps.engine = &engine;
    start();
    setGroups({{Id::topItems(), {}}, {Id::custom("s1"), {doc("A")}, true, QString("Work")}});
    feed(chains({{"A"}}), {row("A", "Alpha")});
    show();
    const auto headerOfWork = [&]() -> QWidget* {
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("sidebarSectionHeader")))
            if (w->parentWidget() && w->parentWidget()->objectName() == "sidebarSection:s1") return w;
        return nullptr;
    };
    QWidget* header = headerOfWork();
    ASSERT_TRUE(header);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QPoint at = header->mapTo(window.get(), QPoint(header->width() / 2, header->height() / 2));
    QPointingDevice* finger = QTest::createTouchDevice();
    QTest::touchEvent(window.get(), finger).press(0, at);
    clock.elapse(std::chrono::milliseconds(1000));
    QTest::touchEvent(window.get(), finger).release(0, at);
    clock.elapse(std::chrono::milliseconds(32));
    drain();
    auto overlay = zyn::drag_interaction::OverlayWidget::shownIn(window.get());
    ASSERT_TRUE(overlay) << "the header lifted";
    ASSERT_TRUE(overlay->menuStack());
    const auto levels = overlay->menuStack()->levels();
    ASSERT_EQ(levels.size(), 1u);
    QStringList titles;
    QPointF remove;
    for (const auto& row : levels[0].rows) {
        titles << row.title;
        if (row.title == "Remove section") remove = row.rect.center() + overlay->geometry().menu->rect.topLeft();
    }
    EXPECT_EQ(titles, (QStringList{"Create a new section", "Rename section", "Remove section"}));
    // Its preview: the header (not the whole section with its row) 50 narrower, with 4 beside it
    // and 8 above and below.
    ASSERT_GE(header->parentWidget()->height(), 2 * header->height());
    ASSERT_TRUE(overlay->geometry().preview);
    const QRectF preview = overlay->geometry().preview->rect;
    EXPECT_NEAR(preview.width() / preview.height(), double(header->width() - 50) / (header->height() + 16), 0.05);
    EXPECT_LT(preview.height(), header->parentWidget()->height());
    EXPECT_EQ(header->width(), header->parentWidget()->width()) << "the header stands as wide as it stood";
    EXPECT_TRUE(model->groupForIdentifier(Id::custom("s1"))->isExpanded) << "the hold was no tap on the header";

    QTest::touchEvent(window.get(), finger).press(0, overlay->widget()->mapTo(window.get(), remove.toPoint()));
    clock.elapse(std::chrono::milliseconds(40));
    QTest::touchEvent(window.get(), finger).release(0, overlay->widget()->mapTo(window.get(), remove.toPoint()));
    clock.elapse(std::chrono::milliseconds(400));
    drain();
    EXPECT_FALSE(zyn::drag_interaction::OverlayWidget::shownIn(window.get()));
    EXPECT_FALSE(SidebarGroupsExtension::customGroupIndex(stored(), "s1")) << "the section was removed";
}

// Recent's header folds and unfolds Recent by a click (its release); a finger held on it opens
// its menu ("Hide section") as a touch menu, and the hold folds nothing.
TEST_F(SidebarWidgetsTest, RecentsHeaderFoldsByAClickAndAFingerHeldOnItOpensItsMenu) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::EngineInstance engine;
    pageProps.engine = &engine;
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::lastViewed(), {doc("A")}}});
    feed(chains({{"A"}}), {row("A", "Alpha")});
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto header = [&] { return window->findChild<QWidget*>(QStringLiteral("sidebarRecentHeader")); };
    ASSERT_TRUE(header());
    const bool folded = !model->lastViewedExpanded();
    QTest::mousePress(header(), Qt::LeftButton, {}, QPoint(60, 16));
    drain();
    EXPECT_EQ(!model->lastViewedExpanded(), folded) << "the press alone does nothing";
    QTest::mouseRelease(header(), Qt::LeftButton, {}, QPoint(60, 16));
    drain();
    EXPECT_EQ(!model->lastViewedExpanded(), !folded) << "the click turned it";
    const bool before = model->lastViewedExpanded();

    const QPoint at = header()->mapTo(window.get(), QPoint(60, 16));
    QWidget* held = header();
    QPointingDevice* finger = QTest::createTouchDevice();
    QTest::touchEvent(window.get(), finger).press(0, at);
    // A list synced in just after the finger went down builds nothing under it meanwhile.
    clock.elapse(std::chrono::milliseconds(50));
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::lastViewed(), {doc("B"), doc("A")}}});
    feed(chains({{"A"}, {"B"}}), {row("A", "Alpha"), row("B", "Beta")});
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(header(), held) << "the held header stays";
    clock.elapse(std::chrono::milliseconds(950));
    QTest::touchEvent(window.get(), finger).release(0, at);
    clock.elapse(std::chrono::milliseconds(32));
    drain();
    auto overlay = zyn::drag_interaction::OverlayWidget::shownIn(window.get());
    ASSERT_TRUE(overlay) << "the header lifted";
    ASSERT_TRUE(overlay->menuStack());
    const auto levels = overlay->menuStack()->levels();
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels[0].rows.size(), 1u);
    EXPECT_EQ(levels[0].rows[0].title, "Hide section");
    EXPECT_EQ(model->lastViewedExpanded(), before) << "the hold was no tap";
    // Its preview: the header 50 narrower.
    ASSERT_TRUE(overlay->geometry().preview);
    const QRectF preview = overlay->geometry().preview->rect;
    EXPECT_NEAR(preview.width() / preview.height(), double(header()->width() - 50) / header()->height(), 0.05);
    overlay->hide();
    clock.elapse(std::chrono::milliseconds(400));
    drain();
}

// A finger held on the empty space below the sections opens its menu ("Create a new section") as
// a touch menu; a tap on the entry makes a section, its title in editing.
TEST_F(SidebarWidgetsTest, AFingerHeldBelowTheSectionsOpensTheCreateSectionMenu) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::EngineInstance engine;
    pageProps.engine = &engine;
    start();
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("A")}}});
    feed(chains({{"A"}}), {row("A", "Alpha")});
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* filler = window->findChild<QWidget*>(QStringLiteral("sidebarFiller"));
    ASSERT_TRUE(filler);
    ASSERT_GE(filler->height(), 40) << "the space below stands to the column's bottom";
    const QPoint at = filler->mapTo(window.get(), QPoint(filler->width() / 2, 20));
    QPointingDevice* finger = QTest::createTouchDevice();
    QTest::touchEvent(window.get(), finger).press(0, at);
    clock.elapse(std::chrono::milliseconds(1000));
    QTest::touchEvent(window.get(), finger).release(0, at);
    clock.elapse(std::chrono::milliseconds(32));
    drain();
    auto overlay = zyn::drag_interaction::OverlayWidget::shownIn(window.get());
    ASSERT_TRUE(overlay) << "the finger's hold opened a touch menu";
    ASSERT_TRUE(overlay->menuStack());
    const auto levels = overlay->menuStack()->levels();
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels[0].rows.size(), 1u);
    EXPECT_EQ(levels[0].rows[0].title, "Create a new section");
    EXPECT_TRUE(window->findChildren<QWidget*>(QStringLiteral("sidebarSectionHeader")).isEmpty()) << "the hold made nothing yet";
    const QPoint entry = overlay->widget()->mapTo(window.get(), (levels[0].rows[0].rect.center() + overlay->geometry().menu->rect.topLeft()).toPoint());
    QTest::touchEvent(window.get(), finger).press(0, entry);
    clock.elapse(std::chrono::milliseconds(40));
    QTest::touchEvent(window.get(), finger).release(0, entry);
    clock.elapse(std::chrono::milliseconds(400));
    drain();
    EXPECT_FALSE(zyn::drag_interaction::OverlayWidget::shownIn(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        drain();
        return !window->findChildren<QWidget*>(QStringLiteral("sidebarSectionHeader")).isEmpty();
    }, 3000)) << "a section was made";
}

// A finger held on a list's row and pulled away drags it: the lifted row turns into its content
// in a rounded box, as wide as the content and 12 after it, at most 300 (the picture window leaves
// the overlay's 12 of shadow room around it), the row's height; a long title is cut at 300.
TEST_F(SidebarWidgetsTest, ARowPulledByAFingerIsCarriedAsItsContentInABoxAtMost300Wide) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::EngineInstance engine;
    pageProps.engine = &engine;
    start();
    const QString longTitle = QString("A list whose title runs on ").repeated(4);
    setGroups({{Id::topItems(), {}}, {Id::custom("s1"), {doc("A"), doc("B")}, true, QString("Work")}});
    feed(chains({{"A"}, {"B"}}), {row("A", "Alpha"), row("B", longTitle)});
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QPointingDevice* finger = QTest::createTouchDevice();
    int id = 0;
    for (const char* name : {"sidebarItem:A-0", "sidebarItem:B-0"}) {
        SCOPED_TRACE(name);
        SidebarItemTile* t = tile(name);
        ASSERT_TRUE(t);
        const QPoint from = t->mapTo(window.get(), QPoint(60, t->height() / 2));
        QTest::touchEvent(window.get(), finger).press(id, from);
        clock.elapse(std::chrono::milliseconds(400));  // lifting, the long press recognised
        const QPoint pulled = from + QPoint(0, 50);
        QTest::touchEvent(window.get(), finger).move(id, pulled);
        clock.elapse(std::chrono::milliseconds(300));  // the turn into the drag picture, then the hand-over
        kit::TouchDrag* drag = kit::TouchDrag::current();
        ASSERT_NE(drag, nullptr) << "the pulled row is dragged";
        ASSERT_NE(drag->pictureWindow(), nullptr);
        const QSize picture = drag->pictureWindow()->size() - QSize(24, 24);
        EXPECT_EQ(picture.height(), t->height());
        if (QLatin1String(name) == QLatin1String("sidebarItem:B-0")) {
            EXPECT_EQ(picture.width(), 300) << "a long title is cut at 300";
        } else {
            EXPECT_LT(picture.width(), t->width() - 100) << "as wide as its short content, not the row";
            EXPECT_GT(picture.width(), t->titleLabel()->fontMetrics().horizontalAdvance("Alpha") + 12);
        }
        // Back on its own row and let go there: nothing moves.
        QTest::touchEvent(window.get(), finger).move(id, from);
        clock.elapse(std::chrono::milliseconds(50));
        QTest::touchEvent(window.get(), finger).release(id, from);
        clock.elapse(std::chrono::milliseconds(100));
        EXPECT_EQ(kit::TouchDrag::current(), nullptr);
        clock.elapse(std::chrono::milliseconds(1500));
        drain();
        ++id;
    }
    // The rows and their touch detectors go before the engine they follow.
    container = nullptr;
    window.reset();
}

TEST_F(SidebarWidgetsTest, ARowsMenuHoldsTheRowsWhileItIsOpen) {
    start();
    setGroups({{Id::topItems(), {}}, {Id::standaloneList(), {doc("A")}}});
    feed(chains({{"A"}}), {row("A", "Alpha")});
    show();
    SidebarItemTile* a = tile("sidebarItem:A-0");
    ASSERT_TRUE(a);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 16), a->mapToGlobal(QPoint(40, 16)));
    QCoreApplication::sendEvent(a, &event);
    auto* menu = window->findChild<zyn::desktop_menu::DrawnMenu*>();
    ASSERT_TRUE(menu) << "the app's drawn menu";
    EXPECT_EQ(menu->panel(0).rows.size(), 3u) << "Rename, Remove from favourites, Delete";
    rows.add({row("A", "Renamed elsewhere")});
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tile("sidebarItem:A-0"), a) << "not built again while its menu is open";
    EXPECT_TRUE(container->page()->holdsRows());
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);  // "Rename list"
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->titleLabel() && a->titleLabel()->isEditing(); }, 3000)) << "the entry acted on the row";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !container->page()->holdsRows(); }, 3000)) << "the rows go free once the menu has gone";
}

// Every entry of the sidebar's menus (a row's, a section's header, Recent's header, the space
// below the sections) carries an image the app draws: none is left with an empty icon column.
TEST_F(SidebarWidgetsTest, EveryEntryOfTheSidebarsMenusCarriesAnImageTheAppDraws) {
    start();
    setGroups({{Id::topItems(), {}},
               {Id::standaloneList(), {doc("A")}},
               {Id::custom("s1"), {doc("B")}, true, QString("Work")},
               {Id::lastViewed(), {doc("C")}}});
    feed(chains({{"A"}, {"B"}, {"C"}}), {row("A", "Alpha"), row("B", "Beta"), row("C", "Gamma")});
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Looked up each time: the rows may be built again once a menu has gone.
    const auto named = [&](const char* name, const char* parent = nullptr) -> QWidget* {
        for (QWidget* w : window->findChildren<QWidget*>(QLatin1String(name)))
            if (!parent || (w->parentWidget() && w->parentWidget()->objectName() == QLatin1String(parent))) return w;
        return nullptr;
    };
    const struct {
        const char* where;
        std::function<QWidget*()> widget;
        QStringList titles;
    } cases[] = {
        {"row", [&]() -> QWidget* { return tile("sidebarItem:A-0"); }, {"Rename list", "Remove from favorites", "Delete list"}},
        {"section header", [&] { return named("sidebarSectionHeader", "sidebarSection:s1"); }, {"Create a new section", "Rename section", "Remove section"}},
        {"Recent's header", [&] { return named("sidebarRecentHeader"); }, {"Hide section"}},
        {"below the sections", [&] { return named("sidebarFiller"); }, {"Create a new section"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget* widget = c.widget();
        ASSERT_TRUE(widget);
        const QPoint at(widget->width() / 2, std::max(1, std::min(widget->height() / 2, 10)));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        auto* menu = window->findChild<zyn::desktop_menu::DrawnMenu*>();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->panel(0).hasIcons);
        QStringList titles;
        for (const auto& element : menu->menuAt(0).children()) {
            titles << element->title().value_or(QString());
            ASSERT_TRUE(element->image()) << element->title().value_or(QString()).toStdString();
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            appMenuLook(window.get()).paintImage(painter, QRectF(0, 0, 16, 16), *element->image(), Qt::black);
            painter.end();
            int painted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
            EXPECT_GT(painted, 10) << element->title().value_or(QString()).toStdString() << " draws its image";
        }
        EXPECT_EQ(titles, c.titles);
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->findChild<zyn::desktop_menu::DrawnMenu*>(); }, 3000));
        drain();
    }
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// A title changed elsewhere is drawn again in the rows that show the list (in each group), which
// stay; a change of anything else builds the rows again.
TEST_F(SidebarWidgetsTest, ATitleChangedElsewhereIsRedrawnInItsRowsWhichStay) {
    start();
    setGroups({{Id::topItems(), {}}, {Id::custom("s1"), {doc("A")}, true, QString("Work")}, {Id::standaloneList(), {doc("A")}},
               {Id::standaloneList(), {doc("B")}}});
    feed(chains({{"A"}, {"B"}}), {row("A", "Alpha"), row("B", "Beta")});
    show();
    QList<SidebarItemTile*> rowsOfA;
    for (auto* t : container->page()->tiles())
        if (t->objectName() == "sidebarItem:A-0") rowsOfA << t;
    ASSERT_EQ(rowsOfA.size(), 2);
    rows.add({row("A", "Renamed elsewhere"), row("B", "Beta")});
    drain();
    QList<SidebarItemTile*> after;
    for (auto* t : container->page()->tiles())
        if (t->objectName() == "sidebarItem:A-0") after << t;
    EXPECT_EQ(after, rowsOfA) << "the rows stay";
    for (auto* t : after) {
        EXPECT_EQ(t->item().title, QString("Renamed elsewhere"));
        EXPECT_EQ(t->titleLabel()->text(), QString("Renamed elsewhere"));
    }
    rows.add({row("A", "Renamed elsewhere"), row("B", "Beta", OwnerType::team, "t1")});
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tile("sidebarItem:A-0"));
    EXPECT_FALSE(container->page()->tiles().contains(rowsOfA[0])) << "an owner's change builds the rows again";
    EXPECT_EQ(tile("sidebarItem:A-0")->item().title, QString("Renamed elsewhere"));
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// A drag resting near the column's bottom edge scrolls it on the window's timers, and stops
// when it leaves the row or drops.
TEST_F(SidebarWidgetsTest, ADragNearTheBottomEdgeScrollsTheColumnUntilItLeaves) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    start();
    standaloneLists(40);
    show(400);
    SidebarPage* page = container->page();
    ASSERT_GT(page->maxScrollOffset(), 0);
    ASSERT_EQ(page->scrollOffset(), 0);
    // The row under the viewport's bottom edge, 20 px above it.
    QWidget* viewport = page->scrollView();
    const QPoint near = viewport->mapToGlobal(QPoint(100, viewport->height() - 20));
    SidebarItemTile* under = nullptr;
    for (auto* t : container->page()->tiles())
        if (t->isVisible() && QRect(t->mapToGlobal(QPoint()), t->size()).contains(near)) under = t;
    ASSERT_TRUE(under);
    QMimeData mime;
    mime.setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(LocalDragData::document(DocumentLocation::sidebarSublist(), "X").toJson())));
    QDragEnterEvent enter(under->mapFromGlobal(near), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(under, &enter);
    QDragMoveEvent move(under->mapFromGlobal(near), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(under, &move);
    EXPECT_GT(container->page()->dragScroller()->step(), 0) << "55 px past the zone's edge";
    clock.advance(std::chrono::milliseconds(100));
    drain();
    const double scrolled = page->scrollOffset();
    EXPECT_GT(scrolled, 0) << "ten ticks scrolled it down";
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(under, &leave);
    clock.advance(std::chrono::milliseconds(100));
    drain();
    EXPECT_EQ(page->scrollOffset(), scrolled) << "stopped once the drag left";
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// The spaces menu's view model over collaborators that never answer: the button alone is tested.
std::shared_ptr<SidebarMenuPopoverViewModel> quietSpacesMenu() {
    SidebarMenuPopoverViewModel::Collaborators c;
    c.getAccountEmail = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    c.isEmployee = [](const QString&) { return false; };
    c.watchTeamsForCurrentUser = [] { return kit::Stream<std::vector<TeamModel>>::never(); };
    c.watchDisabledSpaces = [] { return kit::Stream<QSet<QString>>::never(); };
    c.setDisabledSpaces = [](QStringList) -> QCoro::Task<> { co_return; };
    c.watchTeamAvatarUrl = [](QString) { return kit::Stream<QString>::never(); };
    return std::make_shared<SidebarMenuPopoverViewModel>(std::move(c));
}

// The merged menu's button draws the spaces as orbiting avatars, one per space, with the
// overflow mark past five.
TEST_F(SidebarWidgetsTest, TheSpacesButtonOrbitsOneAvatarPerSpaceAndMarksMoreThanFive) {
    start();
    QWidget* bar = makeSidebarBottomBar(quietSpacesMenu, {}, window.get(), model);
    window->show();
    auto* orbit = bar->findChild<zyn::OrbitingAvatars*>();
    ASSERT_TRUE(orbit);
    EXPECT_EQ(orbit->currentLayouts().size(), 1u) << "the personal space alone";
    teams.add({team("A"), team("B")});
    drain();
    EXPECT_EQ(orbit->currentLayouts().size(), 3u);
    teams.add({team("A"), team("B"), team("C"), team("D"), team("E")});
    drain();
    EXPECT_EQ(orbit->currentLayouts().size(), 7u) << "six spaces and the overflow mark";
    teams.add({team("A"), team("B"), team("C"), team("D")});
    drain();
    EXPECT_EQ(orbit->currentLayouts().size(), 5u) << "five spaces: no mark";
}

// Each team's badge on the spaces button shows the team's picture: the photo once the window's
// image cache has it (a hidden avatar's own photo never faded in, so the badge stayed blank), the
// initials on the team's colour for a team without one.
TEST_F(SidebarWidgetsTest, TheSpacesButtonDrawsEveryTeamsBadge) {
    QTemporaryDir cacheFolder;
    zyn::ImageCacheConfig config;
    config.folder = cacheFolder.path() + "/images";
    const auto cache = std::make_shared<zyn::ImageCacheService>(config);
    provideImageCache(window.get(), cache);
    zyn::testing::TestImageServer photos([](const zyn::testing::ReceivedRequest&) {
        return zyn::testing::TestReply{.body = zyn::testing::pngOf(QColor(0xE0, 0x20, 0x20), {32, 32})};
    });
    start();
    QWidget* bar = makeSidebarBottomBar(quietSpacesMenu, {}, window.get(), model);
    window->show();
    auto* orbit = bar->findChild<zyn::OrbitingAvatars*>();
    ASSERT_TRUE(orbit);
    TeamModel pictured = team("A");
    pictured.avatarImageUrl = QString::fromLatin1(photos.url("/acme.png"));
    teams.add({pictured, team("B")});
    drain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !orbit->isAnimating(); }, 2000));
    const auto layouts = orbit->currentLayouts();
    ASSERT_EQ(layouts.size(), 3u);
    // The spaces in the button's order: the personal space in the middle, then the teams.
    const auto spaces = model->getModelsForSettingsButton();
    ASSERT_EQ(spaces.size(), 3u);
    std::size_t photoSlot = 0, initialsSlot = 0;
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        if (spaces[i].spaceId == "A") photoSlot = i;
        if (spaces[i].spaceId == "B") initialsSlot = i;
    }
    ASSERT_NE(photoSlot, 0u);
    ASSERT_NE(initialsSlot, 0u);
    // The pixels of a slot's middle and halfway to its edge, inside the button.
    const auto slotPixels = [&](std::size_t index) {
        const QImage shown = orbit->grab().toImage();
        const double ratio = shown.devicePixelRatio();
        const QRectF slot = layouts[index].rect;
        std::vector<QColor> pixels;
        for (const QPointF& offset : {QPointF(0, 0), QPointF(-0.25, 0), QPointF(0.25, 0), QPointF(0, -0.25), QPointF(0, 0.25)}) {
            const QPoint at = ((slot.center() + QPointF(offset.x() * slot.width(), offset.y() * slot.height())) * ratio).toPoint();
            if (shown.rect().contains(at)) pixels.push_back(shown.pixelColor(at));
        }
        return pixels;
    };
    const auto isPhoto = [](const QColor& c) { return c.alpha() > 240 && c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto pixels = slotPixels(photoSlot);
        return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), isPhoto);
    }, 10000)) << "the photo fills its badge";
    const auto initials = slotPixels(initialsSlot);
    ASSERT_FALSE(initials.empty());
    for (const QColor& c : initials) EXPECT_GT(c.alpha(), 240) << "the initials' badge is filled: " << c.name(QColor::HexArgb).toStdString();
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// A row pressed when the rows would be built again (a list's owner changed on another device,
// say) stays until its button is let go: the drag its press starts keeps its row. The rows are
// built then, also when the row never hears the release.
TEST_F(SidebarWidgetsTest, APressedRowStaysUntilItsButtonIsLetGo) {
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}}, {Id::standaloneList(), {doc("A")}}, {Id::standaloneList(), {doc("B")}}});
    feed(chains({{"A"}, {"B"}}), {row("A", "Alpha"), row("B", "Beta")});
    show();
    SidebarItemTile* pressed = tile("sidebarItem:B-0");
    ASSERT_TRUE(pressed);
    QTest::mousePress(pressed->tile(), Qt::LeftButton, {}, QPoint(100, 16));
    rows.add({row("A", "Alpha"), row("B", "Beta", OwnerType::team, "t1")});
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tile("sidebarItem:B-0"), pressed) << "the pressed row stays";
    QTest::mouseRelease(pressed->tile(), Qt::LeftButton, {}, QPoint(100, 16));
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tile("sidebarItem:B-0"));
    EXPECT_NE(tile("sidebarItem:B-0"), pressed) << "built once the button was let go";

    // A press whose release went elsewhere: the rows are built once no button is down.
    pressed = tile("sidebarItem:B-0");
    QTest::mousePress(pressed->tile(), Qt::LeftButton, {}, QPoint(100, 16));
    QWidget elsewhere;
    elsewhere.setGeometry(400, 0, 50, 50);
    elsewhere.show();
    QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    rows.add({row("A", "Alpha"), row("B", "Beta", OwnerType::team, "t2")});
    drain();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tile("sidebarItem:B-0") && tile("sidebarItem:B-0") != pressed;
    }, 3000));
}

}  // namespace
}  // namespace quillane::testing

namespace quillane::testing {
namespace {

// A section whose every list goes into a switched-off space fades and collapses its header out
// with its rows, then goes; switched on again, the header grows back in with them, and so does a
// standalone favourite of the space (its group starts 0 high, hidden by the column).
TEST_F(SidebarWidgetsTest, ASectionGoingHiddenFadesItsHeaderWithItsRows) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    start();
    setGroups({{Id::topItems(), {page(SidebarPageType::inbox)}},
               {Id::custom("s1"), {doc("A"), doc("B")}, true, QString("Team work")},
               {Id::standaloneList(), {doc("C")}}, {Id::standaloneList(), {doc("D")}}});
    feed(chains({{"A"}, {"B"}, {"C"}, {"D"}}),
         {row("A", "Alpha", OwnerType::team, "T"), row("B", "Beta", OwnerType::team, "T"), row("C", "Gamma"), row("D", "Delta", OwnerType::team, "T")});
    SidebarPage* page = show(600).page();
    const auto header = [&]() -> QWidget* {
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->objectName() == "sidebarSectionHeader" && w->parentWidget() && w->parentWidget()->objectName() == "sidebarSection:s1" &&
                w->isVisible())
                return w;
        return nullptr;
    };
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(std::chrono::milliseconds(16));
            drain();
        }
    };
    ASSERT_TRUE(header());
    const int full = header()->height();
    ASSERT_GT(full, 0);

    spaces.add({"T"});
    drain();
    frames(9);
    ASSERT_TRUE(header()) << "the header stays while it fades";
    EXPECT_GT(header()->height(), 0);
    EXPECT_LT(header()->height(), full) << "it collapses";
    auto* opacity = dynamic_cast<QGraphicsOpacityEffect*>(header()->graphicsEffect());
    ASSERT_TRUE(opacity);
    EXPECT_LT(opacity->opacity(), 1.0);
    frames(25);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(header()) << "the hidden section goes";
    EXPECT_TRUE(tile("sidebarItem:C-0"));
    EXPECT_FALSE(tile("sidebarItem:D-0")) << "a standalone favourite of the space goes too";

    spaces.add({});
    drain();
    frames(9);
    ASSERT_TRUE(header());
    EXPECT_GT(header()->height(), 0);
    EXPECT_LT(header()->height(), full) << "it grows back in";
    frames(30);
    ASSERT_TRUE(header());
    EXPECT_EQ(header()->height(), full);
    EXPECT_FALSE(header()->graphicsEffect()) << "fully in, drawn without the effect";
    ASSERT_TRUE(tile("sidebarItem:D-0"));
    EXPECT_TRUE(tile("sidebarItem:D-0")->isVisible());
    EXPECT_EQ(tile("sidebarItem:D-0")->height(), 32) << "the standalone favourite grew back in";
    window.reset();
    container = nullptr;
}

}  // namespace
}  // namespace quillane::testing
