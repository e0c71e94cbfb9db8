/*
 * Drives a real DocumentMetadataButton in a test window under a fake clock, from its look to the
 * popover and back. The fixture's place wires the button to an in-memory document stream and
 * records its callbacks in chosen and closed. A press is a mouse click followed by settling the
 * clock, after which the tests look up the popover and check the records.
 */
#include "ui/quillane/ui/metadata_button/document_metadata_button.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/popovers/documents/view/document_selection_popover.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

bool buttonIsDashed(const MetadataButton* b) { return b->button()->props().style->plainVariant() == zyn::ZynButtonVariant::dashedOutline; }

Document listDocument(const QString& id, const QString& title, const QString& emoji) {
    Document d;
    d.id = id;
    d.title = title;
    d.emoji = emoji;
    return d;
}

// The order of the members matters: scope refers to clock, so clock is declared first and
// destroyed last.
class DocumentMetadataButtonTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    testing::PopoverTestWindow w{QSize(500, 600)};
    // The tests rely on this order: Trip is row 0 and Home is row 1.
    kit::BehaviorSubject<std::vector<Document>> documents{std::vector<Document>{listDocument("trip", "Trip", "🧳"), listDocument("home", "Home", "🏠")}};
    std::vector<std::optional<DocumentStub>> chosen;
    int closed = 0;

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)); }
    // Overwrites both callbacks and makeViewModel, so a test sets only the other props. The button
    // belongs to the opener's parent widget, which deletes it unless the test does so earlier.
    DocumentMetadataButton* place(DocumentMetadataButton::Props props) {
        props.onDocumentSelected = [this](const std::optional<DocumentStub>& stub) { chosen.push_back(stub); };
        props.onPopoverClosed = [this] { ++closed; };
        props.makeViewModel = [this] {
            DocumentSelectionViewModel::Services s;
            s.watchDocuments = [this] { return documents.stream(); };
            // No task parents and no sublist parent: the view model sees only the plain lists from
            // documents.
            s.watchTaskParents = [](QString) { return kit::Stream<std::vector<DocumentIdentifier>>::value({}); };
            s.watchSublistParent = [](QString) { return kit::Stream<std::optional<QString>>::value(std::nullopt); };
            return std::make_shared<DocumentSelectionViewModel>(std::move(s));
        };
        auto* button = new DocumentMetadataButton(std::move(props), w.opener->parentWidget());
        button->move(20, 80);
        // Nothing here lays the button out, so it needs its size set by hand before press can
        // click the centre of its box.
        button->resize(button->sizeHint());
        button->show();
        return button;
    }
    // Clicks the inner ZynButton, as a user would, instead of calling open. The clock is settled
    // before returning, so callers can look for the popover at once.
    void press(DocumentMetadataButton* button) {
        zyn::ZynButton* box = button->button()->button();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        testing::PopoverTestWindow::settle(clock);
    }
};

// The last case has an empty title yet expects a solid outline and an emoji: whether the button
// counts as empty depends on the document being absent, not on its title.
TEST_F(DocumentMetadataButtonTest, ShowsInboxTodayATaskOrTheListBehindItsEmoji) {
    const struct {
        const char* name;
        std::optional<DocumentStub> document;
        QString label, emoji;
        bool empty;
    } cases[] = {
        {"nothing chosen", std::nullopt, "Inbox", "", true},
        {"today", DocumentMetadataButton::todayStub(), "Today", "\U0001F4C5", false},
        {"a task", DocumentMetadataButton::taskStub("t1", "Call the plumber"), "Call the plumber", "\u2611\uFE0F", false},
        {"a list", DocumentStub{"trip", "Trip", "🧳"}, "Trip", "🧳", false},
        {"a list titled like nothing", DocumentStub{"x", "", "📋"}, "", "📋", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentMetadataButton* host = place({.document = c.document});
        MetadataButton* button = host->button();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->shownLabel(), c.label);
        EXPECT_EQ(buttonIsDashed(button), c.empty);
        auto* emoji = button->findChild<QWidget*>("documentMetadataEmoji");
        // An empty expected emoji means that the emoji widget must not exist at all, not that it
        // draws nothing.
        EXPECT_EQ(emoji != nullptr, !c.emoji.isEmpty());
        if (c.empty) {
            EXPECT_EQ(button->props().icon, std::optional<zyn::QuillaneIconData>(zyn::QuillaneIcons::inbox));
        }
        // Each case places its button at the same spot, so the previous one is removed first.
        delete host;
    }
    EXPECT_EQ(DocumentMetadataButton::todayStub().toString(), QString("DocumentStub{id: today, title: , emoji: \U0001F4C5}"));
}

TEST_F(DocumentMetadataButtonTest, ChoosingAListHandsItBackAndClearHandsBackNone) {
    DocumentMetadataButton* button = place({.document = DocumentStub{"trip", "Trip", "🧳"}});
    press(button);
    auto* popover = w.visible<DocumentSelectionPopover>();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->selection().model().isSelectedId("trip")) << "the chosen list is marked";
    // Row 1 is Home, a different list from the marked Trip.
    popover->selection().model().tapRow(1);
    testing::PopoverTestWindow::settle(clock);
    ASSERT_EQ(chosen.size(), 1u);
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(chosen[0]);
    EXPECT_EQ(chosen[0]->id, QString("home"));
    EXPECT_EQ(closed, 1);

    // Nobody called setValue after the first choice, so the button still holds Trip and the
    // popover opens with a selection that can be cleared.
    press(button);
    popover = w.visible<DocumentSelectionPopover>();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->selection().model().canClearSelection());
    popover->selection().model().config().onClear();
    testing::PopoverTestWindow::settle(clock);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_FALSE(chosen[1]) << "cleared: no list";
    EXPECT_EQ(closed, 2);
}

// Tries both ways in, a mouse click and a direct call of open, since the flag has to stop each of
// them.
TEST_F(DocumentMetadataButtonTest, ADisabledButtonOpensNothing) {
    DocumentMetadataButton* button = place({.enabled = false});
    press(button);
    EXPECT_EQ(w.visible<DocumentSelectionPopover>(), nullptr);
    button->open();
    testing::PopoverTestWindow::settle(clock);
    EXPECT_EQ(w.visible<DocumentSelectionPopover>(), nullptr);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace quillane
