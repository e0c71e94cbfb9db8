#include "ui/quillane/ui/popovers/metadata/metadata_buttons.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/labels/view/labels_selection_popover.h"
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <cmath>
#include <utility>

namespace quillane {

namespace {

constexpr double kHeight = 28;
constexpr double kLeadingSize = 20;

// The plain outline with its foreground and text in the theme's primary text colour.
class PrimaryOutlineStyle final : public zyn::ZynButtonStyle {
public:
    QColor resolveForeground(const zyn::QuillaneThemeData& theme, const zyn::InteractionState&) const override {
        return theme.colorScheme().textPrimary;
    }
    QColor resolveBackground(const zyn::QuillaneThemeData& theme, const zyn::InteractionState& state) const override {
        return outline_->resolveBackground(theme, state);
    }
    std::optional<zyn::Border> resolveBorder(const zyn::QuillaneThemeData& theme, const zyn::InteractionState& state) const override {
        return outline_->resolveBorder(theme, state);
    }
    std::optional<zyn::BorderDashData> resolveBorderDash(const zyn::QuillaneThemeData& theme, const zyn::InteractionState& state) const override {
        return outline_->resolveBorderDash(theme, state);
    }
    kit::TextStyle resolveTextStyle(const zyn::QuillaneThemeData& theme, const zyn::InteractionState& state) const override {
        return outline_->resolveTextStyle(theme, state).withColor(theme.colorScheme().textPrimary);
    }
    std::optional<zyn::ZynButtonVariant> plainVariant() const override { return zyn::ZynButtonVariant::outline; }

private:
    zyn::ZynButtonStylePtr outline_ = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::outline);
};

}  // namespace

MetadataButton::MetadataButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("metadataButton"));
    zyn::ZynButton::Props p;
    if (props_.enabled && props_.onPressed) p.onPressed = props_.onPressed;
    p.style = props_.isEmpty ? zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::dashedOutline)
                             : std::make_shared<const PrimaryOutlineStyle>();
    p.fixedSize = QSizeF(std::numeric_limits<double>::infinity(), kHeight);
    p.padding = QMarginsF(8, 0, 10, 0);
    p.borderRadius = 8;
    if (props_.maxWidth) p.maxSize = QSizeF(*props_.maxWidth, kHeight);
    if (props_.leading) {
        // The leading view and the label side by side, as the button's own content.
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        props_.leading->setParent(content);
        props_.leading->setFixedSize(int(kLeadingSize), int(kLeadingSize));
        row->addWidget(props_.leading);
        auto* label = new QLabel(props_.label, content);
        label->setObjectName(QStringLiteral("metadataButtonLabel"));
        row->addWidget(label);
        QPointer<QLabel> styled(label);
        const bool empty = props_.isEmpty;
        const auto style = [this, styled, empty] {
            if (!styled) return;
            const zyn::QuillaneThemeData now = zyn::QuillaneTheme::of(this);
            styled->setFont(now.textTheme().controlsSingle.toFont());
            QPalette palette = styled->palette();
            palette.setColor(QPalette::WindowText, empty ? now.colorScheme().textSecondary : now.colorScheme().textPrimary);
            styled->setPalette(palette);
        };
        style();
        zyn::QuillaneTheme::depend(this, style);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content_ = content;
        button_ = new zyn::ZynButton(std::move(p), this);
        button_->setChild(content);
    } else {
        p.icon = props_.icon;
        p.label = props_.label;
        button_ = new zyn::ZynButton(std::move(p), this);
    }
    button_->setObjectName(QStringLiteral("metadataButtonBox"));
}

QString MetadataButton::shownLabel() const {
    if (auto* label = content_ ? content_->findChild<QLabel*>(QStringLiteral("metadataButtonLabel")) : nullptr) return label->text();
    return button_->props().label;
}

QSize MetadataButton::sizeHint() const {
    QSize hint = button_->sizeHint();
    if (props_.maxWidth) hint.setWidth(std::min(hint.width(), int(*props_.maxWidth)));
    return hint;
}

void MetadataButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    button_->setGeometry(rect());
    // A label that does not fit is cut with an ellipsis (at its end unless the owner says).
    const QFont font = zyn::QuillaneTheme::of(this).textTheme().controlsSingle.toFont();
    const QFontMetrics metrics(font);
    const int room = width() - 8 - 10 - int(kLeadingSize) - 6;
    const QString cut = metrics.elidedText(props_.label, props_.labelOverflow, std::max(0, room));
    if (auto* label = content_ ? content_->findChild<QLabel*>(QStringLiteral("metadataButtonLabel")) : nullptr) {
        label->setText(cut);
    } else if (button_->props().label != cut) {
        zyn::ZynButton::Props p = button_->props();
        p.label = cut;
        button_->setProps(std::move(p));
    }
}

PopoverMetadataButton::PopoverMetadataButton(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
}

void PopoverMetadataButton::showButton(MetadataButton::Props props) {
    props.onPressed = [this] { open(); };
    auto* button = new MetadataButton(std::move(props), this);
    if (button_) {
        layout()->replaceWidget(button_, button);
        delete button_;
    } else {
        layout()->addWidget(button);
    }
    button_ = button;
    updateGeometry();
}

