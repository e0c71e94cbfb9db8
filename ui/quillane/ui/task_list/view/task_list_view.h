#pragma once

// The scrollable task list of a sectioned task page: the placeholder row, then each section's
// rows (headers when the page shows them), or the empty state when no section has a task. It
// rebuilds on the controller's notices, keeping the rows of tasks still shown. Everything stands
// in a `SliverScrollView`: box rows for the header, the new-task row, the section headers and the
// empty state; per section an animated list of its rows' keys (built only near the view, the
// row holding the keyboard kept), folding under its header.

#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/task_list/task_row_shortcuts.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_native_extensions/widget_snapshot.h"

#include "kit/widgets/animated_value.h"
#include "ui/quillane/ui/common/drag_and_drop/drop_aids.h"
#include "ui/quillane/ui/task_list/view/section_header_tile.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/quillane/ui/common/animated_list/collapsible_sliver.h"
#include "ui/quillane/ui/common/animated_list/diff_util_zyn_sliver_list.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <unordered_map>

class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QScrollBar;
class QWindow;

namespace kit {
class EngineInstance;
}
namespace kit::sliver {
class SliverScrollView;
}

namespace quillane {

class AutoStyleTextPatterns;
class DateTimeRecognizers;
class DocumentSelectionViewModel;
class NewTaskRow;
class TaskRow;

class TaskListView final : public QWidget, public ControllerDelegate {
    Q_OBJECT
public:
    struct Props {
        std::shared_ptr<TaskListController> controller;
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        QString emptyText;
        // Whether the list shows its empty state while no section has a task (a page with
        // placeholders of its own shows none).
        bool showsEmptyState = true;
        // The engine of the rows' touch menus (a finger held on a row); none: no touch menus.
        kit::EngineInstance* engine = nullptr;
        // Shown above the rows and scrolled with them (taken over); none: nothing.
        QWidget* header = nullptr;
        // Played when a task is completed or reopened by its checkbox, after the controller knows.
        std::function<void(bool completed)> onCheckboxSound;
        // Played when a titled new task is submitted and the row stays open.
        std::function<void()> onTaskCreatedSound;
        // The metadata popovers' view models, a fresh one per opening (the container's
        // factories); none: plain ones without data of their own.
        std::function<std::shared_ptr<DueDateSelectionViewModel>()> makeDueDateViewModel;
        std::function<std::shared_ptr<LabelSelectionViewModel>()> makeLabelsViewModel;
        std::function<std::shared_ptr<UserSelectionViewModel>()> makeUsersViewModel;
        std::function<std::shared_ptr<DocumentSelectionViewModel>()> makeDocumentsViewModel;
        // A link in a title: the patterns that find it, its favicon's address (none: no icon)
        // and opening it (the application's URL handler, which refuses what it may not open).
        std::shared_ptr<const AutoStyleTextPatterns> linkPatterns;
        std::function<QCoro::Task<std::optional<QString>>(QString link)> getFavicon;
        std::function<void(const QString& url)> openUrl;
        // "@" and "#" in the titles: the people and labels found, a choice assigning the task or
        // adding the label.
        TitleTokenSearch tokenSearch;
    };

    explicit TaskListView(Props props, QWidget* parent = nullptr);
    ~TaskListView() override;

