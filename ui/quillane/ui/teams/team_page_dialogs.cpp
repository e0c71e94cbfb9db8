/*
 * Builds the dialogs, the more menu and the settings panel that go with a team's page. Each menu
 * tile closes the menu and then starts a detached coroutine, which shows a modal and waits for its
 * answer. The modal's card is built from the view model's present state and built again whenever
 * the view model notifies, so no card updates itself in place. A confirmed answer ends in the
 * caller's onConfirmed. The settings panel likewise replaces its whole body, to switch between the
 * cover choice and the photo search or to follow the theme.
 */
#include "ui/quillane/ui/teams/team_page_dialogs.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"
#include "ui/quillane/ui/common/cover_image/page_settings_sections.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/teams/team_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/form/form_input_checkbox.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/modal/modal_dialog.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillane {
namespace {

// Listens to a notifier for a dialog: the answer unlistens.
template <class Notifier>
std::function<std::function<void()>(std::function<void()>)> listenTo(std::shared_ptr<Notifier> notifier) {
    // Both closures hold the notifier by shared pointer, so it outlives the dialog's listening. A
    // notifier already disposed is not listened to, and the answer is then a function that does
    // nothing, so the caller can call it without asking.
    return [notifier](std::function<void()> onChange) -> std::function<void()> {
        if (notifier->isDisposed()) return [] {};
        const auto id = notifier->addListener(std::move(onChange));
        return [notifier, id] {
            if (!notifier->isDisposed()) notifier->removeListener(id);
        };
    };
}

// Opens the card `build` makes in a modal over `context`'s window; true when it closed confirmed.
QCoro::Task<bool> showDialog(QPointer<QWidget> context, std::function<QWidget*(std::function<void(bool)> close, QWidget* parent)> build,
                             std::function<std::function<void()>(std::function<void()>)> listen) {
    // The context may have been destroyed before the coroutine got here. That counts as not
    // confirmed.
    if (!context) co_return false;
    auto showing = zyn::showZynModal<bool>(context, [build, listen]() -> QWidget* {
        // RebuiltDialog calls build in its constructor, so close has to exist before the dialog it
        // closes. The shared holder bridges that: it is empty during construction and filled right
        // after. Because it holds a QPointer, a close that comes after the dialog was destroyed,
        // for example from a deletion that ended late, does nothing.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto close = [holder](bool confirmed) {
            if (*holder) zyn::closeModal(*holder, confirmed);
        };
        auto* dialog = new RebuiltDialog([build, close](QWidget* parent) { return build(close, parent); }, listen);
        *holder = dialog;
        return dialog;
    });
    const std::optional<bool> confirmed = co_await std::move(showing);
    // A modal that went away without an answer gives an empty optional, which is read as a cancel.
    co_return confirmed.value_or(false);
}

}  // namespace

// Holds one card at a time, filling the whole widget. The listener is registered before the first
// build and goes through a QPointer, so a notification that arrives after destruction is ignored.
RebuiltDialog::RebuiltDialog(std::function<QWidget*(QWidget* parent)> build, std::function<std::function<void()>(std::function<void()>)> listen,
                             QWidget* parent)
    : QWidget(parent), build_(std::move(build)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The card's text wraps, so its height depends on the width it gets. Without this flag layouts
    // would not ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QPointer<RebuiltDialog> self(this);
    if (listen)
        unlisten_ = listen([self] {
            if (self) self->rebuild();
        });
    rebuild();
}

// unlisten_ is empty when the dialog was made without a listen function.
RebuiltDialog::~RebuiltDialog() {
    if (unlisten_) unlisten_();
}

// Makes a new card from the current state and puts it in the old one's place. build_ must answer a
// widget, as the result is used unchecked. On the first call there is no old card to remove.
void RebuiltDialog::rebuild() {
    QWidget* old = card_;
    card_ = build_(this);
    card_->setGeometry(rect());
    // No layout manages the card, and a child created under a parent that is already visible stays
    // hidden until it is shown.
    card_->show();
    if (old) {
        // A tap inside the old card may be what changed the state: it goes after the tap.
        old->hide();
        old->deleteLater();
    }
    // The new card may want another size, for example with a longer text, so the parent's layout
    // has to ask for the hints again.
    updateGeometry();
}

int RebuiltDialog::heightForWidth(int width) const { return card_ ? card_->heightForWidth(width) : 0; }

QSize RebuiltDialog::sizeHint() const { return card_ ? card_->sizeHint() : QSize(); }

void RebuiltDialog::resizeEvent(QResizeEvent*) {
    if (card_) card_->setGeometry(rect());
}

