#include "ui/quillane/ui/document/page/view/document_page.h"

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/ui/document/page/tests/document_fakes.h"
#include "ui/quillane/ui/document/page/view/ancestor_breadcrumbs.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace quillane::testing;

struct PageFixture {
    Fakes fakes;
    std::vector<QString> pushed;
    std::shared_ptr<DocumentViewModel> model;
    std::unique_ptr<DocumentPage> page;

    explicit PageFixture(const QString& id) {
        model = std::shared_ptr<DocumentViewModel>(fakes.open(id).release());
        DocumentPage::Services services;
        services.push = [this](const QString& path) { pushed.push_back(path); };
        page = std::make_unique<DocumentPage>(model, services);
        page->resize(720, 480);
        page->show();
    }
};

TEST(DocumentPage, ShowsEachStateAndTheListOnceItsTasksAreIn) {
    PageFixture f("L");
    EXPECT_EQ(f.page->stateView()->objectName(), QString("documentLoading"));
    f.fakes.rows["L"]->add(std::nullopt);
    f.fakes.loading.add(false);
    EXPECT_EQ(f.page->stateView()->objectName(), QString("documentNotFound"));
    f.fakes.rows["L"]->add(row("L", "Trip"));
    f.fakes.filtered.add({});
    ASSERT_EQ(f.page->stateView()->objectName(), QString("documentContent"));
    EXPECT_EQ(f.page->titleField()->controller().text().text(), QString("Trip"));
    auto* hint = f.page->findChild<QLabel*>("documentPrivateHint");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    f.fakes.subscribers.add({"bob"});
    EXPECT_FALSE(hint->isVisible()) << "a shared list is not private";
    f.fakes.disabled.add({DocumentViewModel::personalSpaceId});
    EXPECT_EQ(f.page->stateView()->objectName(), QString("documentSpaceDisabled"));
}

TEST(DocumentPage, TypingTheTitleSendsItOnceAfterTheDelay) {
    PageFixture f("L");
    f.fakes.rows["L"]->add(row("L", ""));
    f.fakes.filtered.add({});
    auto& controller = f.page->titleField()->controller();
    controller.setText(kit::editor::AttributedText(QStringLiteral("T")));
    controller.setText(kit::editor::AttributedText(QStringLiteral("Trip")));
    EXPECT_TRUE(f.fakes.titles.empty());
    f.fakes.clock.elapse(std::chrono::milliseconds(400));
    ASSERT_EQ(f.fakes.titles.size(), 1u);
    EXPECT_EQ(f.fakes.titles[0], std::make_pair(QString("L"), QString("Trip")));
}

TEST(DocumentPage, ABreadcrumbOpensItsList) {
    PageFixture f("C");
    f.fakes.rows["C"]->add(row("C"));
    f.fakes.filtered.add({});
    DocumentViewModel::Forest forest;
    forest.addNode("R");
    forest.addChild("R", "P");
    forest.addChild("P", "C");
    f.fakes.forest.add(forest);
    f.fakes.rowsByIds["R,P"]->add({row("R", "Home"), row("P", "Work")});
    AncestorBreadcrumbs* crumbs = f.page->breadcrumbs();
    ASSERT_TRUE(crumbs);
    ASSERT_EQ(crumbs->lastLayout().drawn.size(), 2u);
    const auto& work = crumbs->lastLayout().drawn[1];
    const QPoint at(static_cast<int>(work.x + work.width / 2), crumbs->height() / 2);
    QTest::mouseMove(crumbs, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), crumbs->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(crumbs, &move);
    EXPECT_EQ(crumbs->hoveredIndex(), 1);
    QTest::mouseRelease(crumbs, Qt::LeftButton, {}, at);
    EXPECT_EQ(f.pushed, std::vector<QString>{"/lists/P"});
}

}  // namespace
}  // namespace quillane
