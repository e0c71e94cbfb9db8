#include "ui/quillane/ui/task_list/view/new_task_row.h"

#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"
#include "ui/quillane/ui/due_date/view/due_date_zyn_text_field_popover.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"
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
    plugin_ = std::make_unique<DueDateZynTextFieldPlugin>(DueDateMatchFinder(props_.hourCycle, props_.recognizers));
    controller_ = std::make_unique<TokenizingAttributedTextEditingController>(QStringList{"@", "#"},
                                                                              std::vector<TokenizingZynTextFieldPlugin*>{plugin_.get()});
    controller_->setSelection(kit::editor::TextSelection::collapsed(0));

    TokenizingZynTextField::Props fieldProps;
    fieldProps.controller = controller_.get();
    fieldProps.textStyle = zyn::QuillaneTheme::of(this).textTheme().textContent;
    fieldProps.textStyle.color.reset();
    fieldProps.hintText = QStringLiteral("New task");
    dueDatePopover_ = new DueDateZynTextFieldPopover(nullptr, controller_.get(), plugin_.get(), props_.hourCycle,
                                                     [this](const DueDate& due) {
                                                         setDue(due.due);
                                                         if (props_.onDueDate) props_.onDueDate(due);
                                                     },
                                                     this);
    fieldProps.hostHandlers.push_back(dueDatePopover_->blocker());
    fieldProps.textStyleBuilder = std::make_shared<const kit::editor::InlineTextStyler>(
        [this](const kit::editor::AttributionSet& attributions, QTextCharFormat& format) {
            if (field_ && attributions.contains(*dueDateComposing())) format.setForeground(field_->tokenColor());
        });
    // Enter submits and the row stays open for the next task; the list ends editing when the
    // submit does (a blank title).
    fieldProps.actionHandler = [this](kit::editor::TextInputAction action) {
        if (action != kit::editor::TextInputAction::done) return false;
        if (props_.onSubmit) props_.onSubmit(controller_->text().text());
        return true;
    };
    field_ = new TokenizingZynTextField(std::move(fieldProps), this);
    field_->setObjectName(QStringLiteral("newTaskTitle"));
    dueDatePopover_->setAnchor(field_);
    field_->field().installEventFilter(this);
    listening_ = controller_->addListener([this] {
        if (settingText_) return;
        const QString text = controller_->text().text();
        if (text == lastTitle_) return;
        lastTitle_ = text;
        if (props_.onTitleChanged) props_.onTitleChanged(text);
    });
    setFocusProxy(field_);
    place();
}

NewTaskRow::~NewTaskRow() {
    listening_ = {};
    // The field and the popup use the controller and the plugin, which go with the members.
    delete field_;
    delete dueDatePopover_;
}

QSize NewTaskRow::sizeHint() const { return {400, kNewRowHeight}; }

void NewTaskRow::clear() { setTitle(QString()); setDue(std::nullopt); }

void NewTaskRow::setTitle(const QString& title) {
    if (controller_->text().text() == title) return;
    settingText_ = true;
    if (title.isEmpty()) controller_->clear();
    else controller_->setText(kit::editor::AttributedText(title));
    controller_->setSelection(kit::editor::TextSelection::collapsed(title.size()));
    settingText_ = false;
    lastTitle_ = title;
}

QString NewTaskRow::title() const { return controller_->text().text(); }

void NewTaskRow::startEditing() { field_->field().setFocus(Qt::OtherFocusReason); }

void NewTaskRow::stopEditing() {
    if (isEditing()) field_->field().clearFocus();
}

bool NewTaskRow::isEditing() const { return field_->field().hasFocus(); }

void NewTaskRow::setDue(std::optional<TaskDue> due) {
    if (due_ == due) return;
    due_ = std::move(due);
    place();
    update();
}

void NewTaskRow::place() {
    const int right = due_ ? 150 : (isEditing() ? 20 : 90);
    field_->setGeometry(kNewRowTitleLeft, (height() - field_->sizeHint().height()) / 2, std::max(40, width() - kNewRowTitleLeft - right),
                        field_->sizeHint().height());
}

void NewTaskRow::resizeEvent(QResizeEvent*) { place(); }

bool NewTaskRow::event(QEvent* event) {
    // The due-date popup takes its keys (Tab included) before the focus chain sees them.
    if (event->type() == QEvent::KeyPress && dueDatePopover_->handlePopoverKeyboardInteraction(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::event(event);
}

bool NewTaskRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &field_->field()) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            place();
            update();
            if (props_.onFocusChanged) props_.onFocusChanged(event->type() == QEvent::FocusIn);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (dueDatePopover_->handlePopoverKeyboardInteraction(*key)) return true;
            if (key->key() == Qt::Key_Escape) {
                field_->field().clearFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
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