    NewTaskRow* newTaskRow() const { return newTaskRow_; }
    // The scroll bar at the list's right edge (shown while the rows are longer than the view).
    QScrollBar* verticalScrollBar() const;
    // Places the rows for what changed now (tests and benchmarks may; the list does it itself).
    void layoutNow();
    // The row of a task near the view (rows far from it are not built).
    TaskRow* rowFor(const QString& taskId) const;
    std::vector<TaskRow*> rows() const;
    // Whether a task's row is still growing or fading in.
    bool isArriving(const QString& taskId) const;
    // When a row of the list was first painted (steady clock, ms since its epoch; the clock the
    // X server stamps its events with), or none while none has been: what a measure of the
    // frame that first shows the rows looks for.
    std::optional<double> rowsFirstPaintedAtMs() const { return rowsFirstPaintedAtMs_; }
    // Told by each row at its first paint.
    void rowPainted();
    // How many of the tasks' keys the last notice of the sections made the list look at: all of
    // them when it placed them anew, only those of the stretches when the model told them.
    std::size_t keysLookedAt() const { return keysLookedAt_; }
    // A row's second line opening or closing with its selection: it and the rows below move.
    bool isRevealing() const;
    // The last link in a text (the full or short link patterns), or none.
    static std::optional<QString> lastLinkIn(const AutoStyleTextPatterns& patterns, const QString& text);
    // The row of a task that has left the list and is still fading out, or none.
    TaskRow* leavingRow(const QString& taskId) const;
    QWidget* emptyState() const;
    // Whether the list shows dimmed around an edited title (the page's light switch is on).
    bool isDimmed() const { return dim_ && dim_->hasValue() && dim_->target() < 1; }
    // The insertion line a task dragged over the rows shows, or none.
    QWidget* dropLine() const { return dropLine_->isVisible() ? dropLine_ : nullptr; }
    // Where the list last saw a task dragged over it (screen coordinates), or none: its line
    // shows, and its drop lands, where the rows put that point.
    std::optional<QPoint> dragPosition() const;
    // The outline round the section a dragged task would drop into as a whole, or none.
    QWidget* dropOutline() const { return dropOutline_->isVisible() ? dropOutline_ : nullptr; }
    // The drag fades now (1 while no drag runs): the new-task row's and the sections'.
    double newTaskDragOpacity() const { return newTaskFade_ ? newTaskFade_->value() : 1.0; }
    double sectionsDragOpacity() const { return sectionsFade_ ? sectionsFade_->value() : 1.0; }
    // The sections as last built, in order.
    std::vector<Section> sections() const { return shownSections_; }
    // The header of a section while the page shows headers, or none.
    SectionHeaderTile* headerFor(const SectionId& section) const;
    bool isExpanded(const SectionId& section) const;
    // Folds or unfolds a section (over 140 ms), as its header's press does.
    void setExpanded(const SectionId& section, bool expanded);

    void sectionsDidChange() override;
    void taskDidChange(const QString& taskId) override;
    void placeholderSelectionRequested() override;

    // The task's context menu as the list shows it (its entries from the page's model; an entry
    // of a row key acts as the key), drawn by the app at the row's right click.
    std::shared_ptr<const zyn::Menu> makeMenu(const QString& taskId);
    // A row's key or click: edits go to the controller at once, popovers open at the row.
    // Answers whether the intent acted.
    bool handleIntent(const QString& taskId, TaskRowIntent intent);

