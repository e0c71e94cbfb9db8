#include "ui/quillane/ui/teams/team_members_list.h"

#include "kit/async/detached.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/all_lists/list_tree_row_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quillane {
namespace {

constexpr int kMemberRowHeight = 40;
constexpr int kMemberAvatarSize = 24;
constexpr int kMemberTrailingSize = 32;
constexpr double kInvitedOpacity = 0.6;

// One line, cut with an ellipsis where the room ends.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text)) {
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(full_);
    }
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

// The invite row: a focusable button (a click, Space or Enter) laid out as a member row, with a
// 24 add button in the contained look drawn in the row's state, and "Invite members" in the
// main text colour while hovered, pressed or focused, else muted.
class InviteMembersRow final : public QWidget {
public:
    InviteMembersRow(QString title, std::function<void()> onPressed, QWidget* parent)
        : QWidget(parent), title_(std::move(title)), onPressed_(std::move(onPressed)) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kMemberRowHeight);
    }
    bool active() const { return underMouse() || pressed_ || hasFocus(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& colours = theme.colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, (height() - kMemberAvatarSize) / 2.0, kMemberAvatarSize, kMemberAvatarSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pressed_ ? colours.fillStrong : active() ? colours.fill : colours.fillSubtle);
        painter.drawRoundedRect(box, kMemberAvatarSize / 2.0, kMemberAvatarSize / 2.0);
        zyn::QuillaneIconProps icon{zyn::QuillaneIcons::add, 16.0, colours.textPrimary};
        zyn::paintQuillaneIcon(painter, box, icon, zyn::iconDefaultsAt(this));
        painter.setFont(theme.textTheme().textSingle.toFont());
        painter.setPen(active() ? colours.textPrimary : colours.textSecondary);
        const QRectF text(kMemberAvatarSize + 10, 0, width() - kMemberAvatarSize - 10, height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(title_, Qt::ElideRight, int(text.width())));
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
        return QWidget::event(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
        pressed_ = false;
        update();
        if (rect().contains(event->position().toPoint()) && onPressed_) onPressed_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (onPressed_) onPressed_();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    QString title_;
    std::function<void()> onPressed_;
    bool pressed_ = false;
};

}  // namespace

TeamMembersList::TeamMembersList(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("TeamMembersList"));
    if (!s_.confirmRemove) s_.confirmRemove = showRemoveTeamMemberDialog;
    const AppLocalizations& t = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 40);
    column->setSpacing(0);
    std::weak_ptr<bool> alive = alive_;
    invite_ = new InviteMembersRow(t.teamMembersAdd(), [this, alive] {
        if (!alive.expired() && s_.onInvite) s_.onInvite();
    }, this);
    invite_->setObjectName(QStringLiteral("teamMembersInvite"));
    column->addWidget(invite_);
    rowsHost_ = new QWidget(this);
    auto* rows = new QVBoxLayout(rowsHost_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(rowsHost_);
    column->addStretch(1);
    listener_ = s_.viewModel->addListener([this, alive] {
        if (!alive.expired()) rebuild();
    });
    rebuild();
}

TeamMembersList::~TeamMembersList() {
    *alive_ = false;
    if (!s_.viewModel->isDisposed()) s_.viewModel->removeListener(listener_);
}

void TeamMembersList::rebuild() {
    std::vector<TeamMemberDisplayModel> next = s_.viewModel->filteredMembers();
    if (next == shown_) return;
    const std::vector<TeamMemberDisplayModel> previous = std::exchange(shown_, std::move(next));
    const auto same = [&](std::size_t i) { return i < previous.size() && shown_[i] == previous[i]; };
    relayRowViews(static_cast<QVBoxLayout*>(rowsHost_->layout()), rowViews_, shown_.size(), same, [this](std::size_t i) { return makeRow(shown_[i]); });
}

