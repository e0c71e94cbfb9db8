/*
 * Shows a team's members under an invite row and takes removals through a confirmation. A view
 * model notification leads to rebuild(), which stores the filtered members in shown_ and hands
 * them to the rows widget, which paints them and keeps a pointer to that vector. A remove press,
 * whether by mouse, keyboard or accessible action, ends in requestRemove(), which asks first and
 * then calls the view model. The rows are not edited on the spot: they change when the view model
 * next notifies. Focus, pictures and accessible buttons are tied to member ids, so they follow a
 * member whose row moves.
 */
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

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>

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
        // Makes Qt send the hover events that event() turns into repaints; without it the colours
        // would not follow the pointer.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kMemberRowHeight);
    }
    // The text colour follows this, so a press dragged off the row still counts as active until
    // the button is released.
    bool active() const { return underMouse() || pressed_ || hasFocus(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& colours = theme.colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred in the row: (40 - 24) / 2 puts the circle 8 below the top.
        const QRectF box(0, (height() - kMemberAvatarSize) / 2.0, kMemberAvatarSize, kMemberAvatarSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pressed_ ? colours.fillStrong : active() ? colours.fill : colours.fillSubtle);
        painter.drawRoundedRect(box, kMemberAvatarSize / 2.0, kMemberAvatarSize / 2.0);
        zyn::QuillaneIconProps icon{zyn::QuillaneIcons::add, 16.0, colours.textPrimary};
        zyn::paintQuillaneIcon(painter, box, icon, zyn::iconDefaultsAt(this));
        painter.setFont(theme.textTheme().textSingle.toFont());
        painter.setPen(active() ? colours.textPrimary : colours.textSecondary);
        // Starts at 34, the avatar's 24 and a gap of 10, as the member names do, so the title
        // lines up with them.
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
        // Cleared before the callback runs, so the row is already back in its resting state
        // whatever the callback opens.
        pressed_ = false;
        update();
        // A release outside the row cancels the press.
        if (rect().contains(event->position().toPoint()) && onPressed_) onPressed_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Enter on the number pad arrives with KeypadModifier, so that one is masked out; with
        // Ctrl, Shift or Alt held the key goes on to QWidget.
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
// in its 32 box for everybody but the signed-in user, filled while the pointer is over it or it
// has the keyboard. The remove buttons stand in the Tab order (Tab and Shift+Tab go from one to
// the next, Space or Enter presses the one with the keyboard), and assistive technologies see
// each as a button named for its member. Only members with a photo get a picture widget of
// their own, which loads it.
class TeamMemberRows final : public QWidget {
public:
    TeamMemberRows(std::function<void(const QString& id)> onRemove, QWidget* parent) : QWidget(parent), onRemove_(std::move(onRemove)) {
        setObjectName(QStringLiteral("teamMemberRows"));
        // Moves must arrive with no button held, or the remove buttons would not react to
        // hovering.
        setMouseTracking(true);
        setFixedHeight(0);
        setFocusPolicy(Qt::NoFocus);
    }
    // Keeps a pointer to the caller's vector, not a copy: the vector must outlive its use here,
    // and this must be called again after its contents change, since height, focus and pictures
    // are worked out here. Three members give a height of 120.
    void setMembers(const std::vector<TeamMemberDisplayModel>& members) {
        members_ = &members;
        setFixedHeight(int(members.size()) * kMemberRowHeight);
        const bool any = std::any_of(members.begin(), members.end(), [](const TeamMemberDisplayModel& m) { return !m.isCurrentUser; });
        // Tab focus only, so a click in the rows doesn't take the keyboard; with no button to
        // stand on, Tab skips the widget.
        setFocusPolicy(any ? Qt::TabFocus : Qt::NoFocus);
        // The keyboard stays on its member's button while the member is shown.
        if (focused_ && (indexOf(*focused_) < 0 || removeRect(indexOf(*focused_)).isEmpty())) setFocusedRemove(std::nullopt);
        // Changing the policy doesn't take away focus the widget already has.
        if (!any && hasFocus()) clearFocus();
        placePhotos();
        update();
    }
    int memberCount() const { return members_ ? int(members_->size()) : 0; }
    const TeamMemberDisplayModel& memberAt(int index) const { return (*members_)[std::size_t(index)]; }
    // The member whose remove button has the keyboard.
    std::optional<QString> focusedRemove() const { return hasFocus() ? focused_ : std::nullopt; }
    // Shared by the keyboard and the accessible action. An index of -1, from an id no longer
    // listed, and the signed-in user's row are both ignored.
    void press(int index) {
        if (index >= 0 && index < memberCount() && !removeRect(index).isEmpty() && onRemove_) onRemove_(memberAt(index).id);
    }
    // A linear search giving the first match, or -1, which removeRect() accepts and answers with
    // an empty rectangle.
    int indexOf(const QString& id) const {
        if (!members_) return -1;
        for (std::size_t i = 0; i < members_->size(); ++i)
            if ((*members_)[i].id == id) return int(i);
        return -1;
    }
    QRect rowRect(int index) const { return QRect(0, index * kMemberRowHeight, width(), kMemberRowHeight); }
    // An empty rectangle means "no button", and painting, hit testing, Tab order and accessibility
    // rely on that. There is no upper check, so the index must be below memberCount(). In a width
    // of 300, row 2 gives x 268, y 84, 32 by 32; the + 1 is there because QRect::right() is the
    // last pixel inside, 299.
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
        // Colours and text widths are read afresh while painting, so a repaint is enough.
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
        // Paints just the rows the exposed area touches, which keeps a long list cheap. An area
        // from y 90 to y 130 gives rows 2 and 3, and with three members the last is held to 2.
        const int first = std::max(0, event->rect().top() / kMemberRowHeight);
        const int last = std::min(int(members_->size()) - 1, event->rect().bottom() / kMemberRowHeight);
        for (int i = first; i <= last; ++i) {
            const TeamMemberDisplayModel& member = (*members_)[std::size_t(i)];
            const QRect row = rowRect(i);
            const QRectF avatar(row.left(), row.top() + (kMemberRowHeight - kMemberAvatarSize) / 2.0, kMemberAvatarSize, kMemberAvatarSize);
            // A member with a photo has a child widget from placePhotos() at this spot, which
            // draws itself.
            if (!member.photoUrl) {
                painter.setOpacity(member.isActiveMember ? 1.0 : kInvitedOpacity);
                paintInitials(painter, avatar, resolveInitials(member.displayName), initialsColor(colorIndexFor(member.id, member.displayName)));
                // Back to full, or the name, label and cross would be faded as well.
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
            // The signed-in user's row ends here, so anything drawn for every row has to come
            // before this line.
            if (remove.isEmpty()) continue;
            const bool keyboard = hasFocus() && focused_ == member.id;
            // The strong fill needs the pointer or the keyboard on the button too: dragging a held
            // press off it removes the fill, and dragging back restores it.
            if (hoveredRemove_ == i || keyboard) {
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
        // Presses beside a button go to the base class, so they are not swallowed here.
        if (event->button() != Qt::LeftButton || at < 0) return QWidget::mousePressEvent(event);
        pressedRemove_ = at;
        update(removeRect(at));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || pressedRemove_ < 0) return QWidget::mouseReleaseEvent(event);
        // Reset before the callback, so that no press is pending while the removal is being asked
        // about.
        const int pressed = std::exchange(pressedRemove_, -1);
        update(removeRect(pressed));
        // Counts only when released over the button it began on; sliding to another member's
        // button removes nobody.
        if (removeAt(event->position().toPoint()) == pressed && onRemove_) onRemove_((*members_)[std::size_t(pressed)].id);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placePhotos();
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // Coming back with Shift+Tab: the last button; otherwise the first, or the one it had.
        const bool backwards = event->reason() == Qt::BacktabFocusReason;
        // With the signed-in user first and two others after, Tab lands on index 1 and Shift+Tab
        // on index 2. Focus that returns for another reason, such as the window becoming active
        // again, stays with the member who had it.
        if (backwards || event->reason() == Qt::TabFocusReason || !focused_) {
            const int at = removableFrom(backwards ? memberCount() - 1 : 0, backwards ? -1 : 1);
            setFocusedRemove(at >= 0 ? std::optional<QString>(memberAt(at).id) : std::nullopt);
        } else {
            // The same member again, but the call repaints the button and tells assistive
            // technologies where the focus is.
            setFocusedRemove(focused_);
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        // focused_ is kept on purpose of a later return; only the highlight goes, as painting also
        // asks hasFocus().
        if (focused_) update(removeRect(indexOf(*focused_)));
    }
    bool focusNextPrevChild(bool next) override {
        // Tab and Shift+Tab go through the buttons, then on to the page's next control.
        const int at = focused_ ? indexOf(*focused_) : -1;
        if (at >= 0) {
            // The search starts one past the current button and skips rows without one: from row
            // 0, with the signed-in user at row 1, Tab goes to row 2. Stepping back from row 0
            // starts at -1 and finds nothing.
            const int to = removableFrom(at + (next ? 1 : -1), next ? 1 : -1);
            if (to >= 0) {
                setFocusedRemove(memberAt(to).id);
                // True tells Qt the key was used, so the widget keeps the focus while the
                // highlight moves inside it.
                return true;
            }
        }
        return QWidget::focusNextPrevChild(next);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (focused_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The id is turned into a row at the moment of the press, so a list that changed
            // meanwhile can't send it to a different member.
            press(indexOf(*focused_));
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // The first member at or after `from` (going by `step`) who has a remove button, or -1.
    int removableFrom(int from, int step) const {
        for (int i = from; i >= 0 && i < memberCount(); i += step)
            if (!removeRect(i).isEmpty()) return i;
        return -1;
    }
    // The one place that changes focused_, so that the old and the new button are both repainted
    // and the move is announced. An id not in the list becomes none.
    void setFocusedRemove(std::optional<QString> id) {
        // Has to come before focused_ is replaced, or the old highlight would stay on screen.
        if (focused_) update(removeRect(indexOf(*focused_)));
        if (std::optional<int> index = id ? std::optional<int>(indexOf(*id)) : std::nullopt; index && *index < 0) id.reset();
        focused_ = std::move(id);
        if (!focused_) return;
        const int index = indexOf(*focused_);
        update(removeRect(index));
        // Announced only while the widget really has the keyboard; setMembers() can get here
        // without it.
        if (hasFocus() && QAccessible::isActive()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(accessibleChildOf(index));
            QAccessible::updateAccessibility(&focus);
        }
    }
    // The accessible child of a member's remove button: its place among the buttons.
    int accessibleChildOf(int index) const {
        // With the signed-in user at row 0, the member at row 2 is child 1. The numbering must
        // match TeamMemberRowsAccessible::child(), or the wrong button would be read out.
        int child = 0;
        for (int i = 0; i < index; ++i) child += removeRect(i).isEmpty() ? 0 : 1;
        return child;
    }

    QRect labelRect(int index) const {
        const QRect row = rowRect(index);
        // Leaves the 32 button box and a gap of 8 free: in a width of 300 the label ends at 260,
        // also in a row without a button, so the columns line up.
        const int right = row.right() + 1 - kMemberTrailingSize - 8;
        const int width = QFontMetrics(zyn::QuillaneTheme::of(this).textTheme().metadataSingle.toFont()).horizontalAdvance(AppLocalizations::current().teamMemberInviteSent());
        return QRect(right - width, row.top(), width, kMemberRowHeight);
    }
    QRect nameRect(int index) const {
        const QRect row = rowRect(index);
        const int left = kMemberAvatarSize + 10;
        int right = row.right() + 1 - kMemberTrailingSize - 8;
        // An invited member's name stops where the label starts. In a width of 300 an active name
        // has 34 to 260, so 226; a label 60 wide leaves 166.
        if (!(*members_)[std::size_t(index)].isActiveMember) right = labelRect(index).left();
        // In a very narrow widget right falls below left; the width is then 0 rather than
        // negative.
        return QRect(left, row.top(), std::max(0, right - left), kMemberRowHeight);
    }
    int removeAt(QPoint point) const {
        // Negative y is refused first because integer division rounds towards zero: -10 / 40 is 0
        // and would pass for the first row.
        if (!members_ || point.y() < 0) return -1;
        const int index = point.y() / kMemberRowHeight;
        if (index >= int(members_->size())) return -1;
        return removeRect(index).contains(point) ? index : -1;
    }
    void setHoveredRemove(int index) {
        // Mouse moves come in quickly; nothing is repainted while the pointer stays on the same
        // button.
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
                    // Taken out so that the clean-up loop below doesn't delete a picture still in
                    // use.
                    photos_.erase(it);
                } else {
                    UserAvatar::Props avatar;
                    avatar.user.userId = member.id;
                    avatar.user.displayName = member.displayName;
                    avatar.user.photoUrl = member.photoUrl;
                    avatar.size = kMemberAvatarSize;
                    picture = new UserAvatar(std::move(avatar), this);
                    // Lets the pointer through to the rows widget, which does the hit testing for
                    // the whole list.
                    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
                    // A child created after its parent became visible stays hidden until it is
                    // shown.
                    picture->show();
                }
                // Set on reused pictures too, since an invited member may have become active since
                // the last call.
                kit::setFadeOpacity(picture, member.isActiveMember ? 1.0 : kInvitedOpacity);
                const QRect row = rowRect(int(i));
                picture->setGeometry(row.left(), row.top() + (kMemberRowHeight - kMemberAvatarSize) / 2, kMemberAvatarSize, kMemberAvatarSize);
                kept.emplace(member.id, picture);
            }
        // A picture already destroyed elsewhere leaves a null QPointer, and deleting null does
        // nothing.
        for (auto& [id, picture] : photos_) delete picture.data();
        photos_ = std::move(kept);
    }

    std::function<void(const QString& id)> onRemove_;
    // Not owned: it points at TeamMembersList::shown_, and is null until the first setMembers().
    const std::vector<TeamMemberDisplayModel>* members_ = nullptr;
    // A member id, not a row, so the keyboard stays with the person when rows shift. It outlives a
    // loss of focus; focusedRemove() is the answer for the present moment.
    std::optional<QString> focused_;
    std::map<QString, QPointer<UserAvatar>> photos_;
    // Row numbers, with -1 for none.
    int hoveredRemove_ = -1, pressedRemove_ = -1;
};

namespace {

// A member's remove button as assistive technologies see it: a button named for its member
// ("Remove <name>"), focused while it has the keyboard, pressed by its action.
class RemoveMemberAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds the id and a guarded pointer, as an assistive tool may keep this object after the
    // member, or the whole widget, has gone.
    RemoveMemberAccessible(TeamMemberRows* rows, QString memberId) : rows_(rows), memberId_(std::move(memberId)) {}
    // Turns false when the member leaves the list and true again if they return. The methods that
    // read the member check it first.
    bool isValid() const override { return rows_ && !rows_->removeRect(rows_->indexOf(memberId_)).isEmpty(); }
    // The button is painted and has no QObject of its own, so Qt can't manage this interface
    // through one; the list's interface registers and deletes it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return rows_ ? rows_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return rows_ ? QAccessible::queryAccessibleInterface(rows_.data()) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        const TeamMemberDisplayModel& member = rows_->memberAt(rows_->indexOf(memberId_));
        return QStringLiteral("%1 %2").arg(AppLocalizations::current().teamRemove(), member.displayName);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect box = rows_->removeRect(rows_->indexOf(memberId_));
        // Accessibility works in screen coordinates, while removeRect() is relative to the widget.
        return QRect(rows_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        // Never focused while the widget lacks the keyboard, since focusedRemove() is empty then.
        state.focused = isValid() && rows_->focusedRemove() == memberId_;
        state.invisible = !isValid() || !rows_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Without this cast Qt would not find the press action.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Takes the same way as a key press, so the confirmation is asked here too.
        if (name == pressAction() && isValid()) rows_->press(rows_->indexOf(memberId_));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    const QString& memberId() const { return memberId_; }

private:
    QPointer<TeamMemberRows> rows_;
    QString memberId_;
};

// The rows as a list of those buttons (the pictures are decoration).
class TeamMemberRowsAccessible final : public QAccessibleWidget {
public:
    explicit TeamMemberRowsAccessible(TeamMemberRows* rows) : QAccessibleWidget(rows, QAccessible::List) {}
    ~TeamMemberRowsAccessible() override {
        // Registering handed the buttons to Qt's accessibility cache, so they are deleted through
        // it by id rather than with delete.
        for (const auto& [id, child] : children_) QAccessible::deleteAccessibleInterface(child);
    }
    // Replaces the base class's count of child widgets, which would list the pictures. Counts
    // remove buttons, so with the signed-in user among five members the answer is 4.
    int childCount() const override {
        int n = 0;
        for (int i = 0; i < rows()->memberCount(); ++i) n += rows()->removeRect(i).isEmpty() ? 0 : 1;
        return n;
    }
    QAccessibleInterface* child(int index) const override {
        int n = 0;
        for (int i = 0; i < rows()->memberCount(); ++i) {
            if (rows()->removeRect(i).isEmpty()) continue;
            // n counts the buttons passed so far, so rows without one don't use up a number.
            if (n++ == index) return buttonOf(rows()->memberAt(i).id);
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        const std::optional<QString> focused = rows()->focusedRemove();
        return focused ? buttonOf(*focused) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = rows()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < rows()->memberCount(); ++i)
            if (rows()->removeRect(i).contains(at)) return buttonOf(rows()->memberAt(i).id);
        return nullptr;
    }

private:
    TeamMemberRows* rows() const { return static_cast<TeamMemberRows*>(widget()); }
    // One interface per member for as long as the rows live (assistive technologies keep them).
    QAccessibleInterface* buttonOf(const QString& id) const {
        // Ids of members who have left stay in the map; their buttons report themselves invalid
        // until the list's interface is destroyed.
        if (auto it = children_.find(id); it != children_.end()) return QAccessible::accessibleInterface(it->second);
        auto* button = new RemoveMemberAccessible(rows(), id);
        children_.emplace(id, QAccessible::registerAccessibleInterface(button));
        return button;
    }
    // Filled on first request from const queries, hence mutable.
    mutable std::map<QString, QAccessible::Id> children_;
};

QAccessibleInterface* teamMemberRowsAccessible(const QString&, QObject* object) {
    // Goes by the object's real type: TeamMemberRows has no Q_OBJECT, so the class name Qt passes
    // in can't tell it from a plain QWidget. Null leaves other objects to the remaining factories.
    if (auto* rows = dynamic_cast<TeamMemberRows*>(object)) return new TeamMemberRowsAccessible(rows);
    return nullptr;
}

}  // namespace

TeamMembersList::TeamMembersList(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    // The factory is global to the process, so the static installs it once however many lists are
    // made.
    static const bool accessible = [] {
        QAccessible::installFactory(teamMemberRowsAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("TeamMembersList"));
    // Used unless the caller supplied its own way to ask; requestRemove() then calls it without a
    // check.
    if (!s_.confirmRemove) s_.confirmRemove = showRemoveTeamMemberDialog;
    const AppLocalizations& t = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 40);
    column->setSpacing(0);
    // The child widgets are destroyed by the QWidget base after this class's members are gone. The
    // callbacks test this pointer so that none of them touches the list by then.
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
    // Takes up spare height, so that a short list stays at the top.
    column->addStretch(1);
    listener_ = s_.viewModel->addListener([this, alive] {
        if (!alive.expired()) rebuild();
    });
    // The listener reports later changes only; the members already there are fetched here.
    rebuild();
}

TeamMembersList::~TeamMembersList() {
    *alive_ = false;
    // A view model that was disposed first is left alone.
    if (!s_.viewModel->isDisposed()) s_.viewModel->removeListener(listener_);
}

void TeamMembersList::rebuild() {
    std::vector<TeamMemberDisplayModel> next = s_.viewModel->filteredMembers();
    // The view model may notify about other things; an equal list costs no new layout or pictures.
    if (next == shown_) return;
    // The rows widget points at shown_ itself, so it sees the new contents from here on.
    // setMembers() must follow at once to bring height, focus and pictures in line.
    shown_ = std::move(next);
    rows_->setMembers(shown_);
}

std::optional<QRect> TeamMembersList::rowRect(const QString& memberId) const {
    const int index = rows_->indexOf(memberId);
    if (index < 0) return std::nullopt;
    // From the rows widget's coordinates to the list's: the invite row is 40 high with no spacing,
    // so row 1, at y 40 inside the rows, is at y 80 here.
    return rows_->rowRect(index).translated(rows_->pos());
}

std::optional<QRect> TeamMembersList::removeButtonRect(const QString& memberId) const {
    // Empty for an unknown id and for the signed-in user alike, so both give no rectangle.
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
    // The member may have left the list since the button was offered; there is nobody to ask about
    // then.
    if (it == shown_.end()) return;
    std::shared_ptr<TeamMembersViewModel> model = s_.viewModel;
    // The answer can come much later, so the closure owns the model and a copy of the id. It
    // doesn't use this list, which may be gone by then, and memberId may refer into shown_, which
    // a rebuild replaces.
    s_.confirmRemove(this, *it, [model, memberId] {
        if (!model->isDisposed()) kit::startDetached(model->removeFromTeam(memberId));
    });
}

// Builds the dialog and no more: what the two buttons do, closing included, is up to the callbacks
// passed in.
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
    // Everything the coroutine needs is passed as parameters, which are copied into its frame.
    // Captures would live in the temporary lambda, which is gone once this statement ends, while
    // the coroutine still waits for the answer.
    kit::startDetached([](QPointer<QWidget> context, QString name, std::function<void()> onRemove) -> QCoro::Task<> {
        if (!context) co_return;
        auto showing = zyn::showZynModal<bool>(context, [name]() -> QWidget* {
            // The button callbacks need the card before it exists, so they share a holder that is
            // filled in just after. Its QPointer turns null if the card is destroyed, and a late
            // press then does nothing.
            auto holder = std::make_shared<QPointer<QWidget>>();
            QWidget* card = makeRemoveTeamMemberDialog(
                name, [holder] { if (*holder) zyn::closeModal(*holder, true); }, [holder] { if (*holder) zyn::closeModal(*holder, false); });
            *holder = card;
            return card;
        });
        const auto confirmed = co_await std::move(showing);
        // A dialog that ends without an answer counts as a no.
        if (confirmed.value_or(false) && onRemove) onRemove();
    }(context, member.displayName, std::move(onRemove)));
}

}  // namespace quillane
