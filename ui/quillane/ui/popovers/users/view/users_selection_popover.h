#pragma once

// The assignee popover: the people the user works with (the signed-in user first), narrowed
// while typing, each led by an avatar; pending and inactive people are shown but cannot be
// chosen. A choice (or "Clear") reports the user, or none, and closes.

#include "ui/quillane/ui/popovers/selection_popover_host.h"
#include "ui/quillane/ui/popovers/users/user_selection_view_model.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class UsersSelectionPopover final : public SelectionPopoverHost {
    Q_OBJECT
public:
    struct Props {
        std::optional<QString> selectedUserId;
        UserSelectionViewModel::SelectionCallback onSelectionChanged;
        // A fresh view model per opening (the container's factory).
        std::function<std::shared_ptr<UserSelectionViewModel>()> makeViewModel;
    };
    static constexpr double popoverWidth = 220;

    explicit UsersSelectionPopover(Props props, QWidget* parent = nullptr);
    ~UsersSelectionPopover() override;

    UserSelectionViewModel& viewModel() const { return *model_; }

private:
    void rebuild() override;

    std::shared_ptr<UserSelectionViewModel> model_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
};

QCoro::Task<> openUsersSelectionPopover(QWidget* opener, UsersSelectionPopover::Props props,
                                        std::optional<QRectF> anchor = std::nullopt);

// Under the search field when nobody matches: the e-mail hint for a whole address, else the
// advice to try one.
QString getSearchResultsHint(const QString& searchText);

}  // namespace quillane
