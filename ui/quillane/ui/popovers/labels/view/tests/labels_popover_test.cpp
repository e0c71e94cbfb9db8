/*
 * Checks the label view model on its own and then the popover around it. A shared fixture supplies
 * the labels in use from a subject and records each callback as a line of text, so one comparison
 * covers which callbacks ran, with what label and in what order. The popover tests add a window
 * and a fake clock, and work through the search field and the row model.
 */
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// The labels in use come from a subject; a search answers the ones containing the query, or
// fails for "fail".
struct LabelsFixture {
    // Three labels in this order; rows and expected lists below depend on it. The services refer
    // back to the fixture, so it must outlive the models made from it.
    kit::BehaviorSubject<TitleSet> used{TitleSet{"errand", "home", "Work"}};
    QStringList reports;

    LabelSelectionViewModel::Services services() {
        LabelSelectionViewModel::Services s;
        s.watchLabels = [this] { return used.stream(); };
        s.searchLabels = [this](QString query) -> QCoro::Task<TitleSet> { return search(used, std::move(query)); };
        return s;
    }
    static QCoro::Task<TitleSet> search(kit::BehaviorSubject<TitleSet>& used, QString query) {
        if (query == "fail") throw kit::StateError(QStringLiteral("search failed"));
        TitleSet found;
        // Relies on the subject handing its current value to a new listener at once, since the
        // result is returned directly afterwards.
        used.stream().listen([&](const TitleSet& all) {
            for (const QString& label : all)
                if (label.contains(query, Qt::CaseInsensitive)) found.insert(label);
        });
        co_return found;
    }
    void initialize(LabelSelectionViewModel& model, QStringList selected) {
        model.initialize([this](const QString& l) { reports << "deselected " + l; },
                         [this](const QString& l) { reports << "selected " + l; }, [this] { reports << "cleared"; }, selected);
    }
};

// "gone" is selected but not in use, so it shows how the list is joined: found labels first, then
// selected ones missing from them.
TEST(LabelSelectionViewModelTest, ListsTheFoundLabelsThenTheTasksOthersAndFollowsTheWatch) {
    LabelsFixture f;
    LabelSelectionViewModel model(f.services());
    f.initialize(model, {"home", "gone"});
    EXPECT_EQ(model.allLabels(), (QStringList{"errand", "home", "Work", "gone"}));
    // Only "home" and "Work" among the used labels contain an "o". "gone" contains one too, but is
    // listed because it is selected.
    kit::startDetached(model.searchLabels(QStringLiteral("o")));
    EXPECT_EQ(model.allLabels(), (QStringList{"home", "Work", "gone"})) << "the task's label no longer in use stays, at the end";
    kit::startDetached(model.searchLabels(QStringLiteral("fail")));
    EXPECT_EQ(model.allLabels(), (QStringList{"home", "Work", "gone"})) << "a failed search changes nothing";
    // A new value from the watch replaces the search result. "home" is no longer found, yet it
    // stays because it is selected, and moves behind "new".
    f.used.add(TitleSet{"new"});
    EXPECT_EQ(model.allLabels(), (QStringList{"new", "home", "gone"}));
    EXPECT_THROW(f.initialize(model, {}), kit::StateError);
}

// The padded " home " must match the selected "home" after trimming. Adding "errand" twice reports
// it twice but keeps it once in the selection, and blank texts report nothing. The second clearing
// finds nothing selected and adds no lines.
TEST(LabelSelectionViewModelTest, ChoicesToggleAddAndClear) {
    LabelsFixture f;
    LabelSelectionViewModel model(f.services());
    f.initialize(model, {"home", "Work"});
    model.onLabelSelected(QStringLiteral(" home "));
    model.onLabelSelected(QStringLiteral("errand"));
    model.onLabelSelected(QStringLiteral("   "));
    model.addNewLabel(QStringLiteral("errand"));
    model.addNewLabel(QString());
    EXPECT_EQ(f.reports, (QStringList{"deselected home", "selected errand", "selected errand"}));
    EXPECT_EQ(model.selectedLabels(), (QStringList{"Work", "errand"}));
    f.reports.clear();
    model.clearSelection();
    model.clearSelection();
    EXPECT_EQ(f.reports, (QStringList{"deselected Work", "deselected errand", "cleared"}));
}

TEST(LabelSelectionViewModelTest, DisposingEndsTheWatch) {
    LabelsFixture f;
    auto model = std::make_shared<LabelSelectionViewModel>(f.services());
    f.initialize(*model, {});
    int notified = 0;
    model->addListener([&] { ++notified; });
    model->dispose();
    f.used.add(TitleSet{"late"});
    EXPECT_EQ(notified, 0);
    // The list still holds the three first labels, which shows that the subscription itself ended
    // and not just the notifications.
    EXPECT_EQ(model->allLabels(), (QStringList{"errand", "home", "Work"}));
}

