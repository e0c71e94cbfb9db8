/*
 * Shows the lists that match a search as a column of rows and keeps them in step with a
 * DocumentSearchViewModel. The model's listener calls refresh, which compares what should be shown
 * with what is shown and reuses, restars, deletes or makes rows accordingly. A row passes taps,
 * stars and emoji choices to callbacks that refresh set up; these open a list through the props or
 * start a detached task on the model. The callbacks hold the model weakly and carry the list's id
 * by value, since both the model and the shown entries may change while a row lives.
 */
#include "ui/quillane/ui/search/document_search_results.h"

#include "kit/async/detached.h"
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/ui/search/document_search_view_model.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"

#include <QPointer>
#include <QVBoxLayout>

#include <map>

#include <utility>

namespace quillane {

namespace {
constexpr double kTreeGutterRoom = 24;
}  // namespace

SearchDocumentResultItem::SearchDocumentResultItem(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("searchDocumentResult"));
    const AppLocalizations& l10n = AppLocalizations::current();
    DocumentListTile::Props tile;
    emoji_ = new DocumentListTileEmojiButton(props_.document.emoji, [this](const QString& emoji) {
        if (props_.onEmojiSelected) props_.onEmojiSelected(emoji);
    });
    if (props_.onEmojiPickerRequested) {
        emoji_->setOnPickerRequested([this] { props_.onEmojiPickerRequested(emoji_); });
    }
    tile.emoji = emoji_;
    tile.title = props_.document.title;
    // A list without ancestors gets no button, so parents_ is set here only when there are titles
    // to show.
    if (!props_.parentTitles.isEmpty()) {
        ListParentsButton::Props parents;
        parents.parentTitles = props_.parentTitles;
        parents.tooltip = l10n.searchDocumentAncestorsTooltip();
        parents.onParentPressed = [this](int index) {
            if (props_.onParentChosen) props_.onParentChosen(index);
        };
        parents_ = new ListParentsButton(std::move(parents));
        parents_->setObjectName(QStringLiteral("searchDocumentParents:") + props_.document.id);
        tile.author = parents_;
    }
    if (props_.document.isShared) {
        shared_ = new DocumentListTileTrailingIcon;
        tile.trailing = shared_;
    }
    tile.isStarred = props_.isStarred;
    // No tree here: the emoji lines up with the task rows' checkboxes below, not a tree's gutter.
    tile.extraIndent = -kTreeGutterRoom;
    tile.onTap = [this] {
        if (props_.onTap) props_.onTap();
    };
    tile.onStarChanged = [this](bool starred) {
        if (props_.onStarChanged) props_.onStarChanged(starred);
    };
    tile_ = new DocumentListTile(std::move(tile), this);
    tile_->setObjectName(QStringLiteral("searchDocumentResult:") + props_.document.id);
    // Focus asked of the row goes to its tile, and hasFocus on the row answers for the tile. The
    // refresh of the results relies on both.
    setFocusProxy(tile_);
}

zyn::ZynButton* SearchDocumentResultItem::starButton() const { return tile_->star(); }

void SearchDocumentResultItem::setStarred(bool starred) {
    // The props are kept in step with the tile, as they are what props() hands out.
    props_.isStarred = starred;
    tile_->setStarred(starred);
}

int SearchDocumentResultItem::heightForWidth(int width) const { return tile_->heightForWidth(width); }

QSize SearchDocumentResultItem::sizeHint() const { return tile_->sizeHint(); }

// No layout holds the tile, so it is fitted to the row here, and the size questions above are
// passed on to it.
void SearchDocumentResultItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tile_->setGeometry(rect());
}

