// The All lists page over a view model fed by subjects: its rows in tree order, a fold through
// the chevron, a star, and New list opening the new list.
#include "ui/quillane/ui/all_lists/all_lists_page.h"

#include "kit/async/publish_subject.h"
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace all_lists_page_tests {
namespace {

using Forest = zyn::OrderedChildrenForest<QString>;

void drain() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

ShareableDocumentModel list(const QString& id, const QString& title, const QString& emoji = {}) {
    ShareableDocumentModel d;
    d.id = id;
    d.title = title;
    d.emoji = emoji;
    d.authorId = "me";
    d.owner = Owner{"me", OwnerType::account};
    return d;
}

class AllListsPageTest : public ::testing::Test {
protected:
    QWidget window;
    kit::PublishSubject<Forest> forest;
    kit::PublishSubject<std::vector<ShareableDocumentModel>> documents;
    kit::PublishSubject<QSet<QString>> starred;
    QStringList pushed, calls;
    AllListsPage* page = nullptr;
    std::function<std::unique_ptr<EducationalBannerController>()> makeBanner;

    void start(bool dark) {
        window.resize(700, 520);
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                           dark ? zyn::Brightness::dark : zyn::Brightness::light));
        AllListsViewModel::Services s;
        s.accountId = [] { return QStringLiteral("me"); };
        s.watchDocumentsForest = [this] { return forest.stream(); };
        s.watchDocuments = [this] { return documents.stream(); };
        s.watchStarredIds = [this] { return starred.stream(); };
        s.star = [this](QString id) -> QCoro::Task<> { calls << "star " + id; co_return; };
        s.unstar = [this](QString id) -> QCoro::Task<> { calls << "unstar " + id; co_return; };
        s.createNewDocument = [](DocumentOwner) -> QCoro::Task<QString> { co_return QStringLiteral("fresh"); };
        s.makeBannerController = makeBanner;
        AllListsPage::Services services;
        services.viewModel = std::make_shared<AllListsViewModel>(std::move(s));
        services.push = [this](const QString& path) { pushed << path; };
        page = new AllListsPage(std::move(services), &window);
        page->setGeometry(0, 0, 700, 520);
        window.show();
        Forest f;
        for (const char* id : {"G", "M", "W"}) f.addNode(id);
        f.addChild("G", "M");
        forest.add(f);
        documents.add({list("G", "Groceries", "🛒"), list("M", "Milk", "🥛"), list("W", "Work", "💼")});
        starred.add({"W"});
        drain();
    }
    QStringList shown() const {
        QStringList out;
        for (const auto& row : page->rows()) out << QStringLiteral("%1:%2").arg(row.id).arg(row.level);
        return out;
    }
    void TearDown() override { delete page; }
};

// The page's title takes the appearance switched while the page shows: in the dark one it is
// drawn in the dark scheme's text colour, not left in the light one's on the dark card.
TEST_F(AllListsPageTest, TheTitleFollowsTheAppearanceSwitchedWhileThePageShows) {
    start(false);
    auto* title = page->findChild<QLabel*>(QStringLiteral("allListsTitle"));
    ASSERT_TRUE(title);
    const auto light = zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light);
    const auto dark = zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark);
    ASSERT_NE(light.colorScheme().textPrimary, dark.colorScheme().textPrimary);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), light.colorScheme().textPrimary);
    zyn::QuillaneTheme::provide(&window, dark);
    drain();
    EXPECT_EQ(title->palette().color(QPalette::WindowText), dark.colorScheme().textPrimary);
}

