#include "ui/quillane/ui/sidebar/widgets/sidebar_item_tile.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/quillane/design_system/components/sidebar/sidebar_tile.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/sidebar/sidebar_view_model.h"
#include "ui/quillane/ui/sidebar/widgets/active_sidebar_group.h"
#include "ui/quillane/ui/sidebar/widgets/delete_document_popover.h"
#include "ui/quillane/ui/sidebar/widgets/editable_label.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_menu_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace quillane {
namespace {

constexpr int kBox = 32;

struct PageLook {
    zyn::QuillaneIconData icon, selectedIcon;
};

PageLook pageLook(SidebarPageType type) {
    using namespace zyn::QuillaneIcons;
    switch (type) {
    case SidebarPageType::inbox: return {inbox, inbox_filled};
    case SidebarPageType::today: return {calendar, calendar_filled};
    case SidebarPageType::allTasks: return {task, task_filled};
    case SidebarPageType::allLists: return {list_contained, list_contained_filled};
    case SidebarPageType::updates:
    case SidebarPageType::messages: return {updates, updates_filled};
    case SidebarPageType::sent:
    case SidebarPageType::completed: break;
    }
    return {task, task_filled};
}

// The expand chevron of a list with sublists, a 24-pixel button.
class ChevronButton final : public QWidget {
public:
    ChevronButton(bool expanded, std::function<void()> onPress, QWidget* parent) : QWidget(parent), expanded_(expanded), onPress_(std::move(onPress)) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("sidebarItemChevron"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (onPress_) onPress_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto theme = zyn::QuillaneTheme::of(this);
        auto props = zyn::expandChevronIcon(expanded_, theme.colorScheme().textSecondary);
        props.size = 16;
        zyn::paintQuillaneIcon(painter, QRectF(rect()), props, zyn::iconDefaultsAt(this));
    }

private:
    bool expanded_;
    std::function<void()> onPress_;
};

}  // namespace

QString sidebarItemPath(const SidebarItem& item) {
    if (const auto id = item.documentId()) return Paths::list(*id);
    switch (item.asPage()->type) {
    case SidebarPageType::inbox: return QStringLiteral("inbox");
    case SidebarPageType::today: return QStringLiteral("today");
    case SidebarPageType::allTasks: return QStringLiteral("all-tasks");
    case SidebarPageType::allLists: return QStringLiteral("all-lists");
    case SidebarPageType::updates: return QStringLiteral("updates");
    case SidebarPageType::messages:
    case SidebarPageType::sent:
    case SidebarPageType::completed: break;
    }
    return {};
}

QString sidebarPageTitle(SidebarPageType type) {
    const AppLocalizations& t = AppLocalizations::current();
    switch (type) {
    case SidebarPageType::inbox: return t.inboxPageTitle();
    case SidebarPageType::today: return t.todayPageTitle();
    case SidebarPageType::allTasks: return t.quillaneNameAllTasks();
    case SidebarPageType::allLists: return t.zynbarSidebarAllLists();
    case SidebarPageType::updates:
    case SidebarPageType::messages: return t.updatesPageTitle();
    case SidebarPageType::sent: return t.quillaneNameSent();
    case SidebarPageType::completed: break;
    }
    return t.quillaneNameCompleted();
}

