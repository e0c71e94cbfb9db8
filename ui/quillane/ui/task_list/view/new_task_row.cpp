#include "ui/quillane/ui/task_list/view/new_task_row.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillane {

namespace {
constexpr int kNewRowHeight = 44;
constexpr int kNewRowLeading = 20;
constexpr int kNewRowIconSize = 18;
constexpr int kNewRowTitleLeft = kNewRowLeading + kNewRowIconSize + 12;
}  // namespace

NewTaskRow::NewTaskRow(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("newTaskRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TaskTitleField::Props title;
    title.recognizers = props_.recognizers;
    title.hourCycle = props_.hourCycle;
    title.hint = QStringLiteral("New task");
    title.onChanged = [this](const QString& text) {
        if (props_.onTitleChanged) props_.onTitleChanged(text);
    };
    title.onDueDate = [this](const DueDate& due) {
        setDue(due.due);
        if (props_.onDueDate) props_.onDueDate(due);
    };
    // Enter submits and the row stays open for the next task; the list ends editing when the
    // submit does (a blank title).
    title.onSubmit = [this](const QString& text) {
        if (props_.onSubmit) props_.onSubmit(text);
    };
    title.onEscape = [this] { title_->editor().clearFocus(); };
    // The row keys leave the title for this row (Ctrl+Enter opens the new task).
    title.passesUp = [this](const QKeyEvent& event) { return props_.onIntent && taskRowIntentFor(event.key(), event.modifiers()).has_value(); };
    title.onFocusChanged = [this](bool focused) {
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
    setFocusProxy(title_);
    place();
}

NewTaskRow::~NewTaskRow() = default;

TokenizingZynTextField* NewTaskRow::field() const { return title_->field(); }

DueDateZynTextFieldPopover* NewTaskRow::dueDatePopover() const { return title_->dueDatePopover(); }

QSize NewTaskRow::sizeHint() const { return {400, kNewRowHeight}; }

void NewTaskRow::clear() { setTitle(QString()); setDue(std::nullopt); }

void NewTaskRow::setTitle(const QString& title) { title_->setText(title); }

QString NewTaskRow::title() const { return title_->text(); }

void NewTaskRow::startEditing() { title_->editor().setFocus(Qt::OtherFocusReason); }

void NewTaskRow::stopEditing() {
    if (isEditing()) title_->editor().clearFocus();
}

bool NewTaskRow::isEditing() const { return title_->hasTitleFocus(); }

TokenSearchPopover* NewTaskRow::tokenPopover() const { return title_->tokenPopover(); }

void NewTaskRow::setDue(std::optional<TaskDue> due) {
    if (due_ == due) return;
    due_ = std::move(due);
    place();
    update();
}

void NewTaskRow::place() {
    const int right = due_ ? 150 : (isEditing() ? 20 : 90);
    title_->setGeometry(kNewRowTitleLeft, (height() - title_->sizeHint().height()) / 2, std::max(40, width() - kNewRowTitleLeft - right),
                        title_->sizeHint().height());
}

void NewTaskRow::resizeEvent(QResizeEvent*) { place(); }

void NewTaskRow::keyPressEvent(QKeyEvent* event) {
    const std::optional<TaskRowIntent> intent = taskRowIntentFor(event->key(), event->modifiers());
    if (intent && props_.onIntent && props_.onIntent(*intent)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NewTaskRow::mousePressEvent(QMouseEvent* event) {
    startEditing();
    event->accept();
}

void NewTaskRow::paintEvent(QPaintEvent*) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colors = theme.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool editing = isEditing();
    if (editing) {
        // The open row: a soft fill inside the accent border.
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()).adjusted(8.5, 2.5, -8.5, -2.5), 8, 8);
        painter.fillPath(frame, colors.fillSubtle);
        painter.setPen(QPen(QColor::fromRgba(0xFFF84F39), 1));
        painter.drawPath(frame);
    }
    // The plus in a circle where a task's checkbox sits.
    const QRectF icon(kNewRowLeading + 0.75, (height() - kNewRowIconSize) / 2.0 + 0.75, kNewRowIconSize - 1.5, kNewRowIconSize - 1.5);
    painter.setPen(QPen(editing ? colors.fillStrong : colors.textSecondary, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    if (editing) painter.drawEllipse(icon);
    else {
        const QPointF c = icon.center();
        painter.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
        painter.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
    }
    const QFont small = theme.textTheme().metadataSingle.toFont();
    if (due_) {
        const QString text = TaskDueFormatter::relativeDueString(*due_);
        painter.setFont(small);
        painter.setPen(colors.blue);
        painter.drawText(QRect(width() - 150, 0, 130, height()), Qt::AlignVCenter | Qt::AlignRight, text);
    } else if (!editing && !props_.shortcutText.isEmpty()) {
        // The key chip.
        painter.setFont(small);
        const QFontMetrics metrics(small);
        const int w = metrics.horizontalAdvance(props_.shortcutText) + 14;
        const QRectF chip(width() - 20 - w, (height() - 20) / 2.0, w, 20);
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
