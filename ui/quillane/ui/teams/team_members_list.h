#pragma once

// The team page's members tab: the invite row, then one painted row per shown member (avatar,
// name, "Invite sent" for an invited member, and a remove button for everybody but the signed-in
// user, asking first), 40 below the last row.

#include "ui/quillane/ui/teams/team_members_view_model.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class TeamMemberRows;

class TeamMembersList final : public QWidget {
public:
    // Asks whether to remove the member; `onRemove` runs once the user confirmed.
    using ConfirmRemove = std::function<void(QWidget* context, const TeamMemberDisplayModel& member, std::function<void()> onRemove)>;

    struct Services {
        std::shared_ptr<TeamMembersViewModel> viewModel;  // initialised and disposed by the page
        // The invite row's press (it opens the invitation popover).
        std::function<void()> onInvite;
        // The modal remove dialog by default.
        ConfirmRemove confirmRemove;
    };

    explicit TeamMembersList(Services services, QWidget* parent = nullptr);
    ~TeamMembersList() override;

    // Where a member's row is, and its remove button (none for the signed-in user), in the list's
    // coordinates; the name as the row draws it. None for a member not shown.
    std::optional<QRect> rowRect(const QString& memberId) const;
    std::optional<QRect> removeButtonRect(const QString& memberId) const;
    std::optional<QString> shownName(const QString& memberId) const;
    QWidget* inviteRow() const { return invite_; }
    void requestRemove(const QString& memberId);

private:
    void rebuild();

    Services s_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QWidget* invite_ = nullptr;
    TeamMemberRows* rows_ = nullptr;
    std::vector<TeamMemberDisplayModel> shown_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

// The remove dialog's card: "Remove <name> from your team?", what removing means, "Remove"
// (emphasised) and "Cancel".
QWidget* makeRemoveTeamMemberDialog(const QString& displayName, std::function<void()> onRemove, std::function<void()> onCancel,
                                    QWidget* parent = nullptr);
// Shows it as a modal over `context`'s window; "Remove" closes it at once and then runs `onRemove`.
void showRemoveTeamMemberDialog(QWidget* context, const TeamMemberDisplayModel& member, std::function<void()> onRemove);

}  // namespace quillane
