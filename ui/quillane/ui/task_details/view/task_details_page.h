#pragma once

// The task details page beside a list, scrolling as one: the collapsing toolbar (a close button
// while the page sits beside another, the more-options button; the task's title once the header
// has scrolled away) with the header as its expanding content (the completion checkbox, the title
// saved 400 ms after the last key through the engine's title saver, the sub header), the notes,
// then who created the task, who has access to it and the conversation at the page's end; the
// message box over the page's bottom (blurred behind while the page goes on under it).
// A task that is missing or deleted shows a not-found text, and the page comes back when the task
// does. The notes' editor, when there is one, offers the AI writer's buttons in the toolbar before
// more options. Keys: Escape leaves the title for the page, a second one closes the page; Ctrl+D
// completes or reopens the task.
//
// More options: "Subscribe" or "Unsubscribe", "Print task", "Copy link" (the task's web link on the
// clipboard as plain text), "Mark all incomplete" (after its dialog) and "Delete task" (after
// "Delete this task?" when the task has notes). The delete is started before the page closes, so
// nothing of it runs on a closed page.

#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/quillane/ui/task_details/task_details_values.h"
#include "ui/quillane/ui/task_details/task_title_saver.h"
#include "ui/quillane/ui/message/view/messages_section.h"
#include "ui/quillane/ui/task_details/view/task_details_toolbar_links.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QVBoxLayout;
class QLabel;

namespace kit {
template <class T>
class AnimatedValue;
class BackdropBlur;
}
namespace kit::editor {
class DocumentEditorView;
}
namespace kit::sliver {
class Sliver;
class SliverScrollView;
}
namespace zyn {
class MutableSliverPageCardToolbar;
}

