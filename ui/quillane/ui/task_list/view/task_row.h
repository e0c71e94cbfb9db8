#pragma once

// One task of a task list as a row: the round checkbox and the title (struck through once done)
// on the first line; under it a second line of metadata: subtask progress, the due chip (its
// calendar coloured by whether the task is overdue or due today), the labels chip, unread
// messages and the parents. The selected row opens that line with empty due and labels chips.
// A click beside its title's words opens the task (a mouse's press gives it the keyboard first,
// and its keys go to the list as intents); Enter, Space or a click on the title's words edits the
// title in place.

#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/ui/task_list/task_row_shortcuts.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/utils/hour_cycle.h"

#include <QPointer>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kit {
template <class T>
class AnimatedValue;
}

namespace zyn {
class QuillaneThemeData;
class ZynTooltip;
}

namespace quillane {

class DateTimeRecognizers;
class TaskTitleField;

class TaskRow final : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool completed)> onCheckboxToggled;
        std::function<void()> onOpen;
        // A right click: the menu opens at the global point.
        std::function<void(const QPoint& global)> onContextMenu;
        // A row key, or a click on the due text (the due-date popover) or on a label chip (the
        // labels popover); answers whether it acted. Popovers open at anchorFor(intent).
        std::function<bool(TaskRowIntent intent)> onIntent;
        // The row took the keyboard (it is the selected row); Escape on it gives up the selection.
        std::function<void()> onSelected;
        std::function<void()> onDismiss;
        // Up (true) or Down on the selected row.
        std::function<void(bool up)> onMoveSelection;
        // Any key pressed or repeated on the row or in its title, but Page Up and Page Down.
        std::function<void()> onKeyPressed;
        // A press moved past the drag distance (not on the checkbox, not in the title being
        // edited): the list drags the row's task. None: the row is not dragged.
        std::function<void(QPoint pressedAt)> onDragStart;
        // A link in the title: the last one (none without), its favicon fetched (the answer
        // none: no icon), and opening it from its button.
        std::function<std::optional<QString>(const QString& title)> lastLinkIn;
        std::function<void(const QString& link, std::function<void(std::optional<QString>)> done)> fetchFavicon;
        std::function<void(const QString& link)> onOpenLink;
        // The assignee's user, when the list knows it (the row shows its avatar).
        std::function<std::optional<User>(const QString& userId)> userById;
        // The parents button under the title pressed: the task's first parent (a list or a task).
        std::function<void(const TaskParentModel& parent)> onParentPressed;

        // Editing the title in place: Enter or Space on the selected row, or a click on the
        // title's words. Each change of the title; Enter; the title left (by Escape, Enter or a
        // click elsewhere); Backspace in an empty title; Up or Down to the neighbouring title.
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        std::function<void(const QString& title)> onTitleChanged;
        std::function<void(const DueDate& dueDate)> onTitleDueDate;
        std::function<void()> onTitleSubmitted;
        std::function<void(bool editing)> onEditingChanged;
        std::function<void()> onDeleteEmpty;
        std::function<void(bool up)> onMoveEditing;
        // "@" and "#" in the title: the page's searches, and a person or label chosen there.
        TitleTokenSearch tokens;
        std::function<void(const User& user)> onTitleUser;
        std::function<void(const QString& label)> onTitleLabel;
        // Each step of the height the row asks for (see rowHeight).
        std::function<void()> onHeightChanged;
    };

    // A row is one line of 40; a task with subtasks, a due date, labels, unread messages or
    // parents has a second line under its title showing them, and so has the selected row.
    // A title too long for its line wraps onto up to three, the row growing by each line's
    // height (heightFor is a one-line title's row).
    static constexpr int kLineHeight = 40;
    static constexpr int kTallHeight = 58;
    static constexpr int kMaxTitleLines = 3;
    static bool showsSubHeader(const TaskItemModel& task);
    static int heightFor(const TaskItemModel& task, bool selected = false) {
        return showsSubHeader(task) || selected ? kTallHeight : kLineHeight;
    }
    // The selection opening or closing the second line of a row in view grows or shrinks it
    // over 180 ms, linearly, from the height it had.
    static constexpr int kRevealMs = 180;

    TaskRow(TaskItemModel task, Callbacks callbacks, QWidget* parent = nullptr);
    ~TaskRow() override;

    void setTask(TaskItemModel task);
    // The row shows another task (a row scrolled away handed to one scrolled in): what it showed
    // of the last one goes (a press, the hover, its name), the new task's look comes at once. The
    // caller sets the selection and the open details after, and its callbacks act on the task it
    // binds them to now.
    void rebind(TaskItemModel task);
    // Parked aside until rebound: nothing names it, and the pointer is over none of it.
    void park();
    const TaskItemModel& task() const { return task_; }
    bool isChecked() const { return task_.completedAt.has_value(); }
    // The texts and places the row shows, for probes and tests.
    QString dueText() const;
    QRect checkboxRect() const;
    // The title's place as last painted.
    QRect titleRect() const;
    // The due chip on the second line; where a due would show when there is none.
    QRect dueRect() const;
    // The due chip; without a due, the selected row's empty due chip, else empty.
    QRect dueTextRect() const;
    // The labels chip (the selected row's empty labels chip without labels); empty when none
    // shows.
    QRect chipsRect() const;
    // The trailing assignee button (the avatar, or the person icon while hovered or selected);
    // empty when it is not shown.
    QRect assigneeRect() const;
    // The open-details button in the right margin while hovered; the content marker there
    // otherwise when the task has notes.
    QRect openDetailsRect() const;
    // The drag handle in the left margin (shown while hovered on a draggable row).
    QRect handleRect() const;
    QWidget* avatar() const;
    // What the pointer rests on over the assignee button (its tooltip, above it: the assignee's
    // name, or "Assign task"); none while the button is not shown. It passes every press on.
    QWidget* assigneeTarget() const;
    // The line under the title (empty when the row shows none), and its subtask progress,
    // unread messages and parents buttons (none when the task has none).
    QRect subHeaderRect() const;
    const std::vector<QPointer<QWidget>>& subHeaderItems() const { return subHeaderItems_; }
    // The favicon button of the title's last link, once its favicon is known; and that link.
    QWidget* favicon() const;
    const QString& link() const { return link_; }
    QRect faviconRect() const;
    // Where a popover asked for by `intent` is anchored (row coordinates).
    QRect anchorFor(TaskRowIntent intent) const;

    // The title as a field, the caret at `at` (row coordinates) or at its end.
    void startEditing(std::optional<QPoint> at = std::nullopt);
    // Leaves the title; with `keepSelection` the row keeps the keyboard.
    void stopEditing(bool keepSelection);
    bool isEditing() const;
    // The title being edited, or none.
    TaskTitleField* titleField() const;
    // The keyboard is on the row or in its title.
    bool holdsFocus() const;
    // The system took back a finger that went down on the row (a touch cancelled): the press Qt
    // made of it is no tap, and the release Qt makes for it opens nothing.
    void fingerTakenBack();
    // The list's selected row (the one last given the keyboard): it keeps its look while the
    // keyboard is in a popover opened from it.
    // With `revealHeight` a row in view grows or shrinks into its new height; else it takes it
    // at once.
    void setSelected(bool selected, bool revealHeight = false);
    bool isSelectedRow() const { return selected_ || holdsFocus(); }
    // Whether the row shows the pointer's hover look.
    bool isHovered() const { return hovered_; }
    // The task's details are open above the page: the row has the opened fill and an accent
    // border on its right edge.
    void setDetailsOpen(bool open);
    bool isDetailsOpen() const { return detailsOpen_; }

    // The height the row asks for: heightFor its task and selection with its title's lines at
    // this width, or on the way there.
    int rowHeight() const;
    bool isRevealing() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The lines the title takes in a row of this width (1 to kMaxTitleLines), as painted.
    int titleLines(int rowWidth) const;
    // `text` laid out on one line in `font`, as a title is drawn, and its advance
    // (QFontMetrics::horizontalAdvance's), read from that line instead of shaping the text twice.
    static std::pair<std::shared_ptr<const QTextLayout>, int> layOutTitle(const QString& text, const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyArrived(const QKeyEvent& event);
    // The first line's height (less while the row grows or shrinks away).
    int lineHeight() const { return std::min(height(), kLineHeight); }
    // The height heightFor gives, and what the title's lines past the first add at this width.
    int wantedHeight(int rowWidth) const;
    int titleLineStep() const;
    int extraTitleHeight(int rowWidth) const;
    // Where the line under the title starts: under the title's last line.
    int subHeaderTop() const;
    void updateSubHeader();
    void placeSubHeader();
    void placeTitle();
    // Where the title's room ends: before the favicon or the assignee button.
    int titleRoomRight() const;
    int editingTitleWidth() const;
    // The second line's places, left to right: the subtask progress, the due chip, the labels
    // chip, the message count and the parents (each empty when not shown).
    struct LineLayout {
        QRect subtasks, due, labels, messages, parents;
        QString labelsText;  // the labels joined, elided to the chip
    };
    bool showsLine() const;
    // How far the selected row's empty chips are shown (0..1): beside other metadata they slide
    // in and out over 100 ms; on a line opened for them alone they are there at once.
    double emptyChipsShown() const;
    void updateEmptyChips();
    std::unique_ptr<kit::AnimatedValue<double>> emptyChips_;
    // The height asked for while a selection reveals it (none before the first reveal); the
    // height taken anew from `from`, the one asked for before the change.
    std::unique_ptr<kit::AnimatedValue<double>> height_;
    void updateHeight(bool reveal, int from);
    LineLayout lineLayout() const;
    int dueChipWidth() const;
    void paintLine(QPainter& painter, const zyn::QuillaneThemeData& theme, const LineLayout& line);
    void updateAvatar();
    void placeAssigneeTarget();
    // Whether the assignee button's room `slot` stands as a widget (for its tooltip) now.
    bool wantsAssigneeTarget(const QRect& slot) const;
    void updateFavicon();
    void placeFavicon();
    // The left edge of the assignee button, else of the due text.
    int trailingLeft() const;
    void paintMargins(QPainter& painter, const zyn::QuillaneThemeData& theme);
    void titleFocusChanged(bool focused);

    TaskItemModel task_;
    Callbacks callbacks_;
    bool hovered_ = false;
    bool selected_ = false;
    bool detailsOpen_ = false;
    // The list has been told of the row's first paint.
    bool paintTold_ = false;
    // Where the last paint put the title.
    QRect titleRect_;
    QPointer<TaskTitleField> title_;
    QPointer<QWidget> avatar_;
    QPointer<QWidget> assigneeTarget_;
    QPointer<zyn::ZynTooltip> assigneeTooltip_;
    QString link_;
    QPointer<QWidget> favicon_;
    // The second line's widgets, children of the row: subtasks, messages, parents.
    std::vector<QPointer<QWidget>> subHeaderItems_;
    QPointer<QWidget> subtasks_, messages_, parents_;
    // While a paint runs: the due text and its chip's width, worked out once for the many
    // places that measure against them.
    // The due's text, its advance and its laid-out line in the chips' font, and the chip's width.
    struct ShapedDue {
        QString text;
        int advance = 0;
        std::shared_ptr<const QTextLayout> laidOut;
        int width = 0;
    };
    ShapedDue shapedDue(const QFont& font) const;
    struct PaintCache {
        ShapedDue due;
        int dueWidth = 0;
    };
    std::optional<PaintCache> paintCache_;
    // Text measures kept between paints, each for the font and text it was made with: the
    // title's advance and its last elision, the label chips' widths.
    // The shown texts are laid out once (a line of a QTextLayout, shared), not shaped again at
    // every paint.
    using LaidOutText = std::shared_ptr<const QTextLayout>;
    struct TitleMeasures {
        QFont font;
        QString title;
        int advance = 0;
        LaidOutText whole;  // the title on one line
        int elidedFor = -1;
        QString elided;
        LaidOutText elidedText;
        // The title broken into lines at wrapWidth, the last of them elided past
        // kMaxTitleLines.
        int wrapWidth = -1;
        QStringList lines;
        std::vector<LaidOutText> lineTexts;
    };
    struct ChipMeasures {
        QFont font;
        QStringList labels;
        QString text;  // the labels joined with ", "
        int width = 0;  // the text's advance
    };
    mutable std::optional<TitleMeasures> titleMeasures_;
    mutable std::optional<ChipMeasures> chipMeasures_;
    TitleMeasures& titleMeasures(const QFont& font) const;
    // Draws a text laid out for the title's font, vertically centred in `area`.
    static void drawTitleText(QPainter& painter, const QRect& area, const LaidOutText& text, const QFont& font);
    // The measures with the title broken at the room of a row this wide.
    TitleMeasures& wrappedTitle(int rowWidth) const;
    QFont titleFont() const;
    const ChipMeasures& chipMeasures(const QFont& font) const;
    std::optional<QPoint> pointer_;
    // Where a press that may become a drag went down.
    std::optional<QPoint> dragFrom_;
    // A press on the row beside its buttons, chips and title words: released there, it opens
    // the task (a finger's only when released before its long press is recognised).
    struct Tap {
        QPoint at;
        quint64 time = 0;
        bool finger = false;
    };
    std::optional<Tap> tapFrom_;
    // The last press was a finger's that the system took back: the press after it is no second
    // click.
    bool pressTakenBack_ = false;
    // Whether `at` lies on one of the title's words as painted, or within 5 points of one.
    bool onTitleWords(QPoint at) const;
};

}  // namespace quillane
