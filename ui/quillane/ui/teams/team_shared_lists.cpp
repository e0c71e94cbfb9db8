/*
 * Turns the view model's rows into row widgets and passes their actions back to the model. Each
 * notification runs rebuild, which takes a snapshot of what every row would show, stops if it
 * equals the last one, and otherwise lets unchanged rows keep their views while makeRow builds the
 * others. Deletions pass through requestDelete and its confirmation; new lists come from
 * createList. The view model in Services must be set, as the constructor uses it at once, while a
 * missing confirmDelete, createNewDocument or push is handled here.
 */
#include "ui/quillane/ui/teams/team_shared_lists.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/all_lists/list_tree_row_view.h"
#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/quillane/ui/document/sharing/view/document_sharing_indicator.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillane {
namespace {

constexpr int kSharedListRowGap = 4;
constexpr int kBelowLastRow = 40;
constexpr int kTrailingHeight = 32;
constexpr int kMaxAvatars = 3;
constexpr double kAvatarSize = 18;

// Reduces people to ids so that two snapshots of a row can be compared. A person without an id
// still adds an entry, an empty string, so the number of people counts in the comparison too.
QStringList idsOf(const std::vector<UserStub>& people) {
    QStringList ids;
    for (const UserStub& person : people) ids << person.userId.value_or(QString());
    return ids;
}

}  // namespace

