#pragma once

// Compact buttons that show one piece of a task's metadata and open its selection popover when
// pressed: the due date, the assignee and the labels. An empty value shows the placeholder label
// in a dashed outline; a set value shows its icon (or the assignee's avatar) and its text in a
// plain outline in the primary text colour. Each value can change while the button shows.

#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zyn {
class ZynButton;
}

namespace quillane {

class DueDateSelectionViewModel;
class LabelSelectionViewModel;
class UserSelectionViewModel;

// The outlined button with an icon (or a leading view) and a label; dashed while empty. A press
// runs `onPressed` only while enabled.
class MetadataButton final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::optional<zyn::QuillaneIconData> icon;
        // Shown instead of the icon (taken over): an avatar, an emoji.
        QWidget* leading = nullptr;
        QString label;
        std::function<void()> onPressed;
        bool isEmpty = false;
        bool enabled = true;
        std::optional<double> maxWidth;
        Qt::TextElideMode labelOverflow = Qt::ElideRight;
    };
    explicit MetadataButton(Props props, QWidget* parent = nullptr);

    const Props& props() const { return props_; }
    zyn::ZynButton* button() const { return button_; }
    // The label as shown (cut with an ellipsis when the width runs out).
    QString shownLabel() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    zyn::ZynButton* button_ = nullptr;
    QPointer<QWidget> content_;
};

// A metadata button tied to a popover: the shown button, made again when the value changes, and
// the opening, after which `onClosed` runs if the owner is still there.
class PopoverMetadataButton : public QWidget {
    Q_OBJECT
public:
    MetadataButton* button() const { return button_; }
    virtual void open() = 0;

protected:
    explicit PopoverMetadataButton(QWidget* parent);
    // Shows a new button in place of the old one; its press opens the popover.
    void showButton(MetadataButton::Props props);
    void openPopover(std::function<QCoro::Task<>(QWidget* opener)> open, std::function<void()> onClosed);

private:
    MetadataButton* button_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class DueDateMetadataButton final : public PopoverMetadataButton {
    Q_OBJECT
public:
    struct Props {
        std::optional<DueDate> dueDate;
        std::optional<ReminderOffset> reminderOffset;
        std::function<void(const std::optional<DueDate>&)> onDueDateSelected;
        std::function<void(const std::optional<ReminderOffset>&)> onReminderSelected;
        std::function<void()> onPopoverClosed;
        std::function<std::shared_ptr<DueDateSelectionViewModel>()> makeViewModel;
        HourCycle hourCycle = HourCycle::twentyFour;
    };
    explicit DueDateMetadataButton(Props props, QWidget* parent = nullptr);
    void setValue(std::optional<DueDate> dueDate, std::optional<ReminderOffset> reminderOffset);
    void open() override;

private:
    void rebuild();
    Props props_;
};

class AssigneeMetadataButton final : public PopoverMetadataButton {
    Q_OBJECT
public:
    struct Props {
        std::optional<User> assignee;
        std::function<void(const std::optional<User>&)> onAssigneeSelected;
        std::function<void()> onPopoverClosed;
        std::function<std::shared_ptr<UserSelectionViewModel>()> makeViewModel;
    };
    explicit AssigneeMetadataButton(Props props, QWidget* parent = nullptr);
    void setValue(std::optional<User> assignee);
    void open() override;

private:
    void rebuild();
    Props props_;
};

class LabelsMetadataButton final : public PopoverMetadataButton {
    Q_OBJECT
public:
    struct Props {
        // In the task's order.
        QStringList labels;
        std::function<void(const QString&)> onLabelAdded;
        std::function<void(const QString&)> onLabelRemoved;
        std::function<void()> onLabelsCleared;
        std::function<void()> onPopoverClosed;
        std::function<std::shared_ptr<LabelSelectionViewModel>()> makeViewModel;
    };
    explicit LabelsMetadataButton(Props props, QWidget* parent = nullptr);
    void setValue(QStringList labels);
    void open() override;

private:
    void rebuild();
    Props props_;
};

}  // namespace quillane