void PopoverMetadataButton::openPopover(std::function<QCoro::Task<>(QWidget* opener)> open, std::function<void()> onClosed) {
    kit::startDetached([](QPointer<QWidget> self, std::weak_ptr<bool> alive, std::function<QCoro::Task<>(QWidget*)> open,
                          std::function<void()> onClosed) -> QCoro::Task<> {
        if (!self) co_return;
        QCoro::Task<> showing = open(self.data());
        co_await std::move(showing);
        if (!alive.expired() && onClosed) onClosed();
    }(QPointer<QWidget>(this), std::weak_ptr<bool>(alive_), std::move(open), std::move(onClosed)));
}

DueDateMetadataButton::DueDateMetadataButton(Props props, QWidget* parent) : PopoverMetadataButton(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("dueDateMetadataButton"));
    rebuild();
}

void DueDateMetadataButton::setValue(std::optional<DueDate> dueDate, std::optional<ReminderOffset> reminderOffset) {
    if (dueDate == props_.dueDate && reminderOffset == props_.reminderOffset) return;
    props_.dueDate = std::move(dueDate);
    props_.reminderOffset = reminderOffset;
    rebuild();
}

void DueDateMetadataButton::rebuild() {
    MetadataButton::Props p;
    p.icon = zyn::QuillaneIcons::calendar;
    p.isEmpty = !props_.dueDate;
    p.label = props_.dueDate ? TaskDueFormatter::relativeDueString(props_.dueDate->due, props_.hourCycle == HourCycle::twentyFour)
                             : AppLocalizations::current().quickCreateDueDateLabel();
    showButton(std::move(p));
}

void DueDateMetadataButton::open() {
    DueDateSelectionPopover::Props popover;
    popover.dueDate = props_.dueDate;
    popover.reminderOffset = props_.reminderOffset;
    popover.onDueDateChanged = props_.onDueDateSelected;
    popover.onReminderChanged = props_.onReminderSelected;
    popover.makeViewModel = props_.makeViewModel;
    popover.hourCycle = props_.hourCycle;
    openPopover([popover](QWidget* opener) { return openDueDateSelectionPopover(opener, popover); }, props_.onPopoverClosed);
}

AssigneeMetadataButton::AssigneeMetadataButton(Props props, QWidget* parent) : PopoverMetadataButton(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("assigneeMetadataButton"));
    rebuild();
}

void AssigneeMetadataButton::setValue(std::optional<User> assignee) {
    if (assignee == props_.assignee) return;
    props_.assignee = std::move(assignee);
    rebuild();
}

void AssigneeMetadataButton::rebuild() {
    MetadataButton::Props p;
    p.isEmpty = !props_.assignee;
    if (props_.assignee) {
        const UserStub stub = UserStub::fromUser(*props_.assignee);
        UserAvatar::Props avatar;
        avatar.user = stub;
        avatar.size = kLeadingSize;
        p.leading = new UserAvatar(std::move(avatar));
        p.label = stub.displayName.value_or(QString());
    } else {
        p.icon = zyn::QuillaneIcons::person;
        p.label = AppLocalizations::current().quickCreateAssigneeLabel();
    }
    showButton(std::move(p));
}

void AssigneeMetadataButton::open() {
    UsersSelectionPopover::Props popover;
    if (props_.assignee) popover.selectedUserId = props_.assignee->id;
    popover.onSelectionChanged = props_.onAssigneeSelected;
    popover.makeViewModel = props_.makeViewModel;
    openPopover([popover](QWidget* opener) { return openUsersSelectionPopover(opener, popover); }, props_.onPopoverClosed);
}

LabelsMetadataButton::LabelsMetadataButton(Props props, QWidget* parent) : PopoverMetadataButton(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("labelsMetadataButton"));
    rebuild();
}

void LabelsMetadataButton::setValue(QStringList labels) {
    if (labels == props_.labels) return;
    props_.labels = std::move(labels);
    rebuild();
}

void LabelsMetadataButton::rebuild() {
    MetadataButton::Props p;
    p.icon = zyn::QuillaneIcons::label;
    p.isEmpty = props_.labels.isEmpty();
    p.label = props_.labels.isEmpty() ? AppLocalizations::current().quickCreateLabelButtonLabel() : props_.labels.join(QStringLiteral(", "));
    showButton(std::move(p));
}

void LabelsMetadataButton::open() {
    LabelsSelectionPopover::Props popover;
    popover.selectedLabels = props_.labels;
    popover.onLabelSelected = props_.onLabelAdded;
    popover.onLabelDeselected = props_.onLabelRemoved;
    popover.onLabelsCleared = props_.onLabelsCleared;
    popover.makeViewModel = props_.makeViewModel;
    openPopover([popover](QWidget* opener) { return openLabelsSelectionPopover(opener, popover); }, props_.onPopoverClosed);
}

}  // namespace quillane

#include "moc_metadata_buttons.cpp"
