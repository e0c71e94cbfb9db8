#include "ui/quillane/ui/popovers/metadata/metadata_buttons.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

bool dashed(const MetadataButton* b) { return b->button()->props().style->plainVariant() == zyn::ZynButtonVariant::dashedOutline; }

class MetadataButtonsTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    testing::PopoverTestWindow w{QSize(500, 600)};
    QStringList reports;

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)); }
    template <class B>
    B* place(B* button) {
        button->setParent(w.opener->parentWidget());
        button->move(20, 80);
        button->resize(button->sizeHint());
        button->show();
        return button;
    }
};

TEST_F(MetadataButtonsTest, EachShowsItsValueOrItsPlaceholderInADashedOutline) {
    const DueDate due{TaskDue::date(zyn::LocalDate(2031, 3, 4)), std::nullopt};
    User ada;
    ada.id = "ada";
    ada.firstName = "Ada";
    ada.lastName = "Lovelace";
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        QString label;
        bool empty;
        bool avatar;
    } cases[] = {
        {"no due date", [] { return new DueDateMetadataButton({}); }, "Due date", true, false},
        {"a due date", [due] { return new DueDateMetadataButton({.dueDate = due}); }, TaskDueFormatter::relativeDueString(due.due), false, false},
        {"no assignee", [] { return new AssigneeMetadataButton({}); }, "Assignee", true, false},
        {"an assignee", [ada] { return new AssigneeMetadataButton({.assignee = ada}); }, "Ada Lovelace", false, true},
        {"no labels", [] { return new LabelsMetadataButton({}); }, "Label", true, false},
        {"two labels in order", [] { return new LabelsMetadataButton({.labels = {"Work", "home"}}); }, "Work, home", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* host = place(c.make());
        auto* button = host->findChild<MetadataButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->shownLabel(), c.label);
        EXPECT_EQ(dashed(button), c.empty);
        EXPECT_EQ(button->findChild<UserAvatar*>() != nullptr, c.avatar);
        EXPECT_GE(host->width(), button->sizeHint().width());
        delete host;
    }
    EXPECT_NE(TaskDueFormatter::relativeDueString(due.due), "Due date");
}

TEST_F(MetadataButtonsTest, AValueChangedWhileShownChangesTheButton) {
    auto* labels = place(new LabelsMetadataButton({}));
    labels->setValue({"errand"});
    EXPECT_EQ(labels->button()->shownLabel(), "errand");
    EXPECT_FALSE(dashed(labels->button()));
    labels->setValue({});
    EXPECT_EQ(labels->button()->shownLabel(), "Label");
    EXPECT_TRUE(dashed(labels->button()));
    auto* assignee = place(new AssigneeMetadataButton({}));
    User bob;
    bob.id = "bob";
    bob.firstName = "Bob";
    assignee->setValue(bob);
    EXPECT_NE(assignee->button()->findChild<UserAvatar*>(), nullptr);
    assignee->setValue(std::nullopt);
    EXPECT_EQ(assignee->button()->shownLabel(), "Assignee");
}

TEST_F(MetadataButtonsTest, APressOpensTheLabelsPopoverWhoseChoiceComesBackAndThenTheCloseIsTold) {
    kit::BehaviorSubject<TitleSet> used{TitleSet{"errand", "home"}};
    LabelsMetadataButton::Props props;
    props.labels = {"home"};
    props.onLabelAdded = [this](const QString& l) { reports << "added " + l; };
    props.onLabelRemoved = [this](const QString& l) { reports << "removed " + l; };
    props.onLabelsCleared = [this] { reports << "cleared"; };
    props.onPopoverClosed = [this] { reports << "closed"; };
    props.makeViewModel = [&used] {
        LabelSelectionViewModel::Services s;
        s.watchLabels = [&used] { return used.stream(); };
        s.searchLabels = [](QString) -> QCoro::Task<TitleSet> { co_return TitleSet{}; };
        return std::make_shared<LabelSelectionViewModel>(std::move(s));
    };
    auto* button = place(new LabelsMetadataButton(std::move(props)));
    zyn::ZynButton* box = button->button()->button();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    testing::PopoverTestWindow::settle(clock);
    LabelsSelectionPopover* popover = w.visible<LabelsSelectionPopover>();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->selection().model().isSelectedId(QStringLiteral("home")));
    EXPECT_TRUE(reports.isEmpty());
    // "errand" is the first row: choosing it adds it, and the popover closes.
    popover->selection().model().tapRow(0);
    testing::PopoverTestWindow::settle(clock);
    EXPECT_EQ(w.visible<LabelsSelectionPopover>(), nullptr);
    EXPECT_EQ(reports, (QStringList{"added errand", "closed"}));
}

}  // namespace
}  // namespace quillane
