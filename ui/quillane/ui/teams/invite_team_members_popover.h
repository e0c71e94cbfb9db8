#pragma once

// The members tab's invitation popover: the people search field ("Search for people or
// emails…"), then, once something is typed, the matching users (a member dimmed with a check,
// picking them does nothing; anybody else is invited), or, for an address nobody has that the
// server accepts, the server's message with "Invite" (Enter invites it too). Escape empties the
// field, then closes; the search is cleared on the next turn of the loop after it closed.

#include "kit/async/subscription.h"
#include "ui/quillane/ui/common/search/search_popover_controller.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quillane {

class SearchItemField;
class TeamMembersViewModel;

class InviteTeamMembersPopover final : public QWidget {
public:
    static constexpr int kMaxHeight = 233;
    static constexpr int kRadius = 20;
    InviteTeamMembersPopover(std::shared_ptr<TeamMembersViewModel> viewModel, int width, QWidget* parent = nullptr);
    ~InviteTeamMembersPopover() override;

    SearchItemField* field() const;
    // "inviteResults" (users), "inviteCheckMessage" (the server's message) or none.
    QWidget* results() const { return results_; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void makeField();
    void offerInvite(bool invites);

    std::shared_ptr<TeamMembersViewModel> model_;
    int width_;
    SearchPopoverController controller_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    QPointer<SearchItemField> field_;
    QPointer<QWidget> fieldHolder_, results_;
    QString resultsKey_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Opens it anchored at `row`'s top left, as wide as the row, at most 233 high.
void showInviteTeamMembersPopover(QWidget* row, std::shared_ptr<TeamMembersViewModel> viewModel);

}  // namespace quillane
