/*
 * Turns the users of a shared view model into a single-choice list and hands it to the host as a
 * config. The constructor obtains the model, subscribes to it and fills the list once; later
 * changes arrive through the listener as a rebuild request, and rebuild() then replaces the whole
 * config. A choice goes to the model, which received the caller's callback in initialize(), and
 * then the popover closes.
 */
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/email_validator.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QPointer>

#include <algorithm>

namespace quillane {

namespace {
constexpr double kAvatarSize = 20;
}

UsersSelectionPopover::UsersSelectionPopover(Props props, QWidget* parent) : SelectionPopoverHost(parent) {
    setObjectName(QStringLiteral("usersSelectionPopover"));
    // The rest of the class dereferences model_ without a check, so an empty factory, or one that
    // returns null, is replaced by a model without services.
    model_ = props.makeViewModel ? props.makeViewModel() : nullptr;
    if (!model_) model_ = std::make_shared<UserSelectionViewModel>(UserSelectionViewModel::Services{});
    model_->initialize(std::move(props.onSelectionChanged), std::move(props.selectedUserId));
    QPointer<UsersSelectionPopover> self(this);
    listener_ = model_->addListener([self] {
        if (self) self->requestRebuild();
    });
    rebuild();
}

UsersSelectionPopover::~UsersSelectionPopover() {
    // The list goes before its view model.
    deleteSelection();
    model_->removeListener(listener_);
    model_->dispose();
}

QString getSearchResultsHint(const QString& searchText) {
    const AppLocalizations& l10n = AppLocalizations::current();
    if (isValidEmail(searchText.trimmed())) return l10n.selectionPopoverPersonNotFound();
    return l10n.selectionPopoverPersonNotFoundTryWithEmail();
}

void UsersSelectionPopover::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::current();
    std::shared_ptr<UserSelectionViewModel> model = model_;
    const std::function<void()> close = closer();
    zyn::SelectionPopoverConfig config;
    for (const User& user : model->allUsers()) {
        zyn::PopoverItemValue item;
        item.id = user.id;
        item.title = displayName(user);
        if (user.status == UserStatus::pending) item.trailing = l10n.userPopoverPendingLabel();
        item.isSelected = model->selectedUserId() == user.id;
        // An active user can be picked. A pending one is disabled and labelled above; with another
        // status the row is disabled without a label.
        item.enabled = user.status == UserStatus::active;
        config.items.push_back(std::move(item));
    }
    config.selectionType = zyn::PopoverSelectionType::single;
    config.searchHint = l10n.nameSearchHint();
    config.canClear = true;
    config.searchResultsHintBuilder = [](const QString& text) { return getSearchResultsHint(text); };
    // This builder and the callbacks below hold the model itself, not the widget, so the model
    // lives as long as the config that uses it.
    config.leadingViewBuilder = [model](const QString& id, QWidget* parent) -> QWidget* {
        const auto& users = model->allUsers();
        // Looked up by id when the view is built, because the model's list may have changed since
        // the items were made; a user who is gone gets no avatar.
        const auto found = std::find_if(users.begin(), users.end(), [&id](const User& u) { return u.id == id; });
        if (found == users.end()) return nullptr;
        UserAvatar::Props avatar;
        avatar.user = UserStub::fromUser(*found);
        avatar.size = kAvatarSize;
        return new UserAvatar(std::move(avatar), parent);
    };
    config.leadingViewSize = kAvatarSize;
    config.onSearchChanged = [model](const QString& text) { kit::startDetached(model->searchUsers(text)); };
    config.onSelect = [model, close](const QString& id) {
        model->onUserSelected(id);
        close();
    };
    config.onClear = [model, close] {
        model->clearSelection();
        close();
    };
    setConfig(std::move(config));
}

QCoro::Task<> openUsersSelectionPopover(QWidget* opener, UsersSelectionPopover::Props props, std::optional<QRectF> anchor) {
    auto shared = std::make_shared<UsersSelectionPopover::Props>(std::move(props));
    // The props are copied on each call, so building twice gives two popovers that each ask
    // makeViewModel for a model.
    std::function<QWidget*()> build = [shared]() -> QWidget* { return new UsersSelectionPopover(*shared); };
    co_await openHostedPopover(opener, UsersSelectionPopover::popoverWidth, anchor, std::move(build));
}

}  // namespace quillane

#include "moc_users_selection_popover.cpp"
