// The owner popover offscreen: its rows and footer by the spaces, and the keys.
#include "ui/quillane/ui/ownership/widgets/select_document_owner_popover.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace select_document_owner_popover_tests {
namespace {

// The name differs from the id, so a test can tell a row's title from the id that the callback
// receives.
TeamModel team(const QString& id) {
    TeamModel t;
    t.id = id;
    t.name = "Team " + id;
    return t;
}

// A themed window with the popover in it, shown and active. The popover is the window's child and
// is deleted with it. Its callback appends to chosen through this, so the object has to stay where
// it was built.
struct Shown {
    QWidget window;
    SelectDocumentOwnerPopover* popover = nullptr;
    QStringList chosen;
    explicit Shown(std::vector<TeamModel> owners, int hidden) {
        // Comes before the popover, whose captions look up the theme while they are being built.
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        popover = new SelectDocumentOwnerPopover({std::move(owners), hidden, [this](const QString& id) { chosen << id; }}, &window);
        // The window has no layout, so the popover is given its size by hand.
        popover->setGeometry(0, 0, 240, popover->sizeHint().height());
        window.resize(240, 300);
        window.show();
        // The focus checks need an active window: focusWidget() names the widget that has the
        // focus in the active one.
        QApplication::setActiveWindow(&window);
    }
    QStringList titles() const {
        QStringList names;
        for (auto* row : popover->rows()) names << row->props().title;
        return names;
    }
    // A null string stands for a missing footer, which is what the case with nothing hidden
    // expects.
    QString footer() const {
        auto* label = popover->findChild<QLabel*>("selectDocumentOwnerFooter");
        return label ? label->text() : QString();
    }
};

TEST(SelectDocumentOwnerPopover, RowsAndFooterBySpaces) {
    struct Case {
        const char* name;
        std::vector<TeamModel> owners;
        int hidden;
        QStringList titles;
        QString footer;
    };
    const Case cases[] = {
        {"two teams on", {team("A"), team("B")}, 1, {"Team A", "Team B"}, "+1 spaces hidden"},
        {"every team off", {}, 3, {}, "+3 spaces hidden"},
        {"nothing hidden", {team("A")}, 0, {"Team A"}, QString()},
    };
    for (const auto& c : cases) {
        Shown shown(c.owners, c.hidden);
        EXPECT_EQ(shown.titles(), c.titles) << c.name;
        EXPECT_EQ(shown.footer(), c.footer) << c.name;
        EXPECT_TRUE(shown.popover->findChild<QLabel*>()) << c.name << ": the header";
    }
}

TEST(SelectDocumentOwnerPopover, ArrowsMoveBetweenRowsAndEnterPicksTheFocusedTeam) {
    Shown shown({team("A"), team("B"), team("C")}, 1);
    EXPECT_TRUE(shown.popover->hasFocus()) << "the popover takes the focus when shown";
    // focusedRow() is -1 here: the key is used up but the callback does not run.
    QTest::keyClick(shown.popover, Qt::Key_Return);
    EXPECT_TRUE(shown.chosen.isEmpty()) << "no row has the focus yet: no team is picked";
    QTest::keyClick(shown.popover, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), shown.popover->rows()[0]);
    // From here the keys go to the focused row, so they arrive through eventFilter() and not
    // keyPressEvent(). Starting at row 0, the three presses ask for rows 1, 2 and 3, and the last
    // is held at 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), shown.popover->rows()[2]) << "the last row stays";
    // Up goes from row 2 to row 1, which is team B; the keypad's Enter then picks as Return does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(shown.chosen, QStringList{"B"});
    // The click runs the tile's onTap and not handleKey(), so it picks C whichever row had the
    // focus.
    QTest::mouseClick(shown.popover->rows()[2], Qt::LeftButton);
    EXPECT_EQ(shown.chosen, (QStringList{"B", "C"})) << "a click picks too";
}

}  // namespace
}  // namespace select_document_owner_popover_tests
}  // namespace quillane
