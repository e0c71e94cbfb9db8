/*
 * Builds the selected task's bar by describing its chips as items for a zyn::ActionBar, which this
 * widget holds and frames with a rounded panel. The constructor reads the task once, turning its
 * due date, assignee and labels into texts and builder functions. A chip's click opens its
 * PopoverButton, and the popover's content comes from the caller's props. There is no setter, so a
 * changed task needs a new bar.
 */
#include "ui/quillane/ui/task_list/view/task_action_bar.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/quillane_date_format.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

namespace quillane {

namespace {

// A metadata chip: its icon and text on a pill; an empty one (nothing set) in the quieter colour.
class MetadataChip final : public QWidget {
public:
    MetadataChip(zyn::QuillaneIconData icon, QString text, bool empty, std::function<void()> onPressed, QWidget* parent = nullptr)
        : QWidget(parent), icon_(std::move(icon)), text_(std::move(text)), empty_(empty), onPressed_(std::move(onPressed)) {
        setCursor(Qt::PointingHandCursor);
        // With WA_Hover Qt repaints the chip as the pointer enters and leaves, which keeps the
        // underMouse() fill in paintEvent() current.
        setAttribute(Qt::WA_Hover);
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        const QFont font = zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont();
        // Sized from the same font that paintEvent() uses, so the two must change together. A text
        // 60 px wide gives a chip of 106 by 32; painting takes 38 of that for margins, icon and
        // gap, leaving 68 for the text.
        return QSize(QFontMetrics(font).horizontalAdvance(text_) + 16 + 16 + 6 + 8, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
        const zyn::ColorScheme& colors = theme.colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // The pill is shorter than the widget: 32 px high, it is drawn 23 high, while the whole 32
        // still takes clicks.
        pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5), 12, 12);
        painter.fillPath(pill, underMouse() ? colors.fill : colors.fillSubtle);
        const QColor ink = empty_ ? colors.textSecondary : colors.textPrimary;
        zyn::paintQuillaneIcon(painter, QRectF(8, (height() - 16) / 2.0, 16, 16), zyn::QuillaneIconProps{icon_, 16.0, ink},
                               zyn::iconDefaultsAt(this));
        painter.setFont(theme.textTheme().metadataSingle.toFont());
        painter.setPen(ink);
        painter.drawText(QRect(30, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release, so sliding off the chip before letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPressed_) onPressed_();
    }

private:
    zyn::QuillaneIconData icon_;
    QString text_;
    bool empty_;
    std::function<void()> onPressed_;
};

}  // namespace

TaskActionBar::TaskActionBar(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskActionBar"));
    zyn::ActionBar::Props bar;
    // Makes one popover chip's item. The lambda uses this and is called only within the
    // constructor; what the item keeps for later is copied or moved into it.
    const auto chipItem = [this](const char* name, zyn::QuillaneIconData icon, QString text, bool empty, std::function<QWidget*()> popover,
                                 double width) {
        zyn::ActionBarPopoverItem item;
        // chip() finds the widget by this name, so the prefix has to match there.
        const QString objectName = QStringLiteral("taskActionBar.") + QLatin1String(name);
        // Icon, text and name are captured by value because the builder can run after these locals
        // are gone.
        item.buttonBuilder = [icon, text, empty, objectName](zyn::PopoverButton& button) -> QWidget* {
            // The chip's callback may outlive the button; the QPointer turns null when the button
            // is destroyed, and the click then does nothing.
            QPointer<zyn::PopoverButton> owner(&button);
            auto* chip = new MetadataChip(icon, text, empty, [owner] {
                if (owner) owner->open();
            });
            chip->setObjectName(objectName);
            return chip;
        };
        item.popoverBuilder = std::move(popover);
        item.width = width;
        // The same pair of callbacks serves the three popover chips, so the caller learns that a
        // popover opened or closed, but not which one.
        item.onOpen = props_.onPopoverOpened;
        item.onClose = props_.onPopoverClosed;
        return zyn::ActionBarItem(std::move(item));
    };
    // "Open" is a plain button without a popover, placed before the other chips and left out when
    // the caller gives no handler.
    if (props_.onOpen) {
        zyn::ActionBarCustomItem open;
        std::function<void()> onOpen = props_.onOpen;
        open.child = [onOpen]() -> QWidget* {
            auto* chip = new MetadataChip(zyn::QuillaneIcons::arrow_right, QStringLiteral("Open"), false, onOpen);
            chip->setObjectName(QStringLiteral("taskActionBar.open"));
            return chip;
        };
        bar.items.push_back(std::move(open));
    }
    bar.items.push_back(chipItem("due", zyn::QuillaneIcons::calendar, dueText(), !props_.task.due, props_.dueDatePopover,
                                 props_.dueDatePopoverWidth));
    // The quieter colour follows the id while the text follows the name: an assignee whose name
    // isn't known yet reads "Assignee" in the full text colour.
    bar.items.push_back(chipItem("assignee", zyn::QuillaneIcons::person, assigneeText(), !props_.task.assigneeId,
                                 props_.assigneePopover, props_.assigneePopoverWidth));
    bar.items.push_back(chipItem("labels", zyn::QuillaneIcons::label, labelsText(), props_.task.labels.isEmpty(), props_.labelsPopover,
                                 props_.labelsPopoverWidth));
    bar.leading = props_.leading;
    bar.leadingContentBuilder = props_.leadingContentBuilder;
    bar.onLeadingContentOpened = props_.onLeadingContentOpened;
    bar.onLeadingContentClosed = props_.onLeadingContentClosed;
    // Created last, as the items are moved into it. resizeEvent() uses bar_ unchecked, so it must
    // exist before the first resize arrives.
    bar_ = new zyn::ActionBar(std::move(bar), this);
}

QString TaskActionBar::dueText() const {
    const AppLocalizations& l10n = AppLocalizations::current();
    if (!props_.task.due) return l10n.quickCreateDueDateLabel();
    return QuillaneDateFormat::formattedDate(props_.task.due->normalizedDueTime(), true, false, l10n);
}

QString TaskActionBar::assigneeText() const {
    // Trimming only serves the test: a name of blanks falls back to the label, while any other
    // name is shown with its spaces as given.
    if (props_.assigneeName && !props_.assigneeName->trimmed().isEmpty()) return *props_.assigneeName;
    return AppLocalizations::current().quickCreateAssigneeLabel();
}

QString TaskActionBar::labelsText() const {
    if (props_.task.labels.isEmpty()) return AppLocalizations::current().quickCreateLabelButtonLabel();
    return props_.task.labels.join(QStringLiteral(", "));
}

// Searches all descendants by object name; null for an unknown name or a chip that hasn't been
// built.
QWidget* TaskActionBar::chip(const QString& name) const { return findChild<QWidget*>(QStringLiteral("taskActionBar.") + name); }

QSize TaskActionBar::sizeHint() const { return QSize(520, 48); }

void TaskActionBar::paintEvent(QPaintEvent*) {
    // A floating panel: the bar's own fill with a hairline, rounded.
    const zyn::ColorScheme& colors = zyn::QuillaneTheme::of(this).colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half-pixel inset centres the 1 px outline on the pixels, keeping it sharp and inside the
    // widget.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(panel, colors.backgroundSecondary);
    painter.setPen(QPen(colors.fill, 1));
    painter.drawPath(panel);
}

// The bar inside the straight part of the rounded panel, so its own square fill meets no corner.
void TaskActionBar::resizeEvent(QResizeEvent* event) { bar_->setGeometry(QRect(QPoint(14, 0), event->size() - QSize(28, 0))); }

}  // namespace quillane

#include "moc_task_action_bar.cpp"
