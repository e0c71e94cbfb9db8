#include "ui/quillane/ui/teams/team_members_list.h"

#include "kit/async/detached.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/design_system/components/avatar/user_initials.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/all_lists/list_tree_row_view.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace quillane {
namespace {

constexpr int kMemberRowHeight = 40;
constexpr int kMemberAvatarSize = 24;
constexpr int kMemberTrailingSize = 32;
constexpr double kInvitedOpacity = 0.6;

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

// The member rows, painted by one widget (a team of thousands costs no widget per member): each
// 40 high, the avatar (the photo, else the initials on the member's colour; 60 % for the
// invited), the name cut with an ellipsis, "Invite sent" for the invited, and the remove cross
// in its 32 box for everybody but the signed-in user, filled while the pointer is over it. Only
// members with a photo get a picture widget of their own, which loads it.
class TeamMemberRows final : public QWidget {
public:
    TeamMemberRows(std::function<void(const QString& id)> onRemove, QWidget* parent) : QWidget(parent), onRemove_(std::move(onRemove)) {
        setObjectName(QStringLiteral("teamMemberRows"));
        setMouseTracking(true);
        setFixedHeight(0);
    }
    void setMembers(const std::vector<TeamMemberDisplayModel>& members) {
        members_ = &members;
        setFixedHeight(int(members.size()) * kMemberRowHeight);
        placePhotos();
        update();
    }
    int indexOf(const QString& id) const {
        if (!members_) return -1;
        for (std::size_t i = 0; i < members_->size(); ++i)
            if ((*members_)[i].id == id) return int(i);
        return -1;
    }
    QRect rowRect(int index) const { return QRect(0, index * kMemberRowHeight, width(), kMemberRowHeight); }
    QRect removeRect(int index) const {
        if (index < 0 || !members_ || (*members_)[std::size_t(index)].isCurrentUser) return {};
        const QRect row = rowRect(index);
        return QRect(row.right() + 1 - kMemberTrailingSize, row.top() + (kMemberRowHeight - kMemberTrailingSize) / 2, kMemberTrailingSize, kMemberTrailingSize);
    }
    // The name as drawn in the row's room.
    QString shownName(int index) const {
        const TeamMemberDisplayModel& member = (*members_)[std::size_t(index)];
        return QFontMetrics(font()).elidedText(member.displayName, Qt::ElideRight, nameRect(index).width());
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) update();
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (!members_ || members_->empty()) return;
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& colours = theme.colorScheme();
        const AppLocalizations& t = AppLocalizations::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont nameFont = theme.textTheme().textSingle.toFont();
        const QFont labelFont = theme.textTheme().metadataSingle.toFont();
        const QString sent = t.teamMemberInviteSent();
        const int first = std::max(0, event->rect().top() / kMemberRowHeight);
        const int last = std::min(int(members_->size()) - 1, event->rect().bottom() / kMemberRowHeight);
        for (int i = first; i <= last; ++i) {
            const TeamMemberDisplayModel& member = (*members_)[std::size_t(i)];
            const QRect row = rowRect(i);
            const QRectF avatar(row.left(), row.top() + (kMemberRowHeight - kMemberAvatarSize) / 2.0, kMemberAvatarSize, kMemberAvatarSize);
            if (!member.photoUrl) {
                painter.setOpacity(member.isActiveMember ? 1.0 : kInvitedOpacity);
                paintInitials(painter, avatar, resolveInitials(member.displayName), initialsColor(colorIndexFor(member.id, member.displayName)));
                painter.setOpacity(1.0);
            }
            painter.setFont(nameFont);
            painter.setPen(member.isActiveMember ? colours.textPrimary : colours.textSecondary);
            const QRect name = nameRect(i);
            painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(nameFont).elidedText(member.displayName, Qt::ElideRight, name.width()));
            if (!member.isActiveMember) {
                painter.setFont(labelFont);
                painter.setPen(colours.textSecondary);
                painter.drawText(labelRect(i), Qt::AlignRight | Qt::AlignVCenter, sent);
            }
            const QRect remove = removeRect(i);
            if (remove.isEmpty()) continue;
            if (hoveredRemove_ == i) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(pressedRemove_ == i ? colours.fillStrong : colours.fill);
                painter.drawRoundedRect(QRectF(remove), kMemberTrailingSize / 2.0, kMemberTrailingSize / 2.0);
            }
            zyn::QuillaneIconProps cross{zyn::QuillaneIcons::dismiss, 16.0, colours.textPrimary};
            zyn::paintQuillaneIcon(painter, QRectF(remove), cross, zyn::iconDefaultsAt(this));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        setHoveredRemove(removeAt(event->position().toPoint()));
        QWidget::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        setHoveredRemove(-1);
        QWidget::leaveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        const int at = removeAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || at < 0) return QWidget::mousePressEvent(event);
        pressedRemove_ = at;
        update(removeRect(at));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || pressedRemove_ < 0) return QWidget::mouseReleaseEvent(event);
        const int pressed = std::exchange(pressedRemove_, -1);
        update(removeRect(pressed));
        if (removeAt(event->position().toPoint()) == pressed && onRemove_) onRemove_((*members_)[std::size_t(pressed)].id);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placePhotos();
    }