QWidget* TeamMembersList::makeRow(const TeamMemberDisplayModel& member) {
    const auto theme = zyn::QuillaneTheme::of(this);
    const AppLocalizations& t = AppLocalizations::current();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("teamMember:") + member.id);
    row->setFixedHeight(kMemberRowHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    UserAvatar::Props avatar;
    avatar.user.userId = member.id;
    avatar.user.displayName = member.displayName;
    avatar.user.photoUrl = member.photoUrl;
    avatar.size = kMemberAvatarSize;
    auto* picture = new UserAvatar(std::move(avatar), row);
    picture->setFixedSize(kMemberAvatarSize, kMemberAvatarSize);
    if (!member.isActiveMember) kit::setFadeOpacity(picture, kInvitedOpacity);
    line->addWidget(picture, 0, Qt::AlignVCenter);
    line->addSpacing(10);
    auto* name = new ElidedLabel(member.displayName, row);
    name->setObjectName(QStringLiteral("teamMemberName"));
    name->setFont(theme.textTheme().textSingle.toFont());
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, member.isActiveMember ? theme.colorScheme().textPrimary : theme.colorScheme().textSecondary);
    name->setPalette(palette);
    line->addWidget(name, 1, Qt::AlignVCenter);
    if (!member.isActiveMember) {
        QLabel* sent = styledLabel(t.teamMemberInviteSent(), theme.textTheme().metadataSingle, theme.colorScheme().textSecondary, row);
        sent->setObjectName(QStringLiteral("teamMemberInviteSent"));
        line->addWidget(sent, 0, Qt::AlignVCenter);
    }
    line->addSpacing(8);
    if (member.isCurrentUser) {
        // Nobody removes themselves here: an empty place of the button's size.
        line->addSpacing(kMemberTrailingSize);
    } else {
        std::weak_ptr<bool> alive = alive_;
        const QString id = member.id;
        zyn::ZynButton::Props remove;
        remove.icon = zyn::QuillaneIcons::dismiss;
        remove.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
        remove.fixedSize = QSizeF(kMemberTrailingSize, kMemberTrailingSize);
        remove.padding = QMarginsF();
        remove.onPressed = [this, alive, id] {
            if (!alive.expired()) requestRemove(id);
        };
        auto* button = new zyn::ZynButton(std::move(remove), row);
        button->setObjectName(QStringLiteral("teamMemberRemove"));
        line->addWidget(button, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* TeamMembersList::rowOf(const QString& memberId) const {
    return rowsHost_->findChild<QWidget*>(QStringLiteral("teamMember:") + memberId, Qt::FindDirectChildrenOnly);
}

QWidget* TeamMembersList::removeButtonOf(const QString& memberId) const {
    QWidget* row = rowOf(memberId);
    return row ? row->findChild<QWidget*>(QStringLiteral("teamMemberRemove")) : nullptr;
}

void TeamMembersList::requestRemove(const QString& memberId) {
    const auto it = std::find_if(shown_.begin(), shown_.end(), [&memberId](const TeamMemberDisplayModel& m) { return m.id == memberId; });
    if (it == shown_.end()) return;
    std::shared_ptr<TeamMembersViewModel> model = s_.viewModel;
    s_.confirmRemove(this, *it, [model, memberId] {
        if (!model->isDisposed()) kit::startDetached(model->removeFromTeam(memberId));
    });
}

QWidget* makeRemoveTeamMemberDialog(const QString& displayName, std::function<void()> onRemove, std::function<void()> onCancel, QWidget* parent) {
    const AppLocalizations& t = AppLocalizations::current();
    zyn::ModalDialog::Props props;
    props.title = t.teamRemoveMemberConfirmationDialogTitle(displayName);
    props.description = t.teamRemoveMemberConfirmationDialogDescription();
    props.primaryAction = {QStringLiteral("remove_team_member_primary_action"), t.teamRemove(), std::move(onRemove), true};
    props.secondaryAction = {QStringLiteral("remove_team_member_secondary_action"), t.cancel(), std::move(onCancel), false};
    return new zyn::ModalDialog(std::move(props), parent);
}

void showRemoveTeamMemberDialog(QWidget* context, const TeamMemberDisplayModel& member, std::function<void()> onRemove) {
    kit::startDetached([](QPointer<QWidget> context, QString name, std::function<void()> onRemove) -> QCoro::Task<> {
        if (!context) co_return;
        auto showing = zyn::showZynModal<bool>(context, [name]() -> QWidget* {
            auto holder = std::make_shared<QPointer<QWidget>>();
            QWidget* card = makeRemoveTeamMemberDialog(
                name, [holder] { if (*holder) zyn::closeModal(*holder, true); }, [holder] { if (*holder) zyn::closeModal(*holder, false); });
            *holder = card;
            return card;
        });
        const auto confirmed = co_await std::move(showing);
        if (confirmed.value_or(false) && onRemove) onRemove();
    }(context, member.displayName, std::move(onRemove)));
}

}  // namespace quillane
