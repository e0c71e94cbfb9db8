/*
 * Builds a list's menu rows once, in the constructor, from the view model's state at that moment,
 * and runs them by tap, by key or by title. Rows are made by addTile, which records each tile for
 * key movement and its title for lookup. Commands that navigate or open a modal go through
 * closeThen, which closes the popover first and calls them on a later pass of the event loop. By
 * then this widget may be gone, so those closures capture the model, callbacks and ids by value
 * and not `this`.
 */
#include "ui/quillane/ui/document/page/view/document_more_popover.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/avatar/space_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quillane {

namespace {

// Travels to addTile as a plain int, since the header does not declare this enum.
enum TileIcon { printIcon, checkContainedIcon, checkResetIcon, deleteIcon, leaveIcon, listIcon, noIcon };

// noIcon takes the default branch and gives no icon, which leaves the leading place free for a
// widget such as the team's avatar.
std::optional<zyn::QuillaneIconData> iconOf(int icon) {
    using namespace zyn::QuillaneIcons;
    switch (icon) {
        case printIcon: return document;
        case checkContainedIcon: return check_contained;
        case checkResetIcon: return check_reset;
        case deleteIcon: return delete_;
        case leaveIcon: return leave;
        case listIcon: return list;
        default: return std::nullopt;
    }
}

// Where a row's title starts: after the padding, the leading box of 16 and its gap.
constexpr double titleLeft = 12 + 16 + 6;

}  // namespace