private:
    QRect labelRect(int index) const {
        const QRect row = rowRect(index);
        const int right = row.right() + 1 - kMemberTrailingSize - 8;
        const int width = QFontMetrics(zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont()).horizontalAdvance(AppLocalizations::current().teamMemberInviteSent());
        return QRect(right - width, row.top(), width, kMemberRowHeight);
    }
    QRect nameRect(int index) const {
        const QRect row = rowRect(index);
        const int left = kMemberAvatarSize + 10;
        int right = row.right() + 1 - kMemberTrailingSize - 8;
        if (!(*members_)[std::size_t(index)].isActiveMember) right = labelRect(index).left();
        return QRect(left, row.top(), std::max(0, right - left), kMemberRowHeight);
    }
    int removeAt(QPoint point) const {
        if (!members_ || point.y() < 0) return -1;
        const int index = point.y() / kMemberRowHeight;
        if (index >= int(members_->size())) return -1;
        return removeRect(index).contains(point) ? index : -1;
    }
    void setHoveredRemove(int index) {
        if (index == hoveredRemove_) return;
        if (hoveredRemove_ >= 0) update(removeRect(hoveredRemove_));
        hoveredRemove_ = index;
        if (index >= 0) update(removeRect(index));
        setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // A picture widget per member with a photo, kept by member id while the photo stays.
    void placePhotos() {
        std::map<QString, QPointer<UserAvatar>> kept;
        if (members_)
            for (std::size_t i = 0; i < members_->size(); ++i) {
                const TeamMemberDisplayModel& member = (*members_)[i];
                if (!member.photoUrl) continue;
                QPointer<UserAvatar> picture;
                if (auto it = photos_.find(member.id); it != photos_.end() && it->second && it->second->props().user.photoUrl == member.photoUrl) {
                    picture = it->second;
                    photos_.erase(it);
                } else {
                    UserAvatar::Props avatar;
                    avatar.user.userId = member.id;
                    avatar.user.displayName = member.displayName;
                    avatar.user.photoUrl = member.photoUrl;
                    avatar.size = kMemberAvatarSize;
                    picture = new UserAvatar(std::move(avatar), this);
                    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
                    picture->show();
                }
                kit::setFadeOpacity(picture, member.isActiveMember ? 1.0 : kInvitedOpacity);
                const QRect row = rowRect(int(i));
                picture->setGeometry(row.left(), row.top() + (kMemberRowHeight - kMemberAvatarSize) / 2, kMemberAvatarSize, kMemberAvatarSize);
                kept.emplace(member.id, picture);
            }
        for (auto& [id, picture] : photos_) delete picture.data();
        photos_ = std::move(kept);
    }

    std::function<void(const QString& id)> onRemove_;
    const std::vector<TeamMemberDisplayModel>* members_ = nullptr;
    std::map<QString, QPointer<UserAvatar>> photos_;
    int hoveredRemove_ = -1, pressedRemove_ = -1;
};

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
    rows_ = new TeamMemberRows([this, alive](const QString& id) {
        if (!alive.expired()) requestRemove(id);
    }, this);
    column->addWidget(rows_);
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
    shown_ = std::move(next);
    rows_->setMembers(shown_);
}

std::optional<QRect> TeamMembersList::rowRect(const QString& memberId) const {
    const int index = rows_->indexOf(memberId);
    if (index < 0) return std::nullopt;
    return rows_->rowRect(index).translated(rows_->pos());
}

std::optional<QRect> TeamMembersList::removeButtonRect(const QString& memberId) const {
    const QRect remove = rows_->removeRect(rows_->indexOf(memberId));
    if (remove.isEmpty()) return std::nullopt;
    return remove.translated(rows_->pos());
}

std::optional<QString> TeamMembersList::shownName(const QString& memberId) const {
    const int index = rows_->indexOf(memberId);
    if (index < 0) return std::nullopt;
    return rows_->shownName(index);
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
