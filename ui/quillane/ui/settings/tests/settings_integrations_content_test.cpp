// The integrations tab in a themed window: a tile per stored integration in order with the line
// its accounts give, new rows shown in place, the route's integration marked, and Enter, Space or a
// click opening a tile (other keys do nothing).
#include "ui/quillane/ui/settings/settings_integrations_content.h"

#include "kit/async/behavior_subject.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Builds a row whose title differs from its id ("mail" gets "MAIL"), so a check on one cannot pass
// by reading the other.
IntegrationModel integration(const QString& id, std::int64_t accounts, const QString& description) {
    IntegrationModel m;
    m.id = id;
    m.title = id.toUpper();
    m.description = description;
    m.connectedAccounts = accounts;
    return m;
}

// Rows pushed into the subject pass through the model to the tiles, while the two callbacks carry
// the selected id in and the opened ids out.
class SettingsIntegrationsContentTest : public ::testing::Test {
protected:
    QWidget window;
    kit::BehaviorSubject<std::vector<IntegrationModel>> rows;
    // The model gets a function that returns the stream, not the rows themselves, so each later
    // rows.add() reaches it. The function reads rows through the fixture when it is called.
    std::shared_ptr<IntegrationsViewModel> model = std::make_shared<IntegrationsViewModel>([this] { return rows.stream(); });
    // A plain string that tells nobody when it changes: after setting it a test must call
    // content->showSelection() for the tiles to ask again.
    QString selected;
    QStringList opened;
    SettingsIntegrationsContent* content = nullptr;

    void SetUp() override {
        window.resize(900, 700);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
        // The model is already watching when the content is built, but no row has been added, so
        // every test starts with an empty list.
        model->watchIntegrations();
        SettingsIntegrationsContent::Services s;
        s.model = model;
        s.selectedId = [this] { return selected; };
        s.open = [this](const QString& id) { opened << id; };
        content = new SettingsIntegrationsContent(std::move(s), &window);
        window.layout()->addWidget(content);
        window.show();
    }
    // Gives each tile as "id:subtitle" in display order, for example "chat:1 account connected".
    // The tiles are asked for on each call, so the result is right even after the list has been
    // rebuilt.
    QStringList shown(bool selectedOnly = false) const {
        QStringList out;
        for (IntegrationTile* tile : content->tiles())
            if (!selectedOnly || tile->props().selected) out << tile->props().integration.id + ":" + tile->subtitle();
        return out;
    }
};

TEST_F(SettingsIntegrationsContentTest, EachTileTellsItsAccountsOrItsDescriptionAndNewRowsShowInPlace) {
    EXPECT_TRUE(content->tiles().empty()) << "the header alone until the list arrives";
    rows.add({integration("mail", 0, ""), integration("chat", 1, "Chat tasks"), integration("cal", 3, "Calendar"),
              integration("notes", 0, "Notes to tasks")});
    // With no accounts the line is the description, even when that is empty, as for mail. With
    // accounts the count wins over the description, in the singular for 1 and the plural for 3.
    EXPECT_EQ(shown(), (QStringList{"mail:", "chat:1 account connected", "cal:3 accounts connected", "notes:Notes to tasks"}));
    // Works on a copy of the current list and pushes it whole, since it is the add() that
    // announces a change.
    auto more = *rows.value();
    more.push_back(integration("docs", 2, ""));
    rows.add(more);
    EXPECT_EQ(shown().size(), 5);
    EXPECT_EQ(shown().last(), "docs:2 accounts connected");
}

TEST_F(SettingsIntegrationsContentTest, TheRoutesIntegrationIsMarkedAndTilesOpenByClickEnterOrSpace) {
    rows.add({integration("mail", 0, "Mail"), integration("chat", 1, "")});
    EXPECT_TRUE(shown(true).isEmpty());
    // The route's choice is made in two steps: the id changes first, then showSelection() makes
    // the tiles read it through selectedId.
    selected = "chat";
    content->showSelection();
    EXPECT_EQ(shown(true), QStringList{"chat:1 account connected"});
    // Its right edge: a red line two pixels wide, the selected fill left of it.
    IntegrationTile* chat = content->tiles().back();
    // Samples the tile as it is really painted, halfway down and so clear of the top and bottom
    // edges.
    const QImage painted = chat->grab().toImage();
    const int y = painted.height() / 2;
    EXPECT_EQ(painted.pixelColor(painted.width() - 1, y), QColor(0xF8, 0x4F, 0x39));
    EXPECT_EQ(painted.pixelColor(painted.width() - 2, y), QColor(0xF8, 0x4F, 0x39));
    // This sets the upper limit of the line. A line three pixels wide would pass the two checks
    // above and fail only here.
    EXPECT_NE(painted.pixelColor(painted.width() - 3, y), QColor(0xF8, 0x4F, 0x39));
    // An empty id matches no tile, so the mark must go away and not stay on the last one.
    selected.clear();
    content->showSelection();
    EXPECT_TRUE(shown(true).isEmpty());

    IntegrationTile* mail = content->tiles().front();
    QTest::mouseClick(mail, Qt::LeftButton, {}, mail->rect().center());
    EXPECT_EQ(opened, QStringList{"mail"});
    // Fetched again after the click, so the test does not depend on the tiles outliving an
    // opening.
    mail = content->tiles().front();
    mail->setFocus();
    QTest::keyClick(mail, Qt::Key_A);
    EXPECT_EQ(opened.size(), 1) << "another key does nothing";
    QTest::keyClick(mail, Qt::Key_Space);
    QTest::keyClick(mail, Qt::Key_Return);
    // One entry each from the click, Space and Return, and none from the A key.
    EXPECT_EQ(opened, (QStringList{"mail", "mail", "mail"}));
}

}  // namespace
}  // namespace quillane