SidebarItemTile::SidebarItemTile(SidebarItemTileContext context, SidebarItemModel item, SidebarGroupIdentifier group, int level, int leftPadding,
                                 QWidget* parent)
    : QWidget(parent), context_(std::move(context)), item_(std::move(item)), group_(std::move(group)), level_(level) {
    const auto theme = zyn::QuillaneTheme::of(parent ? parent : this);
    const auto& colours = theme.colorScheme();
    const QString path = sidebarItemPath(item_.identifier);
    const QString current = context_.currentPath ? context_.currentPath() : QString();
    const bool onPath = !path.isEmpty() && (current.startsWith(QLatin1Char('/') + path) || current.startsWith(path));
    const auto listId = item_.identifier.documentId();
    const bool inRecent = group_.is<SidebarGroupIdentifier::LastViewed>();
    const auto& opened = context_.viewModel->userOpenedRecentListId();
    if (!listId) selected_ = onPath;
    else if (inRecent) selected_ = onPath && opened == listId;
    else selected_ = opened != listId && onPath;
    highlighted_ = listId && !inRecent && context_.configuration.highlightedItemId == listId;
    setObjectName(listId ? QStringLiteral("sidebarItem:") + *listId : QStringLiteral("sidebarPage:") + sidebarPageTypeName(item_.identifier.asPage()->type));

    QWidget* leading = nullptr;
    QWidget* title = nullptr;
    QWidget* trailing = nullptr;
    if (const auto* page = item_.identifier.asPage()) {
        const PageLook look = pageLook(page->type);
        auto* icon = new zyn::QuillaneIcon(zyn::QuillaneIconProps{selected_ ? look.selectedIcon : look.icon, 16, colours.textPrimary});
        icon->setFixedSize(kBox, kBox);
        leading = icon;
        auto* label = new QLabel(sidebarPageTitle(page->type));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        title = label;
        if (page->type == SidebarPageType::updates && context_.viewModel->hasUnreadUpdates()) {
            auto* box = new QWidget;
            box->setFixedSize(kBox, kBox);
            auto* dot = new Dot(std::nullopt, std::nullopt, box);
            dot->setObjectName(QStringLiteral("sidebarUnreadDot"));
            const QSize size = dot->sizeHint();
            dot->setGeometry((kBox - size.width()) / 2, (kBox - size.height()) / 2, size.width(), size.height());
            dot_ = box;
            trailing = box;
        }
    } else {
        auto* emoji = new QLabel(item_.emoji.value_or(QString()));
        emoji->setFixedSize(kBox, kBox);
        emoji->setAlignment(Qt::AlignCenter);
        emoji->setAttribute(Qt::WA_TransparentForMouseEvents);
        emoji->setObjectName(QStringLiteral("sidebarEmojiButton"));
        leading = emoji;
        EditableLabel::Props props;
        props.text = item_.title.value_or(QString());
        props.hint = AppLocalizations::current().documentPlaceholderTitle();
        props.font = theme.textTheme().controlsSingle.toFont();
        props.color = colours.textPrimary;
        props.hintColor = colours.textSecondary;
        props.editRequest = &editRequest_;
        SidebarViewModel* model = context_.viewModel;
        const QString id = *listId;
        props.onSubmit = [model, id](const QString& text) { kit::startDetached(model->renameList(id, text)); };
        title_ = new EditableLabel(std::move(props));
        title = title_;
        if (item_.expansion != TreeNodeExpansion::nonExpandable) {
            const bool expanded = item_.expansion == TreeNodeExpansion::expanded;
            const SidebarItem identifier = item_.identifier;
            auto* box = new QWidget;
            box->setFixedSize(kBox, kBox);
            chevron_ = new ChevronButton(expanded, [model, identifier, expanded] { model->setItemCollapsed(expanded, identifier); }, box);
            chevron_->move(4, 4);
            chevron_->hide();
            trailing = box;
        }
    }

    SidebarTile::Props props;
    props.leading = leading;
    props.title = title;
    props.trailing = trailing;
    props.isSelected = selected_;
    props.isHighlighted = highlighted_;
    props.scrollIntoViewWhenSelected = context_.configuration.activeGroupIdentifier == group_ && !inRecent;
    props.padding = QMargins(leftPadding, 0, 0, 0);
    QPointer<SidebarItemTile> self(this);
    props.onTap = [self] {
        if (self) self->open();
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tile_ = new SidebarTile(std::move(props), this);
    tile_->installEventFilter(this);
    layout->addWidget(tile_);
}

bool SidebarItemTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tile_ && chevron_) {
        if (event->type() == QEvent::Enter) chevron_->show();
        else if (event->type() == QEvent::Leave) chevron_->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarItemTile::open() {
    const auto listId = item_.identifier.documentId();
    context_.viewModel->setUserOpenedRecentListId(group_.is<SidebarGroupIdentifier::LastViewed>() ? listId : std::nullopt);
    dispatchActiveSidebarGroupNotification(this, ActiveSidebarGroupNotification{group_});
    const QString path = sidebarItemPath(item_.identifier);
    if (!path.isEmpty() && context_.open) context_.open(path);
}

QStringList SidebarItemTile::contextMenuEntries() const {
    if (!item_.identifier.documentId()) return {};
    const AppLocalizations& t = AppLocalizations::current();
    QStringList entries{t.sidebarOptionRename()};
    if (level_ == 0) entries << t.sidebarOptionRemove();
    entries << ((item_.currentUserIsAuthor || level_ > 0) ? t.generalListDelete() : t.generalListLeave());
    return entries;
}

void SidebarItemTile::triggerContextMenuEntry(const QString& entry) {
    const auto listId = item_.identifier.documentId();
    if (!listId) return;
    const AppLocalizations& t = AppLocalizations::current();
    SidebarViewModel* model = context_.viewModel;
    if (entry == t.sidebarOptionRename()) {
        editRequest_.notify();
    } else if (entry == t.sidebarOptionRemove()) {
        kit::startDetached(model->unstar(*listId, group_));
    } else if (entry == t.generalListDelete()) {
        confirmDeletion();
    } else if (entry == t.generalListLeave()) {
        const QString id = *listId;
        auto removed = context_.onRemoved;
        kit::startDetached([](SidebarViewModel* model, QString id, std::function<void(const QString&)> removed) -> QCoro::Task<> {
            co_await model->leave(id);
            if (removed) removed(id);
        }(model, id, removed));
    }
}

void SidebarItemTile::confirmDeletion() {
    const QString id = *item_.identifier.documentId();
    SidebarViewModel* model = context_.viewModel;
    auto removed = context_.onRemoved;
    showDeleteDocumentPopover(this, item_.title.value_or(QString()), [model, id, removed] {
        if (removed) removed(id);
        kit::startDetached(model->deleteDocument(id));
    });
}

void SidebarItemTile::contextMenuEvent(QContextMenuEvent* event) {
    const QStringList entries = contextMenuEntries();
    if (entries.isEmpty()) return QWidget::contextMenuEvent(event);
    const AppLocalizations& t = AppLocalizations::current();
    QMenu menu(this);
    styleSidebarContextMenu(menu, this);
    menu.setObjectName(QStringLiteral("sidebarItemMenu"));
    for (const auto& entry : entries) {
        QAction* action = menu.addAction(entry);
        action->setProperty("destructive", entry == t.generalListDelete());
    }
    QPointer<SidebarItemTile> self(this);
    if (QAction* chosen = menu.exec(event->globalPos()); chosen && self) self->triggerContextMenuEntry(chosen->text());
    event->accept();
}

}  // namespace quillane
