/*
 * Puts a search field over a row of the members page and shows below it either the users found or
 * the message for an address that may be invited. Typing goes to the view model, whose change
 * listener calls refresh(); that sets whether the field offers "Invite" and rebuilds the results
 * when their key has changed. Picking a user or inviting an address starts a detached call on the
 * model. The model is shared and outlives the popover, so callbacks hold the model itself or check
 * a weak token of the popover first.
 */
#include "ui/quillane/ui/teams/invite_team_members_popover.h"

#include "kit/async/detached.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/images/image_cache_scope.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/search/view/search_views.h"
#include "ui/quillane/ui/focus/global_shortcuts.h"
#include "ui/quillane/ui/teams/team_members_view_model.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillane {
namespace {

constexpr double kMemberOpacity = 0.4;

// Sums up what would be shown, so refresh() can tell whether to rebuild: empty when nothing is
// typed, "check|" and the message for an address that may be invited, else "users" with each user
// followed by + for a member or - for others. A user who has just been added turns from - to +,
// which rebuilds the rows with the check mark.
QString resultsKeyOf(const TeamMembersViewModel& model) {
    if (model.searchTerm().isEmpty()) return QString();
    if (const auto& check = model.inviteCheckResult(); check && check->resultCode == UserInviteCheckResultCode::ok)
        return QStringLiteral("check|") + check->message;
    QString key = QStringLiteral("users");
    for (const SearchUser& user : model.userSearchResults()) key += u'|' + user.toString() + (model.isMember(user.id) ? u'+' : u'-');
    return key;
}

}  // namespace

