/*
 * Turns a plain row description into widgets and keeps a column of such rows in step with its
 * data. The description's callbacks are copied into the tile's handlers, so the description itself
 * need not outlive the call. A caller then patches a row's star in place, or passes through the
 * relay function, which reuses views by position and retires the others. Retired views lose their
 * object names, so a lookup by name does not find one that still awaits deletion.
 */
#include "ui/quillane/ui/all_lists/list_tree_row_view.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drag_sources.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quillane {
namespace {

void openEmojiPicker(QWidget* anchor, std::shared_ptr<const EmojiCatalogue> catalogue, std::shared_ptr<RecentEmoji> recent,
                     std::function<void(const QString&)> apply) {
    // The anchor travels as a QPointer, so a button that is already gone ends the coroutine
    // instead of dangling. No emoji picked means nothing is applied.
    kit::startDetached([](QPointer<QWidget> anchor, std::shared_ptr<const EmojiCatalogue> catalogue, std::shared_ptr<RecentEmoji> recent,
                          std::function<void(const QString&)> apply) -> QCoro::Task<> {
        if (!anchor) co_return;
        QCoro::Task<std::optional<QString>> picking = pickEmoji(anchor, std::move(catalogue), std::move(recent));
        const std::optional<QString> emoji = co_await std::move(picking);
        // The row may be gone: `apply` reaches the model, not the view.
        if (emoji && apply) apply(*emoji);
    }(anchor, std::move(catalogue), std::move(recent), std::move(apply)));
}

}  // namespace

QWidget* makeListTreeRow(ListTreeRowView row) {
    DocumentListTile::Props props;
    auto picked = row.onEmojiPicked;
    // An emoji can arrive from the button itself or from the picker opened below; both ways end in
    // the same callback.
    props.emoji = new DocumentListTileEmojiButton(row.emoji, [picked](const QString& emoji) {
        if (picked) picked(emoji);
    });
    DocumentListTileEmojiButton* emojiButton = props.emoji;
    if (row.emojiCatalogue)
        emojiButton->setOnPickerRequested([emojiButton, catalogue = row.emojiCatalogue, recent = row.recentEmoji, picked] {
            openEmojiPicker(emojiButton, catalogue, recent, picked);
        });
    props.title = row.title;
    props.subtitle = row.subtitle;
    props.trailing = row.trailing;
    props.isStarred = row.starred;
    props.onStarChanged = row.onStarChanged;
    props.expansion = row.expansion;
    if (row.expansion != TreeNodeExpansion::nonExpandable && row.onCollapse) {
        auto onCollapse = row.onCollapse;
        // Fixed when the row is built: an expanded row will always ask to fold, a collapsed one to
        // unfold. A row whose expansion changes therefore needs a new view.
        const bool collapse = row.expansion == TreeNodeExpansion::expanded;
        props.onExpansionToggle = [onCollapse, collapse] { onCollapse(collapse); };
    }
    props.level = row.level;
    if (row.push) {
        auto push = row.push;
        props.onTap = [push, id = row.id] { push(QLatin1Char('/') + Paths::list(id)); };
    }
    if (row.engine) {
        props.engine = row.engine;
        kit::EngineInstance* engine = row.engine;
        const bool offersDelete = row.offersDelete;
        auto onDelete = row.onDelete;
        auto onLeave = row.onLeave;
        // The captures belong to the closure, not to the coroutine. They are all read before any
        // suspension, so a co_await added here would first need them copied to locals.
        props.contextMenuBuilder = [engine, offersDelete, onDelete, onLeave](std::shared_ptr<zyn::MenuRequest>) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> {
            zyn::MenuIds& ids = zyn::MenuIds::of(*engine);
            const AppLocalizations& t = AppLocalizations::current();
            std::vector<zyn::MenuElementPtr> items;
            if (offersDelete) {
                items.push_back(std::make_shared<zyn::MenuAction>(
                    ids, [onDelete] {
                        if (onDelete) onDelete();
                    },
                    t.generalListDelete(), ZynNativeIcons::trash(), std::nullopt, zyn::MenuActionAttributes{false, true}));
            } else {
                items.push_back(std::make_shared<zyn::MenuAction>(
                    ids, [onLeave] {
                        if (onLeave) onLeave();
                    },
                    t.generalListLeave(), ZynNativeIcons::minus()));
            }
            co_return std::make_shared<const zyn::Menu>(ids, std::move(items));
        };
    }
    auto* tile = new DocumentListTile(std::move(props));
    // The name goes on the tile, not on the drag wrapper, because listTreeTile() accepts only a
    // tile under that name.
    tile->setObjectName(row.objectName);
    if (!row.engine) return tile;
    auto* draggable = new ZynDraggable(*row.engine, tile);
    const DocumentLocation source = row.dragSource;
    const QString id = row.id;
    auto payload = [source, id]() -> QCoro::Task<std::optional<LocalDragData>> { co_return LocalDragData::document(source, id); };
    return new ZynDragItem(draggable, std::move(payload), {DropOperation::copy});
}

const DocumentListTile* listTreeTile(const QWidget* host, const QString& objectName) {
    for (const QWidget* widget : host->findChildren<QWidget*>(objectName))
        if (const auto* tile = dynamic_cast<const DocumentListTile*>(widget)) return tile;
    return nullptr;
}

void setListTreeRowStarred(QWidget* view, bool starred) {
    // The tile, or the tile inside its drag source.
    auto* tile = dynamic_cast<DocumentListTile*>(view);
    // A bare tile was already matched by the cast above, so the search matters only for a wrapped
    // one. A view without a tile is left unchanged.
    for (QWidget* inner : view->findChildren<QWidget*>()) {
        if (tile) break;
        tile = dynamic_cast<DocumentListTile*>(inner);
    }
    if (tile) tile->setStarred(starred);
}

// Views are matched by index, not by list: after an insertion at the top, keeps(1, view) is asked
// about the view that showed the old row 1. The layout must hold nothing but these rows, since a
// full relay empties it.
void relayRowViews(QVBoxLayout* layout, std::vector<QWidget*>& views, std::size_t count, const std::function<bool(std::size_t, QWidget*)>& keeps,
                   const std::function<QWidget*(std::size_t)>& make) {
    std::vector<QWidget*> next(count, nullptr);
    // Swapping leaves null in views for each kept row, so whatever is still set there afterwards
    // is exactly what has to be retired.
    for (std::size_t i = 0; i < count && i < views.size(); ++i)
        if (views[i] && keeps(i, views[i])) std::swap(next[i], views[i]);
    const auto retire = [](QWidget* old) {
        for (QWidget* inner : old->findChildren<QWidget*>()) inner->setObjectName(QString());
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    };
    // As many rows as before, each in its place: only the changed rows are swapped, and the
    // layout keeps the others (a long list is not laid out from scratch for one row).
    if (count == views.size() && std::size_t(layout->count()) == count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (next[i]) continue;
            next[i] = make(i);
            if (QWidget* old = views[i]) {
                // replaceWidget() hands back the old layout item, which the caller owns; the old
                // widget itself survives until retire() schedules its deletion.
                delete layout->replaceWidget(old, next[i]);
                retire(old);
            }
        }
        views = std::move(next);
        return;
    }
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    // Taking the items out of the layout did not delete their widgets, so kept views can be added
    // again below in their new order.
    for (QWidget* old : views)
        if (old) retire(old);
    for (std::size_t i = 0; i < count; ++i) {
        if (!next[i]) next[i] = make(i);
        layout->addWidget(next[i]);
    }
    views = std::move(next);
}

}  // namespace quillane