    // The selected task (the row last given the keyboard), and the bar of its metadata at the
    // foot of the list while one is selected.
    QString selectedTaskId() const { return taskOf(selectedId_); }
    TaskActionBar* actionBar() const { return bar_; }

signals:
    // The rows may show otherwise: a notice of the sections taken in, a task shown anew, a row
    // done growing in or going away (what one waiting for a row to stand listens to).
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr int kRowHeight = 40;
    std::optional<double> rowsFirstPaintedAtMs_;
    // More tasks than this coming at once after a section's own, or in a new section, are its
    // tasks arriving (a page's rest after its first rows): they show at once, not animated.
    static constexpr std::size_t kArrivingAtOnce = 64;
    // While a drag runs over the window (started here, in another of the application's windows
    // or elsewhere), the new-task row shows at 30 % (200 ms), and so do the sections when they
    // refuse it (a page taking no drops, or a drag of anything but a task).
    static constexpr int kDragFadeMs = 200;
    static constexpr double kDragFaded = 0.3;
    // A dragged task resting this long over a folded header unfolds its section; a section
    // unfolded so folds again once the drag has been away from it as long.
    static constexpr std::chrono::milliseconds kExpandDelay{500};
    // A drag within this far of the list's top or bottom edge (or beyond it) scrolls the list,
    // faster the farther in, every few milliseconds while it rests there.
    static constexpr double kDragScrollZone = 75;
    // A section: its header (a box row, while the page shows headers) and its rows, an animated
    // list of their keys folding under the header.
    struct SectionState {
        SectionId id;
        QPointer<SectionHeaderTile> header;
        std::unique_ptr<CollapsibleSliver> fold;
        std::unique_ptr<DiffUtilZynSliverList> rows;
        std::unique_ptr<DropExpanderScopeModel> scope;
        std::unique_ptr<DelayedDropExpanderModel> expander;
        // Where its first row stands among all the list's tasks.
        int start = 0;
        bool headerHovered = false;
    };
    // Unseen tasks whose rows have been fully in view: since when (the window's clock); one that
    // stood there a second or more is marked seen once its row leaves the view or goes.
    void trackSeen();
    void leftView(const QString& taskId);
    void rebuild();
    // The changes the model tells of its single headerless section since the last placement
    // (tasks added, removed or moved there) and the held rows before its tasks, taken in without
    // looking at the other tasks; false when they are not known or do not fit (a task coming
    // that is shown already, one moved within its stretch): placed whole then.
    bool followToldChanges();
    bool replaceStretch(SectionState& state, std::size_t at, std::size_t removed, std::vector<QString> put);
    // The rows of tasks no longer listed go: see rebuild.
    void letGoOfUnlistedRows();
    // As a placement ends: the rows shown take their tasks as they are now, a selection of a task
    // gone goes, the empty state and the dimming follow.
    void finishPlacement(bool animate);
    // The places of the tasks, found again after changes that left them behind.
    void ensureIndex();
    // A section's rows made anew for its keys (no motion; a section's rows come and go by
    // `setItems`), taken out with their segment, the section's segments taken out; the segments
    // put in the list's order.
    void makeRows(SectionState& state, std::vector<QString> keys);
    void dropRows(SectionState& state);
    void dropSection(SectionState& state);
    void orderSegments();
    QWidget* buildRow(const QString& key);
    // The row holding the keyboard or an open title may have changed: asked again at the next
    // layout.
    void keepAliveChanged();
    // The built rows (kept-alive and going ones too) with their keys, sections and indices among
    // the section's shown rows.
    struct BuiltRow {
        TaskRow* row;
        QString key;
        const SectionState* section;
        int itemIndex;
        bool going;
    };
    // The built rows, or only those `wanted` takes (asked before a row's key is read).
    std::vector<BuiltRow> builtRows(const std::function<bool(const TaskRow& row)>& wanted = {}) const;
    static QString keyOf(const QWidget* row);
    const SectionState* sectionStateOf(const QString& key) const;
    std::optional<int> itemIndexOf(const QString& key) const;
    // Where a section's row stands in the view (index == count: the section's end).
    QRectF itemRect(const SectionState& state, int itemIndex) const;
    // The open sections' rows with their headers, in the view; the top of the gap before the
    // gap-th task.
    QRectF rowsBounds() const;
    bool overRows(double y) const;
    double gapTop(int gap) const;
    TaskRow* makeRow(const QString& id, const TaskItemModel& task);
    // A built row shows the task of another key (false: it cannot, and one is made anew).
    bool rebindRow(QWidget* content, const QString& key);
    // The metadata popovers of a task, their choices going to the controller.
    DueDateSelectionPopover::Props dueDatePopover(const TaskItemModel& task) const;
    LabelsSelectionPopover::Props labelsPopover(const TaskItemModel& task) const;
    UsersSelectionPopover::Props usersPopover(const TaskItemModel& task) const;
    // Rows are keyed by their task's id; a task a page shows in a second section (a task with
    // two labels) has there the key of its id and that section.
    static QString taskOf(const QString& key);
    static QString headerKey(const QString& sectionId);
    SectionState* stateOf(const QString& sectionId);
    void headerChanged(const QString& sectionId);
    // Drags over sections with headers: the section under the pointer and the header's timer.
    std::optional<SectionId> sectionAt(double y) const;
    QRect sectionBounds(const SectionId& section) const;
    void dragOverSections(QDragMoveEvent* event, const QString& taskId);
    void endDragOverSections(bool dropped);
    // The drag fades' targets from what is being dragged and where.
    void updateDragFade();
    void applyDragFade();
    // Follows the drags over the window the list is in (its QWindow sees every one, whichever
    // widget takes it).
    void watchWindow();
    // The page's light switch: on while a title is being edited (a row's or the new task's) and
    // no bar popover is open, its Done action leaving the title; while it is on, everything in
    // the list but the edited row shows dimmed.
    static constexpr int kDimMs = 80;
    static constexpr double kDimmed = 0.2;
    void updateLightSwitch();
    void followLightSwitch();
    // The key of the row whose title is open ("" for none; the new task's: kNewTaskKey).
    QString editedKey() const;
    // A row's dimming: none for the edited one (`edited`, worked out before rows move about).
    double dimFor(const QString& key, const QString& edited) const;
    double dimFor(const QString& key) const { return dimFor(key, editedKey()); }
    void applyDimming();
    void lightSwitchDone();
    void select(const QString& taskId);
    // Builds the bar for the selected task again, or takes it away; while one of its popovers is
    // open the bar stays as it is until the popover has closed.
    void showActionBar();
    void placeActionBar();
    void submitPlaceholder(const QString& title);
    // A row key in the new task's title: Ctrl+Enter creates the task and opens it (a blank
    // title only leaves editing); the keys that set or clear the due, assignee or labels change
    // the draft; the others do nothing there.
    bool handlePlaceholderIntent(TaskRowIntent intent);
    // A title's link opened: https in front of a link without a scheme.
    void openLink(const QString& link);
    // Drags: a row's task as the application's drag payload; over the rows, the gap a drop
    // would land in (none for anything but a dragged task), its line, and the drop.
    void startDrag(const QString& taskId, QPoint pressedAt);
    // What a dragged row shows: its title alone on a small rounded card, opaque up to its outline
    // when its window is cut to that outline (`shaped`: no compositing manager blends it).
    static constexpr int kDragCardHeight = 36;
    static constexpr double kDragCardRadius = 8;
    QPixmap dragCard(const TaskRow& row, bool shaped) const;
    static QRegion dragCardShape(QSize size);
    // The preview beside a row's touch menu: the row laid out 40 narrower than it stands, with
    // 10 of the list's background above and below (window coordinates).
    static std::optional<zyn::TargetedWidgetSnapshot> menuPreviewOf(TaskRow& row);
    // A finger pulled the row's lifted picture away (it turned into the row's card): that picture
    // follows it to a gap of the list (or anywhere a task can go). Whether the drag started.
    bool startTouchDrag(const QString& key, QPointF globalPosition, int pointer, const std::optional<zyn::TargetedWidgetSnapshot>& picture,
                        std::function<void()> started);
    QMimeData* dragMimeData(const QString& key, const TaskLocation& source) const;
    // Its own drag has ended (dropped or not): nothing of it shows any more.
    void ownDragEnded();
    std::optional<int> dropGapAt(const QMimeData* mime, double y, QString* taskId) const;
    // Just before or just after the dragged task's own row: no place to move to.
    bool besideItself(int gap, const QString& taskId) const;
    void dragOver(QDragMoveEvent* event);
    void drop(QDropEvent* event);
    // The insertion line at `gap` of the rows as they are laid out now (hidden beside the dragged
    // task itself).
    void placeDropLine(int gap, const QString& taskId);
    // Rows grew or shrank under a drag resting over them (the pressed row opening its second
    // line): the line is placed again once they are laid out, where the drop would now land.
    void followDragSoon();
    SectionId sectionOf(const QString& taskId) const;
    // The row above or below a task's, brought into view; none at either end.
    TaskRow* neighbour(const QString& taskId, bool up);
    // Brings the row of `key` into view with the least movement (a row above the view to its
    // top, one below to its bottom; one in view stays); builds it where it was not.
    void revealRow(const QString& key);
    // The title above or below a task's takes the keyboard (above the first: the new task's).
    void editNeighbour(const QString& taskId, bool up);

