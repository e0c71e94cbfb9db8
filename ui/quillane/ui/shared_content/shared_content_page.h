#pragma once

// The shared-content page: "Cancel", the pending task's title and "Create task" at the top; below
// them the task's header: its title to edit (a due date typed in it is recognised; "@" and "#"
// find nobody and no label here), its assignee, and the row of its list ("inbox"), due date and
// labels, each set through its popover, which gives the keyboard back to the title when it
// closes; under a shared link, the title of its page (the link itself until that is read). While
// the title is edited the page's action-bar overlay is handed the task's bar (its due date,
// assignee and labels, each opening its popover; the desktop's overlay shows none). Either button
// ends on the Inbox. A change of theme recolours the page where it stands, its background moving
// to the new colour over 200 ms.

#include "kit/json/json.h"
#include "kit/widgets/animated_value.h"
#include "ui/quillane/ui/shared_content/shared_content_view_model.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace zyn {
class ZynButton;
}

namespace quillane {

class AssigneeMetadataButton;
class DateTimeRecognizers;
class DueDateSelectionViewModel;
class LabelSelectionViewModel;
class TaskDetailsSubHeader;
class TaskTitleField;
class UserSelectionViewModel;

class SharedContentPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        SharedContentViewModel::Services viewModel;
        std::function<void(const QString& path)> push;
        // Whether a light switch above the page dims it (none is placed: never).
        std::function<bool()> dimmed;
        // The title's due dates, and the popovers' state.
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        std::function<std::shared_ptr<DueDateSelectionViewModel>()> makeDueDateViewModel;
        std::function<std::shared_ptr<UserSelectionViewModel>()> makeUsersViewModel;
        std::function<std::shared_ptr<LabelSelectionViewModel>()> makeLabelsViewModel;
    };

    SharedContentPage(Services services, QWidget* parent = nullptr);
    ~SharedContentPage() override;

    SharedContentViewModel& viewModel() const { return *model_; }
    // The probe's view: the pending title, its due, assignee and labels as the header shows them,
    // whether "Create task" shows, where the buttons are.
    kit::Json describe() const;
    // The background as drawn now (between two themes' while it moves).
    QColor shownBackground() const { return background_.value(); }
    // The bar handed to the overlay while the title is edited, or none.
    TaskActionBar* actionBar() const { return bar_; }

    static constexpr const char* kTitleTapGroup = "sharedContentTitle";

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void create();
    void makeHeader(QVBoxLayout* column);
    void focusTitle();
    void titleFocusChanged(bool focused);
    // Hands the overlay a bar of the pending task as it is now.
    void showActionBar();
    void hideActionBar();

    Services s_;
    std::shared_ptr<SharedContentViewModel> model_;
    zyn::ZynButton* cancel_ = nullptr;
    zyn::ZynButton* create_ = nullptr;
    QLabel* heading_ = nullptr;
    TaskTitleField* title_ = nullptr;
    AssigneeMetadataButton* assignee_ = nullptr;
    TaskDetailsSubHeader* subHeader_ = nullptr;
    QLabel* link_ = nullptr;
    kit::AnimatedValue<QColor> background_;
    QPointer<TaskActionBar> bar_;
    // What the bar shows was made from this task; its popover, while one is open.
    std::optional<TaskItemModel> barTask_;
    bool barPopoverOpen_ = false;
    bool shownOnce_ = false;
    bool creating_ = false;
    zyn::ChangeNotifier::ListenerId listener_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
