#pragma once

// The emoji picker: a search field over the catalogue's groups in tabs (the recent emoji
// first, the smileys shown at first), seven to a row. A pick from a group is remembered among
// the recent emoji; a pick from search results is not. A right click on an emoji with skin
// tones offers its five toned forms. The picked text goes to the opener; the popover stores
// nothing else.

#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"

#include <QRectF>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zyn {
class PlainTextEditingController;
class SearchInputField;
}  // namespace zyn

namespace quillane {

class EmojiGrid;

class EmojiPickerPopover final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::shared_ptr<const EmojiCatalogue> catalogue;
        std::shared_ptr<RecentEmoji> recent;
        std::function<void(const QString& emoji)> onEmojiChosen;
    };
    static constexpr double popoverWidth = 260;
    static constexpr double popoverHeight = 320;
    static constexpr int kColumns = 7;
    static constexpr int kTabBarHeight = 46;

    explicit EmojiPickerPopover(Props props, QWidget* parent = nullptr);
    ~EmojiPickerPopover() override;

    // The tabs: "Recent", then the catalogue's groups.
    QStringList tabNames() const;
    int currentTab() const { return tab_; }
    void showTab(int tab);
    bool isSearching() const;
    // The emoji the grid shows now, in order.
    QStringList shownEmoji() const;
    EmojiGrid* grid() const { return grid_; }
    zyn::SearchInputField* searchField() const { return search_; }
    // The placeholder shown while the recent tab is empty.
    bool showsNoRecents() const;
    // Where a tab's icon sits in the tab bar.
    QRect tabRect(int tab) const;

    QSize sizeHint() const override { return QSize(int(popoverWidth), int(popoverHeight)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutParts();
    void choose(const QString& emoji, bool fromSearch);

    Props props_;
    std::unique_ptr<zyn::PlainTextEditingController> text_;
    zyn::SearchInputField* search_ = nullptr;
    EmojiGrid* grid_ = nullptr;
    int tab_ = 1;
    std::vector<CatalogueEmoji> results_;
};

// The grid of one tab or of the search results: seven cells a row, the emoji at most 22 high
// and never wider than a cell. A click picks; a right click on an emoji with tones shows them.
class EmojiGrid final : public QWidget {
    Q_OBJECT
public:
    explicit EmojiGrid(QWidget* parent = nullptr);

    void setEmoji(std::vector<CatalogueEmoji> emoji, double largest);
    const std::vector<CatalogueEmoji>& emoji() const { return emoji_; }
    QRect cellRect(int index) const;
    double emojiSize() const;
    // The toned forms on show, or none.
    const QStringList& shownTones() const { return tones_; }
    QRect toneRect(int index) const;
    void closeTones();

    std::function<void(const QString& emoji)> onPicked;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int indexAt(const QPoint& point) const;
    double cellSize() const;

    std::vector<CatalogueEmoji> emoji_;
    double largest_ = 22;
    int scroll_ = 0;
    QStringList tones_;
    int tonesOf_ = -1;
};

QCoro::Task<> openEmojiPickerPopover(QWidget* opener, EmojiPickerPopover::Props props, std::optional<QRectF> anchor = std::nullopt);
// Opens the picker below the opener and ends with the chosen emoji, which closes it; none when it
// closed without a choice.
QCoro::Task<std::optional<QString>> pickEmoji(QWidget* opener, std::shared_ptr<const EmojiCatalogue> catalogue, std::shared_ptr<RecentEmoji> recent);

}  // namespace quillane