// Asks for a tick and then deletes the team from within the dialog, which stays open until the
// deletion has ended. onConfirmed runs after that, and not at all on cancel or dismissal.
void showTeamDeletionDialog(QWidget* context, std::shared_ptr<TeamViewModel> team, std::function<void()> onConfirmed) {
    // The lambda captures nothing and takes everything as parameters. Parameters are copied into
    // the coroutine's frame and survive its suspensions, while captures would die with the
    // temporary lambda object at the end of this statement.
    kit::startDetached([](QPointer<QWidget> context, std::shared_ptr<TeamViewModel> team, std::function<void()> onConfirmed) -> QCoro::Task<> {
        auto build = [team](std::function<void(bool)> close, QWidget* parent) -> QWidget* {
            const AppLocalizations& t = AppLocalizations::current();
            zyn::ModalDialog::Props props;
            props.title = t.teamDeleteConfirmationDialogTitle();
            props.description = t.teamDeleteConfirmationDialogDescription();
            // The tick lives in the view model, not in the box: tapping writes it there, and the
            // rebuild that a notification brings reads it back. That same rebuild decides whether
            // the delete button gets an action.
            props.variant = zyn::ModalDialogVariantCheckbox{t.teamDeleteConfirmationCheckboxLabel(), team->isDeletionConfirmed(), [team](bool value) {
                                                                if (!team->isDisposed()) team->setDeletionConfirmed(value);
                                                            }};
            // Stays empty while the box is unticked, so the primary button then has no action to
            // run.
            std::function<void()> remove;
            if (team->isDeletionConfirmed()) {
                auto running = std::make_shared<bool>(false);
                remove = [team, close, running] {
                    // std::exchange answers the former value: the first tap gets false and goes
                    // on, a second tap on the same card gets true and returns, so that card starts
                    // one deletion.
                    if (std::exchange(*running, true)) return;
                    kit::startDetached([](std::shared_ptr<TeamViewModel> team, std::function<void(bool)> close) -> QCoro::Task<> {
                        // The two deletion failures are the view model's snackbars; the dialog
                        // closes and the page leaves all the same.
                        auto deleting = team->deleteTeam();
                        co_await std::move(deleting);
                        close(true);
                    }(team, close));
                };
            }
            props.primaryAction = {QStringLiteral("team_deletion_primary_action"), t.teamDelete(), std::move(remove), true};
            props.secondaryAction = {QStringLiteral("team_deletion_secondary_action"), t.cancel(), [close] { close(false); }, false};
            auto* dialog = new zyn::ModalDialog(std::move(props), parent);
            if (auto* box = dialog->findChild<zyn::FormInputCheckbox*>()) box->setObjectName(QStringLiteral("team_deletion_checkbox"));
            return dialog;
        };
        auto showing = showDialog(context, build, listenTo(team));
        const bool confirmed = co_await std::move(showing);
        // Every deletion dialog opens unticked.
        if (!team->isDisposed()) team->setDeletionConfirmed(false);
        if (confirmed && onConfirmed) onConfirmed();
    }(context, std::move(team), std::move(onConfirmed)));
}

// Unlike the deletion, this closes the dialog as soon as leaving has started, so onConfirmed can
// run while leaveTeam is still under way.
void showTeamLeavingDialog(QWidget* context, std::shared_ptr<TeamMembersViewModel> members, std::function<void()> onConfirmed) {
    kit::startDetached([](QPointer<QWidget> context, std::shared_ptr<TeamMembersViewModel> members, std::function<void()> onConfirmed) -> QCoro::Task<> {
        auto build = [members](std::function<void(bool)> close, QWidget* parent) -> QWidget* {
            const AppLocalizations& t = AppLocalizations::current();
            zyn::ModalDialog::Props props;
            props.title = t.teamLeaveConfirmationDialogTitle();
            props.description = t.teamLeaveConfirmationDialogDescription();
            std::function<void()> leave;
            // Asked again at each build: if the right to leave goes while the dialog is open, the
            // rebuilt card has a button without an action.
            if (members->canLeaveTeam())
                leave = [members, close] {
                    // Not awaited: the outcome comes as the view model's snackbar, which it
                    // lives to show after the page went.
                    kit::startDetached([](std::shared_ptr<TeamMembersViewModel> leaving) -> QCoro::Task<> {
                        auto running = leaving->leaveTeam();
                        co_await std::move(running);
                    }(members));
                    close(true);
                };
            props.primaryAction = {QStringLiteral("team_leaving_primary_action"), t.teamLeave(), std::move(leave), true};
            props.secondaryAction = {QStringLiteral("team_leaving_secondary_action"), t.cancel(), [close] { close(false); }, false};
            return new zyn::ModalDialog(std::move(props), parent);
        };
        auto showing = showDialog(context, build, listenTo(members));
        const bool confirmed = co_await std::move(showing);
        if (confirmed && onConfirmed) onConfirmed();
    }(context, std::move(members), std::move(onConfirmed)));
}