    Props props_;
    TaskListController::Registration registration_;
    // The rows scroll inside it (its box rows: room above, the header, the new-task row, the
    // sections, the empty state, room below); the action bar stands over it.
    kit::sliver::SliverScrollView* scroll_ = nullptr;
    QWidget* topRoom_ = nullptr;
    QWidget* bottomRoom_ = nullptr;
    NewTaskRow* newTaskRow_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* dropLine_ = nullptr;
    QWidget* dropOutline_ = nullptr;
    bool headers_ = false;
    std::map<QString, SectionState> sectionStates_;
    std::vector<QString> sectionOrder_;
    std::vector<Section> shownSections_;
    // What the last rebuild placed: each section's tasks (those the controller held), and
    // whether there was one.
    std::vector<std::vector<QString>> listedTasks_;
    bool builtOnce_ = false;
    // The same headerless section as the last rebuild's, whose tasks changed in a single stretch
    // of a few (tasks added at the top, one moved or deleted): the keys, places and sections of
    // the tasks outside the stretch are kept, those after it take their new places; false, and
    // nothing changed, otherwise.
    bool placeAroundAChange(const std::vector<std::vector<QString>>& listed, std::vector<std::vector<QString>>& keysOf);
    // Folded sections, by id, in the order they were folded.
    std::vector<SectionId> collapsed_;
    std::optional<SectionId> dragSection_;
    // A row of this list is being dragged; a dragged task is over the rows; a drag is over the
    // window, and whether it carries a task.
    bool ownDrag_ = false;
    bool rowsDrag_ = false;
    // Where a task dragged over the list was last seen (the list's coordinates), and what it
    // carries, while it is over the list.
    std::optional<QPointF> dragAt_;
    QPointer<QMimeData> dragMime_;
    bool followDragPending_ = false;
    std::optional<bool> windowDrag_;
    QPointer<QWindow> watchedWindow_;
    // Scrolls the list while a drag over its window is near the list's top or bottom edge.
    void scrollWithDrag(QPointF inWindow);
    std::unique_ptr<DragScrollerModel> dragScroller_;
    std::unique_ptr<kit::AnimatedValue<double>> newTaskFade_;
    std::unique_ptr<kit::AnimatedValue<double>> sectionsFade_;
    std::unique_ptr<kit::AnimatedValue<double>> dim_;
    bool switchWanted_ = false;
    // The empty state opens and closes over 140 ms (fast out, slow in), growing from the bottom;
    // before the tasks first arrived it shows or goes at once.
    static constexpr int kEmptyMs = 140;
    std::unique_ptr<kit::AnimatedValue<double>> emptyOpen_;
    bool emptyWanted_ = false;
    void setEmptyShown(bool shown, bool animate);
    void placeEmpty();
    bool tearingDown_ = false;
    // Every shown task in order, and where each is (behind the order while indexStale_).
    std::vector<QString> ids_;
    std::unordered_map<QString, int> index_;
    bool indexStale_ = false;
    // What the last placement was: the model's sections number, whether a change it tells can
    // be taken in (one headerless section whose keys are its tasks), the held rows before them.
    std::uint64_t placedRevision_ = 0;
    bool followable_ = false;
    bool keysAreTasks_ = false;
    std::vector<QString> heldShown_;
    std::size_t keysLookedAt_ = 0;
    std::unordered_map<QString, SectionId> sections_;
    // A rebuild is running (a selection it changes needs no second one).
    bool rebuilding_ = false;
    // The row whose title is open as the dimming last found it.
    QString dimmedEdited_;
    std::map<QString, std::int64_t> inViewSince_;
    // Whether a change of the tasks animates their rows (not before the tasks first arrived).
    bool animates_ = false;
    QString selectedId_;
    QPointer<TaskActionBar> bar_;
    // Tells the page's action-bar overlay (when there is one) of the bar now shown, or none.
    void handBarToOverlay(QWidget* bar);
    bool barPopoverOpen_ = false;
    bool barStale_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // A new task asked for from elsewhere: the list glides to its top.
    static constexpr std::int64_t kPlaceholderScrollMs = 200;
    // "Move to list...": the task moved, then "Moved to: <emoji> <list>" with "Open list".
    static QCoro::Task<> moveToListAndSay(std::weak_ptr<TaskListController> moving, QPointer<TaskListView> view, QString taskId, DocumentStub list);
    // The ids of the rows' menu elements (the menus are drawn here, never registered natively).
    zyn::MenuIds menuIds_;
};

}  // namespace quillane
