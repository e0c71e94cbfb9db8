#pragma once

// The lists found by a search, above the found tasks: one list row per list in the view model's
// order, with the list's emoji (a press picks another), its title, its parent lists (top-most
// first, each opening its list), the people mark of a shared list and the star. A click or the
// activate key opens the list; Ctrl+D and the star star or unstar it (the star shows what the
// starred ids say, never a guess).

#include "ui/quillane/business_logic/document/models/document_values.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace zyn {
class ZynButton;
}

namespace quillane {

class DocumentListTile;
class DocumentListTileEmojiButton;
class DocumentSearchViewModel;
class EmojiCatalogue;
class ListParentsButton;
class RecentEmoji;

class SearchDocumentResultItem final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        ShareableDocumentModel document;
        // Top-most ancestor first; empty: no parent-lists button.
        QStringList parentTitles;
        bool isStarred = false;
        std::function<void()> onTap;
        std::function<void(int index)> onParentChosen;
        std::function<void(bool starred)> onStarChanged;
        std::function<void(const QString& emoji)> onEmojiSelected;
        // Where the emoji picker opens from; none: the emoji is not a button.
        std::function<void(DocumentListTileEmojiButton* anchor)> onEmojiPickerRequested;
    };
    explicit SearchDocumentResultItem(Props props, QWidget* parent = nullptr);

    const Props& props() const { return props_; }
    DocumentListTile* tile() const { return tile_; }
    DocumentListTileEmojiButton* emojiButton() const { return emoji_; }
    ListParentsButton* parentsButton() const { return parents_; }
    zyn::ZynButton* starButton() const;
    // A new favourite state for the same list: the star stays and fades to it.
    void setStarred(bool starred);
    bool showsSharedMark() const { return shared_ != nullptr; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    DocumentListTile* tile_ = nullptr;
    DocumentListTileEmojiButton* emoji_ = nullptr;
    ListParentsButton* parents_ = nullptr;
    QWidget* shared_ = nullptr;
};

class DocumentSearchResults final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::shared_ptr<DocumentSearchViewModel> model;
        std::function<void(const QString& listId)> openList;
        // The emoji picker's catalogue and recent emoji; none: the emoji cannot be changed here.
        std::shared_ptr<const EmojiCatalogue> emojiCatalogue;
        std::shared_ptr<RecentEmoji> recentEmoji;
    };
    explicit DocumentSearchResults(Props props, QWidget* parent = nullptr);
    ~DocumentSearchResults() override;

    std::vector<SearchDocumentResultItem*> rows() const;

private:
    // Makes the rows again when what they show changed; otherwise leaves them (and their focus).
    void refresh();
    void pickEmoji(DocumentListTileEmojiButton* anchor, const QString& listId);

    Props props_;
    QVBoxLayout* layout_ = nullptr;
    std::vector<QPointer<SearchDocumentResultItem>> rows_;
    // What the rows show, to tell a real change from a notification that changed nothing here.
    struct Shown {
        ShareableDocumentModel document;
        QStringList parentTitles;
        bool starred = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::vector<Shown> shown_;
    std::function<void()> unlisten_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