namespace quillane {

class ErrorIndicator;

class DueDateSelectionViewModel;
class LabelSelectionViewModel;
class TaskActionBar;
class MessageInputField;
class MessageInputFieldViewModel;
class TaskDetailsMoreOptionsButton;
class TaskDetailsSubHeader;
class TaskDetailsViewModel;
class TaskTitleField;
class DateTimeRecognizers;
class UserSelectionViewModel;
struct TaskDetailsOption;

class TaskDetailsPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QString taskId;
        // What takes the keyboard once the task shows (the route's "autofocus").
        TaskDetailsAutofocus autofocus = TaskDetailsAutofocus::root;
        // A new one per page: the page initialises it with the task id and disposes it after the
        // notes' editor is gone.
        std::shared_ptr<TaskDetailsViewModel> viewModel;
        std::shared_ptr<TaskTitleSaver> titleSaver;
        std::function<QCoro::Task<>(QString, bool)> setCompleted;
        // Played when the checkbox or Ctrl+D completes or reopens the task.
        std::function<void(bool completed)> onCheckboxSound;
        // The close button shows only while the page sits beside another; `close` pops it.
        bool showClose = true;
        std::function<void()> close;
        // The task's title as it is shown (the window title follows it).
        std::function<void(const QString& title)> onTitleShown;
        std::function<QCoro::Task<>(QString)> subscribe;
        std::function<QCoro::Task<>(QString)> unsubscribe;
        // Opens the print page; a failure comes back through the message callback.
        std::function<QCoro::Task<>(QString, std::function<void(const QString& message)>)> print;
        std::function<void(const QString& message)> showError;
        std::function<QString(QString)> taskLink;
        std::function<QCoro::Task<>(QString)> markSubtasksIncomplete;
        std::function<QCoro::Task<>(QStringList ids, QString origin)> deleteTasks;
        ConfirmationDialog::Services confirmations;
        // The sub header: opening a parent, and the metadata the buttons change.
        std::function<void(const TaskParentModel& parent)> openParent;
        std::function<QCoro::Task<>(QString, std::optional<DueDate>)> changeDueDate;
        std::function<QCoro::Task<>(QString, std::optional<ReminderOffset>)> changeReminder;
        std::function<QCoro::Task<>(QString, std::optional<User>)> changeAssignee;
        std::function<QCoro::Task<>(QString, QString)> addLabel;
        std::function<QCoro::Task<>(QString, QString)> removeLabel;
        std::function<QCoro::Task<>(QString)> clearLabels;
        std::function<std::shared_ptr<DueDateSelectionViewModel>()> makeDueDateViewModel;
        std::function<std::shared_ptr<UserSelectionViewModel>()> makeUsersViewModel;
        std::function<std::shared_ptr<LabelSelectionViewModel>()> makeLabelsViewModel;
        HourCycle hourCycle = HourCycle::twentyFour;
        // The notes' editor, made once under the sub header (`dark`: the theme's brightness;
        // `onPushRejected`: for a change of the notes the server refused; `onViewShown`: its
        // document's view once made, which then scrolls with the page); none: no notes.
        std::function<QWidget*(QWidget* parent, bool dark, std::function<void()> onPushRejected,
                               std::function<void(kit::editor::DocumentEditorView*)> onViewShown)>
            makeNotes;
        // The notes turned to the other brightness where they stand: their view made again over
        // the contents they hold (it is told through `onViewShown`), so nothing of them is
        // missing meanwhile. False, or none: the notes are made again, and until their contents
        // have come (a few frames) the page shows none.
        std::function<bool(QWidget* notes, bool dark)> restyleNotes;
        // A press under the notes: the caret at the end of their last line.
        std::function<void(QWidget* notes)> focusNotesEnd;
        // The AI writer's buttons for the notes' editor just made (they write into those notes),
        // shown in the toolbar before more options; none, or none made: no buttons.
        std::function<QWidget*(QWidget* notes)> makeWriterButtons;
        // The title's due dates recognised while typing.
        std::shared_ptr<DateTimeRecognizers> recognizers;
        // The toolbar's favicon of the title's last link and the source app's button.
        TaskDetailsToolbarLinks::Props links;
        // The conversation's texts (their links and mentions).
        // (The page gives it the task id and the deletion.)
        MessagesSection::Props messages;
        // The message box's people and mentions: a new one per page.
        std::function<std::shared_ptr<MessageInputFieldViewModel>()> makeInputViewModel;
        // The route path under which the page registers its compact layout's bottom bar (none:
        // no bar), and what puts a new line of a block type before the first line of the notes.
        std::optional<QString> bottomBarPath;
        std::function<void(QWidget* notes, BlockType type)> addNotesLine;
        // The bar's talk: the dictation into the task's notes in the window of `context`, growing
        // from the button (window coordinates).
        std::function<void(QWidget* context, QRectF button)> openTalk;
    };
    static constexpr const char* kDeleteOrigin = "TaskDetailsPage/context menu";
    // The tap group of the title and its floating bar.
    static constexpr const char* kTitleTapGroup = "taskDetailsTitle";
    // The red badge of a refused change of the notes.
    static constexpr const char* kNotesRefused = "Could not apply your changes - sorry about that.";
    // The header's content (checkbox and title, sub header): at most this wide, inset from the left.
    static constexpr int kHeaderMaxWidth = 670;
    static constexpr int kHeaderInset = 28;
    // The lines under the notes (who made the task, who has access) stand this far in from the
    // page's sides; the conversation's rows stand kChatInset in.
    static constexpr int kFooterInset = 28, kChatInset = 24;
    // The notes' text stands this far in, just before the title; the notes' editor brings the
    // lines' gutter of 52 (their handles and "+") inside it.
    static constexpr int kNotesTextInset = 60, kNotesGutter = 52;

    TaskDetailsPage(Services services, QWidget* parent);
    ~TaskDetailsPage() override;

    TaskTitleField* titleField() const { return title_; }
    QCheckBox* checkbox() const { return checkbox_; }
    QLabel* authorLine() const { return author_; }
    // How long ago the task was made, after the author and a bullet.
    QLabel* ageLine() const { return age_; }
    QWidget* authorRow() const { return authorRow_; }
    QLabel* accessLine() const { return access_; }
    // Shown instead of the task while it is missing or deleted.
    ErrorIndicator* notFound() const { return notFound_; }
    QWidget* closeButton() const { return close_; }
    TaskDetailsMoreOptionsButton* moreOptions() const { return moreOptions_; }
    TaskDetailsToolbarLinks* links() const { return links_; }
    TaskDetailsSubHeader* subHeader() const { return subHeader_; }
    // The page's scrolling: the toolbar with the header as its expanding content, the notes, the
    // lines and the conversation at the page's end; the message box stays below it.
    kit::sliver::SliverScrollView* scrollView() const { return pageView_; }
    zyn::MutableSliverPageCardToolbar* toolbar() const { return toolbar_; }
    QWidget* header() const { return header_; }
    MessagesSection* messages() const { return messages_; }
    MessageInputField* messageInput() const { return input_; }
    // The title's floating bar handed to the page's action-bar overlay while the title is edited.
    TaskActionBar* titleActionBar() const;
    // The line over the message box: shown while the conversation goes on below what shows, or
    // the box holds text (it fades out over 300 ms); its opacity now.
    double inputDividerOpacity() const;
    // The blur and background behind the box, shown and faded with the line (0: none).
    double inputBackdropOpacity() const;
    QWidget* notes() const { return notes_; }
    // The AI writer's buttons of the current notes, in the toolbar; none without them.
    QWidget* writerButtons() const { return writerButtons_.data(); }
    TaskDetailsViewModel& viewModel() const { return *vm_; }

    // The opacity the page fades to around what is being edited (1: not faded).
    double shownDimming() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class NotesSlot;
    // Shows what the view model holds now (every notification of it).
    void refresh();
    void refreshLines();
    // Once, when the task first shows: the keyboard to what the route asked for.
    void autofocus();
    void makeSubHeader(QVBoxLayout* column);
    // The conversation at the page's end; the message box with its line over the page's bottom.
    void makeChat(QVBoxLayout* footer);
    void registerBottomBar();
    void refreshMessages();
    // The page's end changed its height (lines, conversation).
    void remeasureFooter();
    void checkOverflow();
    void applyInputDivider();
    void paintInputDivider();
    // The box's overlay along the bottom of the page, as tall as it asks to be.
    void placeInputOverlay();
    // After 300 ms, scrolls to the newest message over 240 ms, then runs `then`.
    void animateToBottom(std::function<void()> then = {});
    void makeNotes();
    void makeWriterButtons();
    void style();
    void titleFocusChanged(bool focused);
    // The title's floating bar in the page's action-bar overlay, while the title is edited.
    void showTitleActionBar();
    void hideTitleActionBar();
    void followLightSwitch();
    void applyDimming();
    void toggleCompleted();
    void complete(bool completed);
    std::vector<TaskDetailsOption> options();
    void deleteTask();
    void markAllIncomplete();

    Services services_;
    std::shared_ptr<TaskDetailsViewModel> vm_;
    bool found_ = true;
    bool autofocused_ = false;
    // The task as shown, from the view model's latest found update.
    std::optional<TaskItemModel> task_;
    std::optional<User> shownAssignee_;
    std::optional<std::vector<TaskParentModel>> shownParents_;
    QWidget* body_ = nullptr;
    kit::sliver::SliverScrollView* pageView_ = nullptr;
    zyn::MutableSliverPageCardToolbar* toolbar_ = nullptr;
    QWidget* header_ = nullptr;
    // The toolbar's trailing buttons in one row, taken into each bar the toolbar builds.
    QWidget* trailingRow_ = nullptr;
    NotesSlot* notesSlot_ = nullptr;
    kit::sliver::Sliver* notesSegment_ = nullptr;
    QWidget* footer_ = nullptr;
    QCheckBox* checkbox_ = nullptr;
    TaskTitleField* title_ = nullptr;
    QWidget* authorRow_ = nullptr;
    QLabel* author_ = nullptr;
    QLabel* bullet_ = nullptr;
    QLabel* age_ = nullptr;
    QLabel* access_ = nullptr;
    ErrorIndicator* notFound_ = nullptr;
    QWidget* close_ = nullptr;
    TaskDetailsMoreOptionsButton* moreOptions_ = nullptr;
    TaskDetailsToolbarLinks* links_ = nullptr;
    TaskDetailsSubHeader* subHeader_ = nullptr;
    QWidget* notes_ = nullptr;
    // Where the page stood when the notes were made again for a new brightness.
    std::optional<double> restoreScroll_;
    // Holds the writer's buttons in the toolbar (hidden while there are none).
    QWidget* writerSlot_ = nullptr;
    QPointer<QWidget> writerButtons_;
    bool notesDark_ = false;
    std::unique_ptr<kit::AnimatedValue<double>> dim_;
    QPointer<QWidget> titleBar_;
    bool titleBarPopoverOpen_ = false;
    MessagesSection* messages_ = nullptr;
    QWidget* messagesRule_ = nullptr;
    QWidget* inputDivider_ = nullptr;
    QWidget* inputOverlay_ = nullptr;
    kit::BackdropBlur* inputBlur_ = nullptr;
    MessageInputField* input_ = nullptr;
    bool overflowsBelow_ = false;
    // While the conversation takes new messages (and the page keeps its end or its reading
    // place), the page's passing extents say nothing of what the user sees below.
    bool holdOverflow_ = false;
    std::unique_ptr<kit::AnimatedValue<double>> divider_;
    // Ends when the page starts going.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillane
