/*
 * The row in which a new task is typed: a title field as child widget, and around it the painted
 * icon, the due and label chips, the return button or the shortcut chip. Whether the row is open
 * decides its height, the room for the title and which parts exist, so a change of focus or
 * popover runs updateHeight(), place() and update() together. The same rect methods serve
 * painting, mouse hits and popover anchors, which keeps them in step. The row stores just what it
 * shows of the draft; what the user does is passed on through the callbacks in its props.
 */
#include "ui/quillane/ui/task_list/view/new_task_row.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/curves.h"
#include "ui/quillane/ui/task_list/view/task_chips.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QFontMetrics>
#include <QPointer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {
constexpr int kNewRowHeight = 44;
// The line under the open title (and the idle row's room for it without section headers).
constexpr int kLineRoom = 18;
// The chips start at 36, 8 above the lower edge of the one-line row.
constexpr int kLineTop = kNewRowHeight - 8;
constexpr int kChipSpacing = 8;
constexpr int kReturnButton = 24;
constexpr int kNewRowLeading = 20;
constexpr int kNewRowIconSize = 18;
// 20 + 18 + 12 = 50, the left edge of the title.
constexpr int kNewRowTitleLeft = kNewRowLeading + kNewRowIconSize + 12;
}  // namespace

NewTaskRow::NewTaskRow(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("newTaskRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TaskTitleField::Props title;
    title.recognizers = props_.recognizers;
    title.hourCycle = props_.hourCycle;
    title.hint = QStringLiteral("New task");
    // extraTitleHeight() clamps to the same number; the two have to agree, or the row and its
    // field would grow differently.
    title.maxLines = TaskRow::kMaxTitleLines;
    title.onChanged = [this](const QString& text) {
        // Once the field has laid the text out: a wrapped line more or less grows or shrinks the row.
        QPointer<NewTaskRow> self(this);
        // Being queued, this runs after onTitleChanged below, so the row is measured again with
        // whatever that callback did to it.
        QMetaObject::invokeMethod(this, [self] {
            if (!self) return;
            self->updateHeight();
            self->place();
            self->update();
        }, Qt::QueuedConnection);
        if (props_.onTitleChanged) props_.onTitleChanged(text);
    };
    // The row shows just the due itself; a repetition in the DueDate reaches only the callback.
    title.onDueDate = [this](const DueDate& due) {
        setDue(due.due);
        if (props_.onDueDate) props_.onDueDate(due);
    };
    // Enter submits and the row stays open for the next task; the list ends editing when the
    // submit does (a blank title).
    title.onSubmit = [this](const QString& text) {
        if (props_.onSubmit) props_.onSubmit(text);
    };
    // Escape dismisses the half-typed task: the row empties and the list forgets its draft.
    title.onEscape = [this] {
        // The callback may destroy the row, so the pointer is checked again before the focus is
        // dropped.
        QPointer<NewTaskRow> self(this);
        clear();
        if (props_.onEscape) props_.onEscape();
        if (self && title_) title_->editor().clearFocus();
    };
    // The row keys leave the title for this row (Ctrl+Enter opens the new task).
    title.passesUp = [this](const QKeyEvent& event) { return props_.onIntent && taskRowIntentFor(event.key(), event.modifiers()).has_value(); };
    // Gaining or losing focus opens or closes the row, so height, title room and painting are
    // renewed before the list is told.
    title.onFocusChanged = [this](bool focused) {
        updateHeight();
        place();
        update();
        if (props_.onFocusChanged) props_.onFocusChanged(focused);
    };
    title.tokens = props_.tokens;
    title.onUserChosen = [this](const User& user) {
        if (props_.onUser) props_.onUser(user);
    };
    title.onLabelChosen = [this](const QString& label) {
        if (props_.onLabel) props_.onLabel(label);
    };
    title_ = new TaskTitleField(std::move(title), this);
    title_->field()->setObjectName(QStringLiteral("newTaskTitle"));
    // Focus given to the row goes to its title.
    setFocusProxy(title_);
    // Without tracking, Qt sends moves only while a button is down, and the chips would not react
    // to hovering.
    setMouseTracking(true);
    // Needs title_, which the height is measured from. The first height is set directly, without
    // an animation.
    setFixedHeight(wantedHeight());
    place();
}

NewTaskRow::~NewTaskRow() = default;

TokenizingZynTextField* NewTaskRow::field() const { return title_->field(); }

DueDateZynTextFieldPopover* NewTaskRow::dueDatePopover() const { return title_->dueDatePopover(); }

QSize NewTaskRow::sizeHint() const { return {400, wantedHeight()}; }

// Idle under section headers it is 44; open, or idle without headers, 62. Extra title lines come
// on top of either, so opening a row without headers moves nothing below it.
int NewTaskRow::wantedHeight() const { return kNewRowHeight + extraTitleHeight() + (isOpen() || !headers_ ? kLineRoom : 0); }

// The height beyond the first line: three lines of 20 add 40. An empty title counts as one line,
// and lines past the maximum add nothing.
int NewTaskRow::extraTitleHeight() const {
    const kit::editor::AttributedTextField& editor = title_->editor();
    const int lines = std::clamp(editor.lineCount(), 1, TaskRow::kMaxTitleLines);
    return int(std::lround((lines - 1) * editor.props().lineHeight.value_or(editor.props().textStyle.lineHeight())));
}

int NewTaskRow::lineTop() const { return kLineTop + extraTitleHeight(); }

// Moves the row to wantedHeight(), gliding there when it is visible and jumping when it is not.
// Safe to call after any change, since an unchanged target ends it early.
void NewTaskRow::updateHeight() {
    const int wanted = wantedHeight();
    if (!height_) {
        QPointer<NewTaskRow> self(this);
        height_ = std::make_unique<kit::AnimatedValue<double>>(this, 180, kit::curves::linear(), [self] {
            if (!self) return;
            const int now = int(std::lround(self->height_->value()));
            if (self->height() != now) self->setFixedHeight(now);
        });
        // The animation is made on first use and starts from the present height; otherwise the row
        // would grow from nothing.
        height_->jumpTo(height());
    }
    // Typing calls this for each change of text; leaving here keeps a running animation from
    // starting over.
    if (height_->hasValue() && height_->target() == wanted) return;
    if (isVisible()) {
        height_->setTarget(wanted);
    } else {
        height_->jumpTo(wanted);
        setFixedHeight(wanted);
    }
}

// Empties the draft but leaves the focus alone; the Escape handler drops that itself.
void NewTaskRow::clear() {
    setTitle(QString());
    setDue(std::nullopt);
    setLabels({});
}

// The title's room does not depend on the labels, so a repaint is enough.
void NewTaskRow::setLabels(QStringList labels) {
    if (labels_ == labels) return;
    labels_ = std::move(labels);
    update();
}

// Matters for the idle height alone, 44 or 62: an open row has the extra line either way.
void NewTaskRow::setSectionHeaders(bool headers) {
    if (headers_ == headers) return;
    headers_ = headers;
    updateHeight();
}

// Takes the same three steps as a change of focus, since an open popover counts towards the row's
// state as the title's focus does.
void NewTaskRow::setPopoverOpen(bool open) {
    if (popoverOpen_ == open) return;
    popoverOpen_ = open;
    updateHeight();
    place();
    update();
}

QString NewTaskRow::dueText() const { return due_ ? TaskDueFormatter::relativeDueString(*due_) : QString(); }

// Empty while the row is closed. Callers rely on that: an empty rect contains no point, and
// labelsChipRect() and anchorFor() test for it.
QRect NewTaskRow::dueChipRect() const {
    if (!isOpen()) return {};
    const QFont font = zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont();
    return QRect(kNewRowTitleLeft - 2, lineTop(), dueChipWidth(QFontMetrics(font), dueText(), false), kChipHeight);
}

// Starts 8 after the due chip. QRect::right() is the last column inside, hence the + 1: a due chip
// at 48 and 60 wide ends at 107, so the labels start at 116. The width stops 20 before the row's
// right edge but does not fall below the empty chip's, even in a narrow row.
QRect NewTaskRow::labelsChipRect() const {
    const QRect due = dueChipRect();
    if (due.isEmpty()) return {};
    const QFont font = zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont();
    const int left = due.right() + 1 + kChipSpacing;
    const int width = std::min(labelsChipWidth(labels_.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(labels_.join(QStringLiteral(", ")))),
                               std::max(kEmptyChipWidth, this->width() - 20 - left));
    return QRect(left, lineTop(), width, kChipHeight);
}

QRect NewTaskRow::returnButtonRect() const {
    if (!isOpen()) return {};
    // Centred in the first 44, at 10, so it stays beside the first line when the title wraps.
    return QRect(width() - 20 - kReturnButton, (kNewRowHeight - kReturnButton) / 2, kReturnButton, kReturnButton);
}

QRect NewTaskRow::anchorFor(TaskRowIntent intent) const {
    if (intent == TaskRowIntent::dueDate && !dueChipRect().isEmpty()) return dueChipRect();
    if (intent == TaskRowIntent::labels && !labelsChipRect().isEmpty()) return labelsChipRect();
    // For other intents, or a closed row without chips: a 140 wide strip that ends 20 before the
    // right edge.
    return QRect(width() - 160, 0, 140, kNewRowHeight);
}

void NewTaskRow::setTitle(const QString& title) { title_->setText(title); }

QString NewTaskRow::title() const { return title_->text(); }

// An idle row with a typed title or without a shortcut text shows its due, if it has one, in that
// place.
bool NewTaskRow::showsShortcutChip() const { return !isOpen() && !props_.shortcutText.isEmpty() && title().isEmpty(); }

void NewTaskRow::startEditing() { title_->editor().setFocus(Qt::OtherFocusReason); }

// Guarded, so a call while the title does not have the focus does nothing.
void NewTaskRow::stopEditing() {
    if (isEditing()) title_->editor().clearFocus();
}

bool NewTaskRow::isEditing() const { return title_->hasTitleFocus(); }

TokenSearchPopover* NewTaskRow::tokenPopover() const { return title_->tokenPopover(); }

// Calls no callback, so the list can set the due without hearing it back. The title is placed
// again because an idle row leaves more room on the right when it has a due.
void NewTaskRow::setDue(std::optional<TaskDue> due) {
    if (due_ == due) return;
    due_ = std::move(due);
    place();
    update();
}

// Room kept free on the right: 52 when open (20 + 24 + 8 for the return button), 150 idle with a
// due, 90 idle without one.
void NewTaskRow::place() {
    // The due shows after the title while idle; open, it is in its chip under the title.
    const int right = due_ && !isOpen() ? 150 : (isOpen() ? 20 + kReturnButton + 8 : 90);
    // The first line where a one-line title stands; more lines grow the field downwards.
    const kit::editor::AttributedTextField::Props& field = title_->editor().props();
    // Height of a one-line title with its padding, rounded up so that the line is not cut.
    const int lineHigh = int(std::ceil(field.lineHeight.value_or(field.textStyle.lineHeight()) + field.padding.top() + field.padding.bottom()));
    // The top comes from the one-line height, so a line of 24 stands at 10 and further lines
    // extend downwards only. The width does not go below 40, however narrow the row is.
    title_->setGeometry(kNewRowTitleLeft, (kNewRowHeight - lineHigh) / 2, std::max(40, width() - kNewRowTitleLeft - right),
                        std::max(lineHigh, title_->sizeHint().height()));
}

void NewTaskRow::resizeEvent(QResizeEvent*) { place(); }

void NewTaskRow::keyPressEvent(QKeyEvent* event) {
    const std::optional<TaskRowIntent> intent = taskRowIntentFor(event->key(), event->modifiers());
    // onIntent answers whether it used the intent. If not, the key goes to QWidget, which ignores
    // it, so that a parent can have it.
    if (intent && props_.onIntent && props_.onIntent(*intent)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The return button is tried first, then the chips; a click anywhere else starts editing. In a
// closed row these rects are empty, so any click opens it.
void NewTaskRow::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && returnButtonRect().contains(at)) {
        // The title is passed as it is, blank or not, just as Enter does it.
        if (props_.onSubmit) props_.onSubmit(title());
        event->accept();
        return;
    }
    const QRect due = dueChipRect();
    const QRect labels = labelsChipRect();
    // The intent is sent only if the pointer is inside the chip. If the callback answers false,
    // the click falls through and starts editing.
    if (props_.onIntent && ((due.contains(at) && props_.onIntent(TaskRowIntent::dueDate)) || (labels.contains(at) && props_.onIntent(TaskRowIntent::labels)))) {
        event->accept();
        return;
    }
    startEditing();
    event->accept();
}

void NewTaskRow::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    // Hover colours are chosen while painting from pointer_, so each move has to ask for a
    // repaint.
    update();
    QWidget::mouseMoveEvent(event);
}

void NewTaskRow::leaveEvent(QEvent*) {
    // Without this the chip last pointed at would stay highlighted after the pointer left.
    pointer_.reset();
    update();
}

void NewTaskRow::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colors = theme.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool editing = isOpen();
    if (editing) {
        // The open row: a soft fill inside the accent border.
        QPainterPath frame;
        // The half pixels put the one-pixel border on whole pixels, so it stays sharp with
        // antialiasing.
        frame.addRoundedRect(QRectF(rect()).adjusted(8.5, 2.5, -8.5, -2.5), 8, 8);
        painter.fillPath(frame, colors.fillSubtle);
        painter.setPen(QPen(QColor::fromRgba(0xFFF84F39), 1));
        painter.drawPath(frame);
    }
    // The plus in a circle where a task's checkbox sits.
    const QRectF icon(kNewRowLeading + 0.75, (kNewRowHeight - kNewRowIconSize) / 2.0 + 0.75, kNewRowIconSize - 1.5, kNewRowIconSize - 1.5);
    painter.setPen(QPen(editing ? colors.fillStrong : colors.textSecondary, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Open, the row has an empty circle like an unticked task; idle, it has the plus alone, with
    // arms of 5.
    if (editing) painter.drawEllipse(icon);
    else {
        const QPointF c = icon.center();
        painter.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
        painter.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
    }
    const QFont small = theme.textTheme().metadataSingle.toFont();
    if (editing) {
        // The draft's chips under the title.
        const auto hovered = [&](const QRect& chip) { return pointer_ && chip.contains(*pointer_); };
        painter.setFont(small);
        // The same rect mousePressEvent() tests, so the chip reacts exactly where it is drawn.
        const QRect due = dueChipRect();
        paintDueChip(painter, due, DueChip{due_, dueText(), false, false, hovered(due)}, theme, this);
        const QRect labels = labelsChipRect();
        QString names = labels_.join(QStringLiteral(", "));
        // The chip's width may have been cut to the row's, so the joined names are shortened to
        // the room inside it.
        if (!names.isEmpty()) names = QFontMetrics(small).elidedText(names, Qt::ElideRight, labelsTextRoom(labels.width()));
        paintLabelsChip(painter, labels, LabelsChip{names, hovered(labels)}, theme, this);
        // The return button: stronger under the pointer.
        const QRect button = returnButtonRect();
        // The highlight is painted before the icon, which would otherwise be covered.
        if (hovered(button)) {
            QPainterPath round;
            round.addRoundedRect(QRectF(button), 6, 6);
            painter.fillPath(round, colors.fill);
        }
        zyn::paintQuillaneIcon(painter, button.adjusted(4, 4, -4, -4),
                               zyn::QuillaneIconProps{zyn::QuillaneIcons::key_return, 16.0, hovered(button) ? colors.textPrimary : colors.textSecondary},
                               zyn::iconDefaultsAt(this));
    } else if (due_ && !showsShortcutChip()) {
        painter.setFont(small);
        painter.setPen(colors.blue);
        // Ends 20 before the right edge and starts at the 150 that place() keeps free, so it does
        // not run into the title.
        painter.drawText(QRect(width() - 150, 0, 130, kNewRowHeight), Qt::AlignVCenter | Qt::AlignRight, dueText());
    } else if (showsShortcutChip()) {
        // The key chip.
        painter.setFont(small);
        const QFontMetrics metrics(small);
        // 14 is 7 of padding on either side of the text. The chip is placed from the right edge,
        // so a longer shortcut grows to the left.
        const int w = metrics.horizontalAdvance(props_.shortcutText) + 14;
        const QRectF chip(width() - 20 - w, (kNewRowHeight - 20) / 2.0, w, 20);
        QPainterPath path;
        path.addRoundedRect(chip, 5, 5);
        painter.fillPath(path, colors.fillSubtle);
        painter.setPen(QPen(colors.fill, 1));
        painter.drawPath(path);
        painter.setPen(colors.textSecondary);
        painter.drawText(chip, Qt::AlignCenter, props_.shortcutText);
    }
}

}  // namespace quillane

#include "moc_new_task_row.cpp"