DocumentSearchResults::DocumentSearchResults(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("documentSearchResults"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 8);
    layout_->setSpacing(0);
    if (props_.model) {
        // The listener holds a bare this, so it must be removed before this widget goes; the
        // destructor does that through unlisten_. The removal holds the model weakly and does
        // nothing if the model went first.
        const auto id = props_.model->addListener([this] { refresh(); });
        std::weak_ptr<DocumentSearchViewModel> model = props_.model;
        unlisten_ = [model, id] {
            if (auto m = model.lock()) m->removeListener(id);
        };
    }
    refresh();
    // Needed although refresh sets the visibility too: with no model or no documents refresh
    // returns early, and the empty widget would keep its bottom margin on show.
    setVisible(!rows_.empty());
}

DocumentSearchResults::~DocumentSearchResults() {
    if (unlisten_) unlisten_();
}

// Skips rows that have been destroyed, so a position here need not match one in rows_.
std::vector<SearchDocumentResultItem*> DocumentSearchResults::rows() const {
    std::vector<SearchDocumentResultItem*> out;
    for (const auto& row : rows_)
        if (row) out.push_back(row.data());
    return out;
}

// Works in a fixed order: gather the new entries, remember the old rows and the focus, drop rows
// that no longer fit, then walk the new entries and place a kept or new row for each.
void DocumentSearchResults::refresh() {
    if (!props_.model) return;
    const DocumentSearchViewModel& model = *props_.model;
    std::vector<Shown> shown;
    for (const ShareableDocumentModel& document : model.documents()) {
        Shown entry{document, {}, model.isStarred(document.id)};
        // The ancestors come nearest first; the button reads from the top-most down.
        const QStringList ancestors = model.getAncestors(document.id);
        // A title that is not known becomes an empty one instead of being left out, so the
        // positions still match the ancestors when one is pressed.
        for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it) entry.parentTitles << model.getDocumentTitle(*it).value_or(QString());
        shown.push_back(std::move(entry));
    }
    if (shown == shown_) return;
    // A row whose list shows as it did stays (with its focus and its widgets); only rows of lists
    // gone or changed go, and only new or changed ones are made. A keystroke usually narrows the
    // results, so most rows stay.
    std::map<QString, QPointer<SearchDocumentResultItem>> kept;
    // rows_ and shown_ run in parallel: rows_[i] shows shown_[i]. All living rows start out as
    // kept, and the loop below takes out those that go.
    for (std::size_t i = 0; i < rows_.size() && i < shown_.size(); ++i)
        if (rows_[i]) kept.emplace(shown_[i].document.id, rows_[i]);
    // The pointers lead into shown, so they are used only until it is moved into shown_.
    std::map<QString, const Shown*> wanted;
    for (const Shown& entry : shown) wanted.emplace(entry.document.id, &entry);
    // Has to be read before any row is deleted, as the focus goes with the row.
    QString focusedId;
    for (const auto& row : rows_)
        if (row && row->hasFocus()) focusedId = row->props().document.id;
    for (std::size_t i = 0; i < rows_.size() && i < shown_.size(); ++i) {
        const auto it = wanted.find(shown_[i].document.id);
        if (it != wanted.end() && *it->second == shown_[i]) continue;
        // A new star state alone keeps the row: its star fades to the state.
        if (it != wanted.end() && rows_[i] && it->second->document == shown_[i].document && it->second->parentTitles == shown_[i].parentTitles) {
            rows_[i]->setStarred(it->second->starred);
            continue;
        }
        // Taken out of kept as well, so that the entry gets a new row if its list is still wanted.
        // Deleting the widget also takes it out of the layout: with A, B, C narrowed to A, C, row
        // C is then already at place 1 and need not move.
        kept.erase(shown_[i].document.id);
        delete rows_[i].data();
    }
    shown_ = std::move(shown);
    rows_.clear();
    std::weak_ptr<DocumentSearchViewModel> weak = props_.model;
    std::weak_ptr<bool> alive = alive_;
    int index = 0;
    for (const Shown& entry : shown_) {
        if (const auto stays = kept.find(entry.document.id); stays != kept.end() && stays->second) {
            SearchDocumentResultItem* row = stays->second;
            // In the new order: a row already at its place is left where it is.
            if (layout_->indexOf(row) != index) {
                layout_->removeWidget(row);
                layout_->insertWidget(index, row);
            }
            rows_.push_back(row);
            ++index;
            continue;
        }
        SearchDocumentResultItem::Props item;
        item.document = entry.document;
        item.parentTitles = entry.parentTitles;
        item.isStarred = entry.starred;
        // A copy for the callbacks, because entry refers into shown_, which the next refresh
        // replaces.
        const QString id = entry.document.id;
        item.onTap = [this, id] {
            if (props_.openList) props_.openList(id);
        };
        item.onParentChosen = [this, weak, id](int index) {
            auto m = weak.lock();
            if (!m || !props_.openList) return;
            // Asked for again at the press, as the list may have moved since the row was made; the
            // bounds check below covers a path that got shorter. With ancestors parent, root the
            // button shows root, parent, so pressing 0 gives 2 - 1 - 0 = 1, the root.
            const QStringList ancestors = m->getAncestors(id);
            // Counted from the top-most ancestor.
            const int at = int(ancestors.size()) - 1 - index;
            if (at >= 0 && at < ancestors.size()) props_.openList(ancestors[at]);
        };
        // Only starts the change in the model. The shown entry keeps its old state until a refresh
        // reads the new one.
        item.onStarChanged = [weak, id](bool starred) {
            auto m = weak.lock();
            if (!m) return;
            if (starred) kit::startDetached(m->starDocument(id));
            else kit::startDetached(m->unstarDocument(id));
        };
        item.onEmojiSelected = [weak, id](const QString& emoji) {
            if (auto m = weak.lock()) kit::startDetached(m->updateEmoji(id, emoji));
        };
        // Without a catalogue there is nothing to pick from, so the row gets no picker callback.
        if (props_.emojiCatalogue) {
            item.onEmojiPickerRequested = [this, alive, id](DocumentListTileEmojiButton* anchor) {
                // alive expires with this widget's members, which are destroyed before its child
                // rows, so it is tested before this is used.
                if (!alive.expired()) pickEmoji(anchor, id);
            };
        }
        auto* row = new SearchDocumentResultItem(std::move(item), this);
        layout_->insertWidget(index, row);
        rows_.push_back(row);
        ++index;
        // The row that had the keyboard gives it to its successor.
        if (row->props().document.id == focusedId) row->setFocus(Qt::OtherFocusReason);
    }
    setVisible(!rows_.empty());
    // The height changes with the rows, so the surrounding layout has to ask again.
    updateGeometry();
}