TeamSharedLists::TeamSharedLists(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("TeamSharedLists"));
    // Filled in before any row exists, so requestDelete can call it without a check.
    if (!s_.confirmDelete) s_.confirmDelete = showDeleteDocumentPopover;
    const AppLocalizations& t = AppLocalizations::current();
    const auto theme = zyn::QuillaneTheme::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rowsHost_ = new QWidget(this);
    auto* rows = new QVBoxLayout(rowsHost_);
    rows->setContentsMargins(0, 0, 0, kBelowLastRow);
    rows->setSpacing(kSharedListRowGap);
    column->addWidget(rowsHost_);

    // The empty state: the message, 24 below it the New list button, then 80 of room.
    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("teamSharedListsEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 0, 0, 80);
    emptyColumn->setSpacing(0);
    emptyColumn->addStretch(1);
    QLabel* message = styledLabel(t.teamNoDocumentsMessage(), theme.textTheme().metadataSingle, theme.colorScheme().textSecondary, empty_);
    message->setAlignment(Qt::AlignHCenter);
    message->setObjectName(QStringLiteral("teamSharedListsEmptyMessage"));
    emptyColumn->addWidget(message, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(24);
    // A weak pointer does not keep the flag alive, so it expires once this widget's members are
    // destroyed. QWidget deletes the children only after that, so a callback fired while they go
    // down finds it expired and does not touch `this`.
    std::weak_ptr<bool> alive = alive_;
    zyn::ZynButton::Props props;
    props.label = t.teamNewListButtonText();
    props.icon = zyn::QuillaneIcons::add;
    props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    props.onPressed = [this, alive] {
        if (!alive.expired()) createList();
    };
    auto* create = new zyn::ZynButton(std::move(props), empty_);
    create->setObjectName(QStringLiteral("teamSharedListsNewList"));
    emptyColumn->addWidget(create, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    // The stretch gives the empty state the height left over; a hidden widget takes no room in a
    // box layout, so it costs the rows nothing.
    column->addWidget(empty_, 1);
    column->addStretch(0);

    listener_ = s_.viewModel->addListener([this, alive] {
        if (!alive.expired()) rebuild();
    });
    // The first build does not wait for a notification: the model may already hold lists, and
    // without any both hosts still need their visibility set.
    rebuild();
}

TeamSharedLists::~TeamSharedLists() {
    *alive_ = false;
    // The page owns the model's disposal and may have disposed it before this widget goes, so the
    // listener is removed only from a model still in use.
    if (!s_.viewModel->isDisposed()) s_.viewModel->removeListener(listener_);
}

void TeamSharedLists::rebuild() {
    // Three states: none shows the rows' host without rows, false shows the empty state, true
    // shows the rows. A filter that matches nothing leaves this true, so the empty state does not
    // appear for it.
    const std::optional<bool> has = s_.viewModel->hasDocuments();
    // Before the lists arrive: neither rows nor the empty state.
    empty_->setVisible(has == false);
    rowsHost_->setVisible(has != false);
    std::vector<TeamSharedListModel> next = s_.viewModel->filteredDocuments();
    std::vector<Shown> shown;
    shown.reserve(next.size());
    for (const TeamSharedListModel& row : next)
        shown.push_back(Shown{row, s_.viewModel->documentIsStarred(row.id), idsOf(s_.viewModel->collaboratorsPerDocumentId(row.id))});
    // Visibility is set above this return on purpose. When a team's lists arrive empty, the
    // snapshot goes from no rows to no rows and ends here, yet the empty state has to appear.
    if (shown == shown_) return;
    // A row that shows what it showed keeps its view (a press on it is not lost to a rebuild); a
    // new star state alone keeps it too, its star fading to the state.
    const std::vector<Shown> previous = std::exchange(shown_, std::move(shown));
    // `same` and makeRow read shown_ and rows_ by index, so both must hold the new rows before the
    // views are laid out.
    rows_ = std::move(next);
    // Compares by position, not by id: if a row is inserted at 0, the old row 0 is now row 1 and
    // is compared with what stood at 1. Apart from answering, it also passes a changed star to the
    // view it keeps.
    const auto same = [&](std::size_t i, QWidget* view) {
        if (i >= previous.size()) return false;
        const Shown& was = previous[i];
        const Shown& now = shown_[i];
        if (!(now.row == was.row) || now.people != was.people) return false;
        if (now.starred != was.starred) setListTreeRowStarred(view, now.starred);
        return true;
    };
    relayRowViews(static_cast<QVBoxLayout*>(rowsHost_->layout()), rowViews_, rows_.size(), same, [this](std::size_t i) { return makeRow(rows_[i]); });
}

QWidget* TeamSharedLists::makeRow(const TeamSharedListModel& row) {
    // The raw pointer is valid while this widget lives, because s_ shares ownership of the model.
    // alive_ is declared after s_ and so destroyed before it: a callback that sees the flag
    // unexpired still has its model.
    TeamSharedListsViewModel* model = s_.viewModel.get();
    std::weak_ptr<bool> alive = alive_;
    const QString id = row.id;
    const auto theme = zyn::QuillaneTheme::of(this);
    ListTreeRowView view;
    view.id = id;
    view.title = row.title;
    view.emoji = row.emoji;
    view.onEmojiPicked = [model, alive, id](const QString& emoji) {
        if (!alive.expired()) model->updateEmoji(id, emoji);
    };
    view.emojiCatalogue = s_.emojiCatalogue;
    view.recentEmoji = s_.recentEmoji;
    // Trailing, centred in a 32-high box: the list's people when shared, else "Private".
    auto* trailing = new QWidget;
    trailing->setFixedHeight(kTrailingHeight);
    auto* box = new QHBoxLayout(trailing);
    box->setContentsMargins(0, 0, 0, 0);
    // The indicator gets the same people, in the same order, as the snapshot in rebuild, so a
    // change of their ids there leads to a new row here.
    if (row.isShared) {
        std::vector<DocumentCollaborator> people;
        for (const UserStub& person : model->collaboratorsPerDocumentId(id)) people.push_back(DocumentCollaborator{person, true});
        box->addWidget(new DocumentSharingIndicator(people, kMaxAvatars, kAvatarSize, trailing), 0, Qt::AlignVCenter);
    } else {
        QLabel* privateLabel = styledLabel(AppLocalizations::current().teamPrivateListLabel(), theme.textTheme().metadataSingle,
                                           theme.colorScheme().textSecondary, trailing);
        privateLabel->setObjectName(QStringLiteral("teamListPrivate"));
        box->addWidget(privateLabel, 0, Qt::AlignVCenter);
    }
    view.trailing = trailing;
    view.starred = model->documentIsStarred(id);
    view.onStarChanged = [model, id](bool starred) { kit::startDetached(model->changeDocumentStarState(id, starred)); };
    view.expansion = row.expansion;
    view.onCollapse = [model, id](bool collapse) { model->setDocumentCollapsed(id, collapse); };
    view.level = row.level;
    view.push = s_.push;
    // Delete and leave exclude each other: for user u1, a top-level list by u2 offers leaving,
    // while u1's own list, or a row at level 1 by anyone, offers deletion.
    view.offersDelete = model->canDeleteDocument(row);
    view.onDelete = [this, alive, id] {
        if (!alive.expired()) requestDelete(id);
    };
    view.onLeave = [model, alive, id] {
        if (!alive.expired()) model->leave(id);
    };
    view.dragSource = DocumentLocation::team();
    // tileOf finds the row by this very name, so the prefix must stay the same in both places.
    view.objectName = QStringLiteral("teamListRow:") + id;
    view.engine = s_.engine;
    return makeListTreeRow(std::move(view));
}

const DocumentListTile* TeamSharedLists::tileOf(const QString& id) const { return listTreeTile(rowsHost_, QStringLiteral("teamListRow:") + id); }

void TeamSharedLists::requestDelete(const QString& id) {
    // The title is only for the question. An id no longer among the rows gives an empty title, and
    // the question is still asked.
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&id](const TeamSharedListModel& row) { return row.id == id; });
    const QString title = it == rows_.end() ? QString() : it->title;
    TeamSharedListsViewModel* model = s_.viewModel.get();
    std::weak_ptr<bool> alive = alive_;
    // One click must not delete a team's list (its sublists, tasks and attachments, for every
    // member): the user confirms first, as on the All lists page and in the sidebar.
    s_.confirmDelete(this, title, [model, alive, id] {
        if (!alive.expired() && !model->isDisposed()) model->deleteDocument(id);
    });
}

void TeamSharedLists::createList() {
    // Without a way to create lists the button does nothing.
    if (!s_.createNewDocument) return;
    auto create = s_.createNewDocument;
    auto push = s_.push;
    // The lambda captures nothing and takes both functions as parameters by value: parameters are
    // copied into the coroutine's frame, while captures would die with the temporary lambda at the
    // first suspension. Nothing here uses the widget, so it may close during the wait. If creation
    // throws, no page is opened.
    kit::startDetached([](std::function<QCoro::Task<QString>()> create, std::function<void(const QString&)> push) -> QCoro::Task<> {
        const QString id = co_await create();
        if (push) push(QLatin1Char('/') + Paths::list(id));
    }(create, push));
}

}  // namespace quillane