// The holder goes into the column first, so results added later stand below the field. The field
// has to exist before the first refresh(), which decides what it offers; the model may already
// hold results by then.
InviteTeamMembersPopover::InviteTeamMembersPopover(std::shared_ptr<TeamMembersViewModel> viewModel, int width, QWidget* parent)
    : QWidget(parent), model_(std::move(viewModel)), width_(width) {
    setObjectName(QStringLiteral("inviteTeamMembersPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    fieldHolder_ = new QWidget(this);
    auto* holder = new QVBoxLayout(fieldHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fieldHolder_);
    blockNewTaskShortcut(fieldHolder_);
    // The listener sits in the model, which can live longer than this widget; the weak copy tells
    // it whether the popover's token still exists without keeping it.
    std::weak_ptr<bool> alive = alive_;
    listener_ = model_->addListener([this, alive] {
        if (!alive.expired()) refresh();
    });
    makeField();
    refresh();
}

SearchItemField* InviteTeamMembersPopover::field() const { return field_; }

InviteTeamMembersPopover::~InviteTeamMembersPopover() {
    *alive_ = false;
    // A disposed model is not touched again, so the listener is removed only from a live one.
    if (!model_->isDisposed()) model_->removeListener(listener_);
    controller_.dispose();
}

void InviteTeamMembersPopover::makeField() {
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<TeamMembersViewModel> model = model_;
    SearchItemField::Props field;
    field.controller = &controller_;
    field.onSearchTermChanged = [this, alive](const QString& term) {
        if (alive.expired() || model_->isDisposed()) return;
        model_->searchUsers(term);
    };
    // Holds the model and not the popover, so an invitation goes on when the popover closes.
    // Picking someone who is already a member does nothing.
    field.onItemSelected = [model](const std::shared_ptr<const SearchItem>& item) {
        if (!item || model->isDisposed() || model->isMember(item->id)) return;
        kit::startDetached(model->inviteUser(item->id));
    };
    field.onEscape = [this, alive] {
        if (!alive.expired()) zyn::closePopover(this);
    };
    field.autofocus = true;
    field.hint = AppLocalizations::current().teamAddMembersSearchFieldHint();
    field.bordered = false;
    field_ = new SearchItemField(std::move(field), fieldHolder_);
    field_->setObjectName(QStringLiteral("inviteSearchField"));
    field_->setMinimumHeight(40);
    fieldHolder_->layout()->addWidget(field_);
}

// The field offers "Invite" (and Enter invites) only while the typed address may be invited. The
// same field changes what it offers: this runs within its typing (a Backspace that empties it),
// so the field must outlive the change.
void InviteTeamMembersPopover::offerInvite(bool invites) {
    // Left alone when the field already offers the right thing, since refresh() comes here on
    // every change of the model.
    if (!field_ || field_->invites() == invites) return;
    if (!invites) return field_->setOnInvite(nullptr);
    std::shared_ptr<TeamMembersViewModel> model = model_;
    field_->setOnInvite([model](const QString& email) {
        if (!model->isDisposed()) kit::startDetached(model->inviteNewUser(email));
    });
}

// Runs once at construction and then on each change of the model, possibly from within the field's
// own typing.
void InviteTeamMembersPopover::refresh() {
    if (model_->isDisposed()) return;
    const auto& check = model_->inviteCheckResult();
    // The typed term is checked too, so emptying the field takes the offer back even if the last
    // check result is still in the model.
    const bool invites = check && check->resultCode == UserInviteCheckResultCode::ok && !model_->searchTerm().isEmpty();
    offerInvite(invites);
    const QString key = resultsKeyOf(*model_);
    // An equal key needs no work if its widget stands or none is wanted. A search without hits has
    // the key "users" but no widget, so it passes this line each time; there is then nothing to
    // replace.
    if (key == resultsKey_ && (results_ || key.isEmpty())) return;
    resultsKey_ = key;
    // Hidden at once but deleted later: picking a row can change the model and so lead here while
    // that row is still handling its click.
    if (results_) {
        results_->hide();
        results_->deleteLater();
        results_ = nullptr;
    }
    // Offered once something is typed: the server's message for an address, else the users.
    std::vector<std::shared_ptr<const SearchItem>> items;
    if (!model_->searchTerm().isEmpty() && !invites)
        for (const SearchUser& user : model_->userSearchResults()) items.push_back(std::make_shared<SearchUser>(user));
    // The controller shared by field and list gets the new items before a list is built on them,
    // and an empty set when the message is shown instead.
    controller_.updateItems(items);
    if (key.isEmpty()) {
        updateGeometry();
        return;
    }
    const auto theme = zyn::QuillaneTheme::of(this);
    // An offered invitation implies a check result, so the message can be read here.
    if (invites) {
        QLabel* message = styledLabel(check->message, theme.textTheme().textSingle, theme.colorScheme().textPrimary, this);
        message->setObjectName(QStringLiteral("inviteCheckMessage"));
        message->setWordWrap(true);
        message->setContentsMargins(12, 0, 12, 12);
        results_ = message;
    } else if (!items.empty()) {
        std::shared_ptr<TeamMembersViewModel> model = model_;
        SearchResultList::Props list;
        list.controller = &controller_;
        list.items = items;
        const QColor mark = theme.colorScheme().textSecondary;
        list.rowBuilder = [model, mark](const std::shared_ptr<const SearchItem>& item) -> QWidget* {
            // The cast holds because every item of this list was made as a SearchUser above.
            const auto* user = static_cast<const SearchUser*>(item.get());
            // Read once while the row is built; a later change reaches the row through the + or -
            // in the key, which builds a new list.
            const bool member = model->isMember(user->id);
            QWidget* trailing = nullptr;
            if (member) {
                auto* check = new zyn::QuillaneIcon({zyn::QuillaneIcons::check, 20, mark});
                check->setFixedSize(20, 20);
                trailing = check;
            }
            QWidget* avatar = makeSearchUserAvatar(*user);
            auto* tile = new SearchTile(avatar, user->name, user->email, trailing);
            tile->setObjectName(QStringLiteral("inviteResult:") + user->id);
            // A member is shown dimmed (the check stays clear).
            if (member) kit::setFadeOpacity(avatar, kMemberOpacity);
            return tile;
        };
        // Repeats the guard of the field's own selection, as a pick in the list comes through this
        // callback; membership is asked at the time of the pick, not taken from the row.
        list.onItemSelected = [model](const std::shared_ptr<const SearchItem>& item) {
            if (!item || model->isDisposed() || model->isMember(item->id)) return;
            kit::startDetached(model->inviteUser(item->id));
        };
        auto* view = new SearchResultList(std::move(list), this);
        view->setObjectName(QStringLiteral("inviteResults"));
        results_ = view;
    }
    // Still null when the term matches nobody, and the popover is then just the field.
    if (results_) {
        layout()->addWidget(results_);
        results_->show();
    }
    updateGeometry();
}

// The width is fixed by the opener; the height follows the content up to the limit, and a change
// counts only once updateGeometry() has announced it.
QSize InviteTeamMembersPopover::sizeHint() const { return {width_, std::min(kMaxHeight, layout()->sizeHint().height())}; }

void InviteTeamMembersPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The field takes the keys once the popover shows (its route raised the window's focus fence).
    QTimer::singleShot(0, this, [self = QPointer<InviteTeamMembersPopover>(this)] {
        if (self && self->field_) self->field_->formField().field().setFocus(Qt::PopupFocusReason);
    });
}

// Opens the popover exactly over the row, with its width, and returns at once; without a row or
// model it does nothing.
void showInviteTeamMembersPopover(QWidget* row, std::shared_ptr<TeamMembersViewModel> viewModel) {
    if (!row || !viewModel) return;
    zyn::PopoverOptions options;
    const int width = row->width();
    options.width = width;
    options.maxHeight = InviteTeamMembersPopover::kMaxHeight;
    options.radius = InviteTeamMembersPopover::kRadius;
    options.padding = QMarginsF(0, 0, 0, 0);
    // The anchor is wanted in the coordinates of the window's root, so a row at (0, 0) of its list
    // is mapped to where it stands in the window.
    QWidget* root = kit::WindowContext::of(row).root();
    const QPoint corner = row->mapTo(root, QPoint(0, 0));
    options.anchorRect = QRectF(corner.x(), corner.y(), width, row->height());
    options.positioning = zyn::PopoverPositioningType::topLeftAligned;
    // The field stands over the members tab: a press beside it (the tabs, More) closes it and
    // also does what it pressed.
    options.barrierPassesPress = true;
    // The popover stands in the window's overlay, beside the page: it takes the page's image cache
    // (the people's photos).
    std::shared_ptr<zyn::ImageCacheService> images = imageCacheAt(row);
    // Captures by value, because the builder is handed on with the options and must not depend on
    // this function's locals.
    options.builder = [viewModel, width, images]() -> QWidget* {
        auto* popover = new InviteTeamMembersPopover(viewModel, width);
        if (images) provideImageCache(popover, images);
        return popover;
    };
    // The lambda is a temporary and its captures would be gone after the first suspension, so
    // everything is passed as parameters, which the coroutine keeps in its frame. The row is held
    // weakly, since it may be destroyed while the popover is open.
    kit::startDetached([](QPointer<QWidget> row, zyn::PopoverOptions options, std::shared_ptr<TeamMembersViewModel> model) -> QCoro::Task<> {
        auto opening = zyn::openPopoverAny(row, std::move(options));
        co_await std::move(opening);
        // The search outlives the popover by one turn of the loop, so the next opening is empty.
        QTimer::singleShot(0, QCoreApplication::instance(), [model] {
            if (!model->isDisposed()) model->clearSearch();
        });
    }(row, std::move(options), std::move(viewModel)));
}

}  // namespace quillane
