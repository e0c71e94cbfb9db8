#pragma once

// The All lists page: the "Lists" toolbar with New list, the page title and the page's banner,
// then one row per list of the tree (emoji, title, author, shared mark, star, chevron), each
// opening its list, dragged as a copy only, with "Delete list" (asked first) or "Leave shared
// list" in its context menu.

#include "ui/quillane/ui/all_lists/all_lists_view_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kit {
class EngineInstance;
}

class QScrollArea;

namespace quillane {

class DocumentListTile;
class EmojiCatalogue;
class RecentEmoji;

class AllListsPage final : public QWidget {
public:
    struct Services {
        std::shared_ptr<AllListsViewModel> viewModel;  // initialised by the page, disposed with it
        kit::EngineInstance* engine = nullptr;  // the rows' drags and context menus; none: neither
        std::function<void(const QString& path)> push;
        // After a list was deleted or left: closes a page that shows it.
        std::function<void(const QString& id)> onRemoved;
        // The emoji picker's catalogue and recent emoji; none: the emoji button opens nothing.
        std::shared_ptr<const EmojiCatalogue> emojiCatalogue;
        std::shared_ptr<RecentEmoji> recentEmoji;
    };

    explicit AllListsPage(Services services, QWidget* parent = nullptr);
    ~AllListsPage() override;

    // The rows shown now, in order.
    const std::vector<AllListsDocumentModel>& rows() const { return rows_; }
    QWidget* newListButton() const { return newList_; }
    // The shown row of a list; null when none shows.
    const DocumentListTile* tileOf(const QString& id) const;
    AllListsViewModel& viewModel() const { return *s_.viewModel; }
    // What a row's context menu runs, by row id: a deletion asks first.
    void requestDelete(const QString& id);
    void leave(const QString& id);
    void createList();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page's keys, whichever of its controls holds the keyboard: whether one was taken.
    bool takeKey(QKeyEvent* event);
    // The rows' tiles that can take the keyboard, top to bottom.
    std::vector<QWidget*> focusableRows() const;
    void rebuildRows();
    QWidget* makeRow(const AllListsDocumentModel& row);

    Services s_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QScrollArea* view_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QPointer<QWidget> newList_;
    std::vector<AllListsDocumentModel> rows_;
    // One row view per row of rows_, with the star each shows.
    std::vector<QWidget*> rowViews_;
    std::vector<bool> rowStars_;
    bool focusedOnce_ = false;
};

}  // namespace quillane