// The order of the calls below is the order of the rows. Later changes in the view model do not
// alter rows already built.
DocumentMorePopover::DocumentMorePopover(std::shared_ptr<DocumentViewModel> viewModel, Services services, QWidget* context, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), services_(std::move(services)), context_(context) {
    setObjectName(QStringLiteral("documentMorePopover"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    const AppLocalizations& t = AppLocalizations::current();
    // A shared copy for the row closures, so that the model outlives the popover until a deferred
    // command has run.
    const std::shared_ptr<DocumentViewModel> model = viewModel_;

    addTile(t.generalListPrint(), printIcon, false, [this, model] { closeThen([model] { model->printDocument(); }); });
    // Read once: the popover closes after each tap, so the next one opens with the fresh label.
    const bool shown = model->completedTasksAreShown();
    // The tap sets the opposite of the state the label was made from. It takes effect before the
    // popover closes, so closeThen gets an empty function and has nothing left to run.
    addTile(shown ? t.hideCompletedTasksMenuItemLabel() : t.showCompletedTasksMenuItemLabel(), checkContainedIcon, false, [this, model, shown] {
        model->setCompletedTasksAreShown(!shown);
        closeThen({});
    });
    addTile(t.markAllIncomplete(), checkResetIcon, false, [this, model] {
        // Copied out of the members now, because the deferred closure may run after this object is
        // destroyed. The QPointer turns null if the page goes meanwhile, and then no modal is
        // asked for.
        const auto confirm = services_.confirmMarkAllIncomplete;
        const QPointer<QWidget> context = context_;
        closeThen([confirm, context, model] {
            if (confirm && context) confirm(context, [model] { model->markTasksInDocumentIncomplete(); });
        });
    });
    addDivider();

    const auto space = model->documentSpaceModel();
    // `team` is null both when the space is not known and when it is not a team's. It points into
    // the local `space`, so the closures below take copies of its fields.
    if (const auto* team = space ? std::get_if<DocumentTeamSpaceModel>(&*space) : nullptr; team && team->hasAccess) {
        const QString teamId = team->spaceId;
        const std::optional<QString> avatarUrl = team->spaceAvatarUrl;
        auto* avatar = new SpaceAvatar(teamId, 16, [avatarUrl](const QString&) { return avatarUrl; });
        addTile(t.goToTeam(team->spaceName), noIcon, false, [this, teamId] {
            const auto push = services_.push;
            closeThen([push, teamId] {
                if (push) push(QStringLiteral("/team/") + teamId);
            });
        }, avatar);
        // "Go to <team>" points out of the list with an arrow after its title.
        if (auto* tile = tiles_.back().data()) {
            const QFontMetricsF metrics(zyn::QuillaneTheme::of(this).textTheme().controlsSingle.toFont());
            auto* arrow = new zyn::QuillaneIcon({zyn::QuillaneIcons::arrow_up_right, 16, std::nullopt}, tile);
            arrow->setObjectName(QStringLiteral("documentMoreGoToTeamArrow"));
            arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The arrow is placed by hand, 6 after the measured title: a title 100 wide puts it at
            // 34 + 100 + 6 = 140.
            arrow->setGeometry(int(titleLeft + metrics.horizontalAdvance(t.goToTeam(team->spaceName)) + 6),
                               (int(zyn::PopoverTile::minHeight) - 16) / 2, 16, 16);
        }
        addDivider();
    }

    // Shared by the sublist and author branches. Holding `t` by reference works because the lambda
    // is called only inside this constructor; the tap closures do not capture it.
    const auto deleteTile = [this, model, &t] {
        addTile(t.generalListDelete(), deleteIcon, true, [this, model] {
            const auto confirm = services_.confirmDelete;
            const auto replace = services_.replace ? services_.replace : services_.push;
            const QPointer<QWidget> context = context_;
            const QString title = model->title().value_or(QString());
            closeThen([confirm, replace, context, model, title] {
                if (!confirm || !context) return;
                confirm(context, title, [replace, model] {
                    // The way back is read before the list goes.
                    const auto& parent = model->parentDocument();
                    // A parent with id "42" gives "/lists/42"; a top-level list gives "/inbox".
                    const QString back = parent ? QStringLiteral("/lists/") + parent->id : QStringLiteral("/inbox");
                    model->deleteDocument();
                    if (replace) replace(back);
                });
            });
        });
    };
    if (const auto& parent = model->parentDocument()) {
        // A sublist's access follows its parent: anyone may delete it, no one leaves it alone.
        const QString parentId = parent->id;
        addTile(t.goToParentDocument(parent->title), listIcon, false, [this, parentId] {
            const auto push = services_.push;
            closeThen([push, parentId] {
                if (push) push(QStringLiteral("/lists/") + parentId);
            });
        });
        addDivider();
        deleteTile();
    } else if (model->currentUserIsAuthor()) {
        deleteTile();
    } else {
        addTile(t.generalListLeave(), leaveIcon, true, [this, model] {
            // Leaving starts at once, without a confirmation, and the move to the inbox does not
            // wait for it to finish.
            kit::startDetached(model->leave());
            const auto replace = services_.replace ? services_.replace : services_.push;
            closeThen([replace] {
                if (replace) replace(QStringLiteral("/inbox"));
            });
        });
    }
}

// The tile is a child of this widget, which owns it; a `leading` widget passes to the tile in
// turn. Mouse events go through the leading widget, so a press on it counts as one on the row.
void DocumentMorePopover::addTile(const QString& title, int icon, bool destructive, std::function<void()> onTap, QWidget* leading) {
    zyn::PopoverTile::Props props;
    props.title = title;
    props.icon = iconOf(icon);
    props.isDestructive = destructive;
    props.onTap = std::move(onTap);
    auto* tile = new zyn::PopoverTile(std::move(props), this);
    tile->setObjectName(QStringLiteral("documentMoreTile:") + title);
    tile->setFocusPolicy(Qt::StrongFocus);
    if (leading) {
        leading->setParent(tile);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        leading->setGeometry(zyn::PopoverTile::leadingRect(zyn::PopoverTile::minHeight, 16).toAlignedRect());
    }
    layout()->addWidget(tile);
    tiles_.emplace_back(tile);
    titles_ << title;
}

// Adds to titles_ but not to tiles_, so arrow keys skip dividers and the indices of the two lists
// drift apart after the first one.
void DocumentMorePopover::addDivider() {
    layout()->addWidget(new zyn::PopoverDivider({}, this));
    titles_ << QStringLiteral("-");
}

QStringList DocumentMorePopover::rowTitles() const {
    return titles_;
}

// Runs the first row that has this title and a command. A divider's "-" finds nothing through its
// divider, as only tiles are searched.
bool DocumentMorePopover::tap(const QString& title) {
    for (const auto& tile : tiles_) {
        auto* row = qobject_cast<zyn::PopoverTile*>(tile.data());
        if (!row || row->props().title != title || !row->props().onTap) continue;
        row->props().onTap();
        return true;
    }
    return false;
}

void DocumentMorePopover::closeThen(std::function<void()> then) {
    // Outside a popover (a test holds the rows) there is nothing to close.
    zyn::closePopover(this);
    // The timer has no context object on purpose: tied to this widget, it would be dropped when
    // closing destroys the popover, and the command would never run.
    if (then) QTimer::singleShot(0, [then = std::move(then)] { then(); });
}

void DocumentMorePopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keys go to the rows once the popover shows.
    QTimer::singleShot(0, this, [self = QPointer<DocumentMorePopover>(this)] {
        if (self) self->setFocus(Qt::PopupFocusReason);
    });
}

void DocumentMorePopover::keyPressEvent(QKeyEvent* event) {
    // -1 means that no row has the focus, as when the popover itself holds it after opening.
    int focused = -1;
    for (int i = 0; i < int(tiles_.size()); ++i)
        if (tiles_[i] && tiles_[i]->hasFocus()) focused = i;
    const int count = int(tiles_.size());
    switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            if (count == 0) break;
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // Wraps at both ends: with 5 rows, Up from row 0 gives (0 - 1 + 5) % 5 = 4 and Down
            // from row 4 gives 0. Adding count keeps the remainder from going negative. With no
            // row focused, Down starts at the first and Up at the last.
            const int next = focused < 0 ? (step > 0 ? 0 : count - 1) : (focused + step + count) % count;
            if (tiles_[next]) tiles_[next]->setFocus(Qt::TabFocusReason);
            event->accept();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Without a focused row the key is left to QWidget's own handling.
            if (focused >= 0) {
                if (auto* row = qobject_cast<zyn::PopoverTile*>(tiles_[focused].data()); row && row->props().onTap) row->props().onTap();
                event->accept();
                return;
            }
            break;
        default: break;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillane

#include "moc_document_more_popover.cpp"