// The fixture and the clock are declared before the window and the task, so they are destroyed
// after them.
class LabelsPopoverTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    LabelsFixture f;
    testing::PopoverTestWindow w{QSize(500, 600)};
    std::optional<QCoro::Task<>> task;

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)); }
    LabelsSelectionPopover* open(QStringList selected) {
        LabelsSelectionPopover::Props props;
        props.selectedLabels = std::move(selected);
        props.onLabelSelected = [this](const QString& l) { f.reports << "selected " + l; };
        props.onLabelDeselected = [this](const QString& l) { f.reports << "deselected " + l; };
        props.onLabelsCleared = [this] { f.reports << "cleared"; };
        props.makeViewModel = [this] { return std::make_shared<LabelSelectionViewModel>(f.services()); };
        task.emplace(openLabelsSelectionPopover(w.opener, std::move(props)));
        settle();
        return popover();
    }
    void settle() { testing::PopoverTestWindow::settle(clock); }
    LabelsSelectionPopover* popover() const { return w.visible<LabelsSelectionPopover>(); }
    // Looks up the open popover at each call, so it may only be used while one is visible.
    QLineEdit* search() const { return testing::PopoverTestWindow::searchOf(popover()->selection()); }
    void type(const QString& text) {
        QTest::keyClicks(search(), text);
        settle();
    }
    void grab(const QString& name) { w.grab(name, QRect(0, 0, 260, 320)); }
};

TEST_F(LabelsPopoverTest, TheTypedTextBecomesALabelUnlessItIsOneExactly) {
    ASSERT_NE(open({"home"}), nullptr);
    // The same row model is read again after typing, so it has to survive the popover's rebuilds.
    // It belongs to the popover and is not touched once Enter has closed it.
    zyn::SelectionPopoverModel& rows = popover()->selection().model();
    EXPECT_EQ(rows.itemCount(), 3);
    EXPECT_TRUE(rows.isSelectedId(QStringLiteral("home")));
    grab(QStringLiteral("labels"));
    // The search ignores case and finds "Work", but the check for a new label compares exactly, so
    // "work" can still be added.
    type(QStringLiteral("work"));
    EXPECT_EQ(rows.itemCount(), 2) << "Work, and the task's home at the end";
    EXPECT_TRUE(rows.canAddNewItem()) << "a text differing in case only is another label";
    QTest::keyClick(search(), Qt::Key_Backspace);
    QTest::keyClick(search(), Qt::Key_Backspace);
    QTest::keyClick(search(), Qt::Key_Backspace);
    QTest::keyClick(search(), Qt::Key_Backspace);
    type(QStringLiteral("Work"));
    EXPECT_FALSE(rows.canAddNewItem());
    // One character is removed from "Work" and an "x" typed, which gives "Worx", a text no label
    // contains.
    QTest::keyClick(search(), Qt::Key_Backspace);
    type(QStringLiteral("x"));
    ASSERT_TRUE(rows.canAddNewItem());
    // Enter after typing takes the text as typed.
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    EXPECT_EQ(f.reports, QStringList{"selected Worx"});
    EXPECT_EQ(popover(), nullptr);
}

TEST_F(LabelsPopoverTest, ChoosingASelectedLabelRemovesItAndEnterOnABlankSearchChangesNothing) {
    open({"home"});
    // The field is still empty, so the submitted text is blank: the model ignores it and the
    // popover closes without a report.
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(f.reports.isEmpty());
    EXPECT_EQ(popover(), nullptr) << "a blank Enter only closes";
    open({"home"});
    // Row 1 is "home", the second of the three labels in use. It is selected, so choosing it
    // deselects it.
    popover()->selection().model().tapRow(1);
    settle();
    EXPECT_EQ(f.reports, QStringList{"deselected home"});
    EXPECT_EQ(popover(), nullptr);
}

TEST_F(LabelsPopoverTest, ClearRemovesEveryLabel) {
    open({"home", "Work"});
    ASSERT_TRUE(popover()->selection().model().canClearSelection());
    // Calls the configured callback directly, so this covers the model's reports and their order,
    // not the control that triggers it.
    popover()->selection().model().config().onClear();
    settle();
    EXPECT_EQ(f.reports, (QStringList{"deselected home", "deselected Work", "cleared"}));
}

// Zero asks for adding, one and three tell the singular from the plural.
TEST(LabelsTooltipTest, NamesAddingOrEditing) {
    EXPECT_EQ(labelsTooltip(0), QStringLiteral("Add label"));
    EXPECT_EQ(labelsTooltip(1), QStringLiteral("Edit label"));
    EXPECT_EQ(labelsTooltip(3), QStringLiteral("Edit labels"));
}

}  // namespace
}  // namespace quillane