TeamPageMorePopover::TeamPageMorePopover(std::shared_ptr<TeamViewModel> team, std::shared_ptr<TeamMembersViewModel> members,
                                         std::function<void()> onConfirmed, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("teamPageMorePopover"));
    const AppLocalizations& t = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    // The dialog opens over the window once the menu has gone.
    auto afterClosing = [this](std::function<void(QWidget* context)> open) {
        // The window is looked up before the popover closes, since the popover may not outlive
        // that call. The dialog must hang on something that stays.
        QPointer<QWidget> context = parentWidget() ? parentWidget()->window() : window();
        zyn::closePopover(this);
        // A zero timer runs on the next turn of the event loop, after the tap has been handled.
        // With the window as its context object, the call is dropped if the window is destroyed
        // first. The inner lambda does not touch the popover.
        QTimer::singleShot(0, context, [context, open] {
            if (context) open(context);
        });
    };
    // Rights are read once, when the menu is made. A missing view model or right leaves the tile
    // out, so the menu can come out with no tiles.
    if (members && members->canLeaveTeam()) {
        zyn::PopoverTile::Props leave;
        leave.title = t.teamLeave();
        leave.icon = zyn::QuillaneIcons::leave;
        // The closure holds the view model itself, because the dialog it opens outlasts this menu.
        leave.onTap = [afterClosing, members, onConfirmed] {
            afterClosing([members, onConfirmed](QWidget* context) { showTeamLeavingDialog(context, members, onConfirmed); });
        };
        auto* tile = new zyn::PopoverTile(std::move(leave), this);
        tile->setObjectName(QStringLiteral("teamLeaveButton"));
        column->addWidget(tile);
    }
    if (team && team->canDeleteTeam()) {
        zyn::PopoverTile::Props remove;
        remove.title = t.teamDelete();
        remove.icon = zyn::QuillaneIcons::delete_;
        remove.isDestructive = true;
        remove.onTap = [afterClosing, team, onConfirmed] {
            afterClosing([team, onConfirmed](QWidget* context) { showTeamDeletionDialog(context, team, onConfirmed); });
        };
        auto* tile = new zyn::PopoverTile(std::move(remove), this);
        tile->setObjectName(QStringLiteral("teamDeleteButton"));
        column->addWidget(tile);
    }
}

// Answers null when the tile was left out, for example "teamDeleteButton" for a user who cannot
// delete the team.
QWidget* TeamPageMorePopover::tile(const QString& key) const { return findChild<QWidget*>(key, Qt::FindDirectChildrenOnly); }

TeamPageSettings::TeamPageSettings(QString teamId, std::function<std::unique_ptr<ImageSearchViewModel>()> makeImageSearch, QWidget* parent)
    : QWidget(parent), teamId_(std::move(teamId)), makeImageSearch_(std::move(makeImageSearch)) {
    setObjectName(QStringLiteral("teamPageSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QPointer<TeamPageSettings> self(this);
    // Font and colour are fixed into the heading when it is made, so a theme change needs a new
    // body.
    zyn::QuillaneTheme::depend(this, [self] {
        if (self) self->rebuild();
    });
    rebuild();
}

// Members are destroyed before the QWidget base deletes its children. Left to Qt, the body would
// briefly outlive imageSearch_, whose raw pointer the search view was given.
TeamPageSettings::~TeamPageSettings() {
    // The search's view goes before its view model.
    delete body_.data();
}

QString TeamPageSettings::title() const {
    const AppLocalizations& t = AppLocalizations::current();
    return showImageSearch_ ? t.unsplashTitle() : t.teamCustomize();
}

// The value is kept as well as passed on: while the photo search shows there is no selector to
// tell, and the next one built starts from online_.
void TeamPageSettings::setOnline(bool online) {
    online_ = online;
    if (auto* selector = static_cast<CoverImageSelector*>(selector_.data())) selector->setOnline(online);
}

void TeamPageSettings::toggleImageSearch() {
    showImageSearch_ = !showImageSearch_;
    rebuild();
}

void TeamPageSettings::rebuild() {
    const AppLocalizations& t = AppLocalizations::current();
    const auto theme = zyn::QuillaneTheme::of(this);
    // Same order as in the destructor: first the view, then the view model it points to. On the
    // first build both are null and nothing happens.
    delete body_.data();
    imageSearch_.reset();
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = styledLabel(title(), theme.textTheme().h4, theme.colorScheme().textPrimary, body_);
    heading->setObjectName(QStringLiteral("teamPageSettingsTitle"));
    heading->setContentsMargins(16, 16, 16, 8);
    column->addWidget(heading);
    const QPointer<TeamPageSettings> self(this);
    if (!showImageSearch_) {
        auto* cover = new CoverImageSelector([self] {
            if (self) self->toggleImageSearch();
        }, TeamImageSearch{teamId_});
        cover->setObjectName(QStringLiteral("teamCoverImageSelector"));
        cover->setOnline(online_);
        selector_ = cover;
        column->addWidget(pageSettingsSection(t.pageSettingsCoverImageSectionHeader(), cover, true, body_));
    } else if (makeImageSearch_) {
        // With no factory, or one that answers null, the panel shows just its heading.
        imageSearch_ = makeImageSearch_();
        if (imageSearch_) addCoverPhotoSearch(column, imageSearch_.get(), QStringLiteral("teamImageSearch"), this, body_);
    }
    // The stretch takes the spare height, keeping the heading and the section at the top.
    column->addStretch(1);
    layout()->addWidget(body_);
    body_->show();
}

}  // namespace quillane