void DocumentSearchResults::pickEmoji(DocumentListTileEmojiButton* anchor, const QString& listId) {
    std::weak_ptr<DocumentSearchViewModel> weak = props_.model;
    // Everything is passed as an argument, not captured: the coroutine's frame keeps its
    // parameters, while the closure is gone once this statement ends. It does not use this, so the
    // picker may outlast the widget.
    kit::startDetached([](QPointer<QWidget> anchor, std::shared_ptr<const EmojiCatalogue> catalogue, std::shared_ptr<RecentEmoji> recent,
                          std::weak_ptr<DocumentSearchViewModel> weak, QString id) -> QCoro::Task<> {
        if (!anchor) co_return;
        QCoro::Task<std::optional<QString>> picking = quillane::pickEmoji(anchor, std::move(catalogue), std::move(recent));
        // The wait lasts as long as the picker is open, and the row or the model may go meanwhile.
        // The model is therefore locked only afterwards, and picking nothing changes nothing.
        const std::optional<QString> emoji = co_await std::move(picking);
        if (!emoji) co_return;
        if (auto model = weak.lock()) co_await model->updateEmoji(id, *emoji);
    }(anchor, props_.emojiCatalogue, props_.recentEmoji, weak, listId));
}

}  // namespace quillane

#include "moc_document_search_results.cpp"