// The page's banner listens to the view model's banner controller, which goes when the page
// disposes the view model: the banner view must be gone by then (it unlistens as it goes; after,
// it would reach a freed controller).
TEST_F(AllListsPageTest, TheBannerViewGoesBeforeTheControllerItListensTo) {
    struct Witness {
        QPointer<EducationalBanner>* banner;
        std::optional<bool>* bannerAliveAtControllerEnd;
        ~Witness() { *bannerAliveAtControllerEnd = !banner->isNull(); }
    };
    QPointer<EducationalBanner> banner;
    std::optional<bool> bannerAlive;
    kit::PublishSubject<bool> dismissed;
    makeBanner = [&] {
        // Held by the controller alone: it ends with the controller.
        auto witness = std::shared_ptr<Witness>(new Witness{&banner, &bannerAlive});
        return std::make_unique<EducationalBannerController>(
            dismissed.stream(), [witness]() -> QCoro::Task<> { co_return; }, [](QString) -> QCoro::Task<> { co_return; });
    };
    start(false);
    dismissed.add(false);
    drain();
    banner = page->findChild<EducationalBanner*>();
    ASSERT_TRUE(banner) << "the page shows its banner";
    delete std::exchange(page, nullptr);
    ASSERT_TRUE(bannerAlive.has_value()) << "the page's disposal ends the banner controller";
    EXPECT_FALSE(*bannerAlive) << "the banner view outlived the controller it listens to";
}

TEST_F(AllListsPageTest, RowsFoldThroughTheChevronStarAndNewListOpensTheNewList) {
    start(qEnvironmentVariable("QUILLANE_TEST_DARK") == u"1");
    ASSERT_EQ(shown(), (QStringList{"G:0", "M:1", "W:0"}));
    const DocumentListTile* groceries = page->tileOf("G");
    ASSERT_NE(groceries, nullptr);
    ASSERT_NE(page->tileOf("M"), nullptr);
    EXPECT_TRUE(page->tileOf("M")->isVisible());
    EXPECT_GT(page->tileOf("M")->mapTo(page, QPoint()).y(), groceries->mapTo(page, QPoint()).y()) << "the sublist under its parent";
    if (const QString folder = qEnvironmentVariable("QUILLANE_TEST_SHOTS"); !folder.isEmpty())
        window.grab().save(folder + (qEnvironmentVariable("QUILLANE_TEST_DARK") == u"1" ? "/all-lists-page-dark.png" : "/all-lists-page-light.png"));

    // A press where the chevron is drawn reaches what stands there, as the pointer's would.
    const QPoint chevron(int(groceries->leadingWidth()) - 12, 20);
    QWidget* under = const_cast<DocumentListTile*>(groceries)->childAt(chevron);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(groceries, chevron));
    drain();
    EXPECT_EQ(shown(), (QStringList{"G:0", "W:0"})) << "the fold hides the sublist";

    const DocumentListTile* work = page->tileOf("W");
    ASSERT_NE(work, nullptr);
    QTest::mouseClick(work->star(), Qt::LeftButton);
    drain();
    EXPECT_EQ(calls, QStringList{"unstar W"}) << "a starred list's star unpins it";

    QTest::mouseClick(const_cast<DocumentListTile*>(work), Qt::LeftButton, {}, QPoint(work->width() / 2, work->height() / 2));
    drain();
    ASSERT_NE(page->newListButton(), nullptr);
    QTest::mouseClick(page->newListButton(), Qt::LeftButton);
    drain();
    EXPECT_EQ(pushed, (QStringList{"/lists/W", "/lists/fresh"}));
}

// A row that stays as it was keeps its view while another row changes (a press on it is not
// lost to a view being replaced); the row whose star changed keeps its view too, and its star
// fades to the new state.
TEST_F(AllListsPageTest, UnchangedRowsKeepTheirViewsWhileAnotherRowChanges) {
    start(false);
    QPointer<DocumentListTile> groceries = const_cast<DocumentListTile*>(page->tileOf("G"));
    const DocumentListTile* work = page->tileOf("W");
    ASSERT_TRUE(groceries && work);
    EXPECT_TRUE(work->showsStarred());
    starred.add({});
    drain();
    ASSERT_NE(page->tileOf("W"), nullptr);
    EXPECT_FALSE(page->tileOf("W")->showsStarred());
    EXPECT_FALSE(page->tileOf("W")->starToggle()->props().value);
    EXPECT_EQ(page->tileOf("W"), work) << "Work keeps its view, and its star";
    EXPECT_EQ(page->tileOf("G"), groceries.data()) << "Groceries keeps its view while Work's star changes";
    EXPECT_TRUE(groceries->isVisible());
    EXPECT_TRUE(work->isVisible());
}

}  // namespace
}  // namespace all_lists_page_tests
}  // namespace quillane
